#include "Rasterizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

namespace flash {

namespace {
// A fully covered pixel sums to this in the accumulator.
constexpr int kFull = 1 << 14;

// The smallest integer not below v, for v well inside the int range.
inline int ceilToInt(float v)
{
    const int i = int(v);
    return i + (float(i) < v ? 1 : 0);
}

// Marks cell x, and so x + 1, as touched: flushRow reads a mark as both.
inline void touch(uint64_t *bits, int x)
{
    bits[x >> 6] |= 1ull << (x & 63);
}

} // namespace

__attribute__((always_inline)) inline void Rasterizer::CoverageRow::add(float xa, float xb)
{
    xa = std::max(xa, clipL);
    xb = std::min(xb, clipR);
    if (!(xb > xa))
        return;
    int32_t fa, fb; // 24.8 fixed point
    if (aliased) {
        // Aliased: a pixel is in when its centre is.
        fa = ceilToInt(xa - 0.5f) << 8;
        fb = ceilToInt(xb - 0.5f) << 8;
    } else {
        fa = int32_t(xa * 256.0f);
        fb = int32_t(xb * 256.0f);
    }
    if (fa >= fb)
        return;
    const int ia = fa >> 8, ib = fb >> 8;
    const int w = weight;
    const int a0 = ((256 - (fa & 255)) * w) >> 8;
    const int b0 = ((256 - (fb & 255)) * w) >> 8;
    acc[ia] += a0;
    acc[ia + 1] += w - a0;
    acc[ib] -= b0;
    acc[ib + 1] -= w - b0;
    touch(touched, ia);
    touch(touched, ib);
    minX = std::min(minX, ia);
    maxX = std::max(maxX, ib + 1);
}

void Rasterizer::setSubsamples(int s)
{
    m_sub = s >= 4 ? 4 : (s >= 2 ? 2 : 1);
    m_weight = kFull / m_sub;
}

void Rasterizer::flushRow(int y, CoverageRow &row, SpanSink &sink)
{
    if (row.maxX < row.minX)
        return;
    // Coverage only changes at the cells spans touched: between two of them
    // it stays constant. The touched cells are bits of m_touched, so a row
    // costs its cell count plus a word per 64 pixels, not a step per pixel.
    // A span changes the cells at either end and the ones after them; only
    // the ends are marked, and each mark stands for its cell and the next.
    // m_spans has room for a span per cell.
    Span *const spans = m_spans.data();
    int count = 0;
    int32_t *acc = row.acc;
    uint64_t *bits = row.touched;
    const int clipR = m_clipR;
    int32_t sum = 0;
    int prev = -1;
    const int lastWord = row.maxX >> 6;
    uint64_t carry = 0; // the mark on the last cell of the word before
    for (int w = row.minX >> 6; w <= lastWord; ++w) {
        const uint64_t marks = bits[w];
        uint64_t word = marks | (marks << 1) | carry;
        carry = marks >> 63;
        if (!word)
            continue;
        bits[w] = 0;
        do {
            const int x = (w << 6) + __builtin_ctzll(word);
            word &= word - 1;
            if (prev >= 0) {
                // The run [prev, x) has the coverage summed so far.
                int cov = sum >> 6; // kFull >> 6 == 256
                cov = cov > 255 ? 255 : (cov < 0 ? 0 : cov);
                const int to = std::min(x, clipR);
                if (cov != 0 && to > prev) {
                    if (count > 0 && spans[count - 1].coverage == cov &&
                        spans[count - 1].x + spans[count - 1].len == prev)
                        spans[count - 1].len += to - prev;
                    else
                        spans[count++] = {prev, to - prev, uint8_t(cov)};
                }
            }
            sum += acc[x];
            acc[x] = 0;
            prev = x;
        } while (word);
    }
    row.minX = INT_MAX;
    row.maxX = -1;
    if (count > 0)
        sink.blendRow(y, spans, count);
}

void sortEdgesByTop(std::vector<FlatEdge> &edges)
{
    std::sort(edges.begin(), edges.end(), [](const FlatEdge &a, const FlatEdge &b) {
        return std::min(a.y0, a.y1) < std::min(b.y0, b.y1);
    });
}

void Rasterizer::fill(const FlatEdge *edges, size_t count, float dx, float dy, FillRule rule,
                      const QRect &clipArea, SpanSink &sink, bool sortedByTop)
{
    // Rows above the target hold nothing to draw; starting at row 0 keeps
    // every sub-scanline index below non-negative.
    QRect clip = clipArea;
    if (clip.top() < 0)
        clip.setTop(0);
    if (clip.isEmpty() || count == 0)
        return;
    const int S = m_sub;
    const double kMin = double(clip.top()) * S, kMax = double(clip.bottom() + 1) * S;
    // Edges wholly above or below the clip's rows are passed over before
    // any per-edge arithmetic; a band of a tall shape sees few of its edges.
    const float rowTop = float(clip.top()) - dy - 1.0f, rowBottom = float(clip.bottom() + 2) - dy;
    m_pending.clear();
    double yTop = kMax, yBottom = kMin;
    for (size_t i = 0; i < count; ++i) {
        const FlatEdge &e = edges[i];
        if (e.y0 < rowTop && e.y1 < rowTop)
            continue;
        if (e.y0 > rowBottom && e.y1 > rowBottom) {
            if (sortedByTop)
                break;
            continue;
        }
        double x0 = e.x0 + dx, y0 = e.y0 + dy, x1 = e.x1 + dx, y1 = e.y1 + dy;
        if (y0 == y1 || !std::isfinite(x0 + y0 + x1 + y1))
            continue;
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
            continue;
        const double slope = (x1 - x0) / (y1 - y0);
        const double ys = (k0 + 0.5) / S;
        m_pending.push_back({int32_t(k0), int32_t(k1), float(x0 + (ys - y0) * slope),
                             float(slope / S), dir});
        yTop = std::min(yTop, k0);
        yBottom = std::max(yBottom, k1);
    }
    if (m_pending.empty())
        return;
    // Sorted edges give pending entries in order already (firstK grows with
    // the upper end); the check is cheaper than the sort.
    auto byFirst = [](const Pending &a, const Pending &b) { return a.firstK < b.firstK; };
    if (!std::is_sorted(m_pending.begin(), m_pending.end(), byFirst))
        std::sort(m_pending.begin(), m_pending.end(), byFirst);

    m_clipL = std::max(0, clip.left());
    m_clipR = clip.right() + 1;
    if (int(m_acc.size()) < m_clipR + 2) {
        m_acc.assign(size_t(m_clipR + 2), 0);
        m_touched.assign(size_t((m_clipR + 2 + 63) / 64), 0);
        m_spans.resize(size_t(m_clipR + 2));
    }
    // The active list lives in a buffer sized for every pending edge, so
    // adding and dropping edges never reallocates inside the scan.
    if (m_active.size() < m_pending.size())
        m_active.resize(m_pending.size());
    if (rule == FillRule::EvenOdd)
        scan<true>(sink);
    else
        scan<false>(sink);
}

template <bool EvenOdd>
void Rasterizer::scan(SpanSink &sink)
{
    Active *act = m_active.data();
    size_t n = 0;
    size_t next = 0;
    const size_t pendingCount = m_pending.size();
    const Pending *pending = m_pending.data();
    const int S = m_sub;
    int32_t k = pending[0].firstK;
    // S is 1, 2 or 4 and k never negative (the clip lies on the target):
    // rows by shifting, not dividing, once per sub-scanline.
    const int shift = S == 4 ? 2 : (S == 2 ? 1 : 0);
    int row = k >> shift;
    // The row being gathered is kept in locals: stores into the accumulator
    // cannot then be taken to change them.
    CoverageRow acc{m_acc.data(), m_touched.data(), float(m_clipL), float(m_clipR), m_weight, S == 1,
                    INT_MAX, -1};
    auto flush = [&] { flushRow(row, acc, sink); };
    auto inside = [](int32_t winding) { return EvenOdd ? (winding & 1) != 0 : winding != 0; };
    while (next < pendingCount || n > 0) {
        if (n == 0 && pending[next].firstK > k) {
            const int32_t nk = pending[next].firstK;
            if ((nk >> shift) != row) {
                flush();
                row = nk >> shift;
            }
            k = nk;
        }
        // Edges starting here go into the list in x order; the list itself
        // is kept in order by the pass below.
        while (next < pendingCount && pending[next].firstK == k) {
            const Pending &p = pending[next++];
            const Active e{p.x, p.dx, p.lastK, p.dir};
            size_t j = n++;
            while (j > 0 && e.x < act[j - 1].x) {
                act[j] = act[j - 1];
                --j;
            }
            act[j] = e;
        }
        // One pass over the active edges: the spans of this sub-scanline,
        // then each edge moves on to the next one (or is dropped where it
        // ends) and is put back in x order. From one sub-scanline to the
        // next the order barely changes, so the insertion is near linear.
        int32_t winding = 0;
        float spanStart = 0;
        size_t w = 0;
        for (size_t i = 0; i < n; ++i) {
            const Active e = act[i];
            const bool wasIn = inside(winding);
            winding += e.dir;
            const bool isIn = inside(winding);
            if (isIn != wasIn) {
                if (isIn)
                    spanStart = e.x;
                else
                    acc.add(spanStart, e.x);
            }
            if (e.lastK > k + 1) {
                const Active moved{e.x + e.dx, e.dx, e.lastK, e.dir};
                size_t j = w++;
                while (j > 0 && moved.x < act[j - 1].x) {
                    act[j] = act[j - 1];
                    --j;
                }
                act[j] = moved;
            }
        }
        n = w;
        ++k;
        if ((k & (S - 1)) == 0) {
            flush();
            row = k >> shift;
        }
    }
    flush();
}

} // namespace flash
