// The script classes that change what the stage shows, and what they share:
// depths and text fields of movie clips, MovieClipLoader and loading
// pictures into clips. Drawing, BitmapData, Color, TextFormat and the
// flash.geom classes have files of their own.
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include "BitmapData.h"
#include "DrawingApi.h"
#include "ShapePaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace flash::avm1 {

using namespace bind;

namespace displayparts {

// Pixels to twips as the player stores drawing coordinates.
int32_t twips(double px)
{
    // NaN and infinities become 0. The clamp to ±1e7 px keeps the ×20 result within int32.
    // Example: 1.26 px is 25.2 twips, rounded to 25.
    if (!std::isfinite(px))
        return 0;
    return int32_t(std::llround(std::clamp(px, -1e7, 1e7) * 20));
}

int toInt(Interpreter &in, const Value &v, int fallback)
{
    if (v.isUndefined())
        return fallback;
    const double n = in.toNumber(v);
    if (!std::isfinite(n))
        return fallback;
    // trunc cuts toward zero (-2.7 becomes -2). The ±1e9 clamp keeps huge values in int range.
    return int(std::clamp(std::trunc(n), -1e9, 1e9));
}

Rgba rgbaOf(uint32_t rgb, double alphaPercent)
{
    // Alpha is a percentage clamped to 0..100, then scaled to 0..255: 50 becomes 127.5, which
    // lround makes 128.
    const double a = std::clamp(alphaPercent, 0.0, 100.0) * 255 / 100;
    // Only the low 24 bits are used; 0xFF8000 gives red 255, green 128, blue 0.
    return Rgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(std::lround(a))};
}

Drawing *drawingOf(Interpreter &in, Object *self)
{
    Clip *c = in.clipOfObject(self);
    return c ? c->drawing() : nullptr;
}

QRect rectOf(Interpreter &in, const Value &v)
{
    Object *o = v.asObject();
    if (!o)
        return {};
    // Each member is truncated and clamped to ±1e7 so the int conversion stays in range.
    auto i = [&](const char *n) { return int(std::clamp(std::trunc(member(in, o, n)), -1e7, 1e7)); };
    const int w = i("width"), h = i("height");
    // A zero or negative width or height gives a null QRect, whatever x and y are.
    if (w <= 0 || h <= 0)
        return {};
    return QRect(i("x"), i("y"), w, h);
}

QPoint pointOf(Interpreter &in, const Value &v)
{
    Object *o = v.asObject();
    auto i = [&](const char *n) { return int(std::clamp(std::trunc(member(in, o, n)), -1e7, 1e7)); };
    // The lambda only runs when o exists; a non-object gives QPoint(0, 0).
    return o ? QPoint(i("x"), i("y")) : QPoint();
}

Value newInstance(Interpreter &in, const char *package, const char *name, const Args &args)
{
    // Each step is an ordinary member lookup from the global object, so scripts that replace these
    // objects change what gets constructed.
    Value flash = in.getMember(Value(in.global()), QStringLiteral("flash"));
    Value pkg = in.getMember(flash, QLatin1String(package));
    return in.construct(in.getMember(pkg, QLatin1String(name)), args);
}

ColorTransform scriptColorTransform(Interpreter &in, Object *t)
{
    // The multipliers fall back to 1 when absent; the offsets use member's own fallback.
    ColorTransform ct;
    ct.rMul = member(in, t, "redMultiplier", 1);
    ct.gMul = member(in, t, "greenMultiplier", 1);
    ct.bMul = member(in, t, "blueMultiplier", 1);
    ct.aMul = member(in, t, "alphaMultiplier", 1);
    ct.rAdd = member(in, t, "redOffset");
    ct.gAdd = member(in, t, "greenOffset");
    ct.bAdd = member(in, t, "blueOffset");
    ct.aAdd = member(in, t, "alphaOffset");
    return ct;
}

} // namespace displayparts

using namespace displayparts;

namespace {

// ---------------------------------------------------------------- depths, fields, loading

// The clip a hitTest or getBounds argument names: a clip, or a target path.
Clip *clipArgument(Interpreter &in, Clip *from, const Value &v)
{
    // A clip-backed value wins. A string is resolved as a path relative to from; any other value
    // names no clip.
    if (Clip *c = in.clipOf(v))
        return c;
    return v.isString() ? in.resolveTarget(from, v.asString()) : nullptr;
}

// The object's bounds under m; a clip without content reports the largest
// coordinate on every side, as the players do.
Value boundsObject(Interpreter &in, const Rect &local, const Matrix &m)
{
    Object *o = in.newObject();
    // An empty rect is never transformed; all four sides then take the value none below.
    const bool empty = isEmptyRect(local);
    const Rect r = empty ? Rect{} : transformRect(m, local);
    const double none = 6710886.35;
    const std::pair<const char *, double> sides[] = {
        {"xMin", r.xMin / 20.0}, {"xMax", r.xMax / 20.0}, {"yMin", r.yMin / 20.0}, {"yMax", r.yMax / 20.0}};
    for (const auto &[name, v] : sides)
        o->setOwn(QLatin1String(name), Value(empty ? none : v));
    return Value(o);
}

// hitTest(x, y, shapeFlag) on stage pixels, hitTest(target) on the boxes
// both make on the stage; getBounds(targetSpace) in that clip's pixels.
void installHitTests(Interpreter &in, Object *mc)
{
    method(in, mc, "hitTest", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = in.clipOfObject(self);
        if (!c || a.empty())
            return Value(false);
        // Two or more arguments mean the point form: pixels are scaled ×20 to twips, and a truthy
        // third argument asks for a test against the shape instead of the box.
        if (a.size() >= 2) {
            const double x = in.toNumber(a[0]), y = in.toNumber(a[1]);
            if (!std::isfinite(x) || !std::isfinite(y))
                return Value(false);
            return Value(c->hitTestPoint(x * 20, y * 20, a.size() >= 3 && in.toBool(a[2])));
        }
        Clip *other = clipArgument(in, c, a[0]);
        if (!other)
            return Value(false);
        // Both boxes are compared in stage space, and edges that only touch still count as a hit
        // (<=). A clip with empty bounds never hits.
        const Rect r1 = transformRect(concatenatedMatrix(*c), c->ownBounds());
        const Rect r2 = transformRect(concatenatedMatrix(*other), other->ownBounds());
        return Value(!isEmptyRect(c->ownBounds()) && !isEmptyRect(other->ownBounds()) &&
                     r1.xMin <= r2.xMax && r2.xMin <= r1.xMax && r1.yMin <= r2.yMax && r2.yMin <= r1.yMax);
    });
    method(in, mc, "getBounds", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = in.clipOfObject(self);
        if (!c)
            return Value();
        // With no argument the clip's own space is used. A space whose stage matrix cannot be
        // inverted, such as one scaled to 0, makes the result undefined.
        Clip *space = a.empty() ? c : clipArgument(in, c, a[0]);
        Matrix toSpace;
        if (!space || !invertMatrix(concatenatedMatrix(*space), toSpace))
            return Value();
        // The clip's own bounds are taken to the stage, then from the stage into the target space.
        return boundsObject(in, c->ownBounds(), toSpace * concatenatedMatrix(*c));
    });
}

void installClipExtras(Interpreter &in)
{
    Object *mc = in.protos.movieClip;
    method(in, mc, "getNextHighestDepth", [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = in.clipOfObject(self);
        if (!c)
            return Value();
        // Starting at 0 means a clip with no children, or only negative-depth children, answers 0;
        // otherwise it is the top depth plus 1 (children at 0 and 5 give 6).
        int next = 0;
        for (Clip *child : c->children())
            next = std::max(next, child->depth() + 1);
        return Value(next);
    });
    method(in, mc, "getInstanceAtDepth", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = in.clipOfObject(self);
        if (!c || a.empty())
            return Value();
        // An undefined or non-finite depth reads as 0.
        const int depth = toInt(in, a[0]);
        for (Clip *child : c->children())
            if (child->depth() == depth)
                return Value(in.objectFor(child));
        return Value();
    });
    method(in, mc, "createTextField", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = in.clipOfObject(self);
        // Fewer than six arguments create nothing. They are name, depth, x, y, width, height, and
        // non-numbers fall back to 0.
        if (!c || a.size() < 6)
            return Value();
        Clip *field = c->createTextField(in.toString(a[0]), toInt(in, a[1]), num(in, a[2], 0),
                                         num(in, a[3], 0), num(in, a[4], 0), num(in, a[5], 0));
        return field ? Value(in.objectFor(field)) : Value();
    });
    installHitTests(in, mc);
}

} // namespace

void installDisplayBuiltins(Interpreter &in)
{
    installDrawing(in);
    installClipExtras(in);
    installLoadingBuiltins(in);
    installColor(in);
    installTextFormat(in);
    installTextField(in);
    installTextSnapshot(in);
    // The flash package object made here is handed on, so geom and display are created under it.
    Object *flash = package(in, in.global(), "flash");
    installGeom(in, package(in, flash, "geom"));
    installTransformBuiltins(in);
    installBitmapData(in, package(in, flash, "display"));
}

} // namespace flash::avm1
