// What the script classes of the stage share (Avm1Display.cpp), and the
// install functions of those with files of their own.
#pragma once

#include "Avm1Bindings.h"
#include "SwfModel.h"

#include <QPoint>
#include <QRect>

namespace flash {
class Drawing;
}

namespace flash::avm1 {

namespace displayparts {

// Pixels to twips as the player stores drawing coordinates.
int32_t twips(double px);
// A whole number argument; undefined, NaN and infinities read as the fallback.
int toInt(Interpreter &in, const Value &v, int fallback = 0);
Rgba rgbaOf(uint32_t rgb, double alphaPercent);
// The drawing of the clip a script object stands for, or nullptr.
Drawing *drawingOf(Interpreter &in, Object *self);
// flash.geom rectangles and points as pixels.
QRect rectOf(Interpreter &in, const Value &v);
QPoint pointOf(Interpreter &in, const Value &v);
// new flash.<package>.<name>(args)
Value newInstance(Interpreter &in, const char *package, const char *name, const bind::Args &args);
// A flash.geom.ColorTransform object as the renderer's colour transform.
ColorTransform scriptColorTransform(Interpreter &in, Object *t);
// From the object's own space to the stage (Avm1Transform.cpp).
Matrix concatenatedMatrix(const Clip &o);

} // namespace displayparts

void installDrawing(Interpreter &in);                    // Avm1Drawing.cpp
void installGeom(Interpreter &in, Object *geom);         // Avm1Geom.cpp
void installRectangle(Interpreter &in, Object *geom);    // Avm1Rectangle.cpp
void installPointText(Interpreter &in, Object *pointProto); // Avm1Rectangle.cpp
void installBitmapData(Interpreter &in, Object *display); // Avm1BitmapData.cpp
void installTextFormat(Interpreter &in);                 // Avm1TextFormat.cpp
void installTextField(Interpreter &in);                  // Avm1TextField.cpp
void installTextSnapshot(Interpreter &in);               // Avm1TextSnapshot.cpp
void installColor(Interpreter &in);                      // Avm1Color.cpp
void installLoadingBuiltins(Interpreter &in);            // Avm1Loading.cpp

} // namespace flash::avm1
