// What fills the spans the rasterizer finds: a solid colour, a gradient or a
// bitmap, blended source-over into premultiplied ARGB pixels or added to a
// mask's coverage, optionally clipped by a coverage mask.
#pragma once

#include "Rasterizer.h"
#include "SwfModel.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace flash {

// Where spans go: premultiplied ARGB pixels or an 8-bit coverage mask.
struct PaintTarget {
    uint32_t *pixels = nullptr; // row-major, stride in pixels
    uint8_t *mask = nullptr;    // used when pixels is null
    int stride = 0;
    int width = 0, height = 0;
};

// An 8-bit coverage clip the size of the target.
struct ClipMask {
    const uint8_t *data = nullptr;
    int stride = 0;
};

// Sets len pixels to one colour (a background, an opaque interior).
void fillPixels(uint32_t *dst, int len, uint32_t color);

uint32_t premultiply(Rgba c);
Rgba applyColorTransform(Rgba c, const ColorTransform &t);
// A colour transform applied to a premultiplied pixel.
uint32_t transformPremultiplied(uint32_t p, const ColorTransform &t);

// Gradient colours with the colour transform applied, premultiplied.
// Entry i is the colour at ratio i.
constexpr int kGradientLutSize = 256;
using GradientLut = std::array<uint32_t, kGradientLutSize>;
GradientLut buildGradientLut(const Gradient &g, const ColorTransform &t);

class SpanPainter : public SpanSink {
public:
    enum class Kind { Solid, Linear, Radial, Focal, Bitmap };

    void setTarget(const PaintTarget &target, const ClipMask &clip);
    void setSolid(uint32_t premultipliedColor);
    // toGradient maps device pixels to the unit gradient square (-1..1).
    void setGradient(Kind kind, const GradientLut *lut, Gradient::Spread spread,
                     const Matrix &toGradient, double focal);
    // toBitmap maps device pixels to bitmap pixels. image must be
    // Format_ARGB32_Premultiplied and outlive the painting.
    void setBitmap(const QImage *image, const Matrix &toBitmap, bool repeat, bool smooth,
                   const ColorTransform &t);

    void blendRow(int y, const Span *spans, int count) override;

private:
    void fetch(int x, int y, int len, uint32_t *out);
    void fetchGradient(int x, int y, int len, uint32_t *out) const;
    void fetchBitmap(int x, int y, int len, uint32_t *out);
    void sampleBitmap(const QImage &img, double u, double v, double su, double sv, int len,
                      uint32_t *out) const;
    // The bitmap halved level times (box filtered), made on first use.
    const QImage &mipLevel(int level);

    PaintTarget m_target;
    ClipMask m_clip;
    Kind m_kind = Kind::Solid;
    uint32_t m_color = 0;
    const GradientLut *m_lut = nullptr;
    Gradient::Spread m_spread = Gradient::Pad;
    Matrix m_inv;
    double m_focal = 0;
    const QImage *m_image = nullptr;
    bool m_repeat = false, m_smooth = false;
    // Smoothed bitmaps drawn smaller than their pixels are sampled from
    // prefiltered halvings, blended between the two nearest: lod is log2 of
    // how many bitmap pixels one device pixel spans.
    double m_lod = 0;
    struct MipChain {
        qint64 key = 0;
        std::vector<QImage> levels; // levels[0] is the first halving
        uint64_t lastUse = 0;
    };
    std::unordered_map<qint64, MipChain> m_mips;
    uint64_t m_mipClock = 0;
    std::vector<uint32_t> m_buffer2;
    ColorTransform m_cxform;
    bool m_cxformAlphaOnly = true;
    std::vector<uint32_t> m_buffer;
    std::vector<uint8_t> m_cov;
};

// Inverse of m; false when m cannot be inverted.
bool invert(const Matrix &m, Matrix &out);

} // namespace flash
