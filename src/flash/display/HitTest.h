// Which drawn content lies under a point: the shapes' own outlines (fills and
// strokes), the bounds of text and pictures, a button's hit-state shapes.
// Points are in twips.
#pragma once

#include "ShapePaths.h"
#include "SwfModel.h"

#include <QPointF>

#include <functional>

namespace flash {

class DisplayObject;
class MovieClip;

QPointF mapPoint(const Matrix &m, const QPointF &p);

// The shape's fills or strokes cover the point (shape space).
bool shapeContains(const ShapeDef &shape, const QPointF &p);

// A character as its first frame shows it covers the point (its own space);
// used for the hit states of buttons, which are never placed.
bool characterContains(const Movie &movie, const CharacterDef *character, const QPointF &p,
                       int nesting = 0);

// The object's content covers the point given in its own space. With
// shapeFlag false only its bounds count.
bool objectContains(const DisplayObject &object, const QPointF &p, bool shapeFlag = true);

// The matrix from the object's space to the stage.
Matrix stageMatrix(const DisplayObject &object);

// The topmost object under a stage point that takes the mouse: a button, or a
// clip `takesMouse` says has handlers of its own (then nothing inside it is
// asked). Shapes above it do not stop the pointer; masks do. `skip` and
// everything inside it are passed over (the clip being dragged).
DisplayObject *interactiveAt(MovieClip &root, const QPointF &stagePoint,
                             const std::function<bool(const DisplayObject &)> &takesMouse,
                             const DisplayObject *skip = nullptr);

// The topmost object of any kind under a stage point (for a drop target),
// passing over `skip` and what it holds.
DisplayObject *objectAt(MovieClip &root, const QPointF &stagePoint, const DisplayObject *skip);

} // namespace flash
