#include "BitmapData.h"

#include "Renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace flash {

namespace bitmap {

namespace {

QRect bitmapRect(const BitmapSurface &s) { return s.image.rect(); }

uint32_t stored(const BitmapSurface &s, uint32_t argb)
{
    if (!s.transparent)
        argb |= 0xFF000000u;
    return premultiply(argb);
}

uint8_t clampChannel(double v) { return uint8_t(std::clamp(v, 0.0, 255.0)); }

} // namespace

// Channels times alpha, rounded to the nearest step.
uint32_t premultiply(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    auto ch = [a](uint32_t c) { return (c * a * 2 + 255) / 510; };
    return (a << 24) | ch((argb >> 16) & 0xFF) << 16 | ch((argb >> 8) & 0xFF) << 8 | ch(argb & 0xFF);
}

// Channels divided by alpha, halves rounded down: what a script reads back
// from a translucent pixel, a step or so off what it wrote.
uint32_t unpremultiply(uint32_t p)
{
    const uint32_t a = p >> 24;
    if (a == 0)
        return 0;
    if (a == 255)
        return p;
    auto ch = [a](uint32_t c) { return std::min<uint32_t>((c * 255 + (a - 1) / 2) / a, 255); };
    return (a << 24) | ch((p >> 16) & 0xFF) << 16 | ch((p >> 8) & 0xFF) << 8 | ch(p & 0xFF);
}

uint32_t getPixel32(const BitmapSurface &s, int x, int y)
{
    if (s.disposed || !s.image.valid(x, y))
        return 0;
    const uint32_t p = reinterpret_cast<const QRgb *>(s.image.constScanLine(y))[x];
    return unpremultiply(p);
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
    const QRect area = r.intersected(bitmapRect(s));
    const uint32_t p = stored(s, argb);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(s.image.scanLine(y));
        std::fill(line + area.left(), line + area.right() + 1, p);
    }
}

QRect colorBounds(const BitmapSurface &s, uint32_t mask, uint32_t color, bool find)
{
    if (s.disposed)
        return {};
    int left = s.image.width(), top = s.image.height(), right = -1, bottom = -1;
    for (int y = 0; y < s.image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(s.image.constScanLine(y));
        for (int x = 0; x < s.image.width(); ++x) {
            if (((line[x] & mask) == (color & mask)) != find)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect(0, 0, 0, 0) : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool compare(const BitmapSurface &a, const BitmapSurface &b, BitmapSurface &out)
{
    const int w = a.image.width(), h = a.image.height();
    out.transparent = true;
    out.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    out.image.fill(0);
    bool differs = false;
    auto sub = [](uint32_t x, uint32_t y, int shift) { return (((x >> shift) - (y >> shift)) & 0xFF) << shift; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = getPixel32(a, x, y), q = getPixel32(b, x, y);
            if (p == q)
                continue;
            differs = true;
            const uint32_t d = (p & 0xFFFFFF) != (q & 0xFFFFFF)
                                   ? 0xFF000000u | sub(p, q, 16) | sub(p, q, 8) | sub(p, q, 0)
                                   : sub(p, q, 24) | 0xFFFFFFu;
            setPixel32(out, x, y, d);
        }
    }
    return differs;
}

bool floodFill(BitmapSurface &s, QPoint start, uint32_t argb)
{
    if (s.disposed || !s.image.valid(start))
        return false;
    const uint32_t fill = stored(s, argb);
    auto at = [&s](QPoint p) -> uint32_t & { return reinterpret_cast<QRgb *>(s.image.scanLine(p.y()))[p.x()]; };
    const uint32_t old = at(start);
    if (old == fill)
        return false;
    std::vector<QPoint> todo{start};
    at(start) = fill;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + step;
            if (s.image.valid(q) && at(q) == old) {
                at(q) = fill;
                todo.push_back(q);
            }
        }
    }
    return true;
}

namespace {

// Premultiplied source over destination, rounded, so an opaque destination stays opaque.
uint32_t over(uint32_t d, uint32_t s)
{
    const uint32_t inv = 255 - qAlpha(s);
    auto ch = [&](int shift) {
        return std::min<uint32_t>(((s >> shift) & 0xFF) + ((((d >> shift) & 0xFF) * inv + 127) / 255), 255)
               << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

QRgb pixelAt(const QImage &img, int x, int y)
{
    return reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
}

// Clips the source rectangle to both bitmaps, moving the destination along:
// area in the source, target (of the same size) in the destination.
bool overlap(const BitmapSurface &src, QRect srcRect, const BitmapSurface &dst, QPoint dstPoint, QRect &area,
             QRect &target)
{
    area = srcRect.intersected(bitmapRect(src));
    if (area.isEmpty())
        return false;
    const QPoint to = dstPoint + (area.topLeft() - srcRect.topLeft());
    target = QRect(to, area.size()).intersected(bitmapRect(dst));
    if (target.isEmpty())
        return false;
    area = QRect(area.topLeft() + (target.topLeft() - to), target.size());
    return true;
}

// Visits each source pixel and the target pixel it lands on, both as scripts
// see them (not premultiplied); change returns the target's new colour, or
// nothing to leave it. A bitmap copying onto itself reads its pixels as they were.
template <class Change>
void eachPair(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint, Change change)
{
    QRect area, target;
    if (dst.disposed || src.disposed || !overlap(src, srcRect, dst, dstPoint, area, target))
        return;
    const QImage source = &src == &dst ? src.image.copy() : src.image;
    for (int y = 0; y < area.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(dst.image.scanLine(target.top() + y)) + target.left();
        for (int x = 0; x < area.width(); ++x) {
            const uint32_t from = unpremultiply(pixelAt(source, area.left() + x, area.top() + y));
            if (const std::optional<uint32_t> to = change(from, unpremultiply(out[x])))
                out[x] = stored(dst, *to);
        }
    }
}

// copyPixels with a separate alpha bitmap. Every pixel whose source, target or
// alpha position falls outside its bitmap is left as it was.
void copyWithAlphaSource(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint,
                         const BitmapSurface &alphaSource, QPoint alphaPoint, bool mergeAlpha)
{
    // Reading from the bitmap being written must see the pixels as they were.
    const QImage source = &src == &dst ? src.image.copy() : src.image;
    const QImage alpha = &alphaSource == &dst ? alphaSource.image.copy() : alphaSource.image;
    const QRect srcArea = srcRect.intersected(source.rect());
    for (int sy = srcArea.top(); sy <= srcArea.bottom(); ++sy) {
        const int dy = sy - srcRect.top() + dstPoint.y(), ay = sy - srcRect.top() + alphaPoint.y();
        if (dy < 0 || dy >= dst.image.height())
            continue;
        auto *out = reinterpret_cast<QRgb *>(dst.image.scanLine(dy));
        for (int sx = srcArea.left(); sx <= srcArea.right(); ++sx) {
            const int dx = sx - srcRect.left() + dstPoint.x(), ax = sx - srcRect.left() + alphaPoint.x();
            if (dx < 0 || dx >= dst.image.width())
                continue;
            const QRgb s = pixelAt(source, sx, sy);
            int a = src.transparent ? qAlpha(s) : 255;
            if (alphaSource.transparent) {
                if (!alpha.valid(ax, ay))
                    continue;
                const int mask = qAlpha(pixelAt(alpha, ax, ay));
                a = src.transparent ? (mask * a) >> 8 : mask;
            }
            uint32_t c = premultiply((unpremultiply(s) & 0xFFFFFFu) | uint32_t(a) << 24);
            if (mergeAlpha || !dst.transparent)
                c = over(out[dx], c);
            if (!dst.transparent)
                c |= 0xFF000000u;
            out[dx] = c;
        }
    }
}

} // namespace

void copyPixels(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint,
                const BitmapSurface *alphaSource, QPoint alphaPoint, bool mergeAlpha)
{
    if (dst.disposed || src.disposed || srcRect.isEmpty())
        return;
    // The source's own alpha at the same place is no separate alpha at all.
    if (alphaSource && !alphaSource->disposed && !(alphaSource == &src && alphaPoint == srcRect.topLeft())) {
        copyWithAlphaSource(dst, src, srcRect, dstPoint, *alphaSource, alphaPoint, mergeAlpha);
        return;
    }
    QRect area, target;
    if (!overlap(src, srcRect, dst, dstPoint, area, target))
        return;
    // A transparent source blends over the target when asked to, and always
    // over an opaque target; an opaque source simply replaces.
    const bool blend = src.transparent && (mergeAlpha || !dst.transparent);
    // Copying within one bitmap must read the pixels as they were.
    const QImage source = &src == &dst ? src.image.copy() : src.image;
    for (int y = 0; y < area.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(area.top() + y)) + area.left();
        auto *out = reinterpret_cast<QRgb *>(dst.image.scanLine(target.top() + y)) + target.left();
        for (int x = 0; x < area.width(); ++x) {
            uint32_t s = in[x];
            if (blend)
                s = over(out[x], s);
            if (!dst.transparent)
                s |= 0xFF000000u;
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
            const uint32_t c = unpremultiply(line[x]);
            const uint32_t out = qRgba(clampChannel(qRed(c) * ct.rMul + ct.rAdd),
                                       clampChannel(qGreen(c) * ct.gMul + ct.gAdd),
                                       clampChannel(qBlue(c) * ct.bMul + ct.bAdd),
                                       clampChannel(qAlpha(c) * ct.aMul + ct.aAdd));
            line[x] = stored(s, out);
        }
    }
}

namespace {

// The Park-Miller "minimal standard" generator (multiplier 16807, modulus
// 2^31 - 1), computed with Schrage's method so nothing overflows 32 bits.
constexpr int32_t kRandM = 2147483647, kRandA = 16807, kRandQ = 127773, kRandR = 2836;

int32_t startSeed(int64_t seed)
{
    if (seed <= 0)
        seed = -(seed % (kRandM - 1)) + 1;
    return int32_t(std::min<int64_t>(seed, kRandM - 1));
}

int32_t nextRandom(int32_t seed)
{
    int32_t r = kRandA * (seed % kRandQ) - kRandR * (seed / kRandQ);
    return r <= 0 ? r + kRandM : r;
}

// Gradient lattice noise over a 256-cell permutation, four independent
// gradient tables (one per channel), as the classic turbulence method lays it out.
class NoiseField {
public:
    explicit NoiseField(int32_t seed)
    {
        seed = startSeed(seed);
        for (auto &grads : m_grad) {
            for (int i = 0; i < kSize; ++i) {
                m_lattice[i] = i;
                for (double &g : grads[i]) {
                    seed = nextRandom(seed);
                    g = double((seed % (2 * kSize)) - kSize) / kSize;
                }
                const double len = std::sqrt(grads[i][0] * grads[i][0] + grads[i][1] * grads[i][1]);
                if (len > 0) {
                    grads[i][0] /= len;
                    grads[i][1] /= len;
                }
            }
        }
        for (int i = kSize - 1; i > 0; --i) {
            seed = nextRandom(seed);
            std::swap(m_lattice[i], m_lattice[seed % kSize]);
        }
        for (int i = 0; i < kSize + 2; ++i) {
            m_lattice[kSize + i] = m_lattice[i];
            for (auto &grads : m_grad) {
                grads[kSize + i][0] = grads[i][0];
                grads[kSize + i][1] = grads[i][1];
            }
        }
    }

    struct Stitch {
        int width, height, wrapX, wrapY;
    };

    double noise(int channel, double x, double y, const Stitch *stitch) const
    {
        // The offset keeps the coordinates positive, so truncation floors.
        const double tx = x + kOffset, ty = y + kOffset;
        // Far out (or not a number, from a script's offsets) there is no
        // lattice cell an int can name: flat noise there.
        if (!(std::abs(tx) < kMaxCoordinate && std::abs(ty) < kMaxCoordinate))
            return 0;
        int bx0 = int(tx), by0 = int(ty);
        int bx1 = bx0 + 1, by1 = by0 + 1;
        const double rx0 = tx - int(tx), ry0 = ty - int(ty);
        const double rx1 = rx0 - 1, ry1 = ry0 - 1;
        if (stitch) {
            if (bx0 >= stitch->wrapX)
                bx0 -= stitch->width;
            if (bx1 >= stitch->wrapX)
                bx1 -= stitch->width;
            if (by0 >= stitch->wrapY)
                by0 -= stitch->height;
            if (by1 >= stitch->wrapY)
                by1 -= stitch->height;
        }
        bx0 &= kSize - 1;
        bx1 &= kSize - 1;
        by0 &= kSize - 1;
        by1 &= kSize - 1;
        const int i = m_lattice[bx0], j = m_lattice[bx1];
        const auto &g = m_grad[channel];
        auto dot = [&](int cell, double rx, double ry) { return rx * g[cell][0] + ry * g[cell][1]; };
        auto ease = [](double t) { return t * t * (3 - 2 * t); };
        auto lerp = [](double t, double a, double b) { return a + t * (b - a); };
        const double sx = ease(rx0), sy = ease(ry0);
        const double top = lerp(sx, dot(m_lattice[i + by0], rx0, ry0), dot(m_lattice[j + by0], rx1, ry0));
        const double bottom = lerp(sx, dot(m_lattice[i + by1], rx0, ry1), dot(m_lattice[j + by1], rx1, ry1));
        return lerp(sy, top, bottom);
    }

    static constexpr int kOffset = 4096;
    static constexpr double kMaxCoordinate = 1e9;
    // A stitch period wider than any coordinate noise() takes wraps nothing.
    static constexpr int kMaxStitch = 1 << 30;

private:
    static constexpr int kSize = 256;
    int m_lattice[2 * kSize + 2];
    double m_grad[4][2 * kSize + 2][2];
};

// The sum over octaves at one pixel: each octave doubles the frequency and
// halves the weight.
double turbulence(const NoiseField &field, int channel, double px, double py, double freqX, double freqY,
                  const PerlinNoise &p, int width, int height)
{
    NoiseField::Stitch stitch{};
    const bool stitching = p.stitch;
    if (stitching) {
        // Round the frequencies so a whole number of cells fits the bitmap.
        auto fit = [](double freq, double size) {
            if (freq == 0)
                return freq;
            const double lo = std::floor(size * freq) / size, hi = std::ceil(size * freq) / size;
            return freq / lo < hi / freq ? lo : hi;
        };
        freqX = fit(freqX, width);
        freqY = fit(freqY, height);
        auto period = [](double cells) { // a base size that is no number gives no period
            return cells >= 0 ? int(std::min(cells + 0.5, double(NoiseField::kMaxStitch))) : 0;
        };
        stitch.width = period(width * freqX);
        stitch.height = period(height * freqY);
        stitch.wrapX = NoiseField::kOffset + stitch.width;
        stitch.wrapY = NoiseField::kOffset + stitch.height;
    }
    double sum = 0, ratio = 1;
    for (int octave = 0; octave < p.octaves; ++octave) {
        const QPointF off = octave < int(p.offsets.size()) ? p.offsets[size_t(octave)] : QPointF();
        const double n = field.noise(channel, (px + off.x()) * freqX * ratio, (py + off.y()) * freqY * ratio,
                                     stitching ? &stitch : nullptr);
        sum += (p.fractal ? n : std::abs(n)) / ratio;
        ratio *= 2;
        if (stitching) {
            // Up to 32 octaves double the periods: they stop at the widest.
            auto twice = [](int v) { return v > NoiseField::kMaxStitch / 2 ? NoiseField::kMaxStitch : 2 * v; };
            stitch.width = twice(stitch.width);
            stitch.wrapX = NoiseField::kOffset + stitch.width;
            stitch.height = twice(stitch.height);
            stitch.wrapY = NoiseField::kOffset + stitch.height;
        }
    }
    return sum;
}

uint8_t saturate(double v) { return v >= 255 ? 255 : (v > 0 ? uint8_t(v) : 0); }

} // namespace

void perlinNoise(BitmapSurface &s, const PerlinNoise &p, const std::function<void(int64_t)> &work)
{
    if (s.disposed)
        return;
    const NoiseField field(p.seed);
    const double freqX = p.baseX == 0 ? 0 : 1 / p.baseX, freqY = p.baseY == 0 ? 0 : 1 / p.baseY;
    const int w = s.image.width(), h = s.image.height();
    const int64_t rowCost = int64_t(w) * std::max(1, p.octaves);
    for (int y = 0; y < h; ++y) {
        if (work)
            work(rowCost);
        auto *line = reinterpret_cast<QRgb *>(s.image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            auto sample = [&](int channel) { return turbulence(field, channel, x, y, freqX, freqY, p, w, h); };
            // Channels left out read as the lowest value, alpha as opaque.
            double v[4] = {-1, -1, -1, 1};
            if (p.grayscale) {
                v[0] = v[1] = v[2] = sample(0);
                if (p.channels & 8)
                    v[3] = sample(1);
            } else {
                // Each included channel takes the next noise table in turn.
                int table = 0;
                for (int c = 0; c < 4; ++c)
                    if (p.channels & (1u << c))
                        v[c] = sample(table++);
            }
            uint8_t out[4];
            for (int c = 0; c < 4; ++c)
                out[c] = saturate(p.fractal ? (v[c] * 255 + 255 + 0.5) / 2 : v[c] * 255 + 0.5);
            if (!s.transparent)
                out[3] = 255;
            // The channels are stored as they come, without premultiplying, as
            // the player does: a translucent result shows brighter than its alpha.
            line[x] = qRgba(out[0], out[1], out[2], out[3]);
        }
    }
}

int32_t pixelDissolve(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint,
                      int32_t seed, int numPixels, uint32_t fillColor)
{
    if (dst.disposed || src.disposed || srcRect.isEmpty())
        return 0;
    QRect area = srcRect.intersected(bitmapRect(src));
    if (area.isEmpty())
        return 0;
    QPoint to = dstPoint + (area.topLeft() - srcRect.topLeft());
    const QRect target = QRect(to, area.size()).intersected(bitmapRect(dst));
    if (target.isEmpty())
        return 0;
    area = QRect(area.topLeft() + (target.topLeft() - to), target.size());

    const bool fill = &src == &dst;
    const uint32_t fillPixel = stored(dst, fillColor);
    auto put = [&](uint32_t index) {
        const int x = int(index % uint32_t(target.width())), y = int(index / uint32_t(target.width()));
        reinterpret_cast<QRgb *>(dst.image.scanLine(target.top() + y))[target.left() + x] =
            fill ? fillPixel : pixelAt(src.image, area.left() + x, area.top() + y);
    };

    // The order is a permutation of the indices 0 .. 2^bits - 1 (bits even,
    // enough to number every pixel) made by one round of a balanced Feistel
    // network; indices past the area are skipped. The first pixel is always taken.
    const uint32_t count = uint32_t(target.width()) * uint32_t(target.height());
    put(0);
    int bits = 0;
    for (uint32_t n = std::max<uint32_t>(count, 2) - 1; n; n >>= 1)
        ++bits;
    bits += bits % 2;
    const int half = bits / 2;
    const uint32_t halfMask = (1u << half) - 1, period = 1u << bits;
    auto permute = [&](uint32_t i) {
        const uint32_t left = i >> half, right = i & halfMask;
        return (((left ^ ((right * right + 1) & halfMask)) & halfMask) << half) | right;
    };
    uint32_t raw = uint32_t(seed % int32_t(period));
    const int todo = std::min<int64_t>(numPixels, count);
    for (int n = 0; n < todo && count > 1; ++n) {
        uint32_t index = 0;
        for (uint32_t guard = 0; (index == 0 || index >= count) && guard <= period + 2; ++guard) {
            raw = (raw + 1) % period;
            index = permute(raw);
        }
        if (index != 0 && index < count)
            put(index);
    }
    return int32_t(raw);
}

void draw(BitmapSurface &dst, RenderList list, BlendMode mode, const QRect &clip)
{
    const QRect area = clip & bitmapRect(dst);
    if (dst.disposed || area.isEmpty() || list.commands.empty())
        return;
    // One renderer for all draws, apart from the stage's: its caches are
    // sized for the stage, and scripts that draw every frame would thrash them.
    thread_local Renderer renderer;
    renderer.setQuality(Quality::High);
    Matrix toDevice;
    toDevice.a = toDevice.d = 1 / 20.0;
    toDevice.tx = -area.x();
    toDevice.ty = -area.y();
    list.background = Rgba{0, 0, 0, 0};
    QImage out(area.size(), QImage::Format_ARGB32_Premultiplied);

    if (mode == BlendMode::Normal || mode == BlendMode::Layer) {
        // Drawn on its own, then laid over the bitmap.
        renderer.render(list, toDevice, out);
        for (int y = 0; y < area.height(); ++y) {
            const auto *src = reinterpret_cast<const uint32_t *>(out.constScanLine(y));
            auto *row = reinterpret_cast<uint32_t *>(dst.image.scanLine(area.y() + y)) + area.x();
            for (int x = 0; x < area.width(); ++x)
                if (src[x])
                    row[x] = over(row[x], src[x]);
        }
    } else {
        // The other modes need what lies below: the bitmap goes first, the
        // drawing over it as a layer with the mode.
        const QImage below = dst.image.copy(area);
        std::vector<RenderCommand> commands;
        commands.reserve(list.commands.size() + 3);
        RenderCommand base;
        base.kind = RenderCommand::DrawBitmap;
        base.bitmap = &below;
        base.smoothing = false;
        base.matrix.tx = area.x() * 20.0;
        base.matrix.ty = area.y() * 20.0;
        commands.push_back(base);
        RenderCommand push;
        push.kind = RenderCommand::PushLayer;
        push.blendMode = mode;
        commands.push_back(push);
        for (RenderCommand &c : list.commands)
            commands.push_back(std::move(c));
        RenderCommand pop;
        pop.kind = RenderCommand::PopLayer;
        pop.blendMode = mode;
        commands.push_back(pop);
        list.commands = std::move(commands);
        renderer.render(list, toDevice, out);
        for (int y = 0; y < area.height(); ++y)
            std::copy_n(reinterpret_cast<const uint32_t *>(out.constScanLine(y)), area.width(),
                        reinterpret_cast<uint32_t *>(dst.image.scanLine(area.y() + y)) + area.x());
    }
    if (!dst.transparent) {
        // Premultiplied channels never exceed their alpha, so making the
        // pixel opaque keeps it valid: what was see-through shows over black.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto *row = reinterpret_cast<uint32_t *>(dst.image.scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x)
                row[x] |= 0xFF000000u;
        }
    }
}


int threshold(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint, const Threshold &t)
{
    const uint32_t limit = t.value & t.mask;
    auto passes = [&](uint32_t v) {
        switch (t.test) {
        case Threshold::Less: return v < limit;
        case Threshold::LessOrEqual: return v <= limit;
        case Threshold::Greater: return v > limit;
        case Threshold::GreaterOrEqual: return v >= limit;
        case Threshold::Equal: return v == limit;
        case Threshold::NotEqual: return v != limit;
        }
        return false;
    };
    int changed = 0;
    eachPair(dst, src, srcRect, dstPoint, [&](uint32_t from, uint32_t) -> std::optional<uint32_t> {
        if (passes(from & t.mask)) {
            ++changed;
            return t.color;
        }
        return t.copySource ? std::optional<uint32_t>(from) : std::nullopt;
    });
    return changed;
}

void merge(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint, const int multipliers[4])
{
    eachPair(dst, src, srcRect, dstPoint, [&](uint32_t from, uint32_t to) -> std::optional<uint32_t> {
        uint32_t out = 0;
        for (int i = 0; i < 4; ++i) { // red, green, blue, alpha
            const int shift = i == 3 ? 24 : 16 - 8 * i;
            const int m = std::clamp(multipliers[i], 0, 256);
            const uint32_t a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
            out |= ((a * m + b * (256 - m)) / 256) << shift;
        }
        return out;
    });
}


namespace {

// Where a channel (1 red, 2 green, 4 blue, 8 alpha) sits in 0xAARRGGBB; -1
// for any other number.
int channelShift(unsigned channel)
{
    switch (channel) {
    case 1: return 16;
    case 2: return 8;
    case 4: return 0;
    case 8: return 24;
    default: return -1;
    }
}

} // namespace

void copyChannel(BitmapSurface &dst, const BitmapSurface &src, QRect srcRect, QPoint dstPoint, unsigned from,
                 unsigned to)
{
    const int fromShift = channelShift(from), toShift = channelShift(to);
    if (toShift < 0)
        return;
    eachPair(dst, src, srcRect, dstPoint, [&](uint32_t s, uint32_t d) -> std::optional<uint32_t> {
        const uint32_t value = fromShift < 0 ? 0 : (s >> fromShift) & 0xFF;
        return (d & ~(0xFFu << toShift)) | value << toShift;
    });
}

bool anyAlphaAtLeast(const BitmapSurface &s, const QRect &r, int threshold)
{
    const QRect area = r.intersected(bitmapRect(s));
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(pixelAt(s.image, x, y)) >= threshold)
                return true;
    return false;
}

bool bitmapsHit(const BitmapSurface &a, QPoint aAt, int aThreshold, const BitmapSurface &b, QPoint bAt,
                int bThreshold)
{
    // Both placed on one plane: the overlap, in a's pixels.
    const QRect overlap = QRect(aAt, a.image.size()).intersected(QRect(bAt, b.image.size()));
    for (int y = overlap.top(); y <= overlap.bottom(); ++y)
        for (int x = overlap.left(); x <= overlap.right(); ++x)
            if (qAlpha(pixelAt(a.image, x - aAt.x(), y - aAt.y())) >= aThreshold
                && qAlpha(pixelAt(b.image, x - bAt.x(), y - bAt.y())) >= bThreshold)
                return true;
    return false;
}
} // namespace bitmap

} // namespace flash
