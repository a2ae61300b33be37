// Damaged and hostile input: the parser answers with an error or a partial movie,
// never a crash, and allocates within its limits. Also runs over the shared
// corpus of real movies when it is present.
#include "SwfBuilder.h"
#include "SwfParser.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

using namespace flash;
using flash::testing::ShapePen;
using flash::testing::SwfBuilder;

namespace {

// A small movie that touches most record readers.
SwfBuilder richMovie()
{
    FontDef font;
    font.version = 2;
    font.name = "F";
    font.hasLayout = true;
    font.glyphs = {ShapePen().fill1(1).rect({0, 500, -500, 0}).records};
    font.codes = {'x'};
    font.advances = {600};
    StaticTextDef text;
    TextRecord rec;
    rec.fontId = 1;
    rec.height = 200;
    rec.glyphs = {{0, 100}};
    text.records = {rec};
    MorphShapeDef morph;
    morph.id = 6;
    MorphFillStyle mf;
    mf.start = SwfBuilder::solidFill({1, 1, 1, 255});
    mf.end = SwfBuilder::solidFill({2, 2, 2, 255});
    morph.fills = {mf};
    morph.startRecords = ShapePen().fill0(1).moveTo(0, 0).lineTo(100, 0).lineTo(0, 0).records;
    morph.endRecords = ShapePen().moveTo(0, 0).lineTo(200, 0).lineTo(0, 0).records;
    SwfBuilder sprite;
    sprite.place(2, 1).showFrame().removeObject(1).showFrame();
    PlaceObject p3;
    p3.version = 3;
    p3.depth = 4;
    p3.characterId = 6;
    p3.ratio = 100;
    p3.filters = std::vector<Filter>{Filter()};
    p3.clipActions = {{0x02, 0, QByteArray("\x07\x00", 2)}};

    SwfBuilder b(8);
    b.setBackgroundColor({1, 2, 3})
        .defineShape(SwfBuilder::rectangle(2, {0, 400, 0, 400}, {9, 9, 9, 255}))
        .defineFont(1, font)
        .defineText(3, text)
        .defineBitsLossless(4, QImage(3, 3, QImage::Format_ARGB32_Premultiplied), 2)
        .defineSprite(5, sprite)
        .defineMorphShape(morph)
        .place(5, 1)
        .frameLabel("start")
        .showFrame()
        .placeObject(p3)
        .doAction(QByteArray("\x07\x00", 2))
        .showFrame()
        .removeObject(1)
        .showFrame();
    return b;
}

} // namespace

TEST(SwfDamage, TruncatedAtEveryOffset)
{
    const SwfBuilder b = richMovie();
    for (auto compression : {SwfBuilder::None, SwfBuilder::Zlib, SwfBuilder::Lzma}) {
        const QByteArray file = b.bytes(compression);
        ParseResult full = parseSwf(file);
        ASSERT_TRUE(full.ok);
        ASSERT_EQ(full.movie->frames.size(), 3u);
        ASSERT_TRUE(full.movie->warnings.empty());
        for (qsizetype len = 0; len < file.size(); ++len) {
            SCOPED_TRACE(::testing::Message() << "compression " << compression << " length " << len);
            ParseResult r = parseSwf(file.left(len));
            if (!r.ok) {
                EXPECT_FALSE(r.error.isEmpty());
                continue;
            }
            EXPECT_LE(r.movie->frames.size(), full.movie->frames.size());
            EXPECT_LE(r.movie->dictionary.size(), full.movie->dictionary.size());
            // A cut anywhere in the tags is reported: at least the End tag is gone.
            EXPECT_FALSE(r.movie->warnings.empty());
        }
    }
}

TEST(SwfDamage, TagLengthPastTheEndIsTheEndOfTheData)
{
    SwfBuilder b;
    b.place(1, 1).showFrame();
    QByteArray file = b.bytes();
    file.chop(2); // no End tag
    // DoAction that claims a megabyte but carries four bytes.
    file += QByteArray("\x3f\x03\x00\x00\x10\x00" "\x07\x07\x07\x00", 10);
    ParseResult r = parseSwf(file);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.movie->frames.size(), 2u);
    EXPECT_EQ(r.movie->frames[1].commands.at(0).action.code, QByteArray("\x07\x07\x07\x00", 4));
    EXPECT_FALSE(r.movie->warnings.empty());
}

TEST(SwfDamage, BadRecordResyncsAtTheNextTag)
{
    SwfBuilder b;
    // A shape whose fill style type is unknown, then a good shape and a frame.
    b.tag(2, QByteArray("\x01\x00\x00\x01\x77\x00", 6))
        .defineShape(SwfBuilder::rectangle(2, {0, 10, 0, 10}, {}))
        .place(2, 1)
        .showFrame();
    ParseResult r = parseSwf(b.bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.movie->character(1), nullptr);
    EXPECT_NE(r.movie->character(2), nullptr);
    EXPECT_EQ(r.movie->frames.size(), 1u);
    EXPECT_EQ(r.movie->warnings.size(), 1u);
}

TEST(SwfDamage, DeclaredAndInflatedSizesStayWithinTheLimit)
{
    ParseLimits limits;
    limits.maxUncompressedSize = 64 * 1024;
    SwfBuilder bomb;
    bomb.doAction(QByteArray(4 * 1024 * 1024, '\0')).showFrame();
    for (auto compression : {SwfBuilder::Zlib, SwfBuilder::Lzma}) {
        SCOPED_TRACE(compression);
        const QByteArray file = bomb.bytes(compression);
        ASSERT_LT(file.size(), 64 * 1024);
        ParseResult r = parseSwf(file, limits);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_FALSE(r.movie->warnings.empty());
        for (const Frame &f : r.movie->frames)
            for (const FrameCommand &c : f.commands)
                EXPECT_LE(c.action.code.size(), limits.maxUncompressedSize);
    }

    // A header that declares 4 GB in front of a small body: the body is read as it is.
    SwfBuilder small;
    small.place(1, 1).showFrame();
    for (auto compression : {SwfBuilder::None, SwfBuilder::Zlib, SwfBuilder::Lzma}) {
        SCOPED_TRACE(compression);
        QByteArray file = small.bytes(compression);
        file.replace(4, 4, QByteArray(4, '\xff'));
        ParseResult r = parseSwf(file);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.movie->declaredLength, 0xffffffffu);
        EXPECT_EQ(r.movie->frames.size(), 1u);
        SwfHeader h;
        EXPECT_TRUE(readSwfHeader(file, h));
    }
}

TEST(SwfDamage, GarbageAndFlippedBytes)
{
    std::mt19937 rng(20240611);
    auto randomBytes = [&](int n) {
        QByteArray out(n, '\0');
        for (char &c : out)
            c = char(rng());
        return out;
    };
    for (int i = 0; i < 300; ++i) {
        const char *sig = i % 3 == 0 ? "FWS" : i % 3 == 1 ? "CWS" : "ZWS";
        QByteArray file = QByteArray(sig) + randomBytes(1 + int(rng() % 400));
        ParseResult r = parseSwf(file);
        EXPECT_TRUE(r.ok || !r.error.isEmpty());
        parseSwf(randomBytes(int(rng() % 64)));
    }
    // Mutations of a real movie reach deeper into the record readers.
    const QByteArray good = richMovie().bytes();
    for (int i = 0; i < 3000; ++i) {
        QByteArray file = good;
        const int flips = 1 + int(rng() % 4);
        for (int k = 0; k < flips; ++k)
            file[8 + qsizetype(rng() % uint32_t(file.size() - 8))] = char(rng());
        ParseResult r = parseSwf(file);
        EXPECT_TRUE(r.ok || !r.error.isEmpty());
        if (r.ok)
            for (const auto &[id, c] : r.movie->dictionary)
                if (c->kind == CharacterDef::MorphShape)
                    morphShapeAt(*c->morph, 32768); // damaged morphs still interpolate
    }
}

TEST(SwfCorpus, RealMoviesParse)
{
    const QByteArray source = qgetenv("GLIMMORA_SOURCE_DIR");
    const QString dir = (source.isEmpty() ? QString(".") : QString::fromLocal8Bit(source)) +
                        "/../shared/swf-corpus/tests";
    if (!QFileInfo(dir).isDir())
        GTEST_SKIP() << "no corpus at " << dir.toStdString();
    int parsed = 0;
    QDirIterator it(dir, {"test.swf"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        ParseResult r = parseSwfFile(path);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const Movie &m = *r.movie;
        EXPECT_GT(m.version, 0);
        EXPECT_GT(m.frameSize.width(), 0);
        EXPECT_GT(m.frameSize.height(), 0);
        // Authoring tools write one ShowFrame per declared frame; the corpus's
        // fuzzed and "bad_" movies are damaged on purpose and may disagree (a
        // body cut inside its first frame has no frame at all).
        const bool damaged = path.contains("/fuzz/") || path.contains("/bad_");
        if (!damaged) {
            EXPECT_FALSE(m.frames.empty());
            EXPECT_LE(m.frames.size(), size_t(m.frameCount) + 1);
        }
        ++parsed;
    }
    EXPECT_GT(parsed, 0);
}
