/*
 * Turns shape records into paths per style, then into the flat edge lists and Qt paths a renderer
 * draws. buildShapePaths walks the records once, tracking the pen and the current fill0, fill1 and
 * line styles. Fill edges are gathered per style and chained into contours by joinEdges, and line
 * edges become subpaths per style. Each new style table starts a new group. flattenPath turns path
 * ops into device-space segments with curves subdivided to a tolerance. The stroke functions build
 * outlines with QPainterPathStroker and flatten them into the same segment lists, and the matrix
 * helpers transform bounds, invert, and measure stretch.
 */
#include "ShapePaths.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace flash {

// Counts the ops in every group's fill and line paths together.
size_t ShapePaths::opCount() const
{
    size_t n = 0;
    for (const ShapeGroup &g : groups) {
        for (const StylePath &p : g.fillPaths)
            n += p.ops.size();
        for (const StylePath &p : g.linePaths)
            n += p.ops.size();
    }
    return n;
}

namespace {

// Endpoints and control point in absolute twips. cx and cy matter only when quad is set.
struct Edge {
    int32_t x0, y0, cx, cy, x1, y1;
    bool quad;
    // Swapping the ends and keeping the control point traces the same quadratic backwards.
    Edge reversed() const { return {x1, y1, cx, cy, x0, y0, quad}; }
};

inline uint64_t pointKey(int32_t x, int32_t y)
{
    // Casting through uint32_t keeps negative coordinates distinct, e.g. (-1, 0) gives
    // 0xFFFFFFFF00000000.
    return (uint64_t(uint32_t(x)) << 32) | uint32_t(y);
}

// Chains the directed edges of one fill style into contours. The rasterizer
// would fill the loose edges just as well; joined contours keep the paths
// usable for strokes, hit tests and QPainter.
StylePath joinEdges(uint32_t style, const std::vector<Edge> &edges)
{
    StylePath path;
    path.style = style;
    std::unordered_map<uint64_t, std::vector<size_t>> byStart;
    byStart.reserve(edges.size());
    // Indices are pushed in descending order, so popping from the back of each list yields the
    // lowest unused index first. This keeps contours close to drawing order where several edges
    // start at one point.
    for (size_t i = edges.size(); i-- > 0;)
        byStart[pointKey(edges[i].x0, edges[i].y0)].push_back(i);
    std::vector<bool> used(edges.size(), false);
    // Returns an unused edge that starts at (x, y), or -1. Entries that are popped are never
    // looked at again, so each lookup costs amortized constant time.
    auto takeFrom = [&](int32_t x, int32_t y) -> long {
        auto it = byStart.find(pointKey(x, y));
        if (it == byStart.end())
            return -1;
        while (!it->second.empty()) {
            size_t i = it->second.back();
            it->second.pop_back();
            if (!used[i])
                return long(i);
        }
        return -1;
    };
    path.ops.reserve(edges.size() + 8);
    // Each still unused edge starts a contour. The chain follows end-to-start links until it
    // returns to its first point, or until no unused edge continues it, which leaves the contour
    // open.
    for (size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        const int32_t sx = edges[first].x0, sy = edges[first].y0;
        path.ops.push_back({PathOp::Move, 0, 0, sx, sy});
        long cur = long(first);
        while (cur >= 0) {
            used[size_t(cur)] = true;
            const Edge &e = edges[size_t(cur)];
            path.ops.push_back({e.quad ? PathOp::Quad : PathOp::Line, e.cx, e.cy, e.x1, e.y1});
            if (e.x1 == sx && e.y1 == sy)
                break;
            cur = takeFrom(e.x1, e.y1);
        }
    }
    return path;
}

struct GroupBuilder {
    ShapeGroup group;
    std::map<uint32_t, std::vector<Edge>> fillEdges;
    std::map<uint32_t, std::vector<PathOp>> lineOps;

    // std::map iterates in key order, so fill paths and then line paths come out sorted by style
    // index. A group with neither is dropped.
    void finish(std::vector<ShapeGroup> &out)
    {
        for (auto &[style, edges] : fillEdges)
            if (!edges.empty())
                group.fillPaths.push_back(joinEdges(style, edges));
        for (auto &[style, ops] : lineOps)
            if (!ops.empty())
                group.linePaths.push_back({style, std::move(ops)});
        if (!group.fillPaths.empty() || !group.linePaths.empty())
            out.push_back(std::move(group));
    }
};

} // namespace

ShapePaths buildShapePaths(const std::vector<ShapeRecord> &records,
                           const std::vector<FillStyle> &fills,
                           const std::vector<LineStyle> &lines)
{
    ShapePaths result;
    GroupBuilder builder;
    builder.group.fills = fills;
    builder.group.lines = lines;
    int32_t x = 0, y = 0;
    uint32_t fill0 = 0, fill1 = 0, line = 0;
    bool lineOpen = false; // the current line subpath continues at (x, y)

    auto addEdge = [&](const Edge &e) {
        // fill1 lies to the right of the edge as drawn, fill0 to the left: an
        // edge taken as-is for fill1 and reversed for fill0 gives every
        // region of a style the same orientation.
        if (fill1 != 0 && fill1 != fill0)
            builder.fillEdges[fill1].push_back(e);
        if (fill0 != 0 && fill0 != fill1)
            builder.fillEdges[fill0].push_back(e.reversed());
        // Line edges keep their drawn direction. A Move is added only after a pen jump or a change
        // of line style, so consecutive edges share one subpath.
        if (line != 0) {
            std::vector<PathOp> &ops = builder.lineOps[line];
            if (!lineOpen)
                ops.push_back({PathOp::Move, 0, 0, e.x0, e.y0});
            ops.push_back({e.quad ? PathOp::Quad : PathOp::Line, e.cx, e.cy, e.x1, e.y1});
            lineOpen = true;
        }
    };

    for (const ShapeRecord &r : records) {
        switch (r.kind) {
        case ShapeRecord::StyleChange:
            // New style tables end the current group, whose edges refer to the old tables. All
            // style indices reset to 0 because they now index the new tables.
            if (r.hasNewStyles) {
                builder.finish(result.groups);
                builder = GroupBuilder();
                builder.group.fills = r.newFills;
                builder.group.lines = r.newLines;
                fill0 = fill1 = line = 0;
                lineOpen = false;
            }
            if (r.hasMove) {
                x = r.moveX;
                y = r.moveY;
                lineOpen = false;
            }
            if (r.hasFill0)
                fill0 = r.fill0;
            if (r.hasFill1)
                fill1 = r.fill1;
            // Selecting the line style already in use leaves the subpath open, so the next edge
            // continues it.
            if (r.hasLine && r.line != line) {
                line = r.line;
                lineOpen = false;
            }
            break;
        case ShapeRecord::StraightEdge: {
            // Records carry deltas, and the pen holds absolute twips.
            Edge e{x, y, 0, 0, x + r.dx, y + r.dy, false};
            addEdge(e);
            x = e.x1;
            y = e.y1;
            break;
        }
        case ShapeRecord::CurvedEdge: {
            // The anchor delta is taken from the control point, not from the start. With the pen
            // at (0,0), cdx=10 and adx=10, the control is at x=10 and the end at x=20.
            const int32_t cx = x + r.cdx, cy = y + r.cdy;
            Edge e{x, y, cx, cy, cx + r.adx, cy + r.ady, true};
            addEdge(e);
            x = e.x1;
            y = e.y1;
            break;
        }
        }
    }
    builder.finish(result.groups);
    return result;
}

void flattenPath(const std::vector<PathOp> &ops, const Matrix &m, double tolerance,
                 std::vector<FlatEdge> &out)
{
    double sx = 0, sy = 0, px = 0, py = 0; // subpath start, pen (device)
    bool open = false;
    auto map = [&m](double x, double y, double &ox, double &oy) {
        ox = m.a * x + m.c * y + m.tx;
        oy = m.b * x + m.d * y + m.ty;
    };
    auto lineTo = [&](double x, double y) {
        // Zero-length segments, including those from repeated points, are skipped.
        if (x != px || y != py)
            out.push_back({float(px), float(py), float(x), float(y)});
        px = x;
        py = y;
    };
    auto closeSub = [&]() {
        if (open)
            lineTo(sx, sy);
        open = false;
    };
    // The tolerance is floored at 0.01, so a zero or negative tolerance can't divide by zero. The
    // factor 4 comes from the bound's h^2/4.
    const double tol4 = 4.0 * std::max(tolerance, 0.01);
    for (const PathOp &op : ops) {
        switch (op.kind) {
        case PathOp::Move:
            closeSub();
            map(op.x, op.y, sx, sy);
            px = sx;
            py = sy;
            open = true;
            break;
        case PathOp::Line: {
            double x, y;
            map(op.x, op.y, x, y);
            lineTo(x, y);
            break;
        }
        case PathOp::Quad: {
            double cx, cy, x, y;
            map(op.cx, op.cy, cx, cy);
            map(op.x, op.y, x, y);
            // The chord of a parabola piece of parameter length h strays
            // at most |p0 - 2c + p1| h^2 / 4 from it.
            const double ddx = px - 2 * cx + x, ddy = py - 2 * cy + y;
            const double dd = std::sqrt(ddx * ddx + ddy * ddy);
            // With h = 1/n the error is dd/(4n^2), so n = sqrt(dd/(4*tol)) keeps each chord within
            // tolerance. For example, dd=400 with tolerance 0.25 gives tol4=1 and n=20. The result
            // is clamped to 1..256.
            int n = int(std::ceil(std::sqrt(dd / tol4)));
            n = std::clamp(n, 1, 256);
            // The start is saved because lineTo moves the pen as the points are emitted.
            const double x0 = px, y0 = py;
            for (int i = 1; i < n; ++i) {
                const double t = double(i) / n, u = 1 - t;
                lineTo(u * u * x0 + 2 * u * t * cx + t * t * x, u * u * y0 + 2 * u * t * cy + t * t * y);
            }
            lineTo(x, y);
            break;
        }
        }
    }
    // Every subpath is closed back to its start, so the output is a set of closed polygons.
    closeSub();
}

QPainterPath toPainterPath(const std::vector<PathOp> &ops, const Matrix &m, bool keepOpen)
{
    QPainterPath path;
    int32_t sx = 0, sy = 0, px = 0, py = 0;
    bool open = false;
    auto map = [&m](int32_t x, int32_t y) {
        return QPointF(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
    };
    auto finishSub = [&]() {
        // A subpath that ends on its start is closed, so the stroker joins its ends instead of
        // capping them. keepOpen leaves the caps.
        if (open && !keepOpen && px == sx && py == sy && path.elementCount() > 2)
            path.closeSubpath();
        open = false;
    };
    for (const PathOp &op : ops) {
        switch (op.kind) {
        case PathOp::Move:
            finishSub();
            path.moveTo(map(op.x, op.y));
            sx = px = op.x;
            sy = py = op.y;
            open = true;
            break;
        case PathOp::Line:
            path.lineTo(map(op.x, op.y));
            px = op.x;
            py = op.y;
            break;
        case PathOp::Quad:
            path.quadTo(map(op.cx, op.cy), map(op.x, op.y));
            px = op.x;
            py = op.y;
            break;
        }
    }
    finishSub();
    return path;
}

// Each polygon yields its edges, including the wrap from the last point to the first. Polygons
// under two points and zero-length edges are skipped.
void appendPolygons(const QList<QPolygonF> &polys, std::vector<FlatEdge> &out)
{
    for (const QPolygonF &poly : polys) {
        const qsizetype n = poly.size();
        if (n < 2)
            continue;
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF &a = poly[i];
            const QPointF &b = poly[(i + 1) % n];
            if (a != b)
                out.push_back({float(a.x()), float(a.y()), float(b.x()), float(b.y())});
        }
    }
}

namespace {

void configureStroker(QPainterPathStroker &stroker, const LineStyle &style, double width)
{
    stroker.setWidth(width);
    // Qt knows one cap per stroke; the start cap is the one authoring tools set.
    switch (style.startCap) {
    case LineStyle::RoundCap: stroker.setCapStyle(Qt::RoundCap); break;
    case LineStyle::NoCap: stroker.setCapStyle(Qt::FlatCap); break;
    case LineStyle::SquareCap: stroker.setCapStyle(Qt::SquareCap); break;
    }
    switch (style.join) {
    case LineStyle::RoundJoin: stroker.setJoinStyle(Qt::RoundJoin); break;
    case LineStyle::BevelJoin: stroker.setJoinStyle(Qt::BevelJoin); break;
    case LineStyle::MiterJoin:
        stroker.setJoinStyle(Qt::MiterJoin);
        // Miter limits below 1 are raised to 1.
        stroker.setMiterLimit(std::max(1.0, style.miterLimit));
        break;
    }
    // The threshold is in the units of the path being stroked. For this reason
    // strokeOutlineTransformed strokes a copy scaled up to device size.
    stroker.setCurveThreshold(0.1);
}

} // namespace

void stretchRange(const Matrix &m, double &smallest, double &largest)
{
    // Singular values of [a c; b d] from the eigenvalues of its Gram matrix.
    const double p = m.a * m.a + m.b * m.b, q = m.c * m.c + m.d * m.d;
    const double r = m.a * m.c + m.b * m.d;
    // The eigenvalues are mean ± dev. For a=2, d=1, b=c=0: p=4, q=1, r=0, mean 2.5 and dev 1.5, so
    // largest is 2 and smallest is 1. A slightly negative mean - dev from rounding is clamped to
    // 0.
    const double mean = (p + q) / 2, dev = std::sqrt((p - q) * (p - q) / 4 + r * r);
    largest = std::sqrt(mean + dev);
    smallest = std::sqrt(std::max(0.0, mean - dev));
}

void strokeOutline(const std::vector<PathOp> &ops, const Matrix &m, const LineStyle &style,
                   double widthPx, std::vector<FlatEdge> &out)
{
    // The path is mapped to device space before stroking, so widthPx is the same in every
    // direction whatever skew or non-uniform scale m has.
    const QPainterPath path = toPainterPath(ops, m, style.noClose);
    QPainterPathStroker stroker;
    configureStroker(stroker, style, widthPx);
    const QPainterPath outline = stroker.createStroke(path);
    appendPolygons(outline.toSubpathPolygons(), out);
}

void strokeOutlineTransformed(const std::vector<PathOp> &ops, const Matrix &m,
                              const LineStyle &style, double localWidth,
                              std::vector<FlatEdge> &out)
{
    double lo, hi;
    stretchRange(m, lo, hi);
    // A matrix with zero, NaN or infinite stretch draws nothing.
    if (!(hi > 0) || !std::isfinite(hi))
        return;
    // Stroked at the largest stretch, so the stroker's curve tolerance holds
    // in device pixels too, then taken through the rest of m.
    Matrix up;
    up.a = up.d = hi;
    const QPainterPath path = toPainterPath(ops, up, style.noClose);
    QPainterPathStroker stroker;
    configureStroker(stroker, style, localWidth * hi);
    const QPainterPath outline = stroker.createStroke(path);
    // The outline was built in a space already scaled by hi, so m's linear part divided by hi,
    // plus m's translation, lands it where m would put the unscaled outline. For a scale of 3 in x
    // and 1 in y, hi is 3, giving a=1 and d=1/3.
    const double a = m.a / hi, b = m.b / hi, c = m.c / hi, d = m.d / hi;
    for (const QPolygonF &poly : outline.toSubpathPolygons()) {
        const qsizetype n = poly.size();
        if (n < 2)
            continue;
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF &p = poly[i];
            const QPointF &q = poly[(i + 1) % n];
            if (p == q)
                continue;
            out.push_back({float(a * p.x() + c * p.y() + m.tx), float(b * p.x() + d * p.y() + m.ty),
                           float(a * q.x() + c * q.y() + m.tx), float(b * q.x() + d * q.y() + m.ty)});
        }
    }
}

Rect transformRect(const Matrix &m, const Rect &r)
{
    // All four corners are mapped, because a rotation or skew can move any corner to an extreme.
    // floor and ceil widen the result to enclose the fractional bounds.
    const double xs[4] = {double(r.xMin), double(r.xMax), double(r.xMin), double(r.xMax)};
    const double ys[4] = {double(r.yMin), double(r.yMin), double(r.yMax), double(r.yMax)};
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (int i = 0; i < 4; ++i) {
        const double x = m.a * xs[i] + m.c * ys[i] + m.tx;
        const double y = m.b * xs[i] + m.d * ys[i] + m.ty;
        x0 = std::min(x0, x); x1 = std::max(x1, x);
        y0 = std::min(y0, y); y1 = std::max(y1, y);
    }
    return Rect{int32_t(std::floor(x0)), int32_t(std::ceil(x1)), int32_t(std::floor(y0)),
                int32_t(std::ceil(y1))};
}

bool invertMatrix(const Matrix &m, Matrix &out)
{
    const double det = m.a * m.d - m.b * m.c;
    // Near-singular and non-finite matrices are refused, and out is left untouched when false is
    // returned.
    if (!std::isfinite(det) || std::abs(det) < 1e-12)
        return false;
    out.a = m.d / det;
    out.b = -m.b / det;
    out.c = -m.c / det;
    out.d = m.a / det;
    // The inverse translation is the inverse linear part applied to -t.
    out.tx = -(out.a * m.tx + out.c * m.ty);
    out.ty = -(out.b * m.tx + out.d * m.ty);
    return true;
}

Rect unionRect(const Rect &a, const Rect &b)
{
    // An empty side doesn't widen the union, so the other rectangle is returned as it is.
    if (isEmptyRect(a)) return b;
    if (isEmptyRect(b)) return a;
    return Rect{std::min(a.xMin, b.xMin), std::max(a.xMax, b.xMax), std::min(a.yMin, b.yMin),
                std::max(a.yMax, b.yMax)};
}

} // namespace flash
