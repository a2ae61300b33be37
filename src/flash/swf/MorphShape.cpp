// The in-between shape of a morph at a given ratio.
#include "SwfModel.h"

#include <cmath>

namespace flash {

namespace {

struct Lerp {
    double t;

    double operator()(double a, double b) const { return a + (b - a) * t; }
    int32_t i(int32_t a, int32_t b) const { return int32_t(std::lround((*this)(a, b))); }
    uint8_t u8(uint8_t a, uint8_t b) const { return uint8_t(std::lround((*this)(a, b))); }
    Rgba color(const Rgba &a, const Rgba &b) const
    {
        return {u8(a.r, b.r), u8(a.g, b.g), u8(a.b, b.b), u8(a.a, b.a)};
    }
    Matrix matrix(const Matrix &a, const Matrix &b) const
    {
        return {(*this)(a.a, b.a), (*this)(a.b, b.b), (*this)(a.c, b.c),
                (*this)(a.d, b.d), (*this)(a.tx, b.tx), (*this)(a.ty, b.ty)};
    }
    Rect rect(const Rect &a, const Rect &b) const
    {
        return {i(a.xMin, b.xMin), i(a.xMax, b.xMax), i(a.yMin, b.yMin), i(a.yMax, b.yMax)};
    }
    FillStyle fill(const FillStyle &a, const FillStyle &b) const
    {
        FillStyle f = a;
        f.color = color(a.color, b.color);
        f.matrix = matrix(a.matrix, b.matrix);
        f.gradient.focalPoint = (*this)(a.gradient.focalPoint, b.gradient.focalPoint);
        const size_t n = std::min(a.gradient.records.size(), b.gradient.records.size());
        f.gradient.records.resize(n);
        for (size_t k = 0; k < n; ++k) {
            f.gradient.records[k].ratio = u8(a.gradient.records[k].ratio, b.gradient.records[k].ratio);
            f.gradient.records[k].color = color(a.gradient.records[k].color, b.gradient.records[k].color);
        }
        return f;
    }
    LineStyle line(const LineStyle &a, const LineStyle &b) const
    {
        LineStyle l = a;
        l.width = uint16_t(std::lround((*this)(a.width, b.width)));
        l.color = color(a.color, b.color);
        if (a.hasFill)
            l.fill = fill(a.fill, b.fill);
        return l;
    }
};

struct Point {
    int32_t x = 0, y = 0;
};

// An edge as a quadratic curve; straight edges become curves with the control
// point halfway, so that a straight edge can morph into a curved one.
struct Curve {
    int32_t cdx, cdy, adx, ady;
};

Curve asCurve(const ShapeRecord &e)
{
    if (e.kind == ShapeRecord::CurvedEdge)
        return {e.cdx, e.cdy, e.adx, e.ady};
    int32_t cx = e.dx / 2, cy = e.dy / 2;
    return {cx, cy, e.dx - cx, e.dy - cy};
}

bool isEdge(const ShapeRecord &r)
{
    return r.kind != ShapeRecord::StyleChange;
}

} // namespace

ShapeDef morphShapeAt(const MorphShapeDef &morph, uint16_t ratio)
{
    const Lerp lerp{ratio / 65535.0};
    ShapeDef out;
    out.id = morph.id;
    out.version = morph.version >= 2 ? 4 : 3;
    out.bounds = lerp.rect(morph.startBounds, morph.endBounds);
    for (const MorphFillStyle &f : morph.fills)
        out.fills.push_back(lerp.fill(f.start, f.end));
    for (const MorphLineStyle &l : morph.lines)
        out.lines.push_back(lerp.line(l.start, l.end));

    // Walk both edge lists together. The start list carries the styles; the end
    // list's style changes only move its pen. Positions are tracked absolutely at
    // both ends and every output point is rounded on its own, so rounding never
    // accumulates along a path.
    const auto &S = morph.startRecords;
    const auto &E = morph.endRecords;
    size_t i = 0, j = 0;
    Point ps, pe;  // pen at the start and end shapes
    Point po;      // pen of the output
    auto emitted = [&](Point s, Point e) { return Point{lerp.i(s.x, e.x), lerp.i(s.y, e.y)}; };

    while (i < S.size() || j < E.size()) {
        const ShapeRecord *a = i < S.size() ? &S[i] : nullptr;
        const ShapeRecord *b = j < E.size() ? &E[j] : nullptr;
        if (a && !isEdge(*a)) {
            ShapeRecord rec = *a;
            rec.hasNewStyles = false; // morphs have one set of styles
            rec.newFills.clear();
            rec.newLines.clear();
            if (a->hasMove)
                ps = {a->moveX, a->moveY};
            ++i;
            if (b && !isEdge(*b)) {
                if (b->hasMove)
                    pe = {b->moveX, b->moveY};
                ++j;
            }
            if (a->hasMove || (b && !isEdge(*b) && b->hasMove)) {
                po = emitted(ps, pe);
                rec.hasMove = true;
                rec.moveX = po.x;
                rec.moveY = po.y;
            }
            out.records.push_back(std::move(rec));
            continue;
        }
        if (b && !isEdge(*b)) {
            // Only the end shape moves its pen here: the output moves with it.
            ++j;
            if (!b->hasMove)
                continue;
            pe = {b->moveX, b->moveY};
            ShapeRecord rec;
            rec.kind = ShapeRecord::StyleChange;
            po = emitted(ps, pe);
            rec.hasMove = true;
            rec.moveX = po.x;
            rec.moveY = po.y;
            out.records.push_back(std::move(rec));
            continue;
        }
        if (!a || !b)
            break; // one list has edges the other lacks: the rest cannot be paired
        ShapeRecord rec;
        if (a->kind == ShapeRecord::StraightEdge && b->kind == ShapeRecord::StraightEdge) {
            Point ns{ps.x + a->dx, ps.y + a->dy}, ne{pe.x + b->dx, pe.y + b->dy};
            Point no = emitted(ns, ne);
            rec.kind = ShapeRecord::StraightEdge;
            rec.dx = no.x - po.x;
            rec.dy = no.y - po.y;
            ps = ns;
            pe = ne;
            po = no;
        } else {
            Curve ca = asCurve(*a), cb = asCurve(*b);
            Point cs{ps.x + ca.cdx, ps.y + ca.cdy}, ce{pe.x + cb.cdx, pe.y + cb.cdy};
            Point ns{cs.x + ca.adx, cs.y + ca.ady}, ne{ce.x + cb.adx, ce.y + cb.ady};
            Point co = emitted(cs, ce), no = emitted(ns, ne);
            rec.kind = ShapeRecord::CurvedEdge;
            rec.cdx = co.x - po.x;
            rec.cdy = co.y - po.y;
            rec.adx = no.x - co.x;
            rec.ady = no.y - co.y;
            ps = ns;
            pe = ne;
            po = no;
        }
        out.records.push_back(std::move(rec));
        ++i;
        ++j;
    }
    return out;
}

} // namespace flash
