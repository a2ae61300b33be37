/*
 * Reads and writes pixels of a BitmapSurface whose QImage holds premultiplied ARGB, while callers
 * pass and receive straight ARGB values. stored converts a caller's colour for writing, forcing
 * full alpha on opaque surfaces, and getPixel32 converts it back; disposed surfaces ignore writes
 * and read as 0. fillRect and colorTransform clip to the image, and copyPixels clips against both
 * bitmaps before applying an optional alpha mask and merging.
 */
#include "BitmapData.h"

#include <algorithm>
#include <cmath>

namespace flash {

namespace bitmap {

namespace {

QRect bitmapRect(const BitmapSurface &s) { return s.image.rect(); }

// Example: on an opaque surface 0x00FF0000 becomes 0xFFFF0000, which premultiplying leaves
// unchanged.
uint32_t stored(const BitmapSurface &s, uint32_t argb)
{
    if (!s.transparent)
        argb |= 0xFF000000u;
    return qPremultiply(argb);
}

uint8_t clampChannel(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

} // namespace

uint32_t getPixel32(const BitmapSurface &s, int x, int y)
{
    if (s.disposed || !s.image.valid(x, y))
        return 0;
    const uint32_t p = reinterpret_cast<const QRgb *>(s.image.constScanLine(y))[x];
    // Unpremultiplying rounds, so a pixel with partial alpha may read back slightly different from
    // what setPixel32 stored.
    return qUnpremultiply(p);
}

void setPixel32(BitmapSurface &s, int x, int y, uint32_t argb)
{
    if (s.disposed || !s.image.valid(x, y))
        return;
    reinterpret_cast<QRgb *>(s.image.scanLine(y))[x] = stored(s, argb);
}

void fillRect(BitmapSurface &s, const QRect &r, uint32_t argb)
{
    if (s.disposed)
        return;
    // An empty intersection leaves top past bottom, so the loop runs zero times.
    const QRect area = r.intersected(bitmapRect(s));
    const uint32_t p = stored(s, argb);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(s.image.scanLine(y));
        std::fill(line + area.left(), line + area.right() + 1, p);
    }
}

void copyPixels(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint,
                const BitmapSurface *alphaSource, QPoint alphaPoint, bool mergeAlpha)
{
    if (dst.disposed || src.disposed)
        return;
    // Clip the source rectangle to both bitmaps, moving the destination along.
    QRect area = srcRect.intersected(bitmapRect(src));
    if (area.isEmpty())
        return;
    // Example: srcRect at (-2,-2) sized 10x10 on an 8x8 source clips to (0,0) 8x8, so the
    // destination start moves by (2,2) as well.
    QPoint to = dstPoint + (area.topLeft() - srcRect.topLeft());
    QRect target = QRect(to, area.size()).intersected(bitmapRect(dst));
    if (target.isEmpty())
        return;
    // Whatever the destination clip cut from the target's top-left is cut from the source area
    // too, keeping both the same size.
    area = QRect(area.topLeft() + (target.topLeft() - to), target.size());
    // The mask is read at the same offset from alphaPoint as each pixel has from srcRect's
    // top-left.
    const QPoint alphaOffset = alphaPoint - srcRect.topLeft();
    // Copying within one bitmap must read the pixels as they were.
    const QImage source = &src == &dst ? src.image.copy() : src.image;
    for (int y = 0; y < area.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(area.top() + y)) + area.left();
        auto *out = reinterpret_cast<QRgb *>(dst.image.scanLine(target.top() + y)) + target.left();
        for (int x = 0; x < area.width(); ++x) {
            uint32_t s = in[x];
            if (alphaSource) {
                const int ax = area.left() + x + alphaOffset.x(), ay = area.top() + y + alphaOffset.y();
                const uint32_t a = alphaSource->image.valid(ax, ay)
                                       ? qAlpha(alphaSource->image.pixel(ax, ay)) : 0;
                // Scale every premultiplied channel: the colour keeps, its cover shrinks.
                s = qRgba(qRed(s) * a / 255, qGreen(s) * a / 255, qBlue(s) * a / 255, qAlpha(s) * a / 255);
            }
            if (mergeAlpha && src.transparent) {
                const uint32_t d = out[x];
                // Premultiplied source-over: the destination shows through by the source's missing
                // coverage.
                const uint32_t inv = 255 - qAlpha(s);
                s = qRgba(qRed(s) + qRed(d) * inv / 255, qGreen(s) + qGreen(d) * inv / 255,
                          qBlue(s) + qBlue(d) * inv / 255, qAlpha(s) + qAlpha(d) * inv / 255);
            }
            // An opaque destination stores straight colour with alpha 255, the same bytes a fully
            // opaque premultiplied pixel has.
            if (!dst.transparent)
                s = qUnpremultiply(s) | 0xFF000000u;
            out[x] = s;
        }
    }
}

void colorTransform(BitmapSurface &s, const QRect &r, const ColorTransform &ct)
{
    if (s.disposed)
        return;
    const QRect area = r.intersected(bitmapRect(s));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(s.image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // The transform works on straight channels, and clampChannel truncates, so 255.9
            // becomes 255 and negatives become 0.
            const uint32_t c = qUnpremultiply(line[x]);
            const uint32_t out = qRgba(clampChannel(qRed(c) * ct.rMul + ct.rAdd),
                                       clampChannel(qGreen(c) * ct.gMul + ct.gAdd),
                                       clampChannel(qBlue(c) * ct.bMul + ct.bAdd),
                                       clampChannel(qAlpha(c) * ct.aMul + ct.aAdd));
            line[x] = stored(s, out);
        }
    }
}

} // namespace bitmap

Rect SurfaceBitmapObject::localBounds() const
{
    const QImage *img = image();
    if (!img)
        return {};
    // Example: a 3x2 image gives extents 60 and 40.
    return Rect{0, img->width() * 20, 0, img->height() * 20};
}

} // namespace flash
