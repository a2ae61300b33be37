// Bitmap characters: JPEG (with shared tables and an alpha plane), PNG and GIF
// inside the JPEG tags, and the zlib-compressed lossless formats.
#include "SwfTags.h"

#include <QBuffer>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>

namespace flash::swf {

// Decompresses at most maxOut bytes of a zlib stream into out, growing out in pieces of up to 64
// KiB, so a huge declared size never allocates more than the data inflates to. It returns true if
// the stream ended or maxOut bytes were produced, and false on a corrupt or cut-short stream. Even
// on false, out keeps whatever was inflated, so callers can still use a partial result.
bool inflateZlib(const uint8_t *data, size_t size, qint64 maxOut, QByteArray &out)
{
    out.clear();
    // A zero or negative limit asks for nothing; that counts as success with an empty result, and
    // zlib is never set up.
    if (maxOut <= 0)
        return true;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    // Grow as the data arrives rather than trusting a declared size up front.
    constexpr qint64 chunk = 64 * 1024;
    size_t inLeft = size;
    const uint8_t *in = data;
    bool good = false;
    for (;;) {
        // For example, with maxOut 100000, the first pass offers 65536 bytes and the second offers
        // the remaining 34464; after that, have equals maxOut and the loop stops as a success.
        qint64 have = out.size();
        if (have >= maxOut) {
            good = true; // as much as asked for
            break;
        }
        qint64 grow = std::min(chunk, maxOut - have);
        out.resize(have + grow);
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + have);
        zs.avail_out = uInt(grow);
        // zlib's avail_in is an unsigned int, so input larger than that is fed in pieces of at
        // most 2^30 bytes, each only after zlib has used up the last.
        if (zs.avail_in == 0 && inLeft > 0) {
            uInt take = uInt(std::min<size_t>(inLeft, 1u << 30));
            zs.next_in = const_cast<Bytef *>(in);
            zs.avail_in = take;
            in += take;
            inLeft -= take;
        }
        int rc = inflate(&zs, Z_NO_FLUSH);
        // Shrinks out back to what inflate actually wrote, so out never holds uninitialised bytes
        // when the loop exits.
        out.resize(have + (grow - qint64(zs.avail_out)));
        if (rc == Z_STREAM_END) {
            good = true;
            break;
        }
        // Z_BUF_ERROR only means no progress this round and is not fatal; any other code besides
        // Z_OK is a data or memory error, and good stays false.
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inLeft == 0)
            break; // input ended before the stream did
    }
    inflateEnd(&zs);
    return good;
}

// Merges a SWF JPEG payload into one JPEG datastream, framed by a fresh SOI at the start and an
// EOI at the end if no scan is found. Lengths come from the data itself, and every copy is limited
// to the bytes present.
QByteArray cleanJpeg(const QByteArray &data)
{
    // The published format allows a stray EOI+SOI pair before the real SOI (files
    // before version 8 have it), and tables and image travel as two datastreams
    // (JPEGTables + DefineBits, or both inside one DefineBitsJPEG2). A decoder
    // wants one datastream: keep the marker segments up to the first scan, drop
    // every SOI/EOI among them, then copy the scan data as it is.
    const auto *d = reinterpret_cast<const uint8_t *>(data.constData());
    const size_t n = size_t(data.size());
    QByteArray out;
    out.reserve(data.size() + 4);
    out.append("\xFF\xD8", 2);
    size_t i = 0;
    while (i + 1 < n) {
        if (d[i] != 0xFF) {
            ++i;
            continue;
        }
        uint8_t m = d[i + 1];
        // Fill bytes: 0xFF may repeat before a marker code, so the scan moves on by one and looks
        // at the next byte as the code.
        if (m == 0xFF) {
            ++i;
            continue;
        }
        // Markers without a length field (SOI, EOI, byte stuffing, TEM and the restart markers)
        // are dropped here, so the embedded SOI/EOI pairs of merged streams vanish.
        if (m == 0xD8 || m == 0xD9 || m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        // The first start-of-scan ends the header part; everything from here, including the scan's
        // own EOI, is copied unchanged, and no extra EOI is added.
        if (m == 0xDA) {
            out.append(reinterpret_cast<const char *>(d + i), qsizetype(n - i));
            return out;
        }
        if (i + 4 > n)
            break;
        // Segment length is big-endian and counts its own two bytes but not the marker, hence
        // segEnd at i + 2 + len; a length under 2 is impossible and stops parsing.
        size_t len = size_t(d[i + 2]) << 8 | d[i + 3];
        if (len < 2)
            break;
        size_t segEnd = std::min(n, i + 2 + len);
        out.append(reinterpret_cast<const char *>(d + i), qsizetype(segEnd - i));
        i = segEnd;
    }
    out.append("\xFF\xD9", 2);
    return out;
}

namespace {

enum class Embedded { Jpeg, Png, Gif, Unknown };

Embedded embeddedFormat(const QByteArray &d)
{
    // The second prefix accepts the stray EOI+SOI lead-in that cleanJpeg later removes.
    if (d.startsWith("\xFF\xD8") || d.startsWith("\xFF\xD9\xFF\xD8"))
        return Embedded::Jpeg;
    if (d.startsWith("\x89PNG\r\n\x1a\n"))
        return Embedded::Png;
    if (d.startsWith("GIF89a") || d.startsWith("GIF87a"))
        return Embedded::Gif;
    return Embedded::Unknown;
}

// Checks a bitmap's pixel count against the per-bitmap and running total limits before any pixels
// are decoded. On success, it adds the pixels to the total and charges 4 bytes per pixel to the
// budget. A false result either means the limits were exceeded or that the charge pushed the state
// into overrun.
bool withinPixelCaps(ParseState &s, qint64 w, qint64 h, uint16_t id)
{
    qint64 px = w * h;
    if (px > s.limits.maxBitmapPixels ||
        s.bitmapPixels + px > s.limits.maxTotalBitmapPixels) {
        s.warn(QStringLiteral("bitmap %1: %2 x %3 pixels exceed the limit").arg(id).arg(w).arg(h));
        return false;
    }
    s.bitmapPixels += px;
    s.charge(px * 4);
    return !s.overrun;
}

QImage decodeWithQt(ParseState &s, const QByteArray &bytes, const char *format, uint16_t id)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    // Only the header is read here, so the size check runs before Qt allocates the full image.
    QSize size = reader.size();
    if (!size.isValid()) {
        s.warn(QStringLiteral("bitmap %1: image data unreadable").arg(id));
        return {};
    }
    if (!withinPixelCaps(s, size.width(), size.height(), id))
        return {};
    QImage img = reader.read();
    if (img.isNull()) {
        s.warn(QStringLiteral("bitmap %1: %2").arg(id).arg(reader.errorString()));
        return {};
    }
    // Every bitmap leaves as premultiplied ARGB32, the format that applyAlphaPlane and the
    // lossless reader also produce.
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The JPEG colours of a DefineBitsJPEG3/4 come premultiplied by the alpha plane.
void applyAlphaPlane(ParseState &s, QImage &img, const uint8_t *data, size_t size, uint16_t id)
{
    const qint64 w = img.width(), h = img.height();
    QByteArray alpha;
    // The alpha plane is one byte per pixel in row order, so w * h is exactly the amount needed.
    bool good = inflateZlib(data, size, w * h, alpha);
    if (alpha.isEmpty()) {
        // An empty plane with no input bytes means the tag has no alpha at all; the JPEG stays
        // opaque without a warning.
        if (size > 0)
            s.warn(QStringLiteral("bitmap %1: alpha data unreadable").arg(id));
        return;
    }
    if (!good || alpha.size() < w * h)
        s.warn(QStringLiteral("bitmap %1: alpha data short").arg(id));
    const auto *a = reinterpret_cast<const uint8_t *>(alpha.constData());
    const qint64 have = alpha.size();
    for (qint64 y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(int(y)));
        for (qint64 x = 0; x < w; ++x) {
            qint64 k = y * w + x;
            // Pixels beyond a short plane keep their opaque JPEG value.
            if (k >= have)
                return;
            int av = a[k];
            QRgb p = line[x];
            // Clamping each channel to alpha keeps the pixel valid as premultiplied even if the
            // colour data exceeds it.
            line[x] = qRgba(std::min(qRed(p), av), std::min(qGreen(p), av),
                            std::min(qBlue(p), av), av);
        }
    }
}

std::shared_ptr<BitmapDef> readJpeg(ParseState &s, uint16_t code, SwfReader &r, uint16_t id)
{
    QByteArray image;
    const uint8_t *alphaData = nullptr;
    size_t alphaSize = 0;
    if (code == tag::DefineBitsJpeg3 || code == tag::DefineBitsJpeg4) {
        // For DefineBitsJPEG3/4, the offset is the byte length of the image data; everything after
        // it is the zlib alpha plane.
        uint32_t alphaOffset = r.u32();
        if (code == tag::DefineBitsJpeg4)
            r.u16(); // deblocking strength: a decoder hint we do not use
        image = r.bytes(alphaOffset);
        if (!r.ok())
            return nullptr;
        alphaData = r.data() + r.pos();
        alphaSize = r.remaining();
    } else {
        image = r.rest();
    }
    Embedded fmt = code == tag::DefineBits ? Embedded::Jpeg : embeddedFormat(image);
    // DefineBits carries only the image half; the shared tables kept in s are put in front, and
    // cleanJpeg then merges the two streams.
    if (code == tag::DefineBits)
        image = s.jpegTables + image;
    QImage img;
    switch (fmt) {
    case Embedded::Jpeg:
        img = decodeWithQt(s, cleanJpeg(image), "jpeg", id);
        // The alpha plane applies only to JPEG data; PNG and GIF carry their own transparency.
        if (!img.isNull() && alphaData)
            applyAlphaPlane(s, img, alphaData, alphaSize, id);
        break;
    case Embedded::Png:
        img = decodeWithQt(s, image, "png", id);
        break;
    case Embedded::Gif:
        img = decodeWithQt(s, image, "gif", id);
        break;
    case Embedded::Unknown:
        s.warn(QStringLiteral("bitmap %1: unknown image format").arg(id));
        break;
    }
    if (img.isNull())
        return nullptr;
    auto def = std::make_shared<BitmapDef>();
    def->image = std::move(img);
    return def;
}

inline uint8_t expand5(uint32_t c)
{
    // Scales a 5-bit channel to 8 bits, rounding to nearest: 31 gives 255, 16 gives (4080 + 15) /
    // 31 = 132, and 0 gives 0.
    return uint8_t((c * 255 + 15) / 31);
}

std::shared_ptr<BitmapDef> readLossless(ParseState &s, uint16_t code, SwfReader &r, uint16_t id)
{
    const bool v2 = code == tag::DefineBitsLossless2;
    const uint8_t format = r.u8();
    const int w = r.u16();
    const int h = r.u16();
    int paletteSize = 0;
    if (format == 3)
        paletteSize = r.u8() + 1;
    if (!r.ok())
        return nullptr;
    if (format != 3 && format != 4 && format != 5) {
        s.warn(QStringLiteral("bitmap %1: unknown lossless format %2").arg(id).arg(format));
        return nullptr;
    }
    if (w == 0 || h == 0) {
        s.warn(QStringLiteral("bitmap %1: empty").arg(id));
        return nullptr;
    }
    if (!withinPixelCaps(s, w, h, id))
        return nullptr;

    const int entry = v2 ? 4 : 3;
    qint64 rowBytes = 0, headBytes = 0;
    switch (format) {
    // Rows of palette indices and 15-bit pixels are padded to 4-byte multiples: for w = 5, format
    // 3 rows take 8 bytes and format 4 rows take 12. Format 5 rows need no padding.
    case 3: rowBytes = (w + 3) & ~3; headBytes = qint64(paletteSize) * entry; break;
    case 4: rowBytes = (qint64(w) * 2 + 3) & ~3; break;
    default: rowBytes = qint64(w) * 4; break;
    }
    // Asking inflate for exactly the bytes the layout needs means trailing junk is never inflated,
    // and a short stream is only a warning.
    const qint64 expected = headBytes + rowBytes * h;
    QByteArray raw;
    bool good = inflateZlib(r.data() + r.pos(), r.remaining(), expected, raw);
    if (!good || raw.size() < expected)
        s.warn(QStringLiteral("bitmap %1: pixel data short").arg(id));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) {
        s.warn(QStringLiteral("bitmap %1: out of memory").arg(id));
        return nullptr;
    }
    const auto *d = reinterpret_cast<const uint8_t *>(raw.constData());
    const qint64 have = raw.size();
    // Lossless2 colours are stored premultiplied; clamp so that damaged data
    // still gives valid premultiplied pixels.
    auto pixel = [](int r, int g, int b, int a) {
        return qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
    };
    std::vector<QRgb> palette;
    if (format == 3) {
        // Palette entries are read only while whole entries are present; indices past the read
        // part map to missing.
        for (int i = 0; i < paletteSize && qint64(i + 1) * entry <= have; ++i) {
            const uint8_t *e = d + qint64(i) * entry;
            palette.push_back(pixel(e[0], e[1], e[2], v2 ? e[3] : 255));
        }
    }
    // A missing palette entry is transparent in Lossless2 and opaque black in the version without
    // alpha.
    const QRgb missing = v2 ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 0, 255);
    const int bytesPerPixel = format == 3 ? 1 : format == 4 ? 2 : 4;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        const qint64 rowAt = headBytes + rowBytes * y;
        for (int x = 0; x < w; ++x) {
            const qint64 at = rowAt + qint64(x) * bytesPerPixel;
            if (at + bytesPerPixel > have) {
                line[x] = qRgba(0, 0, 0, 0); // pixels the data does not reach
                continue;
            }
            const uint8_t *p = d + at;
            switch (format) {
            case 3:
                line[x] = p[0] < palette.size() ? palette[p[0]] : missing;
                break;
            case 4: {
                // The 15-bit pixel is big-endian, with red in bits 10 to 14, green in 5 to 9 and
                // blue in 0 to 4; the top bit is ignored.
                uint32_t v = uint32_t(p[0]) << 8 | p[1];
                line[x] = qRgba(expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31),
                                255);
                break;
            }
            default:
                // Each 4-byte pixel leads with alpha, which counts only in Lossless2; otherwise it
                // is read as opaque.
                line[x] = pixel(p[1], p[2], p[3], v2 ? p[0] : 255);
                break;
            }
        }
    }
    auto def = std::make_shared<BitmapDef>();
    def->image = std::move(img);
    return def;
}

} // namespace

std::shared_ptr<BitmapDef> readBitmap(ParseState &state, uint16_t code, uint16_t id, SwfReader &r)
{
    // Both lossless tags take the zlib path; every other code is treated as one of the JPEG-family
    // tags.
    if (code == tag::DefineBitsLossless || code == tag::DefineBitsLossless2)
        return readLossless(state, code, r, id);
    return readJpeg(state, code, r, id);
}

} // namespace flash::swf
