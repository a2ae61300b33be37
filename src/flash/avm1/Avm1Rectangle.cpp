// flash.geom.Rectangle and the printing of flash.geom.Point. The members stay
// what scripts stored in them (any value); the derived edges and the
// methods read them as numbers, so a missing member shows as NaN there.
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include <algorithm>
#include <cmath>

namespace flash::avm1 {

using namespace bind;
using namespace displayparts;

namespace {

// Reads through getMember, so getters and prototypes apply. A null object gives undefined, which
// n() turns into NaN.
Value raw(Interpreter &in, Object *o, const char *key)
{
    return o ? in.getMember(Value(o), QLatin1String(key)) : Value();
}

double n(Interpreter &in, Object *o, const char *key) { return in.toNumber(raw(in, o, key)); }

void put(Interpreter &in, Object *o, const char *key, const Value &v) { in.setMember(o, QLatin1String(key), v); }

// A comparison of numbers as scripts see it: neither true nor false (but
// undefined) when one side is NaN.
enum class Truth { False, True, Undefined };

// compare(1, NAN, ge) gives Undefined rather than False, so a missing member is told apart from a
// failed test.
Truth compare(double a, double b, bool (*op)(double, double))
{
    if (std::isnan(a) || std::isnan(b))
        return Truth::Undefined;
    return op(a, b) ? Truth::True : Truth::False;
}

bool ge(double a, double b) { return a >= b; }
bool lt(double a, double b) { return a < b; }
bool le(double a, double b) { return a <= b; }

// a && b && ...: the first operand that is not true.
Value allOf(std::initializer_list<Truth> terms)
{
    // Stops at the first term that is not True. {True, Undefined, False} gives undefined, {True,
    // False, Undefined} gives false, and all True gives true.
    for (Truth t : terms)
        if (t != Truth::True)
            return t == Truth::False ? Value(false) : Value();
    return Value(true);
}

// Math.min / Math.max: NaN when either is.
double least(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::min(a, b); }
double most(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::max(a, b); }

// Holds numbers read once. right and bottom are sums, so a NaN member makes them NaN too.
struct Box {
    double x, y, w, h;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
};

Box boxOf(Interpreter &in, Object *o) { return {n(in, o, "x"), n(in, o, "y"), n(in, o, "width"), n(in, o, "height")}; }

Value newRect(Interpreter &in, const Args &a) { return newInstance(in, "geom", "Rectangle", a); }
Value newPoint(Interpreter &in, const Value &x, const Value &y) { return newInstance(in, "geom", "Point", {x, y}); }

// Left and top edges are inside, right and bottom outside. With x=0 and width=10, px=10 fails px <
// right and gives false, while a NaN coordinate gives undefined.
Value containsAt(double px, double py, const Box &b)
{
    return allOf({compare(px, b.x, ge), compare(px, b.right(), lt), compare(py, b.y, ge),
                  compare(py, b.bottom(), lt)});
}

// A missing member reads as NaN, so offsetting a rectangle without x writes NaN to x.
void offsetBy(Interpreter &in, Object *self, double dx, double dy)
{
    put(in, self, "x", n(in, self, "x") + dx);
    put(in, self, "y", n(in, self, "y") + dy);
}

// Grows by dx on both sides: x=10, width=20 inflated by 5 gives x=5, width=30, and the centre
// stays at 20.
void inflateBy(Interpreter &in, Object *self, double dx, double dy)
{
    const Box b = boxOf(in, self);
    put(in, self, "x", b.x - dx);
    put(in, self, "width", b.w + 2 * dx);
    put(in, self, "y", b.y - dy);
    put(in, self, "height", b.h + 2 * dy);
}

Value intersect(Interpreter &in, Object *self, Object *other)
{
    // The overlap of (0,0,10,10) and (5,5,10,10) gives l=5, t=5, r=10, bottom=10, so the result is
    // (5,5,5,5).
    const Box a = boxOf(in, self), b = boxOf(in, other);
    const double l = most(a.x, b.x), t = most(a.y, b.y);
    const double r = least(a.right(), b.right()), btm = least(a.bottom(), b.bottom());
    // Written as negations so that touching edges, no overlap and any NaN all give the empty
    // rectangle from the no-argument constructor.
    if (!(r > l) || !(btm > t))
        return newRect(in, {});
    return newRect(in, {Value(l), Value(t), Value(r - l), Value(btm - t)});
}

// The edges and corners, read and written through x, y, width and height.
void installEdges(Interpreter &in, Object *proto)
{
    property(in, proto, "left", [](Interpreter &in, Object *self, const Args &) { return raw(in, self, "x"); },
             [](Interpreter &in, Object *self, const Args &a) -> Value {
                 // Moves the left edge but keeps the right one. Width is computed before x is
                 // overwritten: x=10, width=20 set to left=4 gives width 26 and x=4, with right
                 // still 30.
                 put(in, self, "width", n(in, self, "width") + n(in, self, "x") - in.toNumber(arg(a, 0)));
                 put(in, self, "x", arg(a, 0));
                 return Value();
             });
    property(in, proto, "top", [](Interpreter &in, Object *self, const Args &) { return raw(in, self, "y"); },
             [](Interpreter &in, Object *self, const Args &a) -> Value {
                 // Same as left, moving the top edge and keeping the bottom.
                 put(in, self, "height", n(in, self, "height") + n(in, self, "y") - in.toNumber(arg(a, 0)));
                 put(in, self, "y", arg(a, 0));
                 return Value();
             });
    property(in, proto, "right",
             [](Interpreter &in, Object *self, const Args &) { return Value(boxOf(in, self).right()); },
             [](Interpreter &in, Object *self, const Args &a) -> Value {
                 // Only width changes and x stays, so right=50 with x=10 gives width 40.
                 put(in, self, "width", in.toNumber(arg(a, 0)) - n(in, self, "x"));
                 return Value();
             });
    property(in, proto, "bottom",
             [](Interpreter &in, Object *self, const Args &) { return Value(boxOf(in, self).bottom()); },
             [](Interpreter &in, Object *self, const Args &a) -> Value {
                 put(in, self, "height", in.toNumber(arg(a, 0)) - n(in, self, "y"));
                 return Value();
             });
    property(
        in, proto, "topLeft",
        [](Interpreter &in, Object *self, const Args &) { return newPoint(in, raw(in, self, "x"), raw(in, self, "y")); },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            Object *p = arg(a, 0).asObject();
            // Width and height use the point's numbers, but x and y take its raw values. A missing
            // point or member therefore gives NaN sizes and undefined coordinates. Sizes must be
            // computed before x and y change.
            put(in, self, "width", n(in, self, "width") + n(in, self, "x") - n(in, p, "x"));
            put(in, self, "height", n(in, self, "height") + n(in, self, "y") - n(in, p, "y"));
            put(in, self, "x", raw(in, p, "x"));
            put(in, self, "y", raw(in, p, "y"));
            return Value();
        });
    property(
        in, proto, "bottomRight",
        [](Interpreter &in, Object *self, const Args &) {
            const Box b = boxOf(in, self);
            return newPoint(in, Value(b.right()), Value(b.bottom()));
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            Object *p = arg(a, 0).asObject();
            // Keeps x and y and moves only the far corner; a null point leaves width and height
            // NaN.
            put(in, self, "width", n(in, p, "x") - n(in, self, "x"));
            put(in, self, "height", n(in, p, "y") - n(in, self, "y"));
            return Value();
        });
    property(
        in, proto, "size",
        [](Interpreter &in, Object *self, const Args &) {
            return newPoint(in, raw(in, self, "width"), raw(in, self, "height"));
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            Object *p = arg(a, 0).asObject();
            // Stores the point's raw x and y as width and height, with no numeric conversion.
            put(in, self, "width", raw(in, p, "x"));
            put(in, self, "height", raw(in, p, "y"));
            return Value();
        });
}

// Tests of points and rectangles against this one.
void installTests(Interpreter &in, Object *proto)
{
    method(in, proto, "isEmpty", [](Interpreter &in, Object *self, const Args &) -> Value {
        const Box b = boxOf(in, self);
        // The negated tests count NaN as empty, so a width of NaN or of 0 both give true.
        return Value(!(b.w > 0) || !(b.h > 0));
    });
    method(in, proto, "contains", [](Interpreter &in, Object *self, const Args &a) -> Value {
        return containsAt(in.toNumber(arg(a, 0)), in.toNumber(arg(a, 1)), boxOf(in, self));
    });
    method(in, proto, "containsPoint", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Object *p = arg(a, 0).asObject();
        return containsAt(n(in, p, "x"), n(in, p, "y"), boxOf(in, self));
    });
    method(in, proto, "containsRectangle", [](Interpreter &in, Object *self, const Args &a) -> Value {
        const Box b = boxOf(in, self), r = boxOf(in, arg(a, 0).asObject());
        // The argument's edges must lie within this one's; shared edges count, since right and
        // bottom use <=.
        return allOf({compare(r.x, b.x, ge), compare(r.y, b.y, ge), compare(r.right(), b.right(), le),
                      compare(r.bottom(), b.bottom(), le)});
    });
    method(in, proto, "intersects", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Object *r = intersect(in, self, arg(a, 0).asObject()).asObject();
        // True only for a positive overlap; otherwise intersect returns the empty rectangle, whose
        // zero width fails.
        return Value(r && n(in, r, "width") > 0 && n(in, r, "height") > 0);
    });
    method(in, proto, "equals", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Object *o = arg(a, 0).asObject();
        Object *ctor = raw(in, self, "constructor").asObject();
        // The argument must be an instance of this object's constructor, so a plain object with
        // the same members is not equal.
        if (!o || !ctor || !in.isInstanceOf(o, ctor))
            return Value(false);
        const Box p = boxOf(in, self), q = boxOf(in, o);
        // Plain double comparison, so a NaN member makes a rectangle unequal even to itself.
        return Value(p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h);
    });
}

// Methods that move, grow or combine.
void installChanges(Interpreter &in, Object *proto)
{
    method(in, proto, "setEmpty", [](Interpreter &in, Object *self, const Args &) -> Value {
        // Sets each member to 0 through setMember rather than deleting it.
        for (const char *key : {"x", "y", "width", "height"})
            put(in, self, key, Value(0));
        return Value();
    });
    method(in, proto, "offset", [](Interpreter &in, Object *self, const Args &a) -> Value {
        offsetBy(in, self, in.toNumber(arg(a, 0)), in.toNumber(arg(a, 1)));
        return Value();
    });
    method(in, proto, "offsetPoint", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Object *p = arg(a, 0).asObject();
        offsetBy(in, self, n(in, p, "x"), n(in, p, "y"));
        return Value();
    });
    method(in, proto, "inflate", [](Interpreter &in, Object *self, const Args &a) -> Value {
        inflateBy(in, self, in.toNumber(arg(a, 0)), in.toNumber(arg(a, 1)));
        return Value();
    });
    method(in, proto, "inflatePoint", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Object *p = arg(a, 0).asObject();
        inflateBy(in, self, n(in, p, "x"), n(in, p, "y"));
        return Value();
    });
    method(in, proto, "intersection", [](Interpreter &in, Object *self, const Args &a) -> Value {
        return intersect(in, self, arg(a, 0).asObject());
    });
    method(in, proto, "union", [](Interpreter &in, Object *self, const Args &a) -> Value {
        // Bounding box of both. A NaN edge in either one propagates through least and most into
        // the result.
        const Box p = boxOf(in, self), q = boxOf(in, arg(a, 0).asObject());
        const double l = least(p.x, q.x), t = least(p.y, q.y);
        const double r = most(p.right(), q.right()), b = most(p.bottom(), q.bottom());
        return newRect(in, {Value(l), Value(t), Value(r - l), Value(b - t)});
    });
    method(in, proto, "clone", [](Interpreter &in, Object *self, const Args &) -> Value {
        // Copies the raw members, so non-numeric values survive the clone unchanged.
        return newRect(in, {raw(in, self, "x"), raw(in, self, "y"), raw(in, self, "width"), raw(in, self, "height")});
    });
}

} // namespace

void installRectangle(Interpreter &in, Object *geom)
{
    Object *proto = in.newObject();
    defineClass(in, geom, "Rectangle", proto, [](Interpreter &in, Object *self, const Args &a) -> Value {
        // With no this object there is nothing to fill, and undefined is returned.
        if (!self)
            return Value();
        // No arguments make the empty rectangle; any leave the missing members undefined.
        const char *keys[] = {"x", "y", "width", "height"};
        // setOwn writes only the own slot and calls no watcher or setter.
        for (size_t i = 0; i < 4; ++i)
            self->setOwn(QLatin1String(keys[i]), a.empty() ? Value(0) : arg(a, i));
        return Value();
    });
    installEdges(in, proto);
    installTests(in, proto);
    installChanges(in, proto);
    method(in, proto, "toString", [](Interpreter &in, Object *self, const Args &) -> Value {
        // Each member goes through the interpreter's toString, so a non-number prints the way
        // scripts would print it.
        auto s = [&](const char *key) { return in.toString(raw(in, self, key)); };
        return Value(QStringLiteral("(x=%1, y=%2, w=%3, h=%4)").arg(s("x"), s("y"), s("width"), s("height")));
    });
}

void installPointText(Interpreter &in, Object *pointProto)
{
    // Adds only toString to Point's prototype, in the same form as Rectangle's.
    method(in, pointProto, "toString", [](Interpreter &in, Object *self, const Args &) -> Value {
        return Value(QStringLiteral("(x=%1, y=%2)")
                         .arg(in.toString(raw(in, self, "x")), in.toString(raw(in, self, "y"))));
    });
}

} // namespace flash::avm1
