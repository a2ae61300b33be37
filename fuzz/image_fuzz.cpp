// libFuzzer entry for the picture decoders: the bitmap tags of the parser
// (DefineBits with JPEGTables, DefineBitsJPEG2/3/4, DefineBitsLossless 1/2
// with every pixel format) and the picture files a script loads from beside
// its movie. The first byte picks the case; lossless pixel data is compressed
// here so that the fuzzer explores the pixels rather than zlib (one case keeps
// the input's own zlib stream). Besides not crashing: no decoded bitmap or
// picture exceeds the pixel limit.
#include "FuzzMovies.h"
#include "LocalFiles.h"
#include "SwfBuilder.h"

#include <QBuffer>

#include <cstdlib>

namespace {

using flash::testing::SwfBuilder;

constexpr qint64 kMaxPixels = 1024 * 1024;

QByteArray losslessBody(int format, const QByteArray &in, bool compressHere)
{
    // width and height (16 bits each, kept small), palette size, then the pixels
    QByteArray body;
    body.append(char(1)).append(char(0)).append(char(format));
    const int w = in.size() > 0 ? uint8_t(in[0]) % 64 : 1;
    const int h = in.size() > 1 ? uint8_t(in[1]) % 64 : 1;
    body.append(char(w)).append(char(0)).append(char(h)).append(char(0));
    QByteArray rest = in.mid(2);
    if (format == 3) {
        body.append(rest.isEmpty() ? char(0) : rest[0]);
        rest = rest.mid(1);
    }
    return body + (compressHere ? SwfBuilder::zlibCompress(rest) : rest);
}

QByteArray movieWithBitmap(uint8_t pick, const QByteArray &in)
{
    SwfBuilder b(10, {0, 1280, 0, 1280}, 24);
    const QByteArray id("\x01\x00", 2);
    switch (pick % 8) {
    case 0: {
        const int cut = in.isEmpty() ? 0 : uint8_t(in[0]) % (in.size() + 1);
        b.tag(8, in.mid(1, cut)).tag(6, id + in.mid(1 + cut));
        break;
    }
    case 1: b.tag(21, id + in); break;
    case 2: {
        const int cut = in.isEmpty() ? 0 : uint8_t(in[0]) % (in.size() + 1);
        QByteArray len(4, '\0');
        len[0] = char(cut);
        b.tag(35, id + len + in.mid(1, cut) + SwfBuilder::zlibCompress(in.mid(1 + cut)));
        break;
    }
    case 3: b.tag(90, id + QByteArray(4, '\0') + QByteArray(2, '\0') + in); break;
    case 4: b.tag(20, losslessBody(3 + pick / 8 % 3, in, true)); break;
    case 5: b.tag(36, losslessBody(3 + pick / 8 % 3, in, true)); break;
    case 6: b.tag(36 - 16 * (pick / 8 % 2), losslessBody(3 + pick / 16 % 3, in, false)); break;
    default: return {};
    }
    return b.showFrame().bytes();
}

void checkBitmaps(const flash::Movie &movie)
{
    for (const auto &[cid, c] : movie.dictionary)
        if (c->kind == flash::CharacterDef::Bitmap && c->bitmap &&
            qint64(c->bitmap->image.width()) * c->bitmap->image.height() > kMaxPixels)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    if (data[0] % 8 == 7) {
        QBuffer buffer(&rest);
        buffer.open(QIODevice::ReadOnly);
        const QImage image = flash::readPicture(buffer, kMaxPixels);
        if (qint64(image.width()) * image.height() > kMaxPixels)
            std::abort();
        return 0;
    }
    flash::ParseResult r = flash::parseSwf(movieWithBitmap(data[0], rest), fuzz::smallLimits());
    if (r.ok)
        checkBitmaps(*r.movie);
    return 0;
}
