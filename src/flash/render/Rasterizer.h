// A scanline coverage rasterizer for flattened outlines. Each pixel row is
// sampled on 1, 2 or 4 sub-scanlines; along a sub-scanline the covered length
// of each pixel is exact, so 4 sub-scanlines look at least as smooth as 4x4
// supersampling at a fraction of its cost. One sub-scanline through the pixel
// centres with spans rounded to whole pixels gives aliased output.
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
};

class SpanSink {
public:
    virtual ~SpanSink() = default;
    // Covered runs of pixel row y, left to right, never overlapping.
    virtual void blendRow(int y, const Span *spans, int count) = 0;
};

class Rasterizer {
public:
    // 1 = no anti-aliasing, 2 or 4 sub-scanlines per pixel row.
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
    // The coverage of the row being gathered: spans of its sub-scanlines
    // add to acc, and the cells they touch are marked in touched.
    struct CoverageRow {
        int32_t *acc;
        uint64_t *touched;
        float clipL, clipR;
        int weight;
        bool aliased;
        int minX, maxX;
        inline void add(float xa, float xb);
    };
    template <bool EvenOdd>
    void scan(SpanSink &sink);
    void flushRow(int y, CoverageRow &row, SpanSink &sink);

    int m_sub = 4;
    int m_weight = 4096; // accumulator units of one sub-scanline
    int m_clipL = 0, m_clipR = 0;
    std::vector<Pending> m_pending;
    std::vector<Active> m_active;
    std::vector<int32_t> m_acc;   // coverage changes per pixel of the current row
    std::vector<uint64_t> m_touched; // a mark per span end in the current row (see flushRow)
    std::vector<Span> m_spans; // room for a span per cell of a row
};

} // namespace flash
