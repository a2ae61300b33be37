/*
 * Renders single frames of numbered picture transitions from an old picture, a new picture and a
 * progress value. renderFrame looks the style up in a table that is built once from families and
 * parameters. It brings both pictures to RGB32 at the new picture's size and hands them to
 * renderMoving. renderMoving draws the styles that move, scale or blend whole pictures and passes
 * every other family to renderThreshold. Threshold styles give each pixel a value in [0, 1) and
 * copy the new pixel once progress passes it; the map of those values is cached per thread for the
 * last style and size.
 */
#include "PicShowEffects.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace picshow {

namespace {

// ---------------------------------------------------------------------------
// The style table. Numbers are handed out in table order, so appending a
// family at the end is the only change that keeps existing numbers stable
// (projects store a list of wanted style numbers).

const char *const kDirNames[8] = {
    "left to right", "right to left", "top to bottom", "bottom to top",
    "top-left to bottom-right", "top-right to bottom-left",
    "bottom-left to top-right", "bottom-right to top-left",
};
// Movement of each direction in screen coordinates (y downwards).
constexpr int kDirDx[8] = {1, -1, 0, 0, 1, -1, 1, -1};
// Index 4 is (1, 1), right and down, matching "top-left to bottom-right" in kDirNames.
constexpr int kDirDy[8] = {0, 0, 1, -1, 1, 1, -1, -1};

// The order makes bit 0 mean the right edge and bit 1 the bottom edge, which CornerBox and
// anchoredRect both rely on.
const char *const kCornerNames[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};

// Style number n is entry n - 1, so style 1 is "Wipe left to right" and style 33 is "Box out". The
// families added below come to exactly StyleCount entries.
std::vector<StyleInfo> buildTable()
{
    std::vector<StyleInfo> t;
    t.reserve(StyleCount);
    auto add = [&t](Family f, int param, const QString &name) { t.push_back({f, param, name}); };
    // A family moving in the first `count` directions: param is the direction.
    auto addDirections = [&add](Family f, int count, const char *prefix) {
        for (int d = 0; d < count; ++d)
            add(f, d, QStringLiteral("%1 %2").arg(QLatin1String(prefix), QLatin1String(kDirNames[d])));
    };
    // A family in two orientations with a few sizes each: param is
    // orientation * 100 + size; the name takes the orientation, then the size.
    auto addOriented = [&add](Family f, std::initializer_list<int> sizes, const QString &format,
                              const QString &first, const QString &second) {
        // Blinds with o = 1 and n = 8 gives param 108 and the name "Vertical blinds, 8 slats";
        // renderers read the orientation as param >= 100 and the size as param % 100.
        for (int o = 0; o < 2; ++o)
            for (int n : sizes)
                add(f, o * 100 + n, format.arg(o ? second : first).arg(n));
    };

    addDirections(Family::Wipe, 8, "Wipe");
    addDirections(Family::SlideIn, 8, "Slide in");
    addDirections(Family::Push, 8, "Push");
    addDirections(Family::SlideOut, 8, "Slide out");
    add(Family::BoxOut, 0, QStringLiteral("Box out"));
    add(Family::BoxIn, 0, QStringLiteral("Box in"));
    for (int c = 0; c < 4; ++c)
        add(Family::CornerBox, c, QStringLiteral("Box from %1 corner").arg(QLatin1String(kCornerNames[c])));
    addOriented(Family::Blinds, {4, 8, 16}, QStringLiteral("%1 blinds, %2 slats"), QStringLiteral("Horizontal"),
                QStringLiteral("Vertical"));
    addOriented(Family::Checker, {6, 12, 24}, QStringLiteral("Checkerboard %1, %2 cells"), QStringLiteral("across"),
                QStringLiteral("down"));
    for (int b : {1, 2, 4, 8, 16, 32})
        add(Family::Dissolve, b, QStringLiteral("Dissolve, %1-pixel blocks").arg(b));
    add(Family::Circle, 0, QStringLiteral("Circle out"));
    add(Family::Circle, 1, QStringLiteral("Circle in"));
    add(Family::Diamond, 0, QStringLiteral("Diamond out"));
    add(Family::Diamond, 1, QStringLiteral("Diamond in"));
    add(Family::Cross, 0, QStringLiteral("Cross out"));
    add(Family::Cross, 1, QStringLiteral("Cross in"));
    add(Family::Split, 0, QStringLiteral("Split vertical out"));
    add(Family::Split, 1, QStringLiteral("Split horizontal out"));
    add(Family::Split, 2, QStringLiteral("Split vertical in"));
    add(Family::Split, 3, QStringLiteral("Split horizontal in"));
    {
        const char *const starts[4] = {"12", "3", "6", "9"};
        for (int ccw = 0; ccw < 2; ++ccw)
            for (int s = 0; s < 4; ++s)
                add(Family::Clock, ccw * 4 + s,
                    QStringLiteral("Clock %1 from %2 o'clock")
                        .arg(ccw ? QStringLiteral("counter-clockwise") : QStringLiteral("clockwise"))
                        .arg(QLatin1String(starts[s])));
    }
    add(Family::DoubleClock, 0, QStringLiteral("Double clock"));
    add(Family::DoubleClock, 1, QStringLiteral("Double clock, opposing hands"));
    add(Family::Fan, 0, QStringLiteral("Fan from top"));
    add(Family::Fan, 1, QStringLiteral("Fan from bottom"));
    for (int i = 0; i < 8; ++i)
        add(Family::Spiral, i,
            QStringLiteral("Spiral %1 %2, %3 columns")
                .arg((i & 4) ? QStringLiteral("counter-clockwise") : QStringLiteral("clockwise"))
                .arg((i & 2) ? QStringLiteral("outward") : QStringLiteral("inward"))
                .arg((i & 1) ? 16 : 8));
    add(Family::Fade, 0, QStringLiteral("Cross fade"));
    add(Family::Fade, 1, QStringLiteral("Fade through black"));
    add(Family::Fade, 2, QStringLiteral("Fade through white"));
    add(Family::Zoom, 0, QStringLiteral("Zoom in from centre"));
    for (int c = 0; c < 4; ++c)
        add(Family::Zoom, 1 + c, QStringLiteral("Zoom in from %1 corner").arg(QLatin1String(kCornerNames[c])));
    add(Family::Zoom, 5, QStringLiteral("Zoom out to centre"));
    for (int c = 0; c < 4; ++c)
        add(Family::Zoom, 6 + c, QStringLiteral("Zoom out to %1 corner").arg(QLatin1String(kCornerNames[c])));
    addOriented(Family::Strips, {4, 8, 16}, QStringLiteral("%1 strips, %2"), QStringLiteral("Horizontal"),
                QStringLiteral("Vertical"));
    addOriented(Family::RandomBars, {1, 4}, QStringLiteral("Random %1 bars, %2 pixels"), QStringLiteral("horizontal"),
                QStringLiteral("vertical"));
    addDirections(Family::Stretch, 4, "Stretch");
    addDirections(Family::Squeeze, 4, "Squeeze");
    addOriented(Family::Interlace, {1, 2, 4}, QStringLiteral("Interlace %1, %2-pixel bands"),
                QStringLiteral("horizontal"), QStringLiteral("vertical"));
    addOriented(Family::DiagonalBlinds, {8, 16}, QStringLiteral("Diagonal blinds %1, %2 slats"),
                QStringLiteral("falling"), QStringLiteral("rising"));
    addOriented(Family::Snake, {8, 16}, QStringLiteral("Snake by %1, %2 columns"), QStringLiteral("rows"),
                QStringLiteral("columns"));
    addDirections(Family::SoftWipe, 4, "Soft wipe");
    add(Family::Pixelate, 0, QStringLiteral("Pixelate"));
    add(Family::Flip, 0, QStringLiteral("Flip horizontal"));
    add(Family::Flip, 1, QStringLiteral("Flip vertical"));
    add(Family::Door, 0, QStringLiteral("Doors open sideways"));
    add(Family::Door, 1, QStringLiteral("Doors open up and down"));
    add(Family::Door, 2, QStringLiteral("Doors close sideways"));
    add(Family::Door, 3, QStringLiteral("Doors close up and down"));
    addOriented(Family::BlockWipe, {8, 16}, QStringLiteral("Block wipe %1, %2 columns"),
                QStringLiteral("top-left to bottom-right"), QStringLiteral("bottom-right to top-left"));
    add(Family::DiagonalSplit, 0, QStringLiteral("Diagonal split falling"));
    add(Family::DiagonalSplit, 1, QStringLiteral("Diagonal split rising"));
    add(Family::ZoomFade, 0, QStringLiteral("Zoom and fade in"));
    add(Family::QuarterSplit, 0, QStringLiteral("Quarters fly apart"));
    return t;
}

const std::vector<StyleInfo> &table()
{
    // The table is built on the first call, and C++ guarantees that a function-local static is
    // initialised once even when first calls run concurrently.
    static const std::vector<StyleInfo> t = buildTable();
    return t;
}

// ---------------------------------------------------------------------------
// Pixel helpers. Both pictures are brought to RGB32 of the same size first.

constexpr double kAlmostOne = 0.999999;
constexpr double kPi = std::numbers::pi;

// Per-pixel blend of two RGB32 pixels, k out of 256 towards b.
inline QRgb blend(QRgb a, QRgb b, int k)
{
    // k = 0 returns a, and k = 256 returns b exactly. With k = 128, reds of 200 and 100 give
    // (200*128 + 100*128) >> 8 = 150.
    const int ik = 256 - k;
    const int r = (qRed(a) * ik + qRed(b) * k) >> 8;
    const int g = (qGreen(a) * ik + qGreen(b) * k) >> 8;
    const int bl = (qBlue(a) * ik + qBlue(b) * k) >> 8;
    return qRgb(r, g, bl);
}

// Maps 0..1 onto the 0..256 blend scale (t = 0.5 gives 128) and clamps anything outside.
inline int blendWeight(double t) { return std::clamp(int(std::lround(t * 256.0)), 0, 256); }

// Deterministic scatter for the dissolve styles: the same block always gets
// the same threshold, so a transition looks the same every time it runs.
inline quint32 scatter(quint32 a, quint32 b)
{
    // Mixes both block coordinates into one 32-bit value using wrapping unsigned multiplies and
    // xor-shifts. No state is kept, so equal inputs always give equal outputs.
    quint32 h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
// Dividing by 2^32 puts every 32-bit value into [0, 1).
inline double unitScatter(quint32 a, quint32 b) { return scatter(a, b) / 4294967296.0; }

// Fractional part rounded towards minus infinity, so frac(2.75) = 0.75 and frac(-0.25) = 0.75.
inline double frac(double v) { return v - std::floor(v); }

// Threshold transitions: the pixel switches to the new picture once progress
// passes its threshold u. Keeping u inside [0, 1) is what makes progress 0
// show only the old picture and progress 100 only the new one.
//
// The thresholds depend only on the style and the size, not on progress, so
// the map of the last style and size is kept: the frames of one transition
// then cost a comparison per pixel instead of an atan2 or a square root.
struct MapKey {
    // Family and param identify the style, and w and h the frame size; together they decide every
    // value in the map.
    Family family = Family::None;
    int param = 0;
    int w = 0;
    int h = 0;
    bool operator==(const MapKey &) const = default;
};

// The returned reference points at a thread-local vector. It stays valid until the same thread
// asks for a different key.
const std::vector<float> &thresholdMap(const MapKey &key, const std::function<double(int, int)> &u)
{
    thread_local MapKey cachedKey;
    thread_local std::vector<float> map;
    // Recomputes u for every pixel only when the style or size changes. Repeated frames of one
    // transition reuse the stored floats.
    if (!(key == cachedKey) || map.size() != size_t(key.w) * size_t(key.h)) {
        map.resize(size_t(key.w) * size_t(key.h));
        for (int y = 0; y < key.h; ++y)
            for (int x = 0; x < key.w; ++x)
                map[size_t(y) * key.w + x] = float(std::clamp(u(x, y), 0.0, kAlmostOne));
        cachedKey = key;
    }
    return map;
}

template<class Threshold>
QImage thresholdMix(const StyleInfo &s, const QImage &from, const QImage &to, double t, Threshold &&u)
{
    // Starts from a copy of the old picture, so only the pixels whose threshold has passed are
    // overwritten.
    QImage out = from.copy();
    const int w = out.width(), h = out.height();
    // The lambda adapts the caller's threshold to std::function; thresholdMap calls it only when
    // it rebuilds.
    const std::vector<float> &map = thresholdMap({s.family, s.param, w, h},
                                                 [&u](int x, int y) { return double(u(x, y)); });
    for (int y = 0; y < h; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto *src = reinterpret_cast<const QRgb *>(to.constScanLine(y));
        const float *row = map.data() + size_t(y) * w;
        // At t = 0 no pixel switches because every threshold is at least 0. At t = 1 every pixel
        // switches because no threshold reaches 1.
        for (int x = 0; x < w; ++x)
            if (row[x] < t)
                dst[x] = src[x];
    }
    return out;
}

// Alpha transitions: weight (0..1) of the new picture per pixel.
template<class Weight>
QImage weightMix(const QImage &from, const QImage &to, Weight &&weight)
{
    QImage out = from.copy();
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        const auto *src = reinterpret_cast<const QRgb *>(to.constScanLine(y));
        for (int x = 0; x < w; ++x)
            dst[x] = blend(dst[x], src[x], blendWeight(std::clamp(double(weight(x, y)), 0.0, 1.0)));
    }
    return out;
}

// Copies `src` onto `dst` with its top-left corner at (dx, dy), clipped.
void blit(QImage &dst, const QImage &src, int dx, int dy, const QRect &srcRect)
{
    QPainter p(&dst);
    // Source mode replaces destination pixels instead of compositing over them. QPainter clips
    // anything that falls outside dst.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(dx, dy), src, srcRect);
}
void blit(QImage &dst, const QImage &src, int dx, int dy) { blit(dst, src, dx, dy, src.rect()); }

// Draws `src` scaled into `target` (nothing when the target is empty).
void blitScaled(QImage &dst, const QImage &src, const QRect &target)
{
    if (target.width() <= 0 || target.height() <= 0)
        return;
    // A target of the source's own size is copied without rescaling.
    if (target.size() == src.size()) {
        blit(dst, src, target.x(), target.y());
        return;
    }
    // FastTransformation samples without smoothing.
    blit(dst, src.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation), target.x(), target.y());
}

// A rectangle of the given size anchored at the centre (corner -1) or at a corner.
QRect anchoredRect(int corner, int w, int h, int W, int H)
{
    // Corners 0..3 follow kCornerNames; any other value, such as -1, centres the rectangle.
    switch (corner) {
    case 0: return QRect(0, 0, w, h);
    case 1: return QRect(W - w, 0, w, h);
    case 2: return QRect(0, H - h, w, h);
    case 3: return QRect(W - w, H - h, w, h);
    default: return QRect((W - w) / 2, (H - h) / 2, w, h);
    }
}

// Position along a direction, in [0, 1): 0 where the movement starts.
inline double along(int d, int x, int y, int W, int H)
{
    // The largest diagonal sum is (W - 1) + (H - 1) = W + H - 2, so dividing by W + H - 1 keeps
    // diagonal positions below 1.
    const double diag = double(W + H - 1);
    switch (d) {
    // With W = 4, x = 0 gives 0 and x = 3 gives 0.75; case 1 mirrors this so that x = 3 gives 0.
    case 0: return double(x) / W;
    case 1: return double(W - 1 - x) / W;
    case 2: return double(y) / H;
    case 3: return double(H - 1 - y) / H;
    case 4: return (x + y) / diag;
    case 5: return ((W - 1 - x) + y) / diag;
    case 6: return (x + (H - 1 - y)) / diag;
    default: return ((W - 1 - x) + (H - 1 - y)) / diag;
    }
}

// Order of the cells of a cols x rows grid along a spiral from the outside in.
std::vector<int> spiralRanks(int cols, int rows, bool ccw, bool outward)
{
    // rank holds one entry per cell, indexed cy * cols + cx, and n counts the cells placed so far.
    std::vector<int> rank(size_t(cols) * rows, 0);
    int top = 0, bottom = rows - 1, left = 0, right = cols - 1, n = 0;
    auto put = [&](int cx, int cy) { rank[size_t(cy) * cols + cx] = n++; };
    // Each pass numbers one ring and then shrinks the bounds by one on every side.
    while (top <= bottom && left <= right) {
        if (!ccw) {
            for (int x = left; x <= right; ++x) put(x, top);
            for (int y = top + 1; y <= bottom; ++y) put(right, y);
            // These guards stop a single remaining row or column from being numbered twice. With 3
            // x 2 clockwise, the top row gets 0, 1, 2, cell (2, 1) gets 3 and the bottom row gets
            // 4, 5.
            if (top < bottom)
                for (int x = right - 1; x >= left; --x) put(x, bottom);
            if (left < right)
                for (int y = bottom - 1; y > top; --y) put(left, y);
        } else {
            for (int y = top; y <= bottom; ++y) put(left, y);
            for (int x = left + 1; x <= right; ++x) put(x, bottom);
            if (left < right)
                for (int y = bottom - 1; y >= top; --y) put(right, y);
            if (top < bottom)
                for (int x = right - 1; x > left; --x) put(x, top);
        }
        ++top; --bottom; ++left; --right;
    }
    // Reversing the ranks makes the centre go first and the outer ring last.
    if (outward)
        for (int &r : rank) r = n - 1 - r;
    return rank;
}

// Picks a row count that keeps the cells close to square. Eight columns on 800 x 600 give
// lround(6.0) = 6 rows, and never fewer than 1.
inline int rowsFor(int cols, int W, int H) { return std::max(1, int(std::lround(double(cols) * H / W))); }

// ---------------------------------------------------------------------------

QImage renderThreshold(const StyleInfo &s, double t, const QImage &F, const QImage &T)
{
    const int W = F.width(), H = F.height();
    const double hw = W / 2.0, hh = H / 2.0;
    // Normalised distance from the centre lines, in [0, 1).
    auto nx = [=](int x) { return std::abs(x + 0.5 - hw) / hw; };
    auto ny = [=](int y) { return std::abs(y + 0.5 - hh) / hh; };
    const int param = s.param;

    switch (s.family) {
    case Family::Wipe:
        // A hard edge is simply the position along the direction used as the threshold.
        return thresholdMix(s, F, T, t, [&](int x, int y) { return along(param, x, y, W, H); });
    case Family::BoxOut:
        return thresholdMix(s, F, T, t, [&](int x, int y) { return std::max(nx(x), ny(y)); });
    case Family::BoxIn:
        return thresholdMix(s, F, T, t, [&](int x, int y) { return 1.0 - std::max(nx(x), ny(y)); });
    case Family::CornerBox:
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            // Flipping x and/or y turns the top-left case into the corner that the param bits
            // name.
            const int fx = (param & 1) ? W - 1 - x : x;
            const int fy = (param & 2) ? H - 1 - y : y;
            return std::max(double(fx) / W, double(fy) / H);
        });
    case Family::Blinds: {
        // param >= 100 makes the slats vertical, depending on x. With n = 4 and H = 400, row 150
        // gives frac(1.5) = 0.5, halfway through its slat.
        const int n = param % 100;
        if (param >= 100)
            return thresholdMix(s, F, T, t, [&](int x, int) { return frac(double(x) * n / W); });
        return thresholdMix(s, F, T, t, [&](int, int y) { return frac(double(y) * n / H); });
    }
    case Family::Checker: {
        // The cell size comes from the width and the cell count, so rows of cells are square
        // rather than a fixed count.
        const double cell = std::max(1.0, double(W) / (param % 100));
        const bool down = param >= 100;
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const int cx = int(x / cell), cy = int(y / cell);
            const double local = down ? frac(y / cell) : frac(x / cell);
            // Odd cells start when the even ones are half done.
            return (local + ((cx + cy) & 1)) / 2.0;
        });
    }
    case Family::Dissolve:
        // Dividing the coordinates by the block size gives every pixel of a block the same hash
        // and so the same switch time.
        return thresholdMix(s, F, T, t, [&](int x, int y) { return unitScatter(quint32(x / param), quint32(y / param)); });
    case Family::Circle: {
        // Half the diagonal is the centre-to-corner distance, so d stays in [0, 1) at pixel
        // centres.
        const double rmax = std::hypot(hw, hh);
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const double dx = x + 0.5 - hw, dy = y + 0.5 - hh;
            const double d = std::sqrt(dx * dx + dy * dy) / rmax;
            return param ? 1.0 - d : d;
        });
    }
    case Family::Diamond:
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const double d = (nx(x) + ny(y)) / 2.0;
            return param ? 1.0 - d : d;
        });
    case Family::Cross:
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const double d = std::min(nx(x), ny(y));
            return param ? 1.0 - d : d;
        });
    case Family::Split:
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const double d = (param & 1) ? ny(y) : nx(x);
            return (param & 2) ? 1.0 - d : d;
        });
    case Family::Clock: {
        const bool ccw = param >= 4;
        // With y pointing down, param 0 gives -pi/2, which points straight up to 12 o'clock.
        const double start = (param % 4 - 1) * kPi / 2.0; // 12, 3, 6, 9 o'clock
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const double a = std::atan2(y + 0.5 - hh, x + 0.5 - hw); // clockwise on screen
            const double turn = ccw ? start - a : a - start;
            // Adding 4 pi before the modulo makes the argument positive, since turn can reach
            // about -2 pi; dividing by 2 pi gives a fraction of a full turn.
            return std::fmod(turn + 4.0 * kPi, 2.0 * kPi) / (2.0 * kPi);
        });
    }
    case Family::DoubleClock: {
        const double start = -kPi / 2.0;
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const double a = std::atan2(y + 0.5 - hh, x + 0.5 - hw);
            const double turn = std::fmod(a - start + 4.0 * kPi, 2.0 * kPi);
            // In mode 0, taking the angle modulo pi lets both half-turns sweep at once. In mode 1,
            // angles past pi are mirrored, so both hands run from 12 to 6 on opposite sides.
            if (param == 0)
                return std::fmod(turn, kPi) / kPi;         // hands at 12 and 6, both clockwise
            return (turn <= kPi ? turn : 2.0 * kPi - turn) / kPi; // from 12 both ways to 6
        });
    }
    case Family::Fan:
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            // Mode 0 measures from the top centre, where y + 0.5 > 0 keeps the angle in (0, pi)
            // and the right side starts first. Mode 1 measures from the bottom centre and reverses
            // the order, so the left side starts first.
            if (param == 0)
                return std::atan2(y + 0.5, x + 0.5 - hw) / kPi;           // hinge top centre, from the right
            return 1.0 - std::atan2(H - (y + 0.5), x + 0.5 - hw) / kPi;   // hinge bottom centre, from the left
        });
    case Family::Spiral: {
        // Param bit 0 picks 16 columns over 8, bit 1 outward and bit 2 counter-clockwise, matching
        // the names built in buildTable.
        const int cols = (param & 1) ? 16 : 8;
        const int rows = rowsFor(cols, W, H);
        const std::vector<int> rank = spiralRanks(cols, rows, param & 4, param & 2);
        const double n = double(rank.size());
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            // Integer division maps x in 0..W-1 onto cell columns 0..cols-1, and y onto rows the
            // same way.
            const int cx = x * cols / W, cy = y * rows / H;
            return rank[size_t(cy) * cols + cx] / n;
        });
    }
    case Family::RandomBars: {
        // One hash argument is held fixed, so a whole bar of b lines shares one threshold and the
        // bars switch in scattered order.
        const int b = param % 100;
        if (param >= 100)
            return thresholdMix(s, F, T, t, [&](int x, int) { return unitScatter(quint32(x / b), 77u); });
        return thresholdMix(s, F, T, t, [&](int, int y) { return unitScatter(91u, quint32(y / b)); });
    }
    case Family::Interlace: {
        const int b = param % 100;
        const bool vertical = param >= 100;
        // Even bands fill forwards during the first half of the progress. Odd bands then fill
        // backwards from the far end during the second half.
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const int band = vertical ? x / b : y / b;
            const double pos = vertical ? double(y) / H : double(x) / W;
            const double back = vertical ? double(H - 1 - y) / H : double(W - 1 - x) / W;
            return (band & 1) ? 0.5 + back / 2.0 : pos / 2.0;
        });
    }
    case Family::DiagonalBlinds: {
        const int n = param % 100;
        // Slats repeat every (W + H) / n along x + y; rising mirrors x so the stripes lean the
        // other way.
        const double period = double(W + H) / n;
        const bool rising = param >= 100;
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const int sx = rising ? W - 1 - x : x;
            return frac((sx + y) / period);
        });
    }
    case Family::Snake: {
        const int cols = param % 100;
        const int rows = rowsFor(cols, W, H);
        const bool byColumns = param >= 100;
        const double n = double(cols) * rows;
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const int cx = x * cols / W, cy = y * rows / H;
            // Every other row or column runs backwards. With 8 columns, cell (2, 1) by rows gets
            // 1*8 + (8 - 1 - 2) = 13.
            const int rank = byColumns ? cx * rows + ((cx & 1) ? rows - 1 - cy : cy)
                                       : cy * cols + ((cy & 1) ? cols - 1 - cx : cx);
            return rank / n;
        });
    }
    case Family::BlockWipe: {
        const int cols = param % 100;
        const int rows = rowsFor(cols, W, H);
        const bool reverse = param >= 100;
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            int cx = x * cols / W, cy = y * rows / H;
            if (reverse) {
                cx = cols - 1 - cx;
                cy = rows - 1 - cy;
            }
            // Cells on one anti-diagonal share a threshold. The largest sum is cols + rows - 2, so
            // the value stays below 1.
            return double(cx + cy) / (cols + rows - 1);
        });
    }
    case Family::DiagonalSplit:
        return thresholdMix(s, F, T, t, [&](int x, int y) {
            const double fx = (x + 0.5) / W, fy = (y + 0.5) / H;
            // Distance from the chosen diagonal. The band opens outwards from it and reaches the
            // two far corners last.
            return param ? std::abs(fx + fy - 1.0) : std::abs(fx - fy);
        });
    default:
        // Families with no threshold rule show the old picture unchanged.
        return F;
    }
}

QImage renderMoving(const StyleInfo &s, double t, const QImage &F, const QImage &T, const QColor &bg)
{
    const int W = F.width(), H = F.height();
    const int param = s.param;
    // Pixels covered so far along each axis; exact at both ends.
    const int doneW = int(std::lround(t * W)), doneH = int(std::lround(t * H));

    switch (s.family) {
    case Family::SlideIn: {
        QImage out = F.copy();
        // For left to right (dx = 1), the new picture starts at -W, fully off screen, and reaches
        // 0 when doneW = W.
        blit(out, T, -kDirDx[param] * (W - doneW), -kDirDy[param] * (H - doneH));
        return out;
    }
    case Family::Push: {
        QImage out(F.size(), QImage::Format_RGB32);
        // The fill shows where neither picture covers the frame, which happens during the diagonal
        // pushes.
        out.fill(bg);
        blit(out, F, kDirDx[param] * doneW, kDirDy[param] * doneH);
        blit(out, T, -kDirDx[param] * (W - doneW), -kDirDy[param] * (H - doneH));
        return out;
    }
    case Family::SlideOut: {
        QImage out = T.copy();
        // The new picture stays still while the old one moves away by the covered distance.
        blit(out, F, kDirDx[param] * doneW, kDirDy[param] * doneH);
        return out;
    }
    case Family::Fade: {
        // Param 0 blends directly. Params 1 and 2 go through a solid colour, taking half the
        // progress on each leg.
        if (param == 0)
            return weightMix(F, T, [t](int, int) { return t; });
        QImage mid(F.size(), QImage::Format_RGB32);
        mid.fill(param == 1 ? Qt::black : Qt::white);
        // At t = 0.5 the second branch runs with weight 0, which shows exactly the solid colour.
        if (t < 0.5)
            return weightMix(F, mid, [t](int, int) { return t * 2.0; });
        return weightMix(mid, T, [t](int, int) { return t * 2.0 - 1.0; });
    }
    case Family::Zoom: {
        // Params 1..4 map to corners 0..3 and param 0 to -1, the centre; params 6..9 and 5 map the
        // same way for shrinking.
        if (param < 5) {
            QImage out = F.copy();
            blitScaled(out, T, anchoredRect(param - 1, doneW, doneH, W, H));
            return out;
        }
        QImage out = T.copy();
        // The old picture shrinks to a 0 x 0 rectangle at t = 1, which blitScaled skips, leaving
        // only the new picture.
        blitScaled(out, F, anchoredRect(param - 6, W - doneW, H - doneH, W, H));
        return out;
    }
    case Family::Strips: {
        QImage out = F.copy();
        const int n = param % 100;
        const bool vertical = param >= 100;
        // Even strips bring the new picture in from the left or top, and odd strips from the right
        // or bottom.
        for (int k = 0; k < n; ++k) {
            const int sign = (k & 1) ? 1 : -1;
            if (vertical) {
                const int x0 = k * W / n, x1 = (k + 1) * W / n;
                // Composing each strip in its own image clips the shifted new picture to that
                // strip, so it cannot spill into its neighbours.
                QImage part = F.copy(x0, 0, x1 - x0, H);
                blit(part, T, 0, sign * (H - doneH), QRect(x0, 0, x1 - x0, H));
                blit(out, part, x0, 0);
            } else {
                const int y0 = k * H / n, y1 = (k + 1) * H / n;
                QImage part = F.copy(0, y0, W, y1 - y0);
                blit(part, T, sign * (W - doneW), 0, QRect(0, y0, W, y1 - y0));
                blit(out, part, 0, y0);
            }
        }
        return out;
    }
    case Family::Stretch:
    case Family::Squeeze: {
        QImage out = F.copy();
        QRect in, rest;
        switch (param) {
        case 0: in = QRect(0, 0, doneW, H); rest = QRect(doneW, 0, W - doneW, H); break;
        case 1: in = QRect(W - doneW, 0, doneW, H); rest = QRect(0, 0, W - doneW, H); break;
        case 2: in = QRect(0, 0, W, doneH); rest = QRect(0, doneH, W, H - doneH); break;
        default: in = QRect(0, H - doneH, W, doneH); rest = QRect(0, 0, W, H - doneH); break;
        }
        // The old picture is squeezed into the remaining band before the new one is drawn. Stretch
        // leaves that band showing the unscaled old picture.
        if (s.family == Family::Squeeze)
            blitScaled(out, F, rest);
        blitScaled(out, T, in);
        return out;
    }
    case Family::SoftWipe: {
        constexpr double feather = 0.25;
        // The edge runs 0.25 wide and travels 1.25, so t = 0 gives weights <= 0 and t = 1 gives
        // weights > 1 that clamp to 1. At position 0.5 and t = 0.5 the weight is (0.625 - 0.5) /
        // 0.25 = 0.5.
        return weightMix(F, T, [&](int x, int y) { return (t * (1.0 + feather) - along(param, x, y, W, H)) / feather; });
    }
    case Family::Pixelate: {
        const QImage &src = t < 0.5 ? F : T;
        // k rises from 0 to 1 at the midpoint and falls back to 0; the source switches to the new
        // picture at that same midpoint.
        const double k = 1.0 - std::abs(2.0 * t - 1.0);
        const int maxBlock = std::max(2, std::max(W, H) / 10);
        // On 800 x 600, maxBlock is 80, so blocks grow to 80 pixels at t = 0.5. At both ends the
        // block size is 1, which returns the picture unchanged.
        const int block = 1 + int(std::lround(k * (maxBlock - 1)));
        if (block == 1)
            return src.copy();
        QImage out(src.size(), QImage::Format_RGB32);
        for (int y = 0; y < H; ++y) {
            // Each block takes the colour of its centre pixel, clamped to the last row or column
            // where a block runs past the edge.
            const int sy = std::min(H - 1, (y / block) * block + block / 2);
            const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(sy));
            auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < W; ++x)
                dst[x] = line[std::min(W - 1, (x / block) * block + block / 2)];
        }
        return out;
    }
    case Family::Flip: {
        QImage out(F.size(), QImage::Format_RGB32);
        out.fill(bg);
        const QImage &src = t < 0.5 ? F : T;
        // The picture narrows to zero width at t = 0.5 and then opens again showing the new
        // picture, full size at t = 1.
        const double k = std::abs(1.0 - 2.0 * t);
        if (param == 0) {
            const int w = int(std::lround(k * W));
            blitScaled(out, src, QRect((W - w) / 2, 0, w, H));
        } else {
            const int h = int(std::lround(k * H));
            blitScaled(out, src, QRect(0, (H - h) / 2, W, h));
        }
        return out;
    }
    case Family::Door: {
        // Splitting at half and total - half handles odd sizes. With W = 5, the halves are 2 and 3
        // pixels wide.
        const int half = (param & 1) ? H / 2 : W / 2;
        const int total = (param & 1) ? H : W;
        if (param < 2) {
            // Old picture's halves slide apart.
            QImage out = T.copy();
            // At t = 1 the left half sits at -2 and the right half at 2 + 3 = 5, both fully
            // outside a 5-pixel frame.
            const int shiftA = int(std::lround(t * half)), shiftB = int(std::lround(t * (total - half)));
            if (param == 0) {
                blit(out, F, -shiftA, 0, QRect(0, 0, half, H));
                blit(out, F, half + shiftB, 0, QRect(half, 0, W - half, H));
            } else {
                blit(out, F, 0, -shiftA, QRect(0, 0, W, half));
                blit(out, F, 0, half + shiftB, QRect(0, half, W, H - half));
            }
            return out;
        }
        // New picture's halves slide in from both sides.
        QImage out = F.copy();
        // The remaining gap shrinks from each half's width to 0, so at t = 1 both halves of the
        // new picture sit in place.
        const int restA = half - int(std::lround(t * half));
        const int restB = (total - half) - int(std::lround(t * (total - half)));
        if (param == 2) {
            blit(out, T, -restA, 0, QRect(0, 0, half, H));
            blit(out, T, half + restB, 0, QRect(half, 0, W - half, H));
        } else {
            blit(out, T, 0, -restA, QRect(0, 0, W, half));
            blit(out, T, 0, half + restB, QRect(0, half, W, H - half));
        }
        return out;
    }
    case Family::ZoomFade: {
        QImage out = F.copy();
        // At t = 0 the rectangle is empty and the old picture is returned. At t = 1 it covers the
        // frame with weight 256, giving exactly the new picture.
        const QRect r = anchoredRect(-1, doneW, doneH, W, H);
        if (r.isEmpty())
            return out;
        const QImage grown = r.size() == T.size() ? T : T.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // One weight for the whole rectangle, so the new picture grows and fades in together.
        const int k = blendWeight(t);
        for (int y = 0; y < r.height(); ++y) {
            auto *dst = reinterpret_cast<QRgb *>(out.scanLine(r.y() + y)) + r.x();
            const auto *src = reinterpret_cast<const QRgb *>(grown.constScanLine(y));
            for (int x = 0; x < r.width(); ++x)
                dst[x] = blend(dst[x], src[x], k);
        }
        return out;
    }
    case Family::QuarterSplit: {
        QImage out = T.copy();
        const int hw = W / 2, hh = H / 2;
        // Each quarter moves by the progress share of its own width and height, so every quarter
        // has left the frame at t = 1.
        const int lx = int(std::lround(t * hw)), rx = int(std::lround(t * (W - hw)));
        const int ty = int(std::lround(t * hh)), by = int(std::lround(t * (H - hh)));
        blit(out, F, -lx, -ty, QRect(0, 0, hw, hh));
        blit(out, F, hw + rx, -ty, QRect(hw, 0, W - hw, hh));
        blit(out, F, -lx, hh + by, QRect(0, hh, hw, H - hh));
        blit(out, F, hw + rx, hh + by, QRect(hw, hh, W - hw, H - hh));
        return out;
    }
    default:
        // Every family not drawn here is a threshold style.
        return renderThreshold(s, t, F, T);
    }
}

} // namespace

StyleInfo styleInfo(int style)
{
    // Numbers are 1-based; style 0 and anything out of range get a default StyleInfo with
    // Family::None.
    if (style < 1 || style > StyleCount)
        return {};
    return table()[size_t(style - 1)];
}

QImage renderFrame(int style, int progress, const QImage &from, const QImage &to, const QColor &background)
{
    const StyleInfo info = styleInfo(style);
    // Unknown styles and a null target return the input untouched, skipping any format conversion.
    if (info.family == Family::None || to.isNull())
        return from;

    QImage T = to.convertToFormat(QImage::Format_RGB32);
    QImage F;
    // When the sizes differ, the old picture is placed at the top-left of a background-filled
    // frame the size of the new one, and is clipped if it is larger.
    if (from.size() == to.size()) {
        F = from.convertToFormat(QImage::Format_RGB32);
    } else {
        F = QImage(to.size(), QImage::Format_RGB32);
        F.fill(background);
        if (!from.isNull())
            blit(F, from.convertToFormat(QImage::Format_RGB32), 0, 0);
    }
    // Progress is clamped and scaled to 0..1, so progress 50 gives t = 0.5.
    const double t = std::clamp(progress, 0, FullProgress) / double(FullProgress);
    return renderMoving(info, t, F, T, background);
}

} // namespace picshow
