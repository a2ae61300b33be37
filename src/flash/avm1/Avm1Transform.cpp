// flash.geom.Transform: a display object's placement as scripts read and
// write it whole (mc.transform.matrix = m, mc.transform.colorTransform = ct),
// plus where the object ends up on the stage (concatenated matrix and colour
// transform, pixel bounds). Movie clips, buttons and text fields carry a
// `transform` property that hands out such a view.
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include "ShapePaths.h"

#include <algorithm>
#include <cmath>

namespace flash::avm1 {

using namespace bind;

// From the object's own space to the stage: every parent's placement, the
// root's included.
Matrix displayparts::concatenatedMatrix(const Clip &o)
{
    Matrix m = o.placedMatrix();
    for (Clip *p = o.parent(); p; p = p->parent())
        if (p->placed())
            m = p->placedMatrix() * m;
    return m;
}

using displayparts::concatenatedMatrix;

namespace {

// A number member of a script object; what is missing or not a number reads
// as the fallback.
double finiteMember(Interpreter &in, Object *o, const char *name, double fallback)
{
    const Value v = in.getMember(Value(o), QLatin1String(name));
    if (v.isUndefined())
        return fallback;
    const double n = in.toNumber(v);
    return std::isfinite(n) ? n : fallback;
}

Value newGeom(Interpreter &in, const char *name, const Args &args)
{
    const Value flash = in.getMember(Value(in.global()), QStringLiteral("flash"));
    const Value geom = in.getMember(flash, QStringLiteral("geom"));
    return in.construct(in.getMember(geom, QLatin1String(name)), args);
}

// The Transform object: it only remembers whose placement it shows, so it
// always reads the object as it is now.
class TransformObject : public Object {
public:
    TransformObject(Object *proto, Object *target) : Object(Kind::Plain, proto), target(target) {}
    void markChildren(std::vector<Object *> &work) const override
    {
        Object::markChildren(work);
        if (target)
            work.push_back(target);
    }
    Object *target; // the display object's script object
};

// The display object a Transform object is the view of; nullptr when gone.
Clip *placedClip(Clip *c) { return c && c->placed() ? c : nullptr; }

Clip *targetOf(Interpreter &in, Object *self)
{
    auto *t = dynamic_cast<TransformObject *>(self);
    return t ? placedClip(in.clipOfObject(t->target)) : nullptr;
}

ColorTransform concatenatedColorTransform(const Clip &o)
{
    ColorTransform ct = o.scriptColorTransform();
    for (Clip *p = o.parent(); p; p = p->parent())
        if (p->placed())
            ct = p->scriptColorTransform() * ct;
    return ct;
}

// A flash.geom.Matrix for a placement: the linear part as it is, the
// translation in pixels.
Value matrixValue(Interpreter &in, const Matrix &m)
{
    return newGeom(in, "Matrix", {Value(m.a), Value(m.b), Value(m.c), Value(m.d), Value(m.tx / 20),
                                  Value(m.ty / 20)});
}

// A placement from a script's matrix object. Objects sit on whole twips: the
// translation is cut to them, toward zero, as the player stores it.
Matrix matrixFrom(Interpreter &in, Object *o)
{
    auto twips = [](double px) { return std::trunc(std::clamp(px * 20, -1e9, 1e9)); };
    Matrix m;
    m.a = finiteMember(in, o, "a", 0);
    m.b = finiteMember(in, o, "b", 0);
    m.c = finiteMember(in, o, "c", 0);
    m.d = finiteMember(in, o, "d", 0);
    m.tx = twips(finiteMember(in, o, "tx", 0));
    m.ty = twips(finiteMember(in, o, "ty", 0));
    return m;
}

Value colorTransformValue(Interpreter &in, const ColorTransform &ct)
{
    return newGeom(in, "ColorTransform", {Value(ct.rMul), Value(ct.gMul), Value(ct.bMul), Value(ct.aMul),
                                          Value(ct.rAdd), Value(ct.gAdd), Value(ct.bAdd), Value(ct.aAdd)});
}

// A colour transform from a script's ColorTransform object. The player keeps
// multipliers as signed 8.8 fixed point and offsets as 16-bit integers, so
// out-of-range values wrap round as they do with Color.setTransform.
ColorTransform colorTransformFrom(Interpreter &in, Object *o)
{
    auto wrap16 = [](double v) {
        return double(int16_t(uint16_t(int64_t(std::clamp(v, -1e15, 1e15)) & 0xFFFF)));
    };
    auto mul = [&](const char *key) { return wrap16(std::trunc(finiteMember(in, o, key, 1) * 256)) / 256; };
    auto add = [&](const char *key) { return wrap16(std::trunc(finiteMember(in, o, key, 0))); };
    ColorTransform ct;
    ct.rMul = mul("redMultiplier");
    ct.gMul = mul("greenMultiplier");
    ct.bMul = mul("blueMultiplier");
    ct.aMul = mul("alphaMultiplier");
    ct.rAdd = add("redOffset");
    ct.gAdd = add("greenOffset");
    ct.bAdd = add("blueOffset");
    ct.aAdd = add("alphaOffset");
    return ct;
}

} // namespace

void installTransformBuiltins(Interpreter &in)
{
    const Value flash = in.getMember(Value(in.global()), QStringLiteral("flash"));
    Object *geom = in.getMember(flash, QStringLiteral("geom")).asObject();
    if (!geom)
        return;

    Object *proto = in.newObject();
    FunctionObject *ctor = in.newNative([](Interpreter &, Object *, const Args &) { return Value(); });
    ctor->constructor = [proto](Interpreter &in, Object *, const Args &a) -> Value {
        // new Transform(mc): only display objects have one.
        Object *target = in.clipOf(arg(a, 0)) ? arg(a, 0).asObject() : nullptr;
        if (!target)
            return Value();
        return Value(in.make<TransformObject>(proto, target));
    };
    ctor->defineOwn(QStringLiteral("prototype"), Value(proto), DontEnum);
    proto->defineOwn(QStringLiteral("constructor"), Value(ctor), DontEnum);
    geom->defineOwn(QStringLiteral("Transform"), Value(ctor), DontEnum);

    property(
        in, proto, "matrix",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *o = targetOf(in, self);
            return o ? matrixValue(in, o->placedMatrix()) : Value();
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            Clip *o = targetOf(in, self);
            if (Object *m = arg(a, 0).asObject(); o && m)
                o->setPlacedMatrix(matrixFrom(in, m));
            return Value();
        });
    property(
        in, proto, "colorTransform",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *o = targetOf(in, self);
            return o ? colorTransformValue(in, o->scriptColorTransform()) : Value();
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            Clip *o = targetOf(in, self);
            if (Object *ct = arg(a, 0).asObject(); o && ct)
                o->setScriptColorTransform(colorTransformFrom(in, ct));
            return Value();
        });
    property(
        in, proto, "concatenatedMatrix",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *o = targetOf(in, self);
            return o ? matrixValue(in, concatenatedMatrix(*o)) : Value();
        },
        {});
    property(
        in, proto, "concatenatedColorTransform",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *o = targetOf(in, self);
            return o ? colorTransformValue(in, concatenatedColorTransform(*o)) : Value();
        },
        {});
    property(
        in, proto, "pixelBounds",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *o = targetOf(in, self);
            if (!o)
                return Value();
            // The whole pixels the object touches on the stage.
            const Rect local = o->ownBounds();
            if (isEmptyRect(local))
                return newGeom(in, "Rectangle", {Value(0), Value(0), Value(0), Value(0)});
            const Rect r = transformRect(concatenatedMatrix(*o), local);
            const double x0 = std::floor(r.xMin / 20.0), y0 = std::floor(r.yMin / 20.0);
            const double x1 = std::ceil(r.xMax / 20.0), y1 = std::ceil(r.yMax / 20.0);
            return newGeom(in, "Rectangle", {Value(x0), Value(y0), Value(x1 - x0), Value(y1 - y0)});
        },
        {});

    // The `transform` property of every display object: a new view each time
    // it is read; assigning another object's view copies its placement.
    auto get = [proto](Interpreter &in, Object *self, const Args &) -> Value {
        if (!in.clipOfObject(self))
            return Value();
        return Value(in.make<TransformObject>(proto, self));
    };
    auto set = [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *to = placedClip(in.clipOfObject(self));
        Clip *from = targetOf(in, arg(a, 0).asObject());
        if (to && from && to != from) {
            const Matrix m = from->placedMatrix();
            const ColorTransform ct = from->scriptColorTransform();
            to->setPlacedMatrix(m);
            to->setScriptColorTransform(ct);
        }
        return Value();
    };
    for (Object *p : {in.protos.movieClip, in.protos.button, in.protos.textField})
        if (p)
            property(in, p, "transform", get, set);
}

} // namespace flash::avm1
