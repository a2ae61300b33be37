/*
 * Finds the drawn content under a point by mapping the point through inverted matrices into each
 * object's own space and testing geometry there. Picking walks a clip's children from the highest
 * depth down through pickIn and pickChild. It passes over hidden objects and mask layers, and
 * applies clip-layer masks and script masks to the stage point. Containment goes through
 * objectContains, which branches on the object's kind to shapeContains, characterContains or
 * childrenContain. Each recursive walk gives up past kMaxHitNesting levels.
 */
#include "HitTest.h"

#include "DisplayObject.h"
#include "MovieClip.h"
#include "Player.h"
#include "ShapePaths.h"

#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace flash {

namespace {

// Recursion cap for picking and character walks; stageMatrix allows four times as many parent
// steps.
constexpr int kMaxHitNesting = 64;

bool rectContains(const Rect &r, const QPointF &p)
{
    // A rect whose xMax is not above xMin counts as empty, so it never contains a point; the edges
    // themselves count as inside.
    return r.xMax > r.xMin && p.x() >= r.xMin && p.x() <= r.xMax && p.y() >= r.yMin && p.y() <= r.yMax;
}

bool groupContains(const ShapeGroup &g, bool nonZero, const QPointF &p)
{
    for (const StylePath &f : g.fillPaths) {
        // The identity matrix is used because the point is already in shape space.
        QPainterPath path = toPainterPath(f.ops, Matrix{});
        path.setFillRule(nonZero ? Qt::WindingFill : Qt::OddEvenFill);
        if (path.contains(p))
            return true;
    }
    for (const StylePath &l : g.linePaths) {
        // Line style indices are 1-based; 0 or an index past the list means no stroke to test.
        if (l.style == 0 || l.style > g.lines.size())
            continue;
        QPainterPathStroker stroker;
        stroker.setWidth(std::max<double>(g.lines[l.style - 1].width, 20)); // a hairline is a pixel
        if (stroker.createStroke(toPainterPath(l.ops, Matrix{}, true)).contains(p))
            return true;
    }
    return false;
}

// A placed object that a clip layer below it masks, with the mask's point test.
const DisplayObject *layerMaskOf(const DisplayObject::ChildMap &children, int depth)
{
    // Children are visited in ascending depth order, which the break relies on, and a later
    // qualifying layer replaces an earlier one. Example: a mask at depth 2 with clipDepth 5 covers
    // a child at depth 4 but not one at depth 6.
    const DisplayObject *mask = nullptr;
    for (const auto &[d, child] : children) {
        if (d >= depth)
            break;
        if (child->clipDepth > 0 && child->clipDepth >= depth)
            mask = child.get();
    }
    return mask;
}

bool maskAllows(const DisplayObject *mask, const QPointF &stagePoint)
{
    Matrix inv;
    // A null mask lets the point through. Otherwise the mask is tested in its own space via its
    // inverted stage matrix, and a singular matrix blocks the point.
    return !mask || (invertMatrix(stageMatrix(*mask), inv) && objectContains(*mask, mapPoint(inv, stagePoint)));
}

// What a pick looks for under the point: interactive objects, or any content.
struct Pick {
    // Points at the caller's function, so a Pick must not outlive the interactiveAt call that
    // built it.
    const std::function<bool(const DisplayObject &)> *takesMouse = nullptr; // null: any content
    const DisplayObject *skip = nullptr;
    // Kept in stage space because masks sit at other levels than the local point p, which changes
    // at each descent.
    QPointF stagePoint;
};

DisplayObject *pickIn(const DisplayObject &container, const QPointF &p, const Pick &pick, int nesting);

// One child under the pick: itself, something inside it, or nothing.
DisplayObject *pickChild(const DisplayObject &container, DisplayObject &child, const QPointF &p,
                         const Pick &pick, int nesting)
{
    Matrix inv;
    // A child with a singular matrix, such as one scaled to zero, cannot be hit.
    if (!invertMatrix(child.matrix, inv))
        return nullptr;
    const QPointF local = mapPoint(inv, p);
    const bool isClip = child.type() == DisplayObject::Type::MovieClip;
    if (pick.takesMouse) {
        // An object that takes the mouse answers for all of its content. A clip that does not is
        // searched inside, and other objects never block the pointer.
        const bool takes = (isClip || child.type() == DisplayObject::Type::Button) && (*pick.takesMouse)(child);
        if (takes)
            return objectContains(child, local) ? &child : nullptr;
        return isClip ? pickIn(child, local, pick, nesting + 1) : nullptr;
    }
    if (isClip) {
        if (DisplayObject *inner = pickIn(child, local, pick, nesting + 1))
            return inner;
        // Only when no child is hit does the clip's own script drawing count.
        const Drawing *drawing = static_cast<MovieClip &>(child).currentDrawing();
        const ShapeDef *drawn = drawing ? drawing->shape() : nullptr;
        return drawn && shapeContains(*drawn, local) ? &child : nullptr;
    }
    // Non-clip content reports its container, so a hit on a clip's shape returns the clip that
    // holds it.
    return objectContains(child, local) ? const_cast<DisplayObject *>(&container) : nullptr;
}

DisplayObject *pickIn(const DisplayObject &container, const QPointF &p, const Pick &pick, int nesting)
{
    const DisplayObject::ChildMap *children = container.childMap();
    if (!children || nesting > kMaxHitNesting)
        return nullptr;
    // Reverse order visits the highest depth first, which is the topmost object.
    for (auto it = children->rbegin(); it != children->rend(); ++it) {
        DisplayObject &child = *it->second;
        // Skipping `skip` here also skips everything inside it, because the walk never descends
        // into it.
        if (&child == pick.skip || !child.visible || child.clipDepth > 0 || child.scriptMasked)
            continue;
        // Both masks are tested against the stage point, not the local one.
        if (!maskAllows(layerMaskOf(*children, it->first), pick.stagePoint) ||
            !maskAllows(child.scriptMask, pick.stagePoint))
            continue;
        if (DisplayObject *hit = pickChild(container, child, p, pick, nesting))
            return hit;
    }
    return nullptr;
}

bool childrenContain(const DisplayObject &object, const QPointF &p, int nesting)
{
    const DisplayObject::ChildMap *children = object.childMap();
    if (!children || nesting > kMaxHitNesting)
        return false;
    for (const auto &[depth, child] : *children) {
        Matrix inv;
        if (!child->visible || child->clipDepth > 0 || !invertMatrix(child->matrix, inv))
            continue;
        if (objectContains(*child, mapPoint(inv, p)))
            return true;
    }
    return false;
}

} // namespace

QPointF mapPoint(const Matrix &m, const QPointF &p)
{
    return {m.a * p.x() + m.c * p.y() + m.tx, m.b * p.x() + m.d * p.y() + m.ty};
}

bool shapeContains(const ShapeDef &shape, const QPointF &p)
{
    // Strokes reach half their width past the edges the bounds are made of.
    Rect near = shape.bounds;
    // A margin of at least 20 twips applies even to shapes without lines.
    int widest = 20;
    for (const LineStyle &l : shape.lines)
        widest = std::max<int>(widest, l.width);
    // The margin is the full line width, twice what a stroke can reach. Example: bounds 0..100
    // with a 40-twip line give -40..140.
    near = Rect{near.xMin - widest, near.xMax + widest, near.yMin - widest, near.yMax + widest};
    if (!rectContains(near, p))
        return false;
    // The paths are rebuilt on every call once the point passes the bounds check.
    const ShapePaths paths = buildShapePaths(shape.records, shape.fills, shape.lines);
    return std::any_of(paths.groups.begin(), paths.groups.end(),
                       [&](const ShapeGroup &g) { return groupContains(g, shape.nonZeroWinding, p); });
}

bool characterContains(const Movie &movie, const CharacterDef *c, const QPointF &p, int nesting)
{
    if (!c || nesting > kMaxHitNesting)
        return false;
    switch (c->kind) {
    case CharacterDef::Shape:
        return c->shape && shapeContains(*c->shape, p);
    case CharacterDef::MorphShape:
        // A morph is tested at ratio 0, its start shape, whatever ratio it is shown at.
        return c->morph && shapeContains(morphShapeAt(*c->morph, 0), p);
    case CharacterDef::StaticText:
        // Text counts by its bounds only, not its glyphs.
        return c->text && rectContains(c->text->bounds, p);
    case CharacterDef::EditText:
        return c->editText && rectContains(c->editText->bounds, p);
    case CharacterDef::Sprite:
        break;
    default:
        return false;
    }
    if (!c->sprite || c->sprite->frames.empty())
        return false;
    // Only the first frame's placements count, and a missing matrix means identity.
    for (const FrameCommand &cmd : c->sprite->frames.front().commands) {
        if (cmd.kind != FrameCommand::Place || !cmd.place.characterId)
            continue;
        auto def = movie.dictionary.find(*cmd.place.characterId);
        Matrix inv;
        if (def == movie.dictionary.end() || !invertMatrix(cmd.place.matrix.value_or(Matrix{}), inv))
            continue;
        if (characterContains(movie, def->second.get(), mapPoint(inv, p), nesting + 1))
            return true;
    }
    return false;
}

bool objectContains(const DisplayObject &object, const QPointF &p, bool shapeFlag)
{
    if (!shapeFlag)
        return rectContains(object.localBounds(), p);
    switch (object.type()) {
    case DisplayObject::Type::Graphic: {
        const ShapeDef *s = static_cast<const GraphicObject &>(object).shape();
        return s && shapeContains(*s, p);
    }
    case DisplayObject::Type::MovieClip: {
        const Drawing *drawing = static_cast<const MovieClip &>(object).currentDrawing();
        const ShapeDef *drawn = drawing ? drawing->shape() : nullptr;
        // Either the script drawing or any visible child covers the point; masks are not applied
        // here.
        return (drawn && shapeContains(*drawn, p)) || childrenContain(object, p, 0);
    }
    case DisplayObject::Type::Button: {
        const CharacterDef *c = object.character();
        if (!c || !c->button)
            return false;
        for (const ButtonRecord &rec : c->button->records) {
            Matrix inv;
            // Only records shown in the hit state count, each tested in its own space through its
            // inverted matrix.
            if (!rec.stateHitTest || !invertMatrix(rec.matrix, inv))
                continue;
            auto def = object.player().movieRef().dictionary.find(rec.characterId);
            if (def != object.player().movieRef().dictionary.end() &&
                characterContains(object.player().movieRef(), def->second.get(), mapPoint(inv, p)))
                return true;
        }
        return false;
    }
    case DisplayObject::Type::Empty:
        return false;
    default:
        // Any other kind of object is tested against its bounds.
        return rectContains(object.localBounds(), p);
    }
}

Matrix stageMatrix(const DisplayObject &object)
{
    Matrix m = object.matrix;
    int guard = 0;
    // Each parent's matrix is put in front, so the product maps the object's space to the stage.
    // The guard caps the walk at 256 parents.
    for (const DisplayObject *o = object.containerObject(); o && guard < 4 * kMaxHitNesting; o = o->containerObject(), ++guard)
        m = o->matrix * m;
    return m;
}

DisplayObject *interactiveAt(MovieClip &root, const QPointF &stagePoint,
                             const std::function<bool(const DisplayObject &)> &takesMouse,
                             const DisplayObject *skip)
{
    Matrix inv;
    // The stage point is taken into the root's space; a singular root matrix hits nothing.
    if (!invertMatrix(root.matrix, inv))
        return nullptr;
    const Pick pick{&takesMouse, skip, stagePoint};
    return pickIn(root, mapPoint(inv, stagePoint), pick, 0);
}

DisplayObject *objectAt(MovieClip &root, const QPointF &stagePoint, const DisplayObject *skip)
{
    Matrix inv;
    if (!invertMatrix(root.matrix, inv))
        return nullptr;
    // A null takesMouse puts the pick into any-content mode.
    const Pick pick{nullptr, skip, stagePoint};
    return pickIn(root, mapPoint(inv, stagePoint), pick, 0);
}

} // namespace flash
