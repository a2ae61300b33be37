// Bitmap characters: lossless formats, JPEG with its quirks and alpha plane,
// PNG/GIF inside the JPEG tags, and the pixel caps.
#include "SwfBuilder.h"
#include "SwfParser.h"

#include <QBuffer>

#include <functional>

#include <gtest/gtest.h>

using namespace flash;
using flash::testing::SwfBuilder;

namespace {

// Parses with the given limits and fails the test on a parse error, but returns an empty image
// when the id is missing or is not a bitmap, so callers then fail on size or pixels. It also
// requires premultiplied ARGB32, the format `expectSamePixels` compares against.
QImage bitmapOf(const QByteArray &file, uint16_t id, const ParseLimits &limits = {})
{
    ParseResult r = parseSwf(file, limits);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    if (!r.ok)
        return {};
    const CharacterDef *c = r.movie->character(id);
    if (!c || c->kind != CharacterDef::Bitmap)
        return {};
    EXPECT_EQ(c->bitmap->image.format(), QImage::Format_ARGB32_Premultiplied);
    return c->bitmap->image;
}

// 3 x 2 (odd width, so rows need padding in every lossless format).
QImage sample(bool withAlpha)
{
    QImage img(3, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 0, 0, 255));
    img.setPixel(1, 0, qRgba(0, 255, 0, 255));
    img.setPixel(2, 0, qRgba(0, 0, 255, 255));
    img.setPixel(0, 1, qRgba(255, 255, 255, 255));
    img.setPixel(1, 1, qRgba(0, 0, 0, 255));
    img.setPixel(2, 1, withAlpha ? qRgba(255, 0, 255, 128) : qRgba(255, 255, 0, 255));
    // The last pixel is built straight and then converted, so in the alpha case (255, 0, 255, 128)
    // is stored with its colour scaled by 128/255, about (128, 0, 128, 128).
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void expectSamePixels(const QImage &got, const QImage &want, int tolerance = 0)
{
    ASSERT_EQ(got.size(), want.size());
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            // Reads the stored 32-bit words from the scan lines, so the comparison sees the
            // premultiplied values that were kept.
            QRgb g = reinterpret_cast<const QRgb *>(got.constScanLine(y))[x];
            QRgb w = reinterpret_cast<const QRgb *>(want.constScanLine(y))[x];
            SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y << " got " << std::hex
                                              << g << " want " << w);
            // Colour channels may differ by `tolerance` to absorb JPEG loss, but alpha must match
            // exactly.
            EXPECT_NEAR(qRed(g), qRed(w), tolerance);
            EXPECT_NEAR(qGreen(g), qGreen(w), tolerance);
            EXPECT_NEAR(qBlue(g), qBlue(w), tolerance);
            EXPECT_EQ(qAlpha(g), qAlpha(w));
        }
}

QByteArray encode(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Quality 100 keeps the JPEG close to the source, which the tolerance of 6 in `JpegVariants`
    // relies on.
    img.save(&buf, format, 100);
    return bytes;
}

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Splits a complete JPEG into its tables (quantisation and Huffman) and the rest,
// as a JPEGTables + DefineBits pair stores it.
std::pair<QByteArray, QByteArray> splitJpeg(const QByteArray &jpeg)
{
    // Both halves start with SOI, so each one is a complete stream by itself.
    QByteArray tables("\xFF\xD8", 2), image("\xFF\xD8", 2);
    int i = 2;
    // Each segment is FF, a marker and a big-endian length that counts its own two bytes. For
    // example, FF DB 00 43 gives len 67, so 69 bytes are copied and `i` advances by 69.
    while (i + 4 <= jpeg.size()) {
        uint8_t marker = uint8_t(jpeg[i + 1]);
        // SOS has no length covering its scan data, so everything from here on, EOI included,
        // belongs to the image.
        if (marker == 0xDA) {
            image += jpeg.mid(i);
            break;
        }
        int len = (uint8_t(jpeg[i + 2]) << 8) | uint8_t(jpeg[i + 3]);
        QByteArray seg = jpeg.mid(i, 2 + len);
        (marker == 0xDB || marker == 0xC4 ? tables : image) += seg;
        i += 2 + len;
    }
    tables += QByteArray("\xFF\xD9", 2);
    return {tables, image};
}

} // namespace

TEST(SwfBitmaps, LosslessFormatsDecodeToTheirPixels)
{
    // Only the version 2 cases carry alpha, so the version 1 formats are checked with an opaque
    // sample.
    struct Case { int version; SwfBuilder::LosslessFormat format; bool alpha; };
    const Case cases[] = {
        {1, SwfBuilder::Colormap8, false}, {1, SwfBuilder::Rgb15, false},
        {1, SwfBuilder::Rgb24, false},     {2, SwfBuilder::Colormap8, true},
        {2, SwfBuilder::Rgb24, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "Lossless" << c.version << " format " << c.format);
        const QImage img = sample(c.alpha);
        SwfBuilder b;
        b.defineBitsLossless(4, img, c.version, c.format);
        expectSamePixels(bitmapOf(b.bytes(), 4), img);
    }
}

TEST(SwfBitmaps, LosslessDamagedDataStaysValid)
{
    // Colour above its alpha (not valid premultiplied), an index past the palette,
    // and data that ends early: premultiplied values stay valid, the rest is empty.
    const QByteArray argb("\x0a\xc8\x05\x0a" "\xff\x01\x02\x03", 8);
    SwfBuilder b;
    b.defineBitsLosslessRaw(1, 2, SwfBuilder::Rgb24, 2, 2, argb);
    const QByteArray palette("\x10\x20\x30\xff" "\x00\x05", 6); // one entry, indices 0 and 5
    // Two index bytes are padded with two zeros to the four-byte row. Index 5 lies past the
    // one-entry palette and is expected to come out transparent.
    b.defineBitsLosslessRaw(2, 2, SwfBuilder::Colormap8, 2, 1, palette + QByteArray(2, '\0'), 1);
    const QByteArray file = b.bytes();

    QImage one = bitmapOf(file, 1);
    ASSERT_EQ(one.size(), QSize(2, 2));
    EXPECT_EQ(one.pixel(0, 0), qRgba(10, 5, 10, 10));
    EXPECT_EQ(one.pixel(1, 0), qRgba(1, 2, 3, 255));
    EXPECT_EQ(qAlpha(one.pixel(0, 1)), 0);
    QImage two = bitmapOf(file, 2);
    ASSERT_EQ(two.size(), QSize(2, 1));
    EXPECT_EQ(two.pixel(0, 0), qRgba(0x10, 0x20, 0x30, 0xff));
    EXPECT_EQ(qAlpha(two.pixel(1, 0)), 0);
    // Parses again to confirm that the damage is reported as warnings rather than as a failure.
    EXPECT_FALSE(parseSwf(file).movie->warnings.empty());
}

TEST(SwfBitmaps, JpegVariants)
{
    const QImage opaque = solid(16, 16, QColor(200, 100, 50));
    const QByteArray jpeg = encode(opaque, "JPG");
    ASSERT_FALSE(jpeg.isEmpty());
    const auto [tables, image] = splitJpeg(jpeg);
    ASSERT_GT(tables.size(), 100);

    QImage expectOpaque = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The alpha plane multiplies nothing: the colours are stored premultiplied already.
    QImage expectHalf(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Colours from the JPEG are capped by the 0x80 alpha instead of scaled: red 200 becomes 128,
    // while green 100 and blue 50 already lie below it and stay.
    expectHalf.fill(qRgba(128, 100, 50, 128));

    struct Case { const char *name; std::function<void(SwfBuilder &)> build; QImage want; };
    const Case cases[] = {
        {"JPEG2", [&](SwfBuilder &b) { b.defineBitsJpeg2(1, jpeg); }, expectOpaque},
        {"JPEG2 with stray header",
         [&](SwfBuilder &b) { b.defineBitsJpeg2(1, QByteArray("\xFF\xD9\xFF\xD8", 4) + jpeg); },
         expectOpaque},
        {"JPEG2 tables and image as two streams",
         [&](SwfBuilder &b) { b.defineBitsJpeg2(1, tables + image); }, expectOpaque},
        {"JPEGTables + DefineBits",
         [&](SwfBuilder &b) { b.jpegTables(tables).defineBits(1, image); }, expectOpaque},
        {"JPEG3 alpha",
         [&](SwfBuilder &b) { b.defineBitsJpeg3(1, jpeg, QByteArray(256, '\x80')); }, expectHalf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SwfBuilder b;
        c.build(b);
        expectSamePixels(bitmapOf(b.bytes(), 1), c.want, 6);
    }
}

TEST(SwfBitmaps, PngAndGifInsideJpegTags)
{
    QImage straight = solid(4, 3, QColor(255, 0, 0, 128));
    SwfBuilder b;
    // A PNG carried in a JPEG2 tag must be recognised by its content and decoded by its own
    // format.
    b.defineBitsJpeg2(1, encode(straight, "PNG"));
    // Qt writes no GIF: a 1 x 1 red GIF by hand (two-colour table, one LZW block).
    b.defineBitsJpeg2(2, QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                                    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                    35));
    const QByteArray file = b.bytes();

    QImage png = bitmapOf(file, 1);
    ASSERT_EQ(png.size(), QSize(4, 3));
    // Straight red at alpha 128 premultiplies to (128, 0, 0, 128).
    EXPECT_EQ(png.pixel(1, 1), qRgba(128, 0, 0, 128)); // premultiplied on the way in
    QImage gif = bitmapOf(file, 2);
    ASSERT_EQ(gif.size(), QSize(1, 1));
    EXPECT_EQ(gif.pixel(0, 0), qRgba(255, 0, 0, 255));
}

TEST(SwfBitmaps, PixelCapsAreCheckedBeforeDecoding)
{
    ParseLimits limits;
    // Per bitmap: 100 x 100 = 10000 is over 5000, while 60 x 60 = 3600 fits. In total: the first
    // 60 x 60 brings the sum to 3600, and the second would reach 7200, which is over 7000.
    limits.maxBitmapPixels = 5000;
    limits.maxTotalBitmapPixels = 7000;
    SwfBuilder b;
    // 40000 bytes is 100 x 100 pixels at four bytes each.
    b.defineBitsLosslessRaw(1, 1, SwfBuilder::Rgb24, 100, 100, QByteArray(40000, '\xff'));
    b.defineBitsLosslessRaw(2, 1, SwfBuilder::Rgb24, 60, 60, QByteArray(14400, '\xff'));
    b.defineBitsLosslessRaw(3, 1, SwfBuilder::Rgb24, 60, 60, QByteArray(14400, '\xff'));
    // The JPEG is 100 x 100 as well, so the per-bitmap cap rejects it before its data is decoded.
    b.defineBitsJpeg2(4, encode(solid(100, 100, Qt::red), "JPG"));
    // Declared far past any cap, with almost no data behind it.
    b.defineBitsLosslessRaw(5, 2, SwfBuilder::Rgb24, 65535, 65535, QByteArray(4, '\0'));
    ParseResult r = parseSwf(b.bytes(), limits);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.movie->character(1), nullptr); // over the per-bitmap cap
    EXPECT_NE(r.movie->character(2), nullptr);
    EXPECT_EQ(r.movie->character(3), nullptr); // over the total
    EXPECT_EQ(r.movie->character(4), nullptr);
    EXPECT_EQ(r.movie->character(5), nullptr);
    // Dropped bitmaps 1, 3, 4 and 5 account for at least four warnings.
    EXPECT_GE(r.movie->warnings.size(), 4u);

    // The same file with default limits keeps every bitmap but the absurd one.
    ParseResult all = parseSwf(b.bytes());
    EXPECT_NE(all.movie->character(1), nullptr);
    EXPECT_NE(all.movie->character(3), nullptr);
    EXPECT_NE(all.movie->character(4), nullptr);
    EXPECT_EQ(all.movie->character(5), nullptr);
}
