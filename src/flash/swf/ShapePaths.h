// Shape geometry in the form the renderer draws: the SWF edge soup turned
// into one path per fill style and one per line style, grouped by the style
// arrays they belong to, and the device-space forms made from those paths.
#pragma once

#include "SwfModel.h"

#include <QPainterPath>

#include <cstdint>
#include <vector>

namespace flash {

struct PathOp {
    enum Kind : uint8_t { Move, Line, Quad };
    Kind kind = Move;
    int32_t cx = 0, cy = 0; // control point (Quad), twips
    int32_t x = 0, y = 0;   // end point, twips
};

struct StylePath {
    uint32_t style = 0; // 1-based index into the group's style array
    std::vector<PathOp> ops;
};

// One set of style arrays; a later group draws above an earlier one.
struct ShapeGroup {
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    std::vector<StylePath> fillPaths; // ascending style index; contours closed
    std::vector<StylePath> linePaths; // ascending style index; subpaths in record order
};

struct ShapePaths {
    std::vector<ShapeGroup> groups;
    size_t opCount() const;
};

// Builds the paths from shape records. fills/lines are the initial style arrays.
ShapePaths buildShapePaths(const std::vector<ShapeRecord> &records,
                           const std::vector<FillStyle> &fills,
                           const std::vector<LineStyle> &lines);

// A straight piece of a flattened outline in device pixels. Its direction
// gives the winding (downwards +1, upwards -1).
struct FlatEdge {
    float x0, y0, x1, y1;
};

// Flattens the path under m (twips to pixels) within tolerance pixels.
// Every subpath is closed, as a fill needs.
void flattenPath(const std::vector<PathOp> &ops, const Matrix &m, double tolerance,
                 std::vector<FlatEdge> &out);

// The path under m as a QPainterPath; a subpath ending where it began is
// closed unless keepOpen.
QPainterPath toPainterPath(const std::vector<PathOp> &ops, const Matrix &m, bool keepOpen = false);

// The outline of a stroke as flattened edges (to be filled non-zero).
// widthPx is the final width in device pixels (hairlines already widened).
void strokeOutline(const std::vector<PathOp> &ops, const Matrix &m, const LineStyle &style,
                   double widthPx, std::vector<FlatEdge> &out);

// The outline of a stroke of localWidth (in the path's own units) drawn in
// the path's own space and then taken through m, so a shape stretched or
// skewed stretches its strokes with it: a circle squashed into an ellipse
// keeps a ring that is thick at the ends and thin at the sides.
void strokeOutlineTransformed(const std::vector<PathOp> &ops, const Matrix &m,
                              const LineStyle &style, double localWidth,
                              std::vector<FlatEdge> &out);

// The largest and smallest factor by which the linear part of m stretches
// a length (its singular values).
void stretchRange(const Matrix &m, double &smallest, double &largest);

// Appends the edges of a polygon list (closed implicitly).
void appendPolygons(const QList<QPolygonF> &polys, std::vector<FlatEdge> &out);

// Rectangles in twips: the bounds of a transformed rectangle, the union of two.
Rect transformRect(const Matrix &m, const Rect &r);
Rect unionRect(const Rect &a, const Rect &b);
inline bool isEmptyRect(const Rect &r) { return r.xMax <= r.xMin || r.yMax <= r.yMin; }
// False for a matrix that flattens the plane (it has no inverse).
bool invertMatrix(const Matrix &m, Matrix &out);

} // namespace flash
