#include "RenderPaint.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace flash {

namespace {

constexpr int kLutLast = kGradientLutSize - 1;

inline uint32_t alpha256(uint32_t a)
{
    return a + (a >> 7);
}

// Multiplies all four channels by a / 256 (a in 0..256).
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    const uint32_t rb = (((x & 0x00ff00ffu) * a) >> 8) & 0x00ff00ffu;
    const uint32_t ag = (((x >> 8) & 0x00ff00ffu) * a) & 0xff00ff00u;
    return rb | ag;
}

// The sum saturates per channel: a valid premultiplied source never reaches
// past 255, but script bitmaps may hold colours above their alpha (as
// perlinNoise writes them), which show clamped towards white.
inline uint32_t over(uint32_t s, uint32_t d)
{
    const uint32_t t = byteMul(d, 256 - alpha256(s >> 24));
    uint32_t rb = (s & 0x00ff00ffu) + (t & 0x00ff00ffu);
    uint32_t ag = ((s >> 8) & 0x00ff00ffu) + ((t >> 8) & 0x00ff00ffu);
    rb = (rb | (0x01000100u - ((rb >> 8) & 0x00010001u))) & 0x00ff00ffu;
    ag = (ag | (0x01000100u - ((ag >> 8) & 0x00010001u))) & 0x00ff00ffu;
    return rb | (ag << 8);
}

// a * (256 - t) + b * t, per channel; weights summing to 256 keep opaque
// pixels opaque.
inline uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t t)
{
    const uint32_t ia = 256 - t;
    const uint32_t rb = ((((a & 0x00ff00ffu) * ia) + ((b & 0x00ff00ffu) * t)) >> 8) & 0x00ff00ffu;
    const uint32_t ag = ((((a >> 8) & 0x00ff00ffu) * ia) + (((b >> 8) & 0x00ff00ffu) * t)) & 0xff00ff00u;
    return rb | ag;
}

#if defined(__SSE2__)
// byteMul on four pixels; a holds the factor (0..256) in both 16-bit halves
// of every 32-bit lane.
inline __m128i byteMul4(__m128i x, __m128i a)
{
    const __m128i mask = _mm_set1_epi32(0x00ff00ff);
    const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(x, mask), a), 8);
    const __m128i ag = _mm_andnot_si128(mask, _mm_mullo_epi16(_mm_srli_epi16(x, 8), a));
    return _mm_or_si128(rb, ag);
}

// 256 - alpha256(alpha of s), spread over both 16-bit halves of each lane.
inline __m128i inverseAlpha4(__m128i s)
{
    __m128i a = _mm_srli_epi32(s, 24);
    a = _mm_add_epi32(a, _mm_srli_epi32(a, 7));
    a = _mm_sub_epi32(_mm_set1_epi32(256), a);
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels a step where the processor has AVX2; the build itself only
// assumes SSE2, so these are picked at run time.
#define GLIMMORA_PAINT_AVX2 1

bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

__attribute__((target("avx2"))) inline __m256i byteMul8(__m256i x, __m256i a)
{
    const __m256i mask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, mask), a), 8);
    const __m256i ag = _mm256_andnot_si256(mask, _mm256_mullo_epi16(_mm256_srli_epi16(x, 8), a));
    return _mm256_or_si256(rb, ag);
}

__attribute__((target("avx2"))) void blendSolidRunAvx2(uint32_t *dst, int len, uint32_t color)
{
    const uint32_t ia = 256 - alpha256(color >> 24);
    const __m256i c = _mm256_set1_epi32(int(color));
    const __m256i a = _mm256_set1_epi32(int(ia | (ia << 16)));
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dst + i));
        d = _mm256_add_epi32(c, byteMul8(d, a));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), d);
    }
    for (; i < len; ++i)
        dst[i] = color + byteMul(dst[i], ia);
}

__attribute__((target("avx2"))) void blendRunAvx2(uint32_t *dst, const uint32_t *src, int len, uint32_t cov256)
{
    const __m256i c = _mm256_set1_epi32(int(cov256 | (cov256 << 16)));
    const __m256i k256 = _mm256_set1_epi32(256);
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
        if (cov256 != 256)
            s = byteMul8(s, c);
        __m256i a = _mm256_srli_epi32(s, 24);
        a = _mm256_sub_epi32(k256, _mm256_add_epi32(a, _mm256_srli_epi32(a, 7)));
        a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dst + i));
        d = _mm256_adds_epu8(s, byteMul8(d, a));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), d);
    }
    for (; i < len; ++i) {
        const uint32_t sp = cov256 == 256 ? src[i] : byteMul(src[i], cov256);
        dst[i] = over(sp, dst[i]);
    }
}

// Padded gradients, eight table lookups a step. Positions are computed from
// the run's start for every block, so long runs do not drift. Both return
// how many pixels they did (a multiple of eight).
__attribute__((target("avx2"))) int linearPadAvx2(const uint32_t *lut, double t, double st, int len,
                                                  uint32_t *out)
{
    const __m256 steps = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256 t0 = _mm256_set1_ps(float(t)), s = _mm256_set1_ps(float(st));
    const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(255.0f);
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m256 k = _mm256_add_ps(steps, _mm256_set1_ps(float(i)));
        const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(t0, _mm256_mul_ps(k, s)), lo), hi);
        const __m256i c = _mm256_i32gather_epi32(reinterpret_cast<const int *>(lut), _mm256_cvttps_epi32(v), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), c);
    }
    return i;
}

__attribute__((target("avx2"))) int radialPadAvx2(const uint32_t *lut, double gx, double gy, double sx,
                                                  double sy, double roundUp, int len, uint32_t *out)
{
    const __m256 steps = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256 x0 = _mm256_set1_ps(float(gx)), y0 = _mm256_set1_ps(float(gy));
    const __m256 dx = _mm256_set1_ps(float(sx)), dy = _mm256_set1_ps(float(sy));
    const __m256 k255 = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(float(roundUp));
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m256 k = _mm256_add_ps(steps, _mm256_set1_ps(float(i)));
        const __m256 x = _mm256_add_ps(x0, _mm256_mul_ps(k, dx));
        const __m256 y = _mm256_add_ps(y0, _mm256_mul_ps(k, dy));
        __m256 t = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y)));
        t = _mm256_min_ps(_mm256_add_ps(_mm256_mul_ps(t, k255), half), k255);
        const __m256i c = _mm256_i32gather_epi32(reinterpret_cast<const int *>(lut), _mm256_cvttps_epi32(t), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), c);
    }
    return i;
}
#endif

#if defined(GLIMMORA_PAINT_AVX2)
__attribute__((target("avx2"))) int fillPixelsAvx2(uint32_t *dst, int len, uint32_t color)
{
    const __m256i c = _mm256_set1_epi32(int(color));
    int i = 0;
    for (; i + 8 <= len; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), c);
    return i;
}
#endif

// color over d, for a valid premultiplied colour (no channel above its
// alpha, so no sum saturates).
inline uint32_t solidOver(uint32_t color, uint32_t d)
{
    return color + byteMul(d, 256 - alpha256(color >> 24));
}

// dst = color over dst, one colour for the whole run.
void blendSolidRun(uint32_t *dst, int len, uint32_t color)
{
#if defined(GLIMMORA_PAINT_AVX2)
    if (len >= 16 && hasAvx2()) {
        blendSolidRunAvx2(dst, len, color);
        return;
    }
#endif
    const uint32_t ia = 256 - alpha256(color >> 24);
    int i = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(int(color));
    const __m128i a = _mm_set1_epi32(int(ia | (ia << 16)));
    for (; i + 4 <= len; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
        d = _mm_add_epi32(c, byteMul4(d, a));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), d);
    }
#endif
    for (; i < len; ++i)
        dst[i] = color + byteMul(dst[i], ia);
}

// dst = (src * coverage) over dst; cov256 in 0..256.
void blendRun(uint32_t *dst, const uint32_t *src, int len, uint32_t cov256)
{
#if defined(GLIMMORA_PAINT_AVX2)
    if (len >= 16 && hasAvx2()) {
        blendRunAvx2(dst, src, len, cov256);
        return;
    }
#endif
    int i = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(int(cov256 | (cov256 << 16)));
    for (; i + 4 <= len; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        if (cov256 != 256)
            s = byteMul4(s, c);
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
        d = _mm_adds_epu8(s, byteMul4(d, inverseAlpha4(s)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), d);
    }
#endif
    for (; i < len; ++i) {
        const uint32_t sp = cov256 == 256 ? src[i] : byteMul(src[i], cov256);
        dst[i] = over(sp, dst[i]);
    }
}

} // namespace

void fillPixels(uint32_t *dst, int len, uint32_t color)
{
    int i = 0;
#if defined(GLIMMORA_PAINT_AVX2)
    if (len >= 16 && hasAvx2())
        i = fillPixelsAvx2(dst, len, color);
#endif
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(int(color));
    for (; i + 4 <= len; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), c);
#endif
    for (; i < len; ++i)
        dst[i] = color;
}

namespace {

inline uint8_t clampChannel(double v)
{
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

uint32_t transformPremultiplied(uint32_t p, const ColorTransform &t)
{
    const uint32_t a = p >> 24;
    Rgba c;
    if (a == 0) {
        c = {0, 0, 0, 0};
    } else {
        c.r = uint8_t(std::min(255u, (((p >> 16) & 255) * 255 + a / 2) / a));
        c.g = uint8_t(std::min(255u, (((p >> 8) & 255) * 255 + a / 2) / a));
        c.b = uint8_t(std::min(255u, ((p & 255) * 255 + a / 2) / a));
        c.a = uint8_t(a);
    }
    return premultiply(applyColorTransform(c, t));
}

namespace {

inline double srgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double linearToSrgb(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// A linearRGB stop's channel in linear light, kept to 8 bits (rounded down)
// the way the reference keeps it: dark channels lose most of their detail,
// so 18 and 20 both come back as 13.
inline double linear8(uint8_t c)
{
    return std::floor(srgbToLinear(c / 255.0) * 255.0 + 1e-9) / 255.0;
}

} // namespace

uint32_t premultiply(Rgba c)
{
    const uint32_t a = c.a;
    auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (mul(c.r) << 16) | (mul(c.g) << 8) | mul(c.b);
}

Rgba applyColorTransform(Rgba c, const ColorTransform &t)
{
    if (t.isIdentity())
        return c;
    return {clampChannel(c.r * t.rMul + t.rAdd), clampChannel(c.g * t.gMul + t.gAdd),
            clampChannel(c.b * t.bMul + t.bAdd), clampChannel(c.a * t.aMul + t.aAdd)};
}

GradientLut buildGradientLut(const Gradient &g, const ColorTransform &t)
{
    GradientLut lut{};
    if (g.records.empty())
        return lut;
    // Ratios should ascend; files where they do not are drawn the way the
    // reference player draws them. A position takes the first stop (in file
    // order) whose ratio reaches it and mixes it with the stop before by
    // their stored ratios, clamped to the two colours, so an out-of-order
    // stop only shows where it is the first to reach. A stop with the same
    // ratio as the one before it reaches one step further than that one:
    // a run of equal ratios becomes a band of one-step stripes, and the
    // stop that opens such a run reaches one step past its ratio too.
    const std::vector<GradientRecord> &recs = g.records;
    std::vector<int> reach(recs.size());
    for (size_t k = 0; k < recs.size(); ++k) {
        reach[k] = k == 0 ? recs[0].ratio : std::max(int(recs[k].ratio), reach[k - 1] + 1);
        const bool opensRun = k + 1 < recs.size() && recs[k + 1].ratio == recs[k].ratio
                              && (k == 0 || recs[k - 1].ratio != recs[k].ratio);
        if (opensRun)
            ++reach[k];
    }
    const bool linear = g.interpolation == Gradient::LinearRgb;
    size_t seg = 0; // first stop that reaches pos
    for (int i = 0; i < kGradientLutSize; ++i) {
        while (seg < recs.size() && reach[seg] < i)
            ++seg;
        // The two stops to mix and how far along from the first.
        const GradientRecord &a = recs[seg == 0 ? 0 : std::min(seg, recs.size()) - 1];
        const GradientRecord &b = recs[std::min(seg, recs.size() - 1)];
        double f = seg == 0 ? 0.0 : 1.0;
        if (seg > 0 && seg < recs.size() && b.ratio != a.ratio)
            f = std::clamp(double(i - a.ratio) / double(b.ratio - a.ratio), 0.0, 1.0);
        const double alpha = a.color.a + (b.color.a - a.color.a) * f;
        // linearRGB mixes in linear light and weighs the mix by its alpha
        // there; the reference turns that weighted value back to sRGB and then
        // uses it as a straight colour, so translucent stops come out darker
        // than a plain straight mix would.
        const double weight = alpha / 255.0;
        auto mix = [&](uint8_t ca, uint8_t cb) {
            if (!linear)
                return clampChannel(ca + (cb - ca) * f);
            const double la = linear8(ca), lb = linear8(cb);
            return clampChannel(linearToSrgb((la + (lb - la) * f) * weight) * 255.0);
        };
        Rgba c;
        c.r = mix(a.color.r, b.color.r);
        c.g = mix(a.color.g, b.color.g);
        c.b = mix(a.color.b, b.color.b);
        c.a = clampChannel(alpha);
        lut[size_t(i)] = premultiply(applyColorTransform(c, t));
    }
    return lut;
}

bool invert(const Matrix &m, Matrix &out)
{
    return invertMatrix(m, out);
}

void SpanPainter::setTarget(const PaintTarget &target, const ClipMask &clip)
{
    m_target = target;
    m_clip = clip;
    if (m_buffer.size() < size_t(target.width))
        m_buffer.resize(size_t(target.width));
    if (m_cov.size() < size_t(target.width))
        m_cov.resize(size_t(target.width));
}

void SpanPainter::setSolid(uint32_t premultipliedColor)
{
    m_kind = Kind::Solid;
    m_color = premultipliedColor;
}

void SpanPainter::setGradient(Kind kind, const GradientLut *lut, Gradient::Spread spread,
                              const Matrix &toGradient, double focal)
{
    m_kind = kind;
    m_lut = lut;
    m_spread = spread;
    m_inv = toGradient;
    // The focal ratio is stored as 8.8 fixed point, so one set by script
    // lands on the step below (toward zero) before it is drawn; near the rim
    // that step moves the rings visibly. A focal point on the rim leaves the
    // outside undefined; the reference keeps it within 0.98 of the centre.
    m_focal = std::clamp(std::trunc(focal * 256) / 256, -0.98, 0.98);
}

void SpanPainter::setBitmap(const QImage *image, const Matrix &toBitmap, bool repeat, bool smooth,
                            const ColorTransform &t)
{
    m_kind = Kind::Bitmap;
    m_image = image;
    m_inv = toBitmap;
    m_repeat = repeat;
    m_smooth = smooth;
    m_cxform = t;
    m_cxformAlphaOnly = t.rMul == 1 && t.gMul == 1 && t.bMul == 1 && t.rAdd == 0 &&
                        t.gAdd == 0 && t.bAdd == 0 && t.aAdd == 0;
    m_lod = 0;
    if (smooth) {
        // The longer of the two device pixel steps in the bitmap.
        const double span = std::max(std::hypot(toBitmap.a, toBitmap.b), std::hypot(toBitmap.c, toBitmap.d));
        // Half a level sharper than the textbook choice: each halving
        // averages a whole 2x2 block, so the plain level already looks
        // softer than the area a device pixel covers.
        if (span > std::sqrt(2.0) && std::isfinite(span))
            m_lod = std::log2(span) - 0.5;
    }
}

const QImage &SpanPainter::mipLevel(int level)
{
    const qint64 key = m_image->cacheKey();
    MipChain &chain = m_mips[key];
    chain.lastUse = ++m_mipClock;
    while (int(chain.levels.size()) < level) {
        const QImage &src = chain.levels.empty() ? *m_image : chain.levels.back();
        const int sw = src.width(), sh = src.height();
        if (sw <= 1 && sh <= 1)
            break;
        // Each pixel of the half is the mean of the (up to) 2x2 block under
        // it; odd edges repeat their last row or column.
        const int w = (sw + 1) / 2, h = (sh + 1) / 2;
        QImage half(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y) {
            const uint32_t *r0 = reinterpret_cast<const uint32_t *>(src.constScanLine(2 * y));
            const uint32_t *r1 = reinterpret_cast<const uint32_t *>(src.constScanLine(std::min(2 * y + 1, sh - 1)));
            uint32_t *d = reinterpret_cast<uint32_t *>(half.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int x0 = 2 * x, x1 = std::min(2 * x + 1, sw - 1);
                const uint32_t p[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
                uint32_t out = 0;
                for (int sh8 = 0; sh8 < 32; sh8 += 8) {
                    uint32_t sum = 2;
                    for (uint32_t q : p)
                        sum += (q >> sh8) & 255;
                    out |= (sum >> 2) << sh8;
                }
                d[x] = out;
            }
        }
        chain.levels.push_back(std::move(half));
    }
    // Chains of bitmaps no longer drawn go once many others were made.
    if (m_mips.size() > 64) {
        for (auto it = m_mips.begin(); it != m_mips.end();)
            it = it->second.lastUse + 64 < m_mipClock ? m_mips.erase(it) : std::next(it);
    }
    MipChain &c = m_mips[key];
    return level == 0 || c.levels.empty() ? *m_image : c.levels[size_t(std::min<int>(level, int(c.levels.size())) - 1)];
}

void SpanPainter::fetch(int x, int y, int len, uint32_t *out)
{
    if (m_kind == Kind::Bitmap)
        fetchBitmap(x, y, len, out);
    else
        fetchGradient(x, y, len, out);
}

void SpanPainter::fetchGradient(int x, int y, int len, uint32_t *out) const
{
    const double px = x + 0.5, py = y + 0.5;
    double gx = m_inv.a * px + m_inv.c * py + m_inv.tx;
    double gy = m_inv.b * px + m_inv.d * py + m_inv.ty;
    const double sx = m_inv.a, sy = m_inv.b;
    const uint32_t *lut = m_lut->data();
    const Gradient::Spread spread = m_spread;
    // A linear gradient takes the table entry at or above its position,
    // a radial one the nearest: that is where the reference puts hard steps.
    const double roundUp = m_kind == Kind::Linear ? 1.0 - 1e-7 : 0.5;
    auto index = [spread, roundUp](double t) -> int {
        if (spread == Gradient::Repeat) {
            t -= std::floor(t);
        } else if (spread == Gradient::Reflect) {
            t = std::fmod(std::abs(t), 2.0);
            if (t > 1)
                t = 2 - t;
        }
        const int i = int(t * kLutLast + roundUp);
        return i < 0 ? 0 : (i > kLutLast ? kLutLast : i);
    };
    switch (m_kind) {
    case Kind::Linear:
        if (spread == Gradient::Pad) {
            // The common case, kept free of calls and branches on spread.
            double t = (gx + 1) * (kLutLast / 2.0) + roundUp;
            const double st = sx * (kLutLast / 2.0);
            int i = 0;
#if defined(GLIMMORA_PAINT_AVX2)
            if (len >= 16 && hasAvx2() && std::abs(t) < 1e6 && std::abs(st * len) < 1e6) {
                i = linearPadAvx2(lut, t, st, len, out);
                t += i * st;
            }
#endif
#if defined(__SSE2__)
            if (std::abs(t) < 1e6 && std::abs(st * len) < 1e6) {
                const int i0 = i;
                const __m128 steps = _mm_set_ps(3, 2, 1, 0);
                __m128 t4 = _mm_add_ps(_mm_set1_ps(float(t)), _mm_mul_ps(steps, _mm_set1_ps(float(st))));
                const __m128 d4 = _mm_set1_ps(float(4 * st));
                const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(float(kLutLast));
                alignas(16) int32_t idx[4];
                for (; i + 4 <= len; i += 4) {
                    const __m128 c = _mm_min_ps(_mm_max_ps(t4, lo), hi);
                    _mm_store_si128(reinterpret_cast<__m128i *>(idx), _mm_cvttps_epi32(c));
                    out[i] = lut[idx[0]];
                    out[i + 1] = lut[idx[1]];
                    out[i + 2] = lut[idx[2]];
                    out[i + 3] = lut[idx[3]];
                    t4 = _mm_add_ps(t4, d4);
                }
                t += (i - i0) * st;
            }
#endif
            for (; i < len; ++i, t += st) {
                const int k = t < 0 ? 0 : (t > kLutLast ? kLutLast : int(t));
                out[i] = lut[k];
            }
        } else {
            for (int i = 0; i < len; ++i, gx += sx)
                out[i] = lut[index((gx + 1) * 0.5)];
        }
        break;
    case Kind::Radial: {
        int i = 0;
#if defined(GLIMMORA_PAINT_AVX2)
        if (spread == Gradient::Pad && len >= 16 && hasAvx2()) {
            i = radialPadAvx2(lut, gx, gy, sx, sy, roundUp, len, out);
            gx += i * sx;
            gy += i * sy;
        }
#endif
#if defined(__SSE2__)
        if (spread == Gradient::Pad) {
            // Four distances at a time; the gradient square is small enough
            // for single precision.
            const int i0 = i;
            const __m128 steps = _mm_set_ps(3, 2, 1, 0);
            __m128 x4 = _mm_add_ps(_mm_set1_ps(float(gx)), _mm_mul_ps(steps, _mm_set1_ps(float(sx))));
            __m128 y4 = _mm_add_ps(_mm_set1_ps(float(gy)), _mm_mul_ps(steps, _mm_set1_ps(float(sy))));
            const __m128 dx4 = _mm_set1_ps(float(4 * sx)), dy4 = _mm_set1_ps(float(4 * sy));
            const __m128 k255 = _mm_set1_ps(float(kLutLast)), half = _mm_set1_ps(float(roundUp));
            alignas(16) int32_t idx[4];
            for (; i + 4 <= len; i += 4) {
                __m128 t = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(x4, x4), _mm_mul_ps(y4, y4)));
                t = _mm_min_ps(_mm_add_ps(_mm_mul_ps(t, k255), half), k255);
                _mm_store_si128(reinterpret_cast<__m128i *>(idx), _mm_cvttps_epi32(t));
                out[i] = lut[idx[0]];
                out[i + 1] = lut[idx[1]];
                out[i + 2] = lut[idx[2]];
                out[i + 3] = lut[idx[3]];
                x4 = _mm_add_ps(x4, dx4);
                y4 = _mm_add_ps(y4, dy4);
            }
            gx += (i - i0) * sx;
            gy += (i - i0) * sy;
        }
#endif
        for (; i < len; ++i, gx += sx, gy += sy)
            out[i] = lut[index(std::sqrt(gx * gx + gy * gy))];
        break;
    }
    case Kind::Focal: {
        const double f = m_focal, c = f * f - 1;
        for (int i = 0; i < len; ++i, gx += sx, gy += sy) {
            // Ratio of the distance from the focal point to the distance
            // from it to the rim along the same ray.
            const double dx = gx - f, dy = gy;
            const double a = dx * dx + dy * dy;
            const double b = f * dx;
            const double den = -b + std::sqrt(b * b - a * c);
            out[i] = lut[index(den > 0 ? a / den : 0.0)];
        }
        break;
    }
    default:
        break;
    }
}

void SpanPainter::sampleBitmap(const QImage &img, double u, double v, double su, double sv,
                               int len, uint32_t *out) const
{
    const int w = img.width(), h = img.height();
    const uint8_t *bits = img.constBits();
    const qsizetype bpl = img.bytesPerLine();
    auto pixel = [&](int pu, int pv) {
        return reinterpret_cast<const uint32_t *>(bits + pv * bpl)[pu];
    };
    // 32.32 fixed point: exact enough that stepping across a whole row
    // lands on the same texel as computing each pixel afresh. Positions and
    // steps far outside any sensible bitmap are clamped first.
    auto fixed = [](double d, double limit) {
        return int64_t(std::llround(std::clamp(d, -limit, limit) * 4294967296.0));
    };
    const int64_t fsu = fixed(su, 1e5), fsv = fixed(sv, 1e5);
    const double off = m_smooth ? 0.5 : 0.0;
    int64_t fu = fixed(u - off, 1e6), fv = fixed(v - off, 1e6);
    // A repeated bitmap's position is kept inside one tile, so the texels
    // of a step are found without a division: stepping less than a tile
    // needs at most one wrap.
    const int64_t tileU = int64_t(w) << 32, tileV = int64_t(h) << 32;
    const bool wrapSteps = m_repeat && std::abs(fsu) < tileU && std::abs(fsv) < tileV;
    if (wrapSteps) {
        fu %= tileU;
        fu += fu < 0 ? tileU : 0;
        fv %= tileV;
        fv += fv < 0 ? tileV : 0;
    }
    auto step = [&]() {
        fu += fsu;
        fv += fsv;
        if (wrapSteps) {
            fu += fu < 0 ? tileU : (fu >= tileU ? -tileU : 0);
            fv += fv < 0 ? tileV : (fv >= tileV ? -tileV : 0);
        }
    };
    auto run = [&](auto index) {
        if (!m_smooth) {
            for (int i = 0; i < len; ++i, step())
                out[i] = pixel(index(int(fu >> 32), w), index(int(fv >> 32), h));
            return;
        }
        for (int i = 0; i < len; ++i, step()) {
            const int u0 = int(fu >> 32), v0 = int(fv >> 32);
            const uint32_t au = uint32_t(fu >> 24) & 255, av = uint32_t(fv >> 24) & 255;
            uint32_t p00, p01, p10, p11;
            if (unsigned(u0) < unsigned(w - 1) && unsigned(v0) < unsigned(h - 1)) {
                // All four texels inside: the common case needs no wrapping.
                const uint32_t *r0 = reinterpret_cast<const uint32_t *>(bits + v0 * bpl) + u0;
                const uint32_t *r1 = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(r0) + bpl);
                p00 = r0[0];
                p01 = r0[1];
                p10 = r1[0];
                p11 = r1[1];
            } else {
                const int ua = index(u0, w), ub = index(u0 + 1, w);
                const int va = index(v0, h), vb = index(v0 + 1, h);
                p00 = pixel(ua, va);
                p01 = pixel(ub, va);
                p10 = pixel(ua, vb);
                p11 = pixel(ub, vb);
            }
            out[i] = lerpPixel(lerpPixel(p00, p01, au), lerpPixel(p10, p11, au), av);
        }
    };
    if (m_repeat)
        run([](int c, int n) {
            c %= n;
            return c < 0 ? c + n : c;
        });
    else
        run([](int c, int n) { return c < 0 ? 0 : (c >= n ? n - 1 : c); });
}

void SpanPainter::fetchBitmap(int x, int y, int len, uint32_t *out)
{
    const double px = x + 0.5, py = y + 0.5;
    const double u = m_inv.a * px + m_inv.c * py + m_inv.tx;
    const double v = m_inv.b * px + m_inv.d * py + m_inv.ty;
    if (m_lod <= 0) {
        sampleBitmap(*m_image, u, v, m_inv.a, m_inv.b, len, out);
    } else {
        // Two neighbouring halvings, each in its own pixel units, mixed by
        // the fraction of the level between them.
        const int level = int(m_lod);
        const uint32_t t = uint32_t((m_lod - level) * 256.0 + 0.5);
        auto sampleLevel = [&](int l, uint32_t *dst) {
            const QImage &img = mipLevel(l);
            const double kx = double(img.width()) / m_image->width();
            const double ky = double(img.height()) / m_image->height();
            sampleBitmap(img, u * kx, v * ky, m_inv.a * kx, m_inv.b * ky, len, dst);
        };
        sampleLevel(level, out);
        if (t > 0) {
            if (m_buffer2.size() < size_t(len))
                m_buffer2.resize(size_t(len));
            uint32_t *next = m_buffer2.data();
            sampleLevel(level + 1, next);
            for (int i = 0; i < len; ++i)
                out[i] = lerpPixel(out[i], next[i], t);
        }
    }
    if (!m_cxform.isIdentity()) {
        if (m_cxformAlphaOnly) {
            const uint32_t a = uint32_t(std::clamp(m_cxform.aMul, 0.0, 1.0) * 256.0 + 0.5);
            for (int i = 0; i < len; ++i)
                out[i] = byteMul(out[i], a);
        } else {
            for (int i = 0; i < len; ++i)
                out[i] = transformPremultiplied(out[i], m_cxform);
        }
    }
}

void SpanPainter::blendRow(int y, const Span *spans, int count)
{
    if (y < 0 || y >= m_target.height)
        return;
    const uint8_t *clipRow = m_clip.data ? m_clip.data + size_t(y) * size_t(m_clip.stride) : nullptr;

    if (!m_target.pixels) {
        // Building a mask: only the shape's area counts, not its colours.
        uint8_t *row = m_target.mask + size_t(y) * size_t(m_target.stride);
        for (int s = 0; s < count; ++s) {
            const Span &sp = spans[s];
            for (int i = sp.x; i < sp.x + sp.len; ++i) {
                uint32_t c = sp.coverage;
                if (clipRow)
                    c = (c * clipRow[i] + 127) / 255;
                row[i] = uint8_t(row[i] + (c * (255u - row[i]) + 127) / 255);
            }
        }
        return;
    }

    uint32_t *row = m_target.pixels + size_t(y) * size_t(m_target.stride);
    // Gradients and bitmaps are fetched once for a run of spans lying close
    // together (an outline's edge pixels and the inside between them), not
    // span by span: short edge spans would each pay the set-up of a fetch.
    constexpr int kFetchGap = 16;
    int fetchedFrom = 0, fetchedTo = 0;
    for (int s = 0; s < count; ++s) {
        const Span &sp = spans[s];
        uint32_t *dst = row + sp.x;
        const int len = sp.len;
        if (m_kind == Kind::Solid) {
            if (!clipRow) {
                if (sp.coverage == 255 && (m_color >> 24) == 255)
                    fillPixels(dst, len, m_color);
                else if (len == 1) // an edge pixel, the most common span
                    *dst = solidOver(byteMul(m_color, alpha256(sp.coverage)), *dst);
                else
                    blendSolidRun(dst, len, byteMul(m_color, alpha256(sp.coverage)));
            } else {
                const uint8_t *cl = clipRow + sp.x;
                for (int i = 0; i < len; ++i) {
                    const uint32_t c = (uint32_t(sp.coverage) * cl[i] + 127) / 255;
                    if (c)
                        dst[i] = over(byteMul(m_color, alpha256(c)), dst[i]);
                }
            }
            continue;
        }
        if (sp.x < fetchedFrom || sp.x + len > fetchedTo) {
            int end = sp.x + len;
            for (int t = s + 1; t < count && spans[t].x - end <= kFetchGap; ++t)
                end = spans[t].x + spans[t].len;
            fetch(sp.x, y, end - sp.x, m_buffer.data());
            fetchedFrom = sp.x;
            fetchedTo = end;
        }
        const uint32_t *src = m_buffer.data() + (sp.x - fetchedFrom);
        if (!clipRow) {
            if (len == 1)
                *dst = over(sp.coverage == 255 ? *src : byteMul(*src, alpha256(sp.coverage)), *dst);
            else
                blendRun(dst, src, len, alpha256(sp.coverage));
        } else {
            const uint8_t *cl = clipRow + sp.x;
            for (int i = 0; i < len; ++i) {
                const uint32_t c = (uint32_t(sp.coverage) * cl[i] + 127) / 255;
                if (c)
                    dst[i] = over(byteMul(src[i], alpha256(c)), dst[i]);
            }
        }
    }
}

} // namespace flash
