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

// One box pass along the rows. An odd width averages width pixels centred
// on each pixel; an even width averages width + 1 pixels with the two ends
// at half weight.
void boxRows(Channels &c, int width)
{
    const int half = width / 2;
    const bool even = width % 2 == 0;
    const int n = c.count;
    // The row with half + 1 pad pixels on each side, so the window never
    // needs a bounds check.
    const int padded = c.width + 2 * (half + 1);
    std::vector<uint8_t> line(size_t(padded) * size_t(n));
    for (int x = 0; x < half + 1; ++x)
        for (int k = 0; k < n; ++k) {
            line[size_t(x) * size_t(n) + size_t(k)] = c.pad[k];
            line[size_t(padded - 1 - x) * size_t(n) + size_t(k)] = c.pad[k];
        }
    uint8_t *inner = line.data() + size_t(half + 1) * size_t(n);
    const uint32_t w = uint32_t(width);
    for (int y = 0; y < c.height; ++y) {
        uint8_t *row = c.data + y * c.stride;
        std::memcpy(inner, row, size_t(c.width) * size_t(n));
        for (int k = 0; k < n; ++k) {
            // p[x * n] is the pixel x of the row, for -half - 1 <= x <= width + half.
            const uint8_t *p = inner + k;
            uint8_t *out = row + k;
            uint32_t sum = 0;
            for (int x = -half; x <= half; ++x)
                sum += p[x * n];
            for (int x = 0; x < c.width; ++x) {
                uint32_t v;
                if (even)
                    v = (2 * sum - p[(x - half) * n] - p[(x + half) * n] + w) / (2 * w);
                else
                    v = (sum + w / 2) / w;
                out[x * n] = uint8_t(v);
                sum += p[(x + half + 1) * n];
                sum -= p[(x - half) * n];
            }
        }
    }
}

// The same along the columns, a row at a time so memory is read in order.
void boxColumns(Channels &c, int width)
{
    const int half = width / 2;
    const bool even = width % 2 == 0;
    const size_t rowBytes = size_t(c.width) * size_t(c.count);
    std::vector<uint8_t> copy(rowBytes * size_t(c.height));
    for (int y = 0; y < c.height; ++y)
        std::memcpy(copy.data() + size_t(y) * rowBytes, c.data + y * c.stride, rowBytes);
    std::vector<uint8_t> padRow(rowBytes);
    for (size_t i = 0; i < rowBytes; ++i)
        padRow[i] = c.pad[i % size_t(c.count)];
    auto rowAt = [&](int y) -> const uint8_t * {
        return (y < 0 || y >= c.height) ? padRow.data() : copy.data() + size_t(y) * rowBytes;
    };
    std::vector<uint32_t> sum(rowBytes, 0);
    for (int y = -half; y <= half; ++y) {
        const uint8_t *r = rowAt(y);
        for (size_t i = 0; i < rowBytes; ++i)
            sum[i] += r[i];
    }
    for (int y = 0; y < c.height; ++y) {
        uint8_t *out = c.data + y * c.stride;
        const uint8_t *top = rowAt(y - half), *bottom = rowAt(y + half);
        if (even) {
            for (size_t i = 0; i < rowBytes; ++i)
                out[i] = uint8_t(std::min<uint32_t>(
                    (2 * sum[i] - top[i] - bottom[i] + uint32_t(width)) / uint32_t(2 * width), 255));
        } else {
            for (size_t i = 0; i < rowBytes; ++i)
                out[i] = uint8_t(std::min<uint32_t>((sum[i] + uint32_t(width / 2)) / uint32_t(width), 255));
        }
        const uint8_t *enter = rowAt(y + half + 1);
        for (size_t i = 0; i < rowBytes; ++i)
            sum[i] += uint32_t(enter[i]) - uint32_t(top[i]);
    }
}

void boxBlur(Channels &c, int widthX, int widthY, int passes)
{
    if (c.width <= 0 || c.height <= 0)
        return;
    for (int p = 0; p < passes; ++p) {
        if (widthX > 1)
            boxRows(c, widthX);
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
        const double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
        const double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
        return top * (1 - ty) + bottom * ty;
    }
};

Plane alphaPlane(const QImage &img, const QRect &r, bool inverted)
{
    Plane p;
    p.width = r.width();
    p.height = r.height();
    p.pad = inverted ? 255 : 0;
    p.alpha.resize(size_t(p.width) * size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
        const uint32_t *src = reinterpret_cast<const uint32_t *>(img.constScanLine(r.top() + y)) + r.left();
        uint8_t *dst = p.alpha.data() + size_t(y) * size_t(p.width);
        for (int x = 0; x < p.width; ++x) {
            const uint8_t a = uint8_t(src[x] >> 24);
            dst[x] = inverted ? uint8_t(255 - a) : a;
        }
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

// ------------------------------------------------------------------ pixel helpers

inline uint32_t channel(uint32_t p, int shift)
{
    return (p >> shift) & 255;
}

// p scaled by f/255, every channel.
inline uint32_t scalePixel(uint32_t p, uint32_t f)
{
    if (f == 255)
        return p;
    if (f == 0)
        return 0;
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= ((channel(p, s) * f + 127) / 255) << s;
    return out;
}

// a + b, every channel clamped (b is already scaled where it should be).
inline uint32_t addPixels(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= std::min<uint32_t>(channel(a, s) + channel(b, s), 255) << s;
    return out;
}

// top over bottom.
inline uint32_t over(uint32_t top, uint32_t bottom)
{
    return addPixels(top, scalePixel(bottom, 255 - (top >> 24)));
}

uint32_t premultipliedColor(Rgba c, uint32_t alpha)
{
    c.a = uint8_t((uint32_t(c.a) * alpha + 127) / 255);
    return premultiply(c);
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

uint32_t combine(uint32_t effect, uint32_t source, Placement place, bool knockout, bool withSource)
{
    const uint32_t sa = source >> 24;
    switch (place) {
    case Placement::Outer:
        if (knockout)
            return scalePixel(effect, 255 - sa);
        return withSource ? over(source, effect) : effect;
    case Placement::Inner: {
        const uint32_t inside = scalePixel(effect, sa);
        if (knockout || !withSource)
            return inside;
        return over(inside, source);
    }
    case Placement::Full:
        if (knockout || !withSource)
            return effect;
        return over(effect, source);
    }
    return source;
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
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const uint32_t p = row[x];
            const double a = p >> 24;
            double c[4] = {0, 0, 0, a};
            if (a > 0) {
                c[0] = ((p >> 16) & 255) * 255.0 / a;
                c[1] = ((p >> 8) & 255) * 255.0 / a;
                c[2] = (p & 255) * 255.0 / a;
            }
            Rgba out;
            uint8_t *dst[4] = {&out.r, &out.g, &out.b, &out.a};
            for (int k = 0; k < 4; ++k) {
                const float *mr = m.data() + 5 * k;
                const double v = mr[0] * c[0] + mr[1] * c[1] + mr[2] * c[2] + mr[3] * c[3] + mr[4];
                *dst[k] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
            }
            row[x] = premultiply(out);
        }
    }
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
    std::vector<Rgba> straight(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(img.constScanLine(r.top() + y)) + r.left();
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            Rgba c{0, 0, 0, uint8_t(a)};
            if (a) {
                c.r = uint8_t(std::min<uint32_t>(255, (channel(p, 16) * 255 + a / 2) / a));
                c.g = uint8_t(std::min<uint32_t>(255, (channel(p, 8) * 255 + a / 2) / a));
                c.b = uint8_t(std::min<uint32_t>(255, (channel(p, 0) * 255 + a / 2) / a));
            }
            straight[size_t(y) * size_t(w) + size_t(x)] = c;
        }
    }
    const double divisor = f.divisor == 0 ? 1.0 : double(f.divisor);
    const int cx = mw / 2, cy = mh / 2;
    for (int y = 0; y < h; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(r.top() + y)) + r.left();
        for (int x = 0; x < w; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < mh; ++j) {
                for (int i = 0; i < mw; ++i) {
                    const float k = f.matrix[size_t(j) * size_t(mw) + size_t(i)];
                    if (k == 0)
                        continue;
                    int sx = x + i - cx, sy = y + j - cy;
                    Rgba c;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                        if (!f.clamp) {
                            c = f.defaultColor;
                        } else {
                            sx = std::clamp(sx, 0, w - 1);
                            sy = std::clamp(sy, 0, h - 1);
                            c = straight[size_t(sy) * size_t(w) + size_t(sx)];
                        }
                    } else {
                        c = straight[size_t(sy) * size_t(w) + size_t(sx)];
                    }
                    sum[0] += k * c.r;
                    sum[1] += k * c.g;
                    sum[2] += k * c.b;
                    sum[3] += k * c.a;
                }
            }
            auto value = [&](double v, double bias) {
                return uint8_t(std::clamp(std::floor(v / divisor) + bias, 0.0, 255.0));
            };
            Rgba out;
            out.r = value(sum[0], f.bias);
            out.g = value(sum[1], f.bias);
            out.b = value(sum[2], f.bias);
            out.a = f.preserveAlpha ? straight[size_t(y) * size_t(w) + size_t(x)].a : value(sum[3], 0);
            row[x] = premultiply(out);
        }
    }
}

// Drop shadows, glows and gradient glows: the source's alpha (inverted for
// inner ones), blurred, strengthened, moved and coloured, then placed under,
// inside or instead of the source.
void shadow(QImage &img, const QRect &r, const Filter &f, double scale, bool offset)
{
    Plane plane = alphaPlane(img, r, f.inner);
    blurPlane(plane, boxWidth(f.blurX, scale), boxWidth(f.blurY, scale), passCount(f));
    const double dx = offset ? std::cos(f.angle) * f.distance * scale : 0;
    const double dy = offset ? std::sin(f.angle) * f.distance * scale : 0;
    const bool gradient = f.type == Filter::GradientGlow;
    const GradientLut lut = gradient ? filterGradient(f) : GradientLut{};
    const Rgba color = f.colors.empty() ? Rgba{0, 0, 0, 255} : f.colors.front();
    const double strength = std::max(0.0, f.strength);
    // Gradient glows also come "full": on top of the source, inside and out.
    const Placement place = f.onTop && gradient ? Placement::Full
                            : f.inner          ? Placement::Inner
                                               : Placement::Outer;
    for (int y = 0; y < r.height(); ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(r.top() + y)) + r.left();
        for (int x = 0; x < r.width(); ++x) {
            const double s = plane.sample(x - dx, y - dy) * strength;
            const uint32_t v = uint32_t(std::clamp(std::lround(s), 0L, 255L));
            const uint32_t effect = gradient ? lut[v] : premultipliedColor(color, v);
            row[x] = combine(effect, row[x], place, f.knockout, f.compositeSource);
        }
    }
}

// Bevels and gradient bevels: the blurred alpha sampled the distance ahead
// of and behind each pixel along the angle; the difference lights the edges
// that face away from the angle and shades the ones that face it.
void bevel(QImage &img, const QRect &r, const Filter &f, double scale)
{
    Plane plane = alphaPlane(img, r, false);
    blurPlane(plane, boxWidth(f.blurX, scale), boxWidth(f.blurY, scale), passCount(f));
    const double dx = std::cos(f.angle) * f.distance * scale;
    const double dy = std::sin(f.angle) * f.distance * scale;
    const bool gradient = f.type == Filter::GradientBevel;
    const GradientLut lut = gradient ? filterGradient(f) : GradientLut{};
    const Rgba highlight = f.colors.size() > 0 ? f.colors[0] : Rgba{255, 255, 255, 255};
    const Rgba shade = f.colors.size() > 1 ? f.colors[1] : Rgba{0, 0, 0, 255};
    const double strength = std::max(0.0, f.strength);
    const Placement place = f.onTop ? Placement::Full : f.inner ? Placement::Inner : Placement::Outer;
    for (int y = 0; y < r.height(); ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(img.scanLine(r.top() + y)) + r.left();
        for (int x = 0; x < r.width(); ++x) {
            // Positive towards the highlight: more coverage ahead along the
            // angle than behind.
            const double d = (plane.sample(x + dx, y + dy) - plane.sample(x - dx, y - dy)) * strength;
            uint32_t effect;
            if (gradient) {
                const long index = std::lround(127.5 - std::clamp(d, -255.0, 255.0) / 2);
                effect = lut[size_t(std::clamp(index, 0L, 255L))];
            } else {
                const uint32_t lit = uint32_t(std::clamp(std::lround(d), 0L, 255L));
                const uint32_t dark = uint32_t(std::clamp(std::lround(-d), 0L, 255L));
                effect = addPixels(premultipliedColor(highlight, lit), premultipliedColor(shade, dark));
            }
            row[x] = combine(effect, row[x], place, f.knockout, f.compositeSource);
        }
    }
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
            grow = QMargins(bx, by, bx, by);
        }
        const QRect work = area.marginsAdded(grow) & bounds;
        switch (f.type) {
        case Filter::Blur:
            blurImage(image, work, f, scale);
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
            shadow(image, work, f, scale, true);
            area = work;
            break;
        case Filter::Glow:
        case Filter::GradientGlow:
            shadow(image, work, f, scale, false);
            area = work;
            break;
        case Filter::Bevel:
        case Filter::GradientBevel:
            bevel(image, work, f, scale);
            area = work;
            break;
        }
    }
    return area;
}

} // namespace flash
