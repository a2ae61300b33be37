#include "RenderFilters.h"

#include "RenderPaint.h"

#include <QMargins>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace flash {

namespace {

constexpr int kMaxPasses = 15;
// Flash caps blur amounts at 255 pixels; at high stage zoom the box can get
// wider, but never wider than this (the sums stay far from overflow).
constexpr int kMaxBoxWidth = 4096;

int passCount(const Filter &f)
{
    return std::clamp(f.passes, 1, kMaxPasses);
}

// The box width of one pass in image pixels (1 or less blurs nothing).
int boxWidth(double amount, double scale)
{
    const double w = std::round(std::max(0.0, amount) * scale);
    return int(std::min(w, double(kMaxBoxWidth)));
}

int boxReach(int width)
{
    return width > 1 ? width / 2 : 0;
}

// ------------------------------------------------------------------ box blur

// Interleaved 8-bit channels (1 for an alpha plane, 4 for ARGB pixels).
struct Channels {
    uint8_t *data = nullptr;
    int width = 0, height = 0;
    qsizetype stride = 0; // bytes per row
    int count = 1;
    uint8_t pad[4] = {0, 0, 0, 0}; // the value of every pixel outside
};

// Exact unsigned division by a fixed divisor as a multiply and a shift: with
// m = ceil(2^40 / d), (n * m) >> 40 == n / d whenever n * d < 2^40, which
// holds for every box sum here (n < 2^22, d < 2^14). The blur divides once per
// channel and pixel, and a hardware divide there costs more than the rest.
struct Divider {
    uint64_t m;
    explicit Divider(uint32_t d) : m(((uint64_t(1) << 40) + d - 1) / d) {}
    uint32_t operator()(uint32_t n) const { return uint32_t((uint64_t(n) * m) >> 40); }
};

// One box pass along the rows. An odd width averages width pixels centred
// on each pixel; an even width averages width + 1 pixels with the two ends
// at half weight.
template <int N>
void boxRows(Channels &c, int width)
{
    const int half = width / 2;
    const bool even = width % 2 == 0;
    // The row with half + 1 pad pixels on each side, so the window never
    // needs a bounds check.
    const int padded = c.width + 2 * (half + 1);
    std::vector<uint8_t> line(size_t(padded) * N);
    for (int x = 0; x < half + 1; ++x)
        for (int k = 0; k < N; ++k) {
            line[size_t(x) * N + size_t(k)] = c.pad[k];
            line[size_t(padded - 1 - x) * N + size_t(k)] = c.pad[k];
        }
    uint8_t *inner = line.data() + size_t(half + 1) * N;
    const uint32_t w = uint32_t(width);
    const Divider div(even ? 2 * w : w);
    const uint32_t round = even ? w : w / 2;
    for (int y = 0; y < c.height; ++y) {
        uint8_t *out = c.data + y * c.stride;
        std::memcpy(inner, out, size_t(c.width) * N);
        // inner[x * N + k] is channel k of pixel x, for -half - 1 <= x <= width + half.
        uint32_t sum[N] = {};
        for (int x = -half; x <= half; ++x)
            for (int k = 0; k < N; ++k)
                sum[k] += inner[x * N + k];
        const uint8_t *leave = inner - half * N, *enter = inner + (half + 1) * N;
        if (even) {
            // The two ends at half weight: (2 * sum - ends) / (2 * width).
            const uint8_t *last = inner + half * N;
            for (int x = 0; x < c.width; ++x) {
                for (int k = 0; k < N; ++k) {
                    out[x * N + k] = uint8_t(div(2 * sum[k] - leave[x * N + k] - last[x * N + k] + round));
                    sum[k] += uint32_t(enter[x * N + k]) - uint32_t(leave[x * N + k]);
                }
            }
        } else {
            for (int x = 0; x < c.width; ++x) {
                for (int k = 0; k < N; ++k) {
                    out[x * N + k] = uint8_t(div(sum[k] + round));
                    sum[k] += uint32_t(enter[x * N + k]) - uint32_t(leave[x * N + k]);
                }
            }
        }
    }
}

// The same along the columns, a row at a time so memory is read in order.
// Rows are overwritten as the window passes; the last half + 1 originals are
// kept in a ring for the window's trailing edge.
void boxColumns(Channels &c, int width)
{
    const int half = width / 2;
    const bool even = width % 2 == 0;
    const size_t rowBytes = size_t(c.width) * size_t(c.count);
    const int ringRows = std::min(half + 1, c.height);
    std::vector<uint8_t> ring(rowBytes * size_t(ringRows));
    std::vector<uint8_t> padRow(rowBytes);
    for (size_t i = 0; i < rowBytes; ++i)
        padRow[i] = c.pad[i % size_t(c.count)];
    // Rows at or after the current one are still in the image; earlier ones
    // are in the ring.
    auto ahead = [&](int y) -> const uint8_t * {
        return y >= c.height ? padRow.data() : c.data + y * c.stride;
    };
    auto behind = [&](int y) -> const uint8_t * {
        return y < 0 ? padRow.data() : ring.data() + size_t(y % (half + 1)) * rowBytes;
    };
    std::vector<uint32_t> sum(rowBytes, 0);
    for (int y = -half; y <= half; ++y) {
        const uint8_t *r = y < 0 ? padRow.data() : ahead(y);
        for (size_t i = 0; i < rowBytes; ++i)
            sum[i] += r[i];
    }
    const uint32_t w = uint32_t(width);
    const Divider div(even ? 2 * w : w);
    const uint32_t round = even ? w : w / 2;
    uint32_t *s = sum.data();
    for (int y = 0; y < c.height; ++y) {
        uint8_t *out = c.data + y * c.stride;
        std::memcpy(ring.data() + size_t(y % (half + 1)) * rowBytes, out, rowBytes);
        const uint8_t *top = behind(y - half), *bottom = ahead(y + half);
        if (even) {
            for (size_t i = 0; i < rowBytes; ++i)
                out[i] = uint8_t(div(2 * s[i] - top[i] - bottom[i] + round));
        } else {
            for (size_t i = 0; i < rowBytes; ++i)
                out[i] = uint8_t(div(s[i] + round));
        }
        const uint8_t *enter = ahead(y + half + 1);
        for (size_t i = 0; i < rowBytes; ++i)
            s[i] += uint32_t(enter[i]) - uint32_t(top[i]);
    }
}

void boxBlur(Channels &c, int widthX, int widthY, int passes)
{
    if (c.width <= 0 || c.height <= 0)
        return;
    for (int p = 0; p < passes; ++p) {
        if (widthX > 1) {
            if (c.count == 4)
                boxRows<4>(c, widthX);
            else
                boxRows<1>(c, widthX);
        }
        if (widthY > 1)
            boxColumns(c, widthY);
    }
}

// ------------------------------------------------------------------ alpha planes

// The alpha of an image region, one byte per pixel, padded by a value.
struct Plane {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
    uint8_t pad = 0;

    uint8_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return pad;
        return alpha[size_t(y) * size_t(width) + size_t(x)];
    }

    // Bilinear sample at a position in pixel units (pixel centres on integers).
    double sample(double x, double y) const
    {
        if (x >= 0 && y >= 0 && x < width - 1 && y < height - 1) {
            const int ix = int(x), iy = int(y);
            const double tx = x - ix, ty = y - iy;
            const uint8_t *p = alpha.data() + size_t(iy) * size_t(width) + size_t(ix);
            if (tx == 0 && ty == 0)
                return *p;
            const double top = p[0] + (p[1] - p[0]) * tx;
            const double bottom = p[width] + (p[width + 1] - p[width]) * tx;
            return top + (bottom - top) * ty;
        }
        const double fx = std::floor(x), fy = std::floor(y);
        const int ix = int(fx), iy = int(fy);
        const double tx = x - fx, ty = y - fy;
        if (tx == 0 && ty == 0)
            return at(ix, iy);
        // The same arithmetic as inside, so a value does not depend on
        // where the plane ends.
        const int p0 = at(ix, iy), p1 = at(ix + 1, iy), p2 = at(ix, iy + 1), p3 = at(ix + 1, iy + 1);
        const double top = p0 + (p1 - p0) * tx;
        const double bottom = p2 + (p3 - p2) * tx;
        return top + (bottom - top) * ty;
    }
};

Plane alphaPlane(const QImage &img, const QRect &r, bool inverted)
{
    Plane p;
    p.width = r.width();
    p.height = r.height();
    p.pad = inverted ? 255 : 0;
    p.alpha.resize(size_t(p.width) * size_t(p.height));
    // 255 - a, for an inverted plane, is a ^ 255.
    const uint8_t flip = p.pad;
    for (int y = 0; y < p.height; ++y) {
        const uint32_t *src = reinterpret_cast<const uint32_t *>(img.constScanLine(r.top() + y)) + r.left();
        uint8_t *dst = p.alpha.data() + size_t(y) * size_t(p.width);
        for (int x = 0; x < p.width; ++x)
            dst[x] = uint8_t(src[x] >> 24) ^ flip;
    }
    return p;
}

void blurPlane(Plane &p, int widthX, int widthY, int passes)
{
    Channels c;
    c.data = p.alpha.data();
    c.width = p.width;
    c.height = p.height;
    c.stride = p.width;
    c.count = 1;
    c.pad[0] = p.pad;
    boxBlur(c, widthX, widthY, passes);
}

// Where a plane is sampled along one axis for positions i - shift, i in
// [0, count): the whole pixel and the fraction for those inside the plane's
// interior [lo, hi), which need no bounds checks. Positions outside it go
// through Plane::sample.
struct AxisSamples {
    int lo = 0, hi = 0;
    std::vector<int> index;
    std::vector<double> frac;

    AxisSamples(int count, int size, double shift) : index(size_t(std::max(count, 0))), frac(size_t(std::max(count, 0)))
    {
        bool found = false;
        for (int i = 0; i < count; ++i) {
            const double v = i - shift;
            if (v >= 0 && v < size - 1) {
                index[size_t(i)] = int(v);
                frac[size_t(i)] = v - index[size_t(i)];
                if (!found)
                    lo = i;
                found = true;
                hi = i + 1;
            }
        }
    }
};

// One row of plane samples at (x - shiftX, y - shiftY), the same values
// Plane::sample gives.
void sampleRow(const Plane &plane, const AxisSamples &xs, const AxisSamples &ys, int y, double shiftX,
               double shiftY, double *out)
{
    const int count = int(xs.index.size());
    const bool rowInside = y >= ys.lo && y < ys.hi;
    const int lo = rowInside ? xs.lo : count, hi = rowInside ? xs.hi : count;
    for (int x = 0; x < std::min(lo, count); ++x)
        out[x] = plane.sample(x - shiftX, y - shiftY);
    if (rowInside) {
        const int width = plane.width;
        const uint8_t *base = plane.alpha.data() + size_t(ys.index[size_t(y)]) * size_t(width);
        const double ty = ys.frac[size_t(y)];
        const int *ix = xs.index.data();
        const double *tx = xs.frac.data();
        for (int x = lo; x < hi; ++x) {
            const uint8_t *p = base + ix[x];
            const double top = p[0] + (p[1] - p[0]) * tx[x];
            const double bottom = p[width] + (p[width + 1] - p[width]) * tx[x];
            out[x] = top + (bottom - top) * ty;
        }
    }
    for (int x = std::max(hi, 0); x < count; ++x)
        if (x >= hi)
            out[x] = plane.sample(x - shiftX, y - shiftY);
}

// ------------------------------------------------------------------ pixel helpers

// std::lround clamped to 0..255 for a level that is never negative but may
// be NaN (which gives 0, as the clamp of lround's NaN result does).
inline uint32_t level(double s)
{
    if (!(s > 0))
        return 0;
    if (s >= 255)
        return 255;
    const uint32_t r = uint32_t(s);
    return r + (s - r >= 0.5 ? 1 : 0);
}

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255 + 510.
inline uint32_t div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// p scaled by f/255, every channel rounded to nearest; two channels at a
// time in 16-bit lanes (no lane can carry into the next).
inline uint32_t scalePixel(uint32_t p, uint32_t f)
{
    uint32_t rb = (p & 0x00ff00ffu) * f + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((p >> 8) & 0x00ff00ffu) * f + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

// a + b, every channel saturating at 255.
inline uint32_t addPixels(uint32_t a, uint32_t b)
{
    uint32_t rb = (a & 0x00ff00ffu) + (b & 0x00ff00ffu);
    uint32_t ag = ((a >> 8) & 0x00ff00ffu) + ((b >> 8) & 0x00ff00ffu);
    rb |= 0x01000100u - ((rb >> 8) & 0x00010001u);
    ag |= 0x01000100u - ((ag >> 8) & 0x00010001u);
    return (rb & 0x00ff00ffu) | ((ag & 0x00ff00ffu) << 8);
}

// top over bottom.
inline uint32_t over(uint32_t top, uint32_t bottom)
{
    return addPixels(top, scalePixel(bottom, 255 - (top >> 24)));
}

inline uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return (a << 24) | (div255(r * a) << 16) | (div255(g * a) << 8) | div255(b * a);
}

uint32_t premultipliedColor(Rgba c, uint32_t alpha)
{
    c.a = uint8_t((uint32_t(c.a) * alpha + 127) / 255);
    return premultiply(c);
}

// A colour at every level of coverage.
GradientLut colorLevels(Rgba c)
{
    GradientLut lut;
    for (int v = 0; v < kGradientLutSize; ++v)
        lut[size_t(v)] = premultipliedColor(c, uint32_t(v));
    return lut;
}

GradientLut filterGradient(const Filter &f)
{
    Gradient g;
    for (size_t i = 0; i < f.colors.size(); ++i)
        g.records.push_back({i < f.ratios.size() ? f.ratios[i] : uint8_t(i * 255 / std::max<size_t>(1, f.colors.size() - 1)),
                             f.colors[i]});
    if (g.records.empty())
        g.records.push_back({0, Rgba{0, 0, 0, 0}});
    return buildGradientLut(g, ColorTransform());
}

// How a computed effect meets the source: the effect alone, under the
// source, over it or inside it, with or without the source itself.
enum class Placement { Outer, Inner, Full };

template <Placement place, bool knockout, bool withSource>
void combineRow(const uint32_t *effect, uint32_t *row, int n)
{
    for (int x = 0; x < n; ++x) {
        const uint32_t e = effect[x], source = row[x];
        uint32_t out;
        if constexpr (place == Placement::Outer) {
            if constexpr (knockout)
                out = scalePixel(e, 255 - (source >> 24));
            else if constexpr (withSource)
                out = over(source, e);
            else
                out = e;
        } else if constexpr (place == Placement::Inner) {
            const uint32_t inside = scalePixel(e, source >> 24);
            if constexpr (knockout || !withSource)
                out = inside;
            else
                out = over(inside, source);
        } else {
            if constexpr (knockout || !withSource)
                out = e;
            else
                out = over(e, source);
        }
        row[x] = out;
    }
}

// Places a row of effect pixels on a row of source pixels.
void combine(const uint32_t *effect, uint32_t *row, int n, Placement place, bool knockout, bool withSource)
{
    const int key = int(place) * 4 + (knockout ? 2 : 0) + (withSource ? 1 : 0);
    switch (key) {
    case 0: combineRow<Placement::Outer, false, false>(effect, row, n); break;
    case 1: combineRow<Placement::Outer, false, true>(effect, row, n); break;
    case 2: case 3: combineRow<Placement::Outer, true, false>(effect, row, n); break;
    case 4: case 6: case 7: combineRow<Placement::Inner, true, false>(effect, row, n); break;
    case 5: combineRow<Placement::Inner, false, true>(effect, row, n); break;
    case 8: case 10: case 11: combineRow<Placement::Full, true, false>(effect, row, n); break;
    case 9: combineRow<Placement::Full, false, true>(effect, row, n); break;
    }
}

// The smallest rectangle inside r holding every pixel that is not fully
// transparent (empty when there is none).
QRect drawnBounds(const QImage &img, const QRect &r)
{
    auto row = [&](int y) { return reinterpret_cast<const uint32_t *>(img.constScanLine(y)) + r.left(); };
    auto blank = [&](int y) {
        const uint32_t *p = row(y);
        uint32_t any = 0;
        for (int x = 0; x < r.width(); ++x)
            any |= p[x];
        return any == 0;
    };
    int top = r.top(), bottom = r.bottom();
    while (top <= bottom && blank(top))
        ++top;
    if (top > bottom)
        return {};
    while (blank(bottom))
        --bottom;
    int left = r.width(), right = -1;
    for (int y = top; y <= bottom; ++y) {
        const uint32_t *p = row(y);
        int x = 0;
        while (x < left && !p[x])
            ++x;
        left = std::min(left, x);
        x = r.width() - 1;
        while (x > right && !p[x])
            --x;
        right = std::max(right, x);
    }
    if (right < left)
        return {};
    return QRect(QPoint(r.left() + left, top), QPoint(r.left() + right, bottom));
}

// ------------------------------------------------------------------ filters

void blurImage(QImage &img, const QRect &r, const Filter &f, double scale)
{
    Channels c;
    c.data = img.bits() + r.top() * img.bytesPerLine() + r.left() * 4;
    c.width = r.width();
    c.height = r.height();
    c.stride = img.bytesPerLine();
    c.count = 4;
    boxBlur(c, boxWidth(f.blurX, scale), boxWidth(f.blurY, scale), passCount(f));
}

void colorMatrix(QImage &img, const QRect &r, const std::vector<float> &m)
{
    if (m.size() < 20)
        return;
    // Drawings are mostly runs of one colour: the last result is reused.
    uint32_t lastIn = 0, lastOut = 0;
    bool haveLast = false;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint32_t p = row[x];
            if (haveLast && p == lastIn) {
                row[x] = lastOut;
                continue;
            }
            const double a = p >> 24;
            double c[4] = {0, 0, 0, a};
            if (a > 0) {
                c[0] = ((p >> 16) & 255) * 255.0 / a;
                c[1] = ((p >> 8) & 255) * 255.0 / a;
                c[2] = (p & 255) * 255.0 / a;
            }
            uint32_t out[4];
            for (int k = 0; k < 4; ++k) {
                const float *mr = m.data() + 5 * k;
                out[k] = level(mr[0] * c[0] + mr[1] * c[1] + mr[2] * c[2] + mr[3] * c[3] + mr[4]);
            }
            lastIn = p;
            lastOut = premultiplied(out[0], out[1], out[2], out[3]);
            haveLast = true;
            row[x] = lastOut;
        }
    }
}

// floor for the finite values a convolution sum gives; std::floor is a
// library call on plain x86-64.
inline double floorOf(double v)
{
    if (v > -1e15 && v < 1e15) {
        const double t = double(int64_t(v));
        return t > v ? t - 1 : t;
    }
    return std::floor(v);
}

// Each pixel from the straight colours of its neighbours under the kernel,
// divided, biased and premultiplied again. Neighbours outside the area are
// its nearest edge pixel (clamp) or the filter's default colour.
void convolve(QImage &img, const QRect &r, const Filter &f)
{
    const int mw = f.matrixX, mh = f.matrixY;
    if (mw <= 0 || mh <= 0 || f.matrix.size() < size_t(mw) * size_t(mh) || r.isEmpty())
        return;
    const int w = r.width(), h = r.height();
    const int cx = mw / 2, cy = mh / 2;
    // The straight colours with the kernel's reach around them filled in
    // (edge pixels or the default colour), so the kernel never leaves it.
    const int pw = w + mw - 1, ph = h + mh - 1;
    // Kept between calls: a filtered layer is convolved every frame, and a
    // fresh buffer of a full frame costs as much as the work on it.
    thread_local std::vector<Rgba> scratch;
    if (scratch.size() < size_t(pw) * size_t(ph))
        scratch.resize(size_t(pw) * size_t(ph));
    Rgba *straight = scratch.data();
    // (c * 255 + a / 2) / a as a multiply: exact for these numerators (< 2^16).
    uint64_t inverse[256] = {0};
    for (uint32_t a = 1; a < 256; ++a)
        inverse[a] = ((uint64_t(1) << 24) + a - 1) / a;
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(r.top() + y)) + r.left();
        Rgba *line = straight + size_t(y + cy) * size_t(pw);
        Rgba *dst = line + cx;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            const uint64_t inv = inverse[a];
            auto unmul = [&](uint32_t c) {
                return uint8_t(std::min<uint64_t>(255, (uint64_t(c * 255 + a / 2) * inv) >> 24));
            };
            dst[x] = Rgba{unmul((p >> 16) & 255), unmul((p >> 8) & 255), unmul(p & 255), uint8_t(a)};
        }
        std::fill(line, dst, f.clamp ? dst[0] : f.defaultColor);
        std::fill(dst + w, line + pw, f.clamp ? dst[w - 1] : f.defaultColor);
    }
    for (int y = 0; y < ph; ++y) {
        if (y >= cy && y < cy + h)
            continue;
        Rgba *line = straight + size_t(y) * size_t(pw);
        if (f.clamp)
            std::copy_n(straight + size_t(std::clamp(y, cy, cy + h - 1)) * size_t(pw), pw, line);
        else
            std::fill(line, line + pw, f.defaultColor);
    }
    struct Tap {
        size_t offset;
        float k;
    };
    std::vector<Tap> taps;
    for (int j = 0; j < mh; ++j)
        for (int i = 0; i < mw; ++i) {
            const float k = f.matrix[size_t(j) * size_t(mw) + size_t(i)];
            if (k != 0)
                taps.push_back({size_t(j) * size_t(pw) + size_t(i), k});
        }
    const double divisor = f.divisor == 0 ? 1.0 : double(f.divisor);
    const double bias = f.bias;
    // floor(v / divisor) + bias, clamped to 0..255. With a bias of ordinary
    // size the quotient can be limited first (the clamp decides the same),
    // and the floor needs no branch; the data decides every comparison here,
    // so branches would mispredict.
    const bool plainBias = std::abs(bias) < 1e6;
    auto value = [&](double v, double b) {
        const double q = v / divisor;
        double fl;
        if (plainBias) {
            const double limited = std::min(std::max(q, -4e6), 4e6);
            const double t = double(int32_t(limited));
            fl = t - (t > limited ? 1.0 : 0.0);
        } else {
            fl = floorOf(q);
        }
        return uint32_t(std::min(std::max(fl + b, 0.0), 255.0));
    };
    // Inside flat areas every pixel under the kernel has one colour, and so
    // has the result: the last such result is reused.
    auto bits = [](const Rgba &c) {
        uint32_t v;
        std::memcpy(&v, &c, sizeof v);
        return v;
    };
    const size_t centre = size_t(cy) * size_t(pw) + size_t(cx);
    bool haveFlat = false;
    uint32_t flatIn = 0, flatOut = 0;
    for (int y = 0; y < h; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(r.top() + y)) + r.left();
        const Rgba *line = straight + size_t(y) * size_t(pw);
        for (int x = 0; x < w; ++x) {
            const uint32_t here = bits(line[size_t(x) + centre]);
            bool flat = true;
            for (const Tap &t : taps)
                flat &= bits(line[size_t(x) + t.offset]) == here;
            if (flat && haveFlat && here == flatIn) {
                row[x] = flatOut;
                continue;
            }
            double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (const Tap &t : taps) {
                const Rgba &c = line[size_t(x) + t.offset];
                s0 += t.k * c.r;
                s1 += t.k * c.g;
                s2 += t.k * c.b;
                s3 += t.k * c.a;
            }
            const uint32_t a = f.preserveAlpha ? line[size_t(x) + size_t(cy) * size_t(pw) + size_t(cx)].a
                                               : value(s3, 0);
            row[x] = premultiplied(value(s0, bias), value(s1, bias), value(s2, bias), a);
            if (flat) {
                haveFlat = true;
                flatIn = here;
                flatOut = row[x];
            }
        }
    }
}

// Drop shadows, glows and gradient glows: the source's alpha (inverted for
// inner ones), blurred, strengthened, moved and coloured, then placed under,
// inside or instead of the source.
Placement shadowPlacement(const Filter &f)
{
    // Gradient glows also come "full": on top of the source, inside and out.
    return f.onTop && f.type == Filter::GradientGlow ? Placement::Full
           : f.inner                                ? Placement::Inner
                                                    : Placement::Outer;
}

GradientLut shadowLevels(const Filter &f)
{
    if (f.type == Filter::GradientGlow)
        return filterGradient(f);
    return colorLevels(f.colors.empty() ? Rgba{0, 0, 0, 255} : f.colors.front());
}

void shadow(QImage &img, const QRect &r, const Filter &f, double scale, bool offset)
{
    Plane plane = alphaPlane(img, r, f.inner);
    blurPlane(plane, boxWidth(f.blurX, scale), boxWidth(f.blurY, scale), passCount(f));
    const double dx = offset ? std::cos(f.angle) * f.distance * scale : 0;
    const double dy = offset ? std::sin(f.angle) * f.distance * scale : 0;
    const GradientLut lut = shadowLevels(f);
    const double strength = std::max(0.0, f.strength);
    const Placement place = shadowPlacement(f);
    const int w = r.width();
    const size_t n = size_t(w);
    const AxisSamples xs(w, plane.width, dx), ys(r.height(), plane.height, dy);
    std::vector<double> samples(n);
    std::vector<uint32_t> effect(n);
    for (int y = 0; y < r.height(); ++y) {
        sampleRow(plane, xs, ys, y, dx, dy, samples.data());
        for (int x = 0; x < w; ++x)
            effect[size_t(x)] = lut[level(samples[size_t(x)] * strength)];
        uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(r.top() + y)) + r.left();
        combine(effect.data(), row, w, place, f.knockout, f.compositeSource);
    }
}

// Bevels and gradient bevels: the blurred alpha sampled the distance ahead
// of and behind each pixel along the angle; the difference lights the edges
// that face away from the angle and shades the ones that face it.
Placement bevelPlacement(const Filter &f)
{
    return f.onTop ? Placement::Full : f.inner ? Placement::Inner : Placement::Outer;
}

// Effect pixels by the rounded difference, -255 (all shadow) .. 255 (all
// highlight), at index difference + 255.
std::vector<uint32_t> bevelLevels(const Filter &f)
{
    const Rgba highlight = f.colors.size() > 0 ? f.colors[0] : Rgba{255, 255, 255, 255};
    const Rgba shade = f.colors.size() > 1 ? f.colors[1] : Rgba{0, 0, 0, 255};
    std::vector<uint32_t> levels(511);
    for (int d = -255; d <= 255; ++d)
        levels[size_t(d + 255)] = d >= 0 ? premultipliedColor(highlight, uint32_t(d)) : premultipliedColor(shade, uint32_t(-d));
    return levels;
}

// std::lround of a bevel difference clamped to -255..255 (NaN gives 0).
inline int signedLevel(double d)
{
    return d < 0 ? -int(level(-d)) : int(level(d));
}

void bevel(QImage &img, const QRect &r, const Filter &f, double scale)
{
    Plane plane = alphaPlane(img, r, false);
    blurPlane(plane, boxWidth(f.blurX, scale), boxWidth(f.blurY, scale), passCount(f));
    const double dx = std::cos(f.angle) * f.distance * scale;
    const double dy = std::sin(f.angle) * f.distance * scale;
    const bool gradient = f.type == Filter::GradientBevel;
    const GradientLut lut = gradient ? filterGradient(f) : GradientLut{};
    const std::vector<uint32_t> levels = gradient ? std::vector<uint32_t>() : bevelLevels(f);
    const double strength = std::max(0.0, f.strength);
    const Placement place = bevelPlacement(f);
    const int w = r.width();
    // Ahead is x + dx, sampled as x - (-dx).
    const AxisSamples aheadX(w, plane.width, -dx), aheadY(r.height(), plane.height, -dy);
    const AxisSamples behindX(w, plane.width, dx), behindY(r.height(), plane.height, dy);
    const size_t n = size_t(w);
    std::vector<double> ahead(n), behind(n);
    std::vector<uint32_t> effect(n);
    for (int y = 0; y < r.height(); ++y) {
        sampleRow(plane, aheadX, aheadY, y, -dx, -dy, ahead.data());
        sampleRow(plane, behindX, behindY, y, dx, dy, behind.data());
        for (int x = 0; x < w; ++x) {
            // Positive towards the highlight: more coverage ahead along the
            // angle than behind.
            const double d = (ahead[size_t(x)] - behind[size_t(x)]) * strength;
            if (gradient)
                effect[size_t(x)] = lut[level(127.5 - std::clamp(d, -255.0, 255.0) / 2)];
            else
                effect[size_t(x)] = levels[size_t(signedLevel(d) + 255)];
        }
        uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(r.top() + y)) + r.left();
        combine(effect.data(), row, w, place, f.knockout, f.compositeSource);
    }
}

// Whether a filter turns every pixel that is transparent, and far enough
// from any drawn one, into a transparent pixel: blurs, and effects whose
// colour for no coverage is clear or which only show inside the drawing.
bool keepsClearPixelsClear(const Filter &f)
{
    switch (f.type) {
    case Filter::Blur:
        return true;
    case Filter::DropShadow:
    case Filter::Glow:
    case Filter::GradientGlow: {
        const Placement place = shadowPlacement(f);
        return place == Placement::Inner || (!f.inner && shadowLevels(f)[0] == 0);
    }
    case Filter::Bevel:
        return true;
    case Filter::GradientBevel:
        // No difference picks the middle of the gradient.
        return bevelPlacement(f) == Placement::Inner || filterGradient(f)[128] == 0;
    case Filter::Convolution:
    case Filter::ColorMatrix:
        return false;
    }
    return false;
}

// Pixels one filter may spread the drawing by on each side.
QMargins margins(const Filter &f, double scale)
{
    const int passes = passCount(f);
    const int bx = boxReach(boxWidth(f.blurX, scale)) * passes;
    const int by = boxReach(boxWidth(f.blurY, scale)) * passes;
    switch (f.type) {
    case Filter::Blur:
    case Filter::Glow:
    case Filter::GradientGlow:
        if (f.type != Filter::Blur && f.inner)
            return {};
        return QMargins(bx, by, bx, by);
    case Filter::DropShadow:
    case Filter::Bevel:
    case Filter::GradientBevel: {
        if (f.type == Filter::DropShadow && f.inner)
            return {};
        const double dx = std::cos(f.angle) * f.distance * scale;
        const double dy = std::sin(f.angle) * f.distance * scale;
        if (f.type == Filter::DropShadow) {
            // The shadow moves one way only.
            return QMargins(bx + int(std::ceil(std::max(0.0, -dx))), by + int(std::ceil(std::max(0.0, -dy))),
                            bx + int(std::ceil(std::max(0.0, dx))), by + int(std::ceil(std::max(0.0, dy))));
        }
        if (f.inner && !f.onTop)
            return {};
        const int ox = int(std::ceil(std::abs(dx))), oy = int(std::ceil(std::abs(dy)));
        return QMargins(bx + ox, by + oy, bx + ox, by + oy);
    }
    case Filter::Convolution:
        // Without clamping, the default colour reaches one kernel's reach out.
        if (!f.clamp && f.defaultColor.a > 0)
            return QMargins(f.matrixX / 2, f.matrixY / 2, f.matrixX / 2, f.matrixY / 2);
        return {};
    case Filter::ColorMatrix:
        return {};
    }
    return {};
}

} // namespace

QMargins filterMargins(const std::vector<Filter> &filters, double scale)
{
    QMargins total;
    for (const Filter &f : filters)
        total += margins(f, scale);
    return total;
}

QRect applyFilters(QImage &image, QRect area, const std::vector<Filter> &filters, double scale)
{
    const QRect bounds = image.rect();
    area &= bounds;
    for (const Filter &f : filters) {
        if (area.isEmpty())
            break;
        // Inner effects need the margin too: their blur reads the
        // transparent pixels just outside the drawing.
        QMargins grow = margins(f, scale);
        if (f.inner && f.type != Filter::Blur) {
            const int passes = passCount(f);
            const int bx = boxReach(boxWidth(f.blurX, scale)) * passes + 1;
            const int by = boxReach(boxWidth(f.blurY, scale)) * passes + 1;
            // Bevels drawn on top of an inner one also spread outwards.
            grow = QMargins(std::max(bx, grow.left()), std::max(by, grow.top()), std::max(bx, grow.right()),
                            std::max(by, grow.bottom()));
        }
        const QRect work = area.marginsAdded(grow) & bounds;
        // Where the filter leaves transparent pixels transparent, only the
        // drawn part of the area and its margin need the work; the rest of
        // the area still counts as covered.
        QRect todo = work;
        if (keepsClearPixelsClear(f)) {
            const QRect drawn = drawnBounds(image, work);
            todo = drawn.isEmpty() ? QRect() : drawn.marginsAdded(grow) & work;
            if (todo.isEmpty()) {
                area = work;
                continue;
            }
        }
        switch (f.type) {
        case Filter::Blur:
            blurImage(image, todo, f, scale);
            area = work;
            break;
        case Filter::ColorMatrix:
            colorMatrix(image, area, f.matrix);
            break;
        case Filter::Convolution:
            convolve(image, work, f);
            area = work;
            break;
        case Filter::DropShadow:
            shadow(image, todo, f, scale, true);
            area = work;
            break;
        case Filter::Glow:
        case Filter::GradientGlow:
            shadow(image, todo, f, scale, false);
            area = work;
            break;
        case Filter::Bevel:
        case Filter::GradientBevel:
            bevel(image, todo, f, scale);
            area = work;
            break;
        }
    }
    return area;
}

} // namespace flash
