// A scanline coverage rasterizer for flattened outlines. At the finest
// setting each pixel's coverage is the exact area of it the outline covers:
// every edge adds the area to its right to a row of running sums, and the
// fill rule is applied to the sum (even-odd folds windings of two back to
// nothing). Coarser settings sample each pixel row on 1 or 2 sub-scanlines,
// with the covered length of each pixel exact along a sub-scanline; one
// sub-scanline through the pixel centres with spans rounded to whole pixels
// gives aliased output.
#pragma once

#include "ShapePaths.h"

#include <QRect>

#include <cstdint>
#include <vector>

namespace flash {

enum class FillRule { EvenOdd, NonZero };

// Orders edges by their upper end, the order Rasterizer::fill takes them in.
void sortEdgesByTop(std::vector<FlatEdge> &edges);

struct Span {
    int32_t x = 0, len = 0;
    uint8_t coverage = 0; // 255 = fully covered
    // When set, the coverage of each pixel of the span (len entries), and
    // coverage means nothing: runs of short spans at an outline's edge come
    // as one span.
    const uint8_t *covers = nullptr;
};

class SpanSink {
public:
    virtual ~SpanSink() = default;
    // Covered runs of pixel row y, left to right, never overlapping.
    virtual void blendRow(int y, const Span *spans, int count) = 0;
};

class Rasterizer {
public:
    // 1 = no anti-aliasing, 2 sub-scanlines per pixel row, 4 (and more) =
    // exact area coverage.
    void setSubsamples(int s);
    int subsamples() const { return m_sub; }

    // Fills the edges moved by (dx, dy), restricted to clip (pixels).
    // Edges sorted by sortEdgesByTop let a fill of a few rows of a tall
    // outline stop at the first edge that starts below them.
    void fill(const FlatEdge *edges, size_t count, float dx, float dy, FillRule rule,
              const QRect &clip, SpanSink &sink, bool sortedByTop = false);

private:
    struct Pending {
        int32_t firstK, lastK; // sub-scanlines [firstK, lastK)
        float x, dx;           // x at firstK, change per sub-scanline
        int32_t dir;
    };
    struct Active {
        float x, dx;
        int32_t lastK, dir;
    };
    // An edge for area coverage: y in 1/256 pixel, x at y0, x change per 1/256.
    struct AreaEdge {
        int32_t y0, y1;
        float x0, slope;
        int32_t dir;
    };
    void addSpan(float xa, float xb);
    void touch(int x) { m_touched[size_t(x) >> 6] |= 1ull << (x & 63); }
    void touchPair(int x) // x and x + 1
    {
        uint64_t *w = m_touched.data() + (size_t(x) >> 6);
        if ((x & 63) != 63) {
            w[0] |= 3ull << (x & 63);
        } else {
            w[0] |= 1ull << 63;
            w[1] |= 1;
        }
    }
    void emitSpan(int from, int to, int coverage);
    template <typename Cover>
    void flushRow(int y, SpanSink &sink, Cover cover);
    void fillSampled(const FlatEdge *edges, size_t count, float dx, float dy, FillRule rule,
                     const QRect &clip, SpanSink &sink, bool sortedByTop);
    void fillArea(const FlatEdge *edges, size_t count, float dx, float dy, FillRule rule,
                  const QRect &clip, SpanSink &sink, bool sortedByTop);
    void addAreaEdge(double x0, double y0, double x1, double y1, int32_t dir);
    void clipAreaEdge(double x0, double y0, double x1, double y1, int32_t dir);
    void prepareRow(const QRect &clip);
    void depositRow(const AreaEdge &e, int32_t top);
    template <typename Cover>
    void scanArea(SpanSink &sink, Cover cover);
    template <bool evenOdd>
    void scanSampled(SpanSink &sink);
    static void sortActive(Active *act, size_t n);

    int m_sub = 4;
    int m_weight = 4096; // accumulator units of one sub-scanline
    int m_clipL = 0, m_clipR = 0;
    std::vector<Pending> m_pending;
    std::vector<Active> m_active;
    std::vector<AreaEdge> m_areaEdges;
    std::vector<AreaEdge> m_areaActive;
    int32_t m_areaTop = 0, m_areaBottom = 0; // rows drawn, in 1/256 pixel
    std::vector<int32_t> m_acc;   // coverage changes per pixel of the current row
    std::vector<uint64_t> m_touched; // bit per pixel of m_acc touched in the current row
    int m_minX = 0, m_maxX = -1;
    std::vector<Span> m_spans;
    std::vector<uint8_t> m_covers; // per-pixel coverage of the current row's spans
};

} // namespace flash
