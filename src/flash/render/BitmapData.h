// Bitmaps that scripts make and change (flash.display.BitmapData) and the pixel
// operations on them. The display object that shows one is SurfaceBitmapObject
// (DisplayObject.h).
#pragma once

#include "RenderCommands.h"

#include <QImage>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace flash {

// The pixels of one BitmapData, shared by the script object and every
// display object showing it, so changes show at once.
struct BitmapSurface {
    QImage image; // Format_ARGB32_Premultiplied; alpha always 255 when !transparent
    bool transparent = true;
    bool disposed = false;
};

namespace bitmap {

// Between colours as scripts see them (0xAARRGGBB) and as stored
// (premultiplied), with the rounding scripts can observe.
uint32_t premultiply(uint32_t argb);
uint32_t unpremultiply(uint32_t premultiplied);

// Colours as scripts see them: 0xAARRGGBB, not premultiplied.
uint32_t getPixel32(const BitmapSurface &s, int x, int y);
void setPixel32(BitmapSurface &s, int x, int y, uint32_t argb);
void fillRect(BitmapSurface &s, const QRect &r, uint32_t argb);
// getColorBoundsRect: the bounds of the pixels whose stored (premultiplied)
// value masked equals colour masked, or, with find false, of those where it
// differs. Empty (0, 0, 0, 0) when there are none.
QRect colorBounds(const BitmapSurface &s, uint32_t mask, uint32_t color, bool find);
// compare: false when the two (of one size) hold the same colours. Otherwise
// out becomes a transparent bitmap of that size: 0 where the pixels agree,
// 0xFF and the channel differences (a - b, modulo 256) where the colours
// differ, the alpha difference over white where only alpha does.
bool compare(const BitmapSurface &a, const BitmapSurface &b, BitmapSurface &out);
// floodFill: the pixels joined to start (sideways, not diagonally) that hold
// exactly its value take the colour. False when nothing changed.
bool floodFill(BitmapSurface &s, QPoint start, uint32_t argb);
// copyPixels: source rectangle to a point. With mergeAlpha the source is
// blended over the destination; alphaSource (may be null) multiplies the
// source's alpha by its own at alphaPoint.
void copyPixels(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint,
                const BitmapSurface *alphaSource, QPoint alphaPoint, bool mergeAlpha);
void colorTransform(BitmapSurface &s, const QRect &r, const ColorTransform &ct);

// threshold: each source pixel masked is tested against value masked; those
// that pass take color in the target, the others keep their colour or, with
// copySource, take the source's. Returns how many passed.
struct Threshold {
    enum Test { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual } test = Equal;
    uint32_t value = 0, color = 0, mask = 0xFFFFFFFFu;
    bool copySource = false;
};
int threshold(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint, const Threshold &t);
// merge: each channel of the target moves towards the source's by its
// multiplier out of 256 (red, green, blue, alpha).
void merge(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint, const int multipliers[4]);
// hitTest: whether any pixel of r has at least the threshold's alpha.
bool anyAlphaAtLeast(const BitmapSurface &s, const QRect &r, int threshold);
// hitTest between bitmaps, each placed with its top left at a point: whether
// a pixel of both, where they overlap, reaches each one's threshold.
bool bitmapsHit(const BitmapSurface &a, QPoint aAt, int aThreshold, const BitmapSurface &b, QPoint bAt,
                int bThreshold);
// copyChannel: one channel of the source (1 red, 2 green, 4 blue, 8 alpha)
// into one of the target. Another source number copies zeros; another
// target number changes nothing.
void copyChannel(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint, unsigned from,
                 unsigned to);

// perlinNoise: lattice noise summed over octaves, one independent field per
// channel, all drawn from the seed's Park-Miller sequence so a seed always
// gives the same picture.
struct PerlinNoise {
    double baseX = 0, baseY = 0; // feature size in pixels (0: no variation that way)
    int octaves = 0;
    int32_t seed = 0;
    bool stitch = false;  // make the picture tile seamlessly
    bool fractal = false; // signed sum (smooth) rather than the sum of magnitudes (turbulence)
    unsigned channels = 7; // 1 red, 2 green, 4 blue, 8 alpha
    bool grayscale = false;
    std::vector<QPointF> offsets; // per octave; missing ones are (0, 0)
};
// work, when given, is told each row's cost (pixels times octaves) as it is
// done: a large bitmap with many octaves takes seconds, and the caller may
// need to stop it (by throwing).
void perlinNoise(BitmapSurface &s, const PerlinNoise &p,
                 const std::function<void(int64_t)> &work = {});

// pixelDissolve: copies numPixels pixels of the source rectangle (or, when
// the source is the target itself, paints them with fillColor) in an order
// fixed by seed, so calling it again with the returned seed carries on where
// the last call stopped.
int32_t pixelDissolve(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint,
                      int32_t seed, int numPixels, uint32_t fillColor);

// draw: renders the list (its coordinates are the bitmap's pixels in twips,
// 20 to a pixel) into the bitmap: what is there stays below and the drawing
// goes over it with the blend mode, only inside clip.
void draw(BitmapSurface &dst, RenderList list, BlendMode mode, const QRect &clip);
} // namespace bitmap

} // namespace flash
