// fuzz_seeds FOLDER: writes seed inputs for every fuzz target into
// FOLDER/<target>/, built with the test fixtures' own writers: small movies
// (shapes, sprites, scripts, bitmaps, compressed bodies), action bodies,
// sound blocks, pictures, a payload and a pack. Text seeds (INI, fonts,
// settings windows) live in fuzz/seeds/ instead.
#include "Avm1Asm.h"
#include "FuzzMovies.h"
#include "KztPackWriter.h"
#include "Payload.h"
#include "SwfBuilder.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

using flash::testing::SwfBuilder;
using namespace avm1test;

namespace {

// Set once in main before any seed is written; every path that write() builds starts with it.
QString g_root;

// Creates the target folder on every call, so targets need no setup. A failed or short write is
// only reported on stderr, so the remaining seeds are still written.
void write(const QString &target, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(g_root + u'/' + target);
    QFile f(g_root + u'/' + target + u'/' + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(f.fileName()));
}

// Scripts that reach the interpreter's main paths: strings, objects, arrays,
// functions, clips, loops that the budget must stop.
std::vector<std::pair<QString, QByteArray>> actionBodies()
{
    // Each Asm is built by chained calls and turned into raw action bytes by bytes().
    Asm strings, objects, clips, loop, func;
    // Sets s to "ab", then keeps storing s + s back into s and jumping to top on a pushed true, so
    // only the action budget or the memory limit ends it.
    strings.push({"s", "ab"}).act(op::SetVariable)
        .label("top").push({"s", "s"}).act(op::GetVariable).push({"s"}).act(op::GetVariable)
        .act(op::Add2).act(op::SetVariable).push({true}).ifTrue("top");
    // Sets o.x to 5, builds an array from 1, 2, 3 (the last 3 is the count InitArray takes), then
    // calls sort on it with no arguments and traces the result.
    objects.push({"o", 0}).act(op::NewObject).act(op::SetVariable)
        .push({"o"}).act(op::GetVariable).push({"x", 5}).act(op::SetMember)
        .push({1, 2, 3, 3}).act(op::InitArray).push({"sort", 0}).act(op::StackSwap).act(op::CallMethod).trace();
    // Creates a child clip under a, plays a through SetTarget, returns to the default target with
    // an empty name, then clones a as a2 at depth 3.
    clips.push({"a"}).act(op::GetVariable).push({"b", 1, 2, "createEmptyMovieClip"})
        .act(op::CallMethod).act(op::Pop).setTarget("a").act(op::Play).setTarget("")
        .push({"a", "a2", 3}).act(op::CloneSprite);
    // Jumps to itself with nothing in between, so only the interpreter's action limit stops it.
    loop.label("l").jump("l");
    Asm body;
    body.push({"n"}).act(op::GetVariable).act(op::Return);
    // f returns its one parameter; the pushes give argument 7, count 1, then the name.
    func.defineFunction("f", {"n"}, body).push({7, 1, "f"}).act(op::CallFunction).trace();
    return {{"strings", strings.bytes()}, {"objects", objects.bytes()}, {"clips", clips.bytes()},
            {"loop", loop.bytes()}, {"function", func.bytes()}};
}

// Three frames place, move and remove the same depth, covering all three display-list changes.
QByteArray shapesMovie()
{
    SwfBuilder b(8, {0, 1280, 0, 1280}, 24);
    b.setBackgroundColor({255, 255, 255, 255})
        .defineShape(SwfBuilder::rectangle(1, {0, 600, 0, 600}, {255, 0, 0, 255}))
        .place(1, 1).showFrame().move(1, SwfBuilder::translate(100, 100)).showFrame()
        .removeObject(1).showFrame();
    return b.bytes();
}

// The inner timeline places character 1, which is this sprite, so each instance nests another one.
QByteArray selfPlacingSprite()
{
    SwfBuilder sprite(8);
    sprite.place(1, 1).showFrame();
    SwfBuilder b(8, {0, 1280, 0, 1280}, 24);
    b.defineSprite(1, sprite).place(1, 1).showFrame();
    return b.bytes();
}

// Returns empty when Qt has no writer for the format, since nothing reaches the buffer; the GIF
// seed checks for this.
QByteArray picture(const char *format, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200, 180));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

void writeMovies()
{
    const QByteArray shapes = shapesMovie();
    const QByteArray sprite = selfPlacingSprite();
    // Parser and player get the same movies.
    for (const QString &t : {QStringLiteral("swf_parse_fuzz"), QStringLiteral("play_fuzz")}) {
        write(t, "shapes.swf", shapes);
        write(t, "sprite.swf", sprite);
        for (const auto &[name, code] : actionBodies())
            write(t, "actions_" + name + ".swf", fuzz::movieWithActions(code, 7));
    }
    SwfBuilder z(8, {0, 1280, 0, 1280}, 24);
    z.defineShape(SwfBuilder::rectangle(1, {0, 600, 0, 600}, {0, 0, 255, 255})).place(1, 1).showFrame();
    write("swf_parse_fuzz", "zlib.swf", z.bytes(SwfBuilder::Zlib));
    write("swf_parse_fuzz", "lzma.swf", z.bytes(SwfBuilder::Lzma));
    for (const auto &[name, code] : actionBodies())
        write("avm1_fuzz", name, QByteArray(1, char(2)) + code); // version 7
}

void writeSoundsAndPictures()
{
    QByteArray blocks;
    for (int i = 0; i < 4; ++i) {
        QByteArray block(300, '\0');
        for (int k = 0; k < block.size(); ++k)
            block[k] = char((k * 37 + i * 11) & 0xFF);
        // Each block goes behind a 16-bit big-endian length: 300 is written as 0x01, 0x2C.
        blocks += QByteArray(1, char(block.size() >> 8)) + char(block.size() & 0xFF) + block;
    }
    static const char *kNames[] = {"pcm", "adpcm", "mp3", "pcm_le", "nelly16", "nelly8", "nelly", "speex"};
    for (int f = 0; f < 8; ++f)
        write("sound_fuzz", kNames[f], QByteArray(1, char(f << 5 | 0x0F)) + blocks);

    const QByteArray png = picture("PNG", 8, 6), jpeg = picture("JPEG", 8, 6), gif = picture("GIF", 4, 4);
    write("image_fuzz", "jpeg2", QByteArray(1, char(1)) + jpeg);
    write("image_fuzz", "jpeg2_png", QByteArray(1, char(1)) + png);
    write("image_fuzz", "jpeg3", QByteArray(1, char(2)) + jpeg + QByteArray(48, char(0x80)));
    // First byte 4 picks tag 20 with format 3 + 4 / 8 % 3 = 3, whose header then takes width 4,
    // height 3 and palette byte 3.
    write("image_fuzz", "lossless_8", QByteArray(1, char(4)) + "\x04\x03\x03" + QByteArray(40, '\x01'));
    // 21 % 8 = 5 selects tag 36, and 21 / 8 % 3 = 2 gives format 5; width 4, height 3.
    write("image_fuzz", "lossless2_24", QByteArray(1, char(5 + 16)) + "\x04\x03" + QByteArray(48, '\x7f'));
    // 7 % 8 == 7 routes the bytes to readPicture rather than into a tag.
    write("image_fuzz", "picture_png", QByteArray(1, char(7)) + png);
    write("image_fuzz", "picture_jpeg", QByteArray(1, char(7)) + jpeg);
    if (!gif.isEmpty())
        write("image_fuzz", "picture_gif", QByteArray(1, char(7)) + gif);
}

void writeContainers()
{
    // The folder and the files written into it are removed when this function returns; only the
    // bytes copied into the seed folder remain.
    QTemporaryDir dir;
    const QString a = dir.filePath("Movie.swf"), b = dir.filePath("Project.qvp");
    QFile fa(a), fb(b);
    fa.open(QIODevice::WriteOnly);
    fa.write(shapesMovie());
    fa.close();
    fb.open(QIODevice::WriteOnly);
    fb.write("[General]\r\nName=Example\r\n");
    fb.close();

    const QString saver = dir.filePath("saver");
    QFile stub(saver);
    stub.open(QIODevice::WriteOnly);
    stub.write("STUB");
    stub.close();
    Payload::PayloadWriter writer(saver, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    writer.appendFiles({a, b});
    writer.finish();
    // The seed is the whole file as it stands after finish(), the four leading bytes included.
    QFile s(saver);
    s.open(QIODevice::ReadOnly);
    write("payload_fuzz", "saver", s.readAll());

    const QString pack = dir.filePath("pack");
    KztPack::writePack(pack, {a, b});
    QFile p(pack);
    p.open(QIODevice::ReadOnly);
    const QByteArray packBytes = p.readAll();
    write("pack_fuzz", "pack", packBytes);
    // payload_fuzz also reads the pack index, so the same pack feeds both targets.
    write("payload_fuzz", "pack", packBytes);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    // Must come before writeSoundsAndPictures, which encodes pictures through QImage.
    fuzz::ensureGuiApplication();
    g_root = QString::fromLocal8Bit(argv[1]);
    writeMovies();
    writeSoundsAndPictures();
    writeContainers();
    return 0;
}
