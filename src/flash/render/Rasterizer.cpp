#include "Rasterizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

namespace flash {

namespace {
// A fully covered pixel sums to this in the accumulator.
constexpr int kFull = 1 << 14;
} // namespace

void Rasterizer::setSubsamples(int s)
{
    m_sub = s >= 4 ? 4 : (s >= 2 ? 2 : 1);
    m_weight = kFull / m_sub;
}

inline void Rasterizer::addSpan(float xa, float xb)
{
    xa = std::max(xa, float(m_clipL));
    xb = std::min(xb, float(m_clipR));
    if (!(xb > xa))
        return;
    int32_t fa, fb; // 24.8 fixed point
    if (m_sub == 1) {
        // Aliased: a pixel is in when its centre is.
        fa = int32_t(std::ceil(xa - 0.5f)) << 8;
        fb = int32_t(std::ceil(xb - 0.5f)) << 8;
        if (fa >= fb)
            return;
    } else {
        fa = int32_t(xa * 256.0f);
        fb = int32_t(xb * 256.0f);
        if (fa >= fb)
            return;
    }
    const int ia = fa >> 8, ib = fb >> 8;
    const int w = m_weight;
    const int a0 = ((256 - (fa & 255)) * w) >> 8;
    const int b0 = ((256 - (fb & 255)) * w) >> 8;
    int32_t *acc = m_acc.data();
    acc[ia] += a0;
    acc[ia + 1] += w - a0;
    acc[ib] -= b0;
    acc[ib + 1] -= w - b0;
    uint64_t *bits = m_touched.data();
    bits[ia >> 6] |= 1ull << (ia & 63);
    bits[(ia + 1) >> 6] |= 1ull << ((ia + 1) & 63);
    bits[ib >> 6] |= 1ull << (ib & 63);
    bits[(ib + 1) >> 6] |= 1ull << ((ib + 1) & 63);
    m_minX = std::min(m_minX, ia);
    m_maxX = std::max(m_maxX, ib + 1);
}

// Runs of one coverage merge; short runs next to each other (an outline's
// edge pixels) become one span with a coverage per pixel, so the painter
// deals with them in one go.
inline void Rasterizer::emitSpan(int from, int to, int coverage)
{
    constexpr int kShort = 8;
    to = std::min(to, m_clipR);
    if (coverage == 0 || to <= from)
        return;
    const int len = to - from;
    Span *last = m_spans.empty() ? nullptr : &m_spans.back();
    const bool adjacent = last && last->x + last->len == from;
    if (adjacent && !last->covers && last->coverage == coverage) {
        last->len += len;
        return;
    }
    if (adjacent && len < kShort && (last->covers || last->len < kShort)) {
        uint8_t *covers = m_covers.data();
        if (!last->covers) {
            std::fill_n(covers + last->x, last->len, uint8_t(last->coverage));
            last->covers = covers + last->x;
        }
        std::fill_n(covers + from, len, uint8_t(coverage));
        last->len += len;
        return;
    }
    m_spans.push_back({from, len, uint8_t(coverage), nullptr});
}

template <typename Cover>
void Rasterizer::flushRow(int y, SpanSink &sink, Cover cover)
{
    if (m_maxX < m_minX)
        return;
    // Coverage only changes at the cells spans touched: between two of them
    // it stays constant. The touched cells are bits of m_touched, so a row
    // costs its cell count plus a word per 64 pixels, not a step per pixel.
    m_spans.clear();
    int32_t *acc = m_acc.data();
    uint64_t *bits = m_touched.data();
    int32_t sum = 0;
    int prev = -1;
    const int lastWord = m_maxX >> 6;
    for (int w = m_minX >> 6; w <= lastWord; ++w) {
        uint64_t word = bits[w];
        if (!word)
            continue;
        bits[w] = 0;
        do {
            const int x = (w << 6) + __builtin_ctzll(word);
            word &= word - 1;
            if (prev >= 0)
                emitSpan(prev, x, cover(sum));
            sum += acc[x];
            acc[x] = 0;
            prev = x;
        } while (word);
    }
    // Outlines reaching past the clip's right side leave the row covered
    // up to it.
    if (prev >= 0)
        emitSpan(prev, m_clipR, cover(sum));
    m_minX = INT_MAX;
    m_maxX = -1;
    if (!m_spans.empty())
        sink.blendRow(y, m_spans.data(), int(m_spans.size()));
}

void sortEdgesByTop(std::vector<FlatEdge> &edges)
{
    std::sort(edges.begin(), edges.end(), [](const FlatEdge &a, const FlatEdge &b) {
        return std::min(a.y0, a.y1) < std::min(b.y0, b.y1);
    });
}

namespace {

// Calls f(x0, y0, x1, y1) with each edge moved by (dx, dy) that may reach the
// pixel rows of clip (not horizontal, finite). Edges wholly above or below
// those rows are passed over before any per-edge arithmetic, so a band of a
// tall shape sees few of its edges.
template <typename F>
void forEachEdgeInRows(const FlatEdge *edges, size_t count, float dx, float dy, const QRect &clip,
                       bool sortedByTop, F f)
{
    const float rowTop = float(clip.top()) - dy - 1.0f, rowBottom = float(clip.bottom() + 2) - dy;
    for (size_t i = 0; i < count; ++i) {
        const FlatEdge &e = edges[i];
        if (e.y0 < rowTop && e.y1 < rowTop)
            continue;
        if (e.y0 > rowBottom && e.y1 > rowBottom) {
            if (sortedByTop)
                break;
            continue;
        }
        const double x0 = e.x0 + dx, y0 = e.y0 + dy, x1 = e.x1 + dx, y1 = e.y1 + dy;
        if (y0 == y1 || !std::isfinite(x0 + y0 + x1 + y1))
            continue;
        f(x0, y0, x1, y1);
    }
}

// Pixel coverage (0..255) from the running sum of a sub-sampled row, where
// the fill rule was applied per sub-scanline.
struct SampledCover {
    int operator()(int32_t sum) const
    {
        const int c = sum >> 6; // kFull >> 6 == 256
        return c > 255 ? 255 : (c < 0 ? 0 : c);
    }
};

inline int areaCover(int32_t a)
{
    return (std::min(a, kFull) * 255 + kFull / 2) >> 14;
}

// Area coverage from the signed area sum: any winding covers for non-zero;
// even-odd folds, so windings of 2 cover nothing and a pixel half at 1 and
// half at 2 is half covered.
struct NonZeroCover {
    int operator()(int32_t sum) const { return areaCover(sum < 0 ? -sum : sum); }
};

struct EvenOddCover {
    int operator()(int32_t sum) const
    {
        const int32_t a = (sum < 0 ? -sum : sum) & (2 * kFull - 1);
        return areaCover(a > kFull ? 2 * kFull - a : a);
    }
};

} // namespace

void Rasterizer::fill(const FlatEdge *edges, size_t count, float dx, float dy, FillRule rule,
                      const QRect &clipArea, SpanSink &sink, bool sortedByTop)
{
    // Rows above the target hold nothing to draw; starting at row 0 keeps
    // every row and sub-scanline index below non-negative.
    QRect clip = clipArea;
    if (clip.top() < 0)
        clip.setTop(0);
    if (clip.left() < 0)
        clip.setLeft(0);
    if (clip.isEmpty() || count == 0)
        return;
    if (m_sub >= 4)
        fillArea(edges, count, dx, dy, rule, clip, sink, sortedByTop);
    else
        fillSampled(edges, count, dx, dy, rule, clip, sink, sortedByTop);
}

void Rasterizer::prepareRow(const QRect &clip)
{
    m_clipL = clip.left();
    m_clipR = clip.right() + 1;
    if (int(m_acc.size()) < m_clipR + 2) {
        m_acc.assign(size_t(m_clipR + 2), 0);
        m_touched.assign(size_t((m_clipR + 2 + 63) / 64), 0);
        m_covers.assign(size_t(m_clipR + 2), 0);
    }
    m_minX = INT_MAX;
    m_maxX = -1;
}

// ---------------------------------------------------------------- area coverage

void Rasterizer::fillArea(const FlatEdge *edges, size_t count, float dx, float dy, FillRule rule,
                          const QRect &clip, SpanSink &sink, bool sortedByTop)
{
    prepareRow(clip);
    m_areaTop = clip.top() * 256;
    m_areaBottom = (clip.bottom() + 1) * 256;
    m_areaEdges.clear();
    forEachEdgeInRows(edges, count, dx, dy, clip, sortedByTop, [this](double x0, double y0, double x1, double y1) {
        if (y0 < y1)
            clipAreaEdge(x0, y0, x1, y1, 1);
        else
            clipAreaEdge(x1, y1, x0, y0, -1);
    });
    if (m_areaEdges.empty())
        return;
    auto byTop = [](const AreaEdge &a, const AreaEdge &b) { return a.y0 < b.y0; };
    if (!std::is_sorted(m_areaEdges.begin(), m_areaEdges.end(), byTop))
        std::sort(m_areaEdges.begin(), m_areaEdges.end(), byTop);
    if (rule == FillRule::EvenOdd)
        scanArea(sink, EvenOddCover());
    else
        scanArea(sink, NonZeroCover());
}

// An edge going down from (x0, y0). What lies left of the clip acts as if on
// its left side (it still covers everything right of it); what lies right of
// it covers no pixel of the clip. An edge crossing either side is cut there.
void Rasterizer::clipAreaEdge(double x0, double y0, double x1, double y1, int32_t dir)
{
    const double left = m_clipL, right = m_clipR;
    if (x0 >= right && x1 >= right)
        return;
    if (x0 >= left && x1 >= left && x0 <= right && x1 <= right) {
        addAreaEdge(x0, y0, x1, y1, dir);
        return;
    }
    double cuts[4] = {y0, 0, 0, 0};
    int n = 1;
    const double dydx = (y1 - y0) / (x1 - x0); // x0 != x1: the edge crosses a side
    for (double side : {left, right})
        if ((x0 - side) * (x1 - side) < 0)
            cuts[n++] = y0 + (side - x0) * dydx;
    if (n == 3 && cuts[2] < cuts[1])
        std::swap(cuts[1], cuts[2]);
    cuts[n++] = y1;
    const double dxdy = (x1 - x0) / (y1 - y0);
    for (int i = 0; i + 1 < n; ++i) {
        const double ya = cuts[i], yb = cuts[i + 1];
        const double xa = x0 + (ya - y0) * dxdy, xb = x0 + (yb - y0) * dxdy;
        if (xa + xb >= 2 * right)
            continue;
        addAreaEdge(std::clamp(xa, left, right), ya, std::clamp(xb, left, right), yb, dir);
    }
}

// y0 < y1, both in pixels. Rows are kept in 1/256 pixel, so the heights of
// the edges in a row add up exactly: a closed outline leaves no residue.
void Rasterizer::addAreaEdge(double x0, double y0, double x1, double y1, int32_t dir)
{
    const double top = m_areaTop, bottom = m_areaBottom;
    const double q0 = y0 * 256, q1 = y1 * 256;
    const int32_t Y0 = int32_t(std::lround(std::clamp(q0, top, bottom)));
    const int32_t Y1 = int32_t(std::lround(std::clamp(q1, top, bottom)));
    if (Y0 >= Y1)
        return;
    // The line runs through the rounded ends, so edges meeting at a point
    // meet there exactly; an end cut off by the clip keeps its slope.
    const double a0 = q0 < top ? q0 : Y0, a1 = q1 > bottom ? q1 : Y1;
    const double slope = (x1 - x0) / (a1 - a0);
    m_areaEdges.push_back({Y0, Y1, float(x0 + (Y0 - a0) * slope), float(slope), dir});
}

// The part of e in the row starting at top (1/256 pixel): the area right of
// it in each pixel it crosses, as changes of the running sum.
inline void Rasterizer::depositRow(const AreaEdge &e, int32_t top)
{
    const int32_t ya = std::max(e.y0, top), yb = std::min(e.y1, top + 256);
    const int32_t height = (yb - ya) * (kFull / 256);
    const float left = float(m_clipL), right = float(m_clipR);
    const float xa = std::clamp(e.x0 + float(ya - e.y0) * e.slope, left, right);
    const float xb = std::clamp(e.x0 + float(yb - e.y0) * e.slope, left, right);
    const float lo = std::min(xa, xb), hi = std::max(xa, xb);
    const int i0 = int(lo), i1 = int(hi);
    int32_t *acc = m_acc.data();
    m_minX = std::min(m_minX, i0);
    m_maxX = std::max(m_maxX, i1 + 1);
    if (i0 == i1) {
        // Within one pixel: what lies right of its mean position.
        const int32_t part = int32_t(height * (float(i0 + 1) - 0.5f * (lo + hi)) + 0.5f);
        acc[i0] += e.dir * part;
        acc[i0 + 1] += e.dir * (height - part);
        touchPair(i0);
        return;
    }
    // Across pixels: the covered share of pixel i grows from a triangle in
    // the first through even steps to all but a triangle in the last; each
    // pixel adds what it covers beyond the one before.
    const float inv = 1.0f / (hi - lo);
    const float first = float(i0 + 1) - lo, last = hi - float(i1);
    int32_t before = int32_t(height * (0.5f * first * first * inv) + 0.5f);
    acc[i0] += e.dir * before;
    touch(i0);
    for (int i = i0 + 1; i < i1; ++i) {
        const int32_t c = int32_t(height * ((float(i) + 0.5f - lo) * inv) + 0.5f);
        acc[i] += e.dir * (c - before);
        touch(i);
        before = c;
    }
    const int32_t c = int32_t(height * (1.0f - 0.5f * last * last * inv) + 0.5f);
    acc[i1] += e.dir * (c - before);
    acc[i1 + 1] += e.dir * (height - c);
    touchPair(i1);
}

template <typename Cover>
void Rasterizer::scanArea(SpanSink &sink, Cover cover)
{
    const AreaEdge *pending = m_areaEdges.data();
    const size_t count = m_areaEdges.size();
    // Sized for every edge, so the active list never reallocates in the scan.
    if (m_areaActive.size() < count)
        m_areaActive.resize(count);
    AreaEdge *act = m_areaActive.data();
    size_t next = 0, n = 0;
    int32_t row = pending[0].y0 >> 8;
    while (next < count || n > 0) {
        if (n == 0)
            row = std::max(row, pending[next].y0 >> 8);
        while (next < count && (pending[next].y0 >> 8) == row)
            act[n++] = pending[next++];
        const int32_t top = row << 8;
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            depositRow(act[i], top);
            if (act[i].y1 > top + 256)
                act[kept++] = act[i];
        }
        n = kept;
        flushRow(row, sink, cover);
        ++row;
    }
}

// ---------------------------------------------------------------- sub-scanlines

void Rasterizer::fillSampled(const FlatEdge *edges, size_t count, float dx, float dy, FillRule rule,
                             const QRect &clip, SpanSink &sink, bool sortedByTop)
{
    const int S = m_sub;
    const double kMin = double(clip.top()) * S, kMax = double(clip.bottom() + 1) * S;
    m_pending.clear();
    forEachEdgeInRows(edges, count, dx, dy, clip, sortedByTop, [&](double x0, double y0, double x1, double y1) {
        int32_t dir = 1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            dir = -1;
        }
        // Sub-scanline k samples y = (k + 0.5) / S.
        const double k0 = std::max(kMin, std::ceil(y0 * S - 0.5));
        const double k1 = std::min(kMax, std::ceil(y1 * S - 0.5));
        if (k0 >= k1)
            return;
        const double slope = (x1 - x0) / (y1 - y0);
        const double ys = (k0 + 0.5) / S;
        m_pending.push_back({int32_t(k0), int32_t(k1), float(x0 + (ys - y0) * slope), float(slope / S), dir});
    });
    if (m_pending.empty())
        return;
    // Sorted edges give pending entries in order already (firstK grows with
    // the upper end); the check is cheaper than the sort.
    auto byFirst = [](const Pending &a, const Pending &b) { return a.firstK < b.firstK; };
    if (!std::is_sorted(m_pending.begin(), m_pending.end(), byFirst))
        std::sort(m_pending.begin(), m_pending.end(), byFirst);
    prepareRow(clip);
    if (rule == FillRule::EvenOdd)
        scanSampled<true>(sink);
    else
        scanSampled<false>(sink);
}

template <bool evenOdd>
void Rasterizer::scanSampled(SpanSink &sink)
{
    auto inside = [](int32_t winding) { return evenOdd ? (winding & 1) != 0 : winding != 0; };
    // The active list lives in a buffer sized for every pending edge, so
    // adding and dropping edges never reallocates inside the scan.
    if (m_active.size() < m_pending.size())
        m_active.resize(m_pending.size());
    Active *act = m_active.data();
    size_t n = 0, next = 0;
    const size_t pendingCount = m_pending.size();
    const Pending *pending = m_pending.data();
    const int S = m_sub;
    int32_t k = pending[0].firstK;
    // S is 1 or 2 and k never negative (the clip lies on the target): rows
    // by shifting, not dividing, once per sub-scanline.
    const int shift = S == 2 ? 1 : 0;
    int row = k >> shift;
    while (next < pendingCount || n > 0) {
        if (n == 0 && pending[next].firstK > k) {
            const int32_t nk = pending[next].firstK;
            if ((nk >> shift) != row) {
                flushRow(row, sink, SampledCover());
                row = nk >> shift;
            }
            k = nk;
        }
        while (next < pendingCount && pending[next].firstK == k) {
            const Pending &p = pending[next++];
            act[n++] = {p.x, p.dx, p.lastK, p.dir};
        }
        sortActive(act, n);
        int32_t winding = 0;
        float spanStart = 0;
        for (size_t i = 0; i < n; ++i) {
            const bool wasIn = inside(winding);
            winding += act[i].dir;
            const bool isIn = inside(winding);
            if (isIn != wasIn) {
                if (isIn)
                    spanStart = act[i].x;
                else
                    addSpan(spanStart, act[i].x);
            }
        }
        // Advance and drop the edges that end here.
        size_t w = 0;
        for (size_t i = 0; i < n; ++i) {
            if (act[i].lastK > k + 1) {
                act[w] = act[i];
                act[w].x += act[w].dx;
                ++w;
            }
        }
        n = w;
        ++k;
        if ((k & (S - 1)) == 0) {
            flushRow(row, sink, SampledCover());
            row = k >> shift;
        }
    }
    flushRow(row, sink, SampledCover());
}

// Keeps the active edges ordered by x; from one sub-scanline to the next the
// order barely changes, so insertion sort is near linear.
void Rasterizer::sortActive(Active *act, size_t n)
{
    for (size_t i = 1; i < n; ++i) {
        if (act[i].x < act[i - 1].x) {
            Active t = act[i];
            size_t j = i;
            do {
                act[j] = act[j - 1];
                --j;
            } while (j > 0 && t.x < act[j - 1].x);
            act[j] = t;
        }
    }
}

} // namespace flash
