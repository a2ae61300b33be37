// The script classes that change what the stage shows: the movie clip drawing
// methods, flash.display.BitmapData with attachBitmap, Color, the flash.geom
// value classes, createTextField, and loading pictures into clips.
#include "Avm1Interpreter.h"

#include "BitmapData.h"
#include "DrawingApi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace flash::avm1 {

namespace {

using Args = std::vector<Value>;

Value arg(const Args &a, size_t i) { return i < a.size() ? a[i] : Value(); }

void method(Interpreter &in, Object *target, const char *name, const NativeFunction &fn)
{
    target->defineOwn(QLatin1String(name), Value(in.newNative(fn)), DontEnum);
}

void getter(Interpreter &in, Object *target, const char *name, const NativeFunction &fn)
{
    Property &slot = target->ownSlot(QLatin1String(name));
    slot.value = Value();
    slot.getter = in.newNative(fn);
    slot.setter = nullptr;
    slot.flags = DontEnum;
}

// A package object (flash, flash.geom...) shared with whoever made it first.
Object *package(Interpreter &in, Object *parent, const char *name)
{
    const QString key = QLatin1String(name);
    if (const Property *p = parent->findOwn(key))
        if (Object *o = p->value.asObject())
            return o;
    Object *o = in.newObject();
    parent->defineOwn(key, Value(o), DontEnum);
    return o;
}

FunctionObject *defineClass(Interpreter &in, Object *owner, const char *name, Object *proto,
                            const NativeFunction &init, const NativeFunction &construct = {})
{
    FunctionObject *f = in.newNative(init);
    f->constructor = construct;
    f->defineOwn(QStringLiteral("prototype"), Value(proto), DontEnum);
    proto->defineOwn(QStringLiteral("constructor"), Value(f), DontEnum);
    owner->defineOwn(QLatin1String(name), Value(f), DontEnum);
    return f;
}

double num(Interpreter &in, const Value &v, double fallback)
{
    if (v.isUndefined())
        return fallback;
    const double n = in.toNumber(v);
    return std::isnan(n) ? fallback : n;
}

double member(Interpreter &in, Object *o, const char *name, double fallback = 0)
{
    return o ? num(in, in.getMember(Value(o), QLatin1String(name)), fallback) : fallback;
}

// Pixels to twips as the player stores drawing coordinates.
int32_t twips(double px)
{
    if (!std::isfinite(px))
        return 0;
    return int32_t(std::llround(std::clamp(px, -1e7, 1e7) * 20));
}

int toInt(Interpreter &in, const Value &v, int fallback = 0)
{
    if (v.isUndefined())
        return fallback;
    const double n = in.toNumber(v);
    if (!std::isfinite(n))
        return fallback;
    return int(std::clamp(std::trunc(n), -1e9, 1e9));
}

Rgba rgbaOf(uint32_t rgb, double alphaPercent)
{
    const double a = std::clamp(alphaPercent, 0.0, 100.0) * 255 / 100;
    return Rgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(std::lround(a))};
}

// ---------------------------------------------------------------- drawing

Drawing *drawingOf(Interpreter &in, Object *self)
{
    Clip *c = in.clipOfObject(self);
    return c ? c->drawing() : nullptr;
}

// The gradient matrix as scripts give it, in pixels, to the twips form
// shapes store (the -16384..16384 square).
std::optional<Matrix> gradientMatrix(Interpreter &in, const Value &v)
{
    Object *o = v.asObject();
    if (!o)
        return std::nullopt;
    Matrix m;
    const Value type = in.getMember(v, QStringLiteral("matrixType"));
    if (!type.isUndefined() && in.toString(type) == QLatin1String("box")) {
        const double x = member(in, o, "x"), y = member(in, o, "y");
        const double w = member(in, o, "w"), h = member(in, o, "h"), r = member(in, o, "r");
        m.a = w / 1638.4 * std::cos(r);
        m.b = h / 1638.4 * std::sin(r);
        m.c = -w / 1638.4 * std::sin(r);
        m.d = h / 1638.4 * std::cos(r);
        m.tx = (x + w / 2) * 20;
        m.ty = (y + h / 2) * 20;
    } else if (!in.getMember(v, QStringLiteral("tx")).isUndefined()) {
        // A flash.geom.Matrix.
        m.a = member(in, o, "a", 1);
        m.b = member(in, o, "b");
        m.c = member(in, o, "c");
        m.d = member(in, o, "d", 1);
        m.tx = member(in, o, "tx") * 20;
        m.ty = member(in, o, "ty") * 20;
    } else {
        // The 3x3 form: a b (c) / d e (f) / g h (i).
        m.a = member(in, o, "a");
        m.b = member(in, o, "b");
        m.c = member(in, o, "d");
        m.d = member(in, o, "e");
        m.tx = member(in, o, "g") * 20;
        m.ty = member(in, o, "h") * 20;
    }
    return m;
}

// beginGradientFill/lineGradientStyle arguments: (type, colors, alphas,
// ratios, matrix[, spreadMethod, interpolationMethod, focalPointRatio]).
// nullopt when the arguments do not make a gradient.
std::optional<FillStyle> gradientFill(Interpreter &in, const Args &a)
{
    // Extra arguments make the whole call invalid, as do stops out of 0..255.
    if (a.size() < 5 || a.size() > 8)
        return std::nullopt;
    const QString type = in.toString(a[0]);
    const bool radial = type == QLatin1String("radial");
    if (!radial && type != QLatin1String("linear"))
        return std::nullopt;
    Object *colors = a[1].asObject(), *alphas = a[2].asObject(), *ratios = a[3].asObject();
    if (!colors || !alphas || !ratios)
        return std::nullopt;
    auto length = [&](Object *o) { return toInt(in, in.getMember(Value(o), QStringLiteral("length"))); };
    const int count = length(colors);
    if (count <= 0 || length(alphas) != count || length(ratios) != count)
        return std::nullopt;
    std::optional<Matrix> matrix = gradientMatrix(in, a[4]);
    if (!matrix)
        return std::nullopt;

    FillStyle fill;
    fill.type = radial ? FillStyle::RadialGradient : FillStyle::LinearGradient;
    fill.matrix = *matrix;
    // Shapes hold at most 15 stops.
    for (int i = 0; i < std::min(count, 15); ++i) {
        const QString idx = QString::number(i);
        GradientRecord r;
        const uint32_t rgb = toUint32(in.toNumber(in.getMember(Value(colors), idx)));
        r.color = rgbaOf(rgb, num(in, in.getMember(Value(alphas), idx), 0));
        const double ratio = std::trunc(num(in, in.getMember(Value(ratios), idx), 0));
        if (ratio < 0 || ratio > 255)
            return std::nullopt;
        r.ratio = uint8_t(ratio);
        fill.gradient.records.push_back(r);
    }
    const QString spread = in.toString(arg(a, 5));
    fill.gradient.spread = spread == QLatin1String("reflect") ? Gradient::Reflect
                         : spread == QLatin1String("repeat")  ? Gradient::Repeat
                                                              : Gradient::Pad;
    fill.gradient.interpolation = in.toString(arg(a, 6)) == QLatin1String("linearRGB")
                                      ? Gradient::LinearRgb : Gradient::NormalRgb;
    if (radial && a.size() > 7) {
        const double focal = std::clamp(num(in, a[7], 0), -1.0, 1.0);
        if (focal != 0) {
            fill.type = FillStyle::FocalRadialGradient;
            fill.gradient.focalPoint = focal;
        }
    }
    return fill;
}

void installDrawing(Interpreter &in)
{
    Object *mc = in.protos.movieClip;
    method(in, mc, "beginFill", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (!d)
            return Value();
        if (arg(a, 0).isUndefined()) {
            d->setFill(std::nullopt);
            return Value();
        }
        FillStyle f;
        f.type = FillStyle::Solid;
        f.color = rgbaOf(toUint32(in.toNumber(a[0])), num(in, arg(a, 1), 100));
        d->setFill(f);
        return Value();
    });
    method(in, mc, "beginGradientFill", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (!d)
            return Value();
        // No type at all ends the fill; a type that is no gradient changes nothing.
        if (arg(a, 0).isUndefined() || a.size() < 5) {
            d->setFill(std::nullopt);
            return Value();
        }
        if (std::optional<FillStyle> f = gradientFill(in, a))
            d->setFill(*f);
        return Value();
    });
    method(in, mc, "endFill", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (Drawing *d = drawingOf(in, self))
            d->setFill(std::nullopt);
        return Value();
    });
    method(in, mc, "lineStyle", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (!d)
            return Value();
        if (arg(a, 0).isUndefined()) {
            d->setLine(std::nullopt);
            return Value();
        }
        LineStyle ls;
        const double width = std::clamp(num(in, a[0], 0), 0.0, 255.0);
        ls.width = uint16_t(twips(width));
        ls.color = rgbaOf(arg(a, 1).isUndefined() ? 0 : toUint32(in.toNumber(a[1])),
                          num(in, arg(a, 2), 100));
        ls.pixelHinting = in.toBool(arg(a, 3));
        const QString scale = arg(a, 4).isUndefined() ? QString() : in.toString(a[4]);
        ls.noHScale = scale == QLatin1String("none") || scale == QLatin1String("vertical");
        ls.noVScale = scale == QLatin1String("none") || scale == QLatin1String("horizontal");
        const QString caps = arg(a, 5).isUndefined() ? QString() : in.toString(a[5]);
        ls.startCap = ls.endCap = caps == QLatin1String("none")     ? LineStyle::NoCap
                                : caps == QLatin1String("square") ? LineStyle::SquareCap
                                                                  : LineStyle::RoundCap;
        const QString joint = arg(a, 6).isUndefined() ? QString() : in.toString(a[6]);
        ls.join = joint == QLatin1String("miter")   ? LineStyle::MiterJoin
                : joint == QLatin1String("bevel") ? LineStyle::BevelJoin
                                                  : LineStyle::RoundJoin;
        ls.miterLimit = std::clamp(num(in, arg(a, 7), 3), 1.0, 255.0);
        d->setLine(ls);
        return Value();
    });
    method(in, mc, "lineGradientStyle", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (d && d->hasLine())
            if (std::optional<FillStyle> f = gradientFill(in, a))
                d->setLineFill(*f);
        return Value();
    });
    method(in, mc, "moveTo", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (d && a.size() >= 2)
            d->moveTo(twips(in.toNumber(a[0])), twips(in.toNumber(a[1])));
        return Value();
    });
    method(in, mc, "lineTo", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (d && a.size() >= 2)
            d->lineTo(twips(in.toNumber(a[0])), twips(in.toNumber(a[1])));
        return Value();
    });
    method(in, mc, "curveTo", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (d && a.size() >= 4)
            d->curveTo(twips(in.toNumber(a[0])), twips(in.toNumber(a[1])), twips(in.toNumber(a[2])),
                       twips(in.toNumber(a[3])));
        return Value();
    });
    method(in, mc, "clear", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (Drawing *d = drawingOf(in, self))
            d->clear();
        return Value();
    });
}

// ---------------------------------------------------------------- depths, fields, loading

void installClipExtras(Interpreter &in)
{
    Object *mc = in.protos.movieClip;
    method(in, mc, "getNextHighestDepth", [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = in.clipOfObject(self);
        if (!c)
            return Value();
        int next = 0;
        for (Clip *child : c->children())
            next = std::max(next, child->depth() + 1);
        return Value(next);
    });
    method(in, mc, "getInstanceAtDepth", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = in.clipOfObject(self);
        if (!c || a.empty())
            return Value();
        const int depth = toInt(in, a[0]);
        for (Clip *child : c->children())
            if (child->depth() == depth)
                return Value(in.objectFor(child));
        return Value();
    });
    method(in, mc, "createTextField", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = in.clipOfObject(self);
        if (!c || a.size() < 6)
            return Value();
        Clip *field = c->createTextField(in.toString(a[0]), toInt(in, a[1]), num(in, a[2], 0),
                                         num(in, a[3], 0), num(in, a[4], 0), num(in, a[5], 0));
        return field ? Value(in.objectFor(field)) : Value();
    });
    method(in, mc, "loadMovie", [](Interpreter &in, Object *self, const Args &a) -> Value {
        if (in.clipOfObject(self) && !a.empty())
            in.pendingLoads.push_back({Value(), self, in.toString(a[0]), 0});
        return Value();
    });
}

// Tells the loader's listeners (through its own broadcastMessage, which a
// script may replace).
void broadcast(Interpreter &in, const Value &loader, const char *event, Args args)
{
    if (!loader.isObject())
        return;
    args.insert(args.begin(), Value(QLatin1String(event)));
    in.callMethodOf(loader, QStringLiteral("broadcastMessage"), args);
}

void installLoader(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, in.global(), "MovieClipLoader", proto,
                [](Interpreter &in, Object *self, const Args &) -> Value {
                    if (self) // the loader hears its own events
                        self->defineOwn(QStringLiteral("_listeners"), Value(in.newArray({Value(self)})), DontEnum);
                    return Value();
                });
    method(in, proto, "addListener", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Object *list = in.getMember(Value(self), QStringLiteral("_listeners")).asObject();
        if (!list || list->kind() != Object::Kind::Array || a.empty())
            return Value(false);
        auto &e = static_cast<ArrayObject *>(list)->elements;
        for (const Value &v : e)
            if (in.strictEquals(v, a[0]))
                return Value(true);
        e.push_back(a[0]);
        return Value(true);
    });
    method(in, proto, "removeListener", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Object *list = in.getMember(Value(self), QStringLiteral("_listeners")).asObject();
        if (!list || list->kind() != Object::Kind::Array || a.empty())
            return Value(false);
        auto &e = static_cast<ArrayObject *>(list)->elements;
        for (auto it = e.begin(); it != e.end(); ++it)
            if (in.strictEquals(*it, a[0])) {
                e.erase(it);
                return Value(true);
            }
        return Value(false);
    });
    method(in, proto, "broadcastMessage", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Object *list = in.getMember(Value(self), QStringLiteral("_listeners")).asObject();
        if (!list || list->kind() != Object::Kind::Array || a.empty())
            return Value();
        const QString event = in.toString(a[0]);
        const Args rest(a.begin() + 1, a.end());
        // A listener may remove itself while being told.
        const std::vector<Value> listeners = static_cast<ArrayObject *>(list)->elements;
        for (const Value &l : listeners)
            if (l.isObject())
                in.callMethodOf(l, event, rest);
        return Value();
    });
    method(in, proto, "loadClip", [](Interpreter &in, Object *self, const Args &a) -> Value {
        if (a.size() < 2)
            return Value(false);
        Clip *target = in.clipOf(a[1]);
        if (!target && !a[1].isObject()) {
            const Value t = a[1];
            if (t.isNumber())
                target = in.host().level(toInt(in, t));
            else
                target = in.resolveTarget(in.host().level(0), in.toString(t));
        }
        if (!target)
            return Value(false);
        in.pendingLoads.push_back({Value(self), in.objectFor(target), in.toString(a[0]), 0});
        return Value(true);
    });
}

// ---------------------------------------------------------------- flash.geom

Value newInstance(Interpreter &in, const char *package, const char *name, const Args &args);

void installGeom(Interpreter &in, Object *geom)
{
    auto fields = [](std::vector<const char *> names, std::vector<double> defaults) {
        return [names, defaults](Interpreter &in, Object *self, const Args &a) -> Value {
            if (!self)
                return Value();
            for (size_t i = 0; i < names.size(); ++i)
                self->setOwn(QLatin1String(names[i]), i < a.size() ? a[i] : Value(defaults[i]));
            return Value();
        };
    };
    Object *point = in.newObject();
    defineClass(in, geom, "Point", point, fields({"x", "y"}, {0, 0}));
    Object *rect = in.newObject();
    defineClass(in, geom, "Rectangle", rect, fields({"x", "y", "width", "height"}, {0, 0, 0, 0}));
    Object *matrix = in.newObject();
    defineClass(in, geom, "Matrix", matrix, fields({"a", "b", "c", "d", "tx", "ty"}, {1, 0, 0, 1, 0, 0}));
    auto box = [](bool gradient) {
        return [gradient](Interpreter &in, Object *self, const Args &a) -> Value {
            if (!self)
                return Value();
            double sx = num(in, arg(a, 0), 0), sy = num(in, arg(a, 1), 0);
            const double r = num(in, arg(a, 2), 0);
            double tx = num(in, arg(a, 3), 0), ty = num(in, arg(a, 4), 0);
            if (gradient) {
                tx += sx / 2;
                ty += sy / 2;
                sx /= 1638.4;
                sy /= 1638.4;
            }
            self->setOwn(QStringLiteral("a"), sx * std::cos(r));
            self->setOwn(QStringLiteral("b"), sy * std::sin(r));
            self->setOwn(QStringLiteral("c"), -sx * std::sin(r));
            self->setOwn(QStringLiteral("d"), sy * std::cos(r));
            self->setOwn(QStringLiteral("tx"), tx);
            self->setOwn(QStringLiteral("ty"), ty);
            return Value();
        };
    };
    method(in, matrix, "createBox", box(false));
    method(in, matrix, "createGradientBox", box(true));

    // The rest of Matrix works on the six members as they are now, so scripts
    // may change them directly between calls.
    auto read = [](Interpreter &in, Object *o) {
        Matrix m;
        m.a = member(in, o, "a", 1);
        m.b = member(in, o, "b");
        m.c = member(in, o, "c");
        m.d = member(in, o, "d", 1);
        m.tx = member(in, o, "tx");
        m.ty = member(in, o, "ty");
        return m;
    };
    auto write = [](Object *o, const Matrix &m) {
        o->setOwn(QStringLiteral("a"), m.a);
        o->setOwn(QStringLiteral("b"), m.b);
        o->setOwn(QStringLiteral("c"), m.c);
        o->setOwn(QStringLiteral("d"), m.d);
        o->setOwn(QStringLiteral("tx"), m.tx);
        o->setOwn(QStringLiteral("ty"), m.ty);
    };
    // Methods that apply another matrix after this one.
    auto after = [read, write](auto outer) {
        return [read, write, outer](Interpreter &in, Object *self, const Args &a) -> Value {
            if (self)
                write(self, outer(in, a) * read(in, self));
            return Value();
        };
    };
    method(in, matrix, "identity", [write](Interpreter &, Object *self, const Args &) -> Value {
        if (self)
            write(self, Matrix());
        return Value();
    });
    method(in, matrix, "clone", [read](Interpreter &in, Object *self, const Args &) -> Value {
        const Matrix m = read(in, self);
        return newInstance(in, "geom", "Matrix", {Value(m.a), Value(m.b), Value(m.c), Value(m.d), Value(m.tx),
                                                  Value(m.ty)});
    });
    method(in, matrix, "concat", after([read](Interpreter &in, const Args &a) {
        Object *o = arg(a, 0).asObject();
        return o ? read(in, o) : Matrix();
    }));
    method(in, matrix, "translate", after([](Interpreter &in, const Args &a) {
        return Matrix{1, 0, 0, 1, num(in, arg(a, 0), 0), num(in, arg(a, 1), 0)};
    }));
    method(in, matrix, "scale", after([](Interpreter &in, const Args &a) {
        return Matrix{num(in, arg(a, 0), 1), 0, 0, num(in, arg(a, 1), 1), 0, 0};
    }));
    method(in, matrix, "rotate", after([](Interpreter &in, const Args &a) {
        const double r = num(in, arg(a, 0), 0);
        return Matrix{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
    }));
    method(in, matrix, "invert", [read, write](Interpreter &in, Object *self, const Args &) -> Value {
        if (!self)
            return Value();
        const Matrix m = read(in, self);
        const double det = m.a * m.d - m.b * m.c;
        if (det == 0 || !std::isfinite(det)) {
            // Nothing undoes a flattening matrix: it becomes the identity.
            write(self, Matrix());
            return Value();
        }
        Matrix r;
        r.a = m.d / det;
        r.b = -m.b / det;
        r.c = -m.c / det;
        r.d = m.a / det;
        r.tx = (m.c * m.ty - m.d * m.tx) / det;
        r.ty = (m.b * m.tx - m.a * m.ty) / det;
        write(self, r);
        return Value();
    });
    auto mapPoint = [read](bool withTranslation) {
        return [read, withTranslation](Interpreter &in, Object *self, const Args &a) -> Value {
            const Matrix m = read(in, self);
            Object *p = arg(a, 0).asObject();
            const double x = member(in, p, "x"), y = member(in, p, "y");
            const double t = withTranslation ? 1 : 0;
            return newInstance(in, "geom", "Point",
                               {Value(m.a * x + m.c * y + m.tx * t), Value(m.b * x + m.d * y + m.ty * t)});
        };
    };
    method(in, matrix, "transformPoint", mapPoint(true));
    method(in, matrix, "deltaTransformPoint", mapPoint(false));
    method(in, matrix, "toString", [read](Interpreter &in, Object *self, const Args &) -> Value {
        const Matrix m = read(in, self);
        auto n = [&](double v) { return in.toString(Value(v)); };
        return Value(QStringLiteral("(a=%1, b=%2, c=%3, d=%4, tx=%5, ty=%6)")
                         .arg(n(m.a), n(m.b), n(m.c), n(m.d), n(m.tx), n(m.ty)));
    });
    Object *ct = in.newObject();
    defineClass(in, geom, "ColorTransform", ct,
                fields({"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                        "redOffset", "greenOffset", "blueOffset", "alphaOffset"},
                       {1, 1, 1, 1, 0, 0, 0, 0}));
}

QRect rectOf(Interpreter &in, const Value &v)
{
    Object *o = v.asObject();
    if (!o)
        return {};
    auto i = [&](const char *n) { return int(std::clamp(std::trunc(member(in, o, n)), -1e7, 1e7)); };
    const int w = i("width"), h = i("height");
    if (w <= 0 || h <= 0)
        return {};
    return QRect(i("x"), i("y"), w, h);
}

QPoint pointOf(Interpreter &in, const Value &v)
{
    Object *o = v.asObject();
    auto i = [&](const char *n) { return int(std::clamp(std::trunc(member(in, o, n)), -1e7, 1e7)); };
    return o ? QPoint(i("x"), i("y")) : QPoint();
}

Value newInstance(Interpreter &in, const char *package, const char *name, const Args &args)
{
    Value flash = in.getMember(Value(in.global()), QStringLiteral("flash"));
    Value pkg = in.getMember(flash, QLatin1String(package));
    return in.construct(in.getMember(pkg, QLatin1String(name)), args);
}

// ---------------------------------------------------------------- BitmapData

class BitmapDataObject : public Object {
public:
    BitmapDataObject(Object *proto, std::shared_ptr<BitmapSurface> s)
        : Object(Kind::Plain, proto), surface(std::move(s)) {}
    int64_t ownBytes() const override { return surface ? int64_t(surface->image.sizeInBytes()) : 0; }
    std::shared_ptr<BitmapSurface> surface;
};

BitmapSurface *surfaceOf(const Value &v)
{
    auto *o = dynamic_cast<BitmapDataObject *>(v.asObject());
    return o && o->surface && !o->surface->disposed ? o->surface.get() : nullptr;
}

constexpr int kMaxBitmapSide = 2880;

// A flash.geom.Matrix from a script (pixels) as a placement in twips: the
// identity when the script gives none.
Matrix scriptMatrix(Interpreter &in, const Value &v)
{
    Matrix m;
    if (Object *o = v.asObject()) {
        auto finite = [&](const char *key, double fallback) {
            const double n = member(in, o, key, fallback);
            return std::isfinite(n) ? std::clamp(n, -1e9, 1e9) : 0.0;
        };
        m.a = finite("a", 1);
        m.b = finite("b", 0);
        m.c = finite("c", 0);
        m.d = finite("d", 1);
        m.tx = finite("tx", 0) * 20;
        m.ty = finite("ty", 0) * 20;
    }
    return m;
}

// A placement in twips as a bitmap fill's matrix (bitmap pixels to twips).
Matrix scaling20(Matrix m)
{
    m.a *= 20;
    m.b *= 20;
    m.c *= 20;
    m.d *= 20;
    return m;
}

ColorTransform scriptColorTransform(Interpreter &in, Object *t)
{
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

// A blend mode by name or number; anything else is normal.
BlendMode blendModeOf(Interpreter &in, const Value &v)
{
    static const char *const names[] = {"normal", "layer", "multiply", "screen", "lighten",
                                        "darken", "difference", "add", "subtract", "invert",
                                        "alpha", "erase", "overlay", "hardlight"};
    if (v.isString()) {
        for (int i = 0; i < 14; ++i)
            if (v.asString() == QLatin1String(names[i]))
                return BlendMode(i + 1);
    } else if (v.isNumber() && std::isfinite(v.asNumber())) {
        const int n = int(v.asNumber());
        if (n >= 1 && n <= 14)
            return BlendMode(n);
    }
    return BlendMode::Normal;
}

void installBitmapData(Interpreter &in, Object *display)
{
    Object *proto = in.newObject();
    auto make = [proto](Interpreter &in, std::shared_ptr<BitmapSurface> s) -> Value {
        return Value(in.make<BitmapDataObject>(proto, std::move(s)));
    };
    FunctionObject *ctor = defineClass(
        in, display, "BitmapData", proto, [](Interpreter &, Object *, const Args &) { return Value(); },
        [make](Interpreter &in, Object *, const Args &a) -> Value {
            const int w = toInt(in, arg(a, 0)), h = toInt(in, arg(a, 1));
            if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide)
                return Value();
            in.chargeBytes(int64_t(w) * h * 4);
            auto s = std::make_shared<BitmapSurface>();
            s->transparent = arg(a, 2).isUndefined() || in.toBool(a[2]);
            s->image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            const uint32_t fill = arg(a, 3).isUndefined() ? 0xFFFFFFFFu : toUint32(in.toNumber(a[3]));
            bitmap::fillRect(*s, s->image.rect(), fill);
            return make(in, std::move(s));
        });
    method(in, ctor, "loadBitmap", [make](Interpreter &in, Object *, const Args &a) -> Value {
        const QImage img = in.host().exportedBitmap(in.toString(arg(a, 0)));
        if (img.isNull())
            return Value();
        in.chargeBytes(int64_t(img.width()) * img.height() * 4);
        auto s = std::make_shared<BitmapSurface>();
        s->image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        s->transparent = img.hasAlphaChannel();
        return make(in, std::move(s));
    });

    auto size = [](bool width) {
        return [width](Interpreter &, Object *self, const Args &) -> Value {
            BitmapSurface *s = surfaceOf(Value(self));
            return s ? Value(width ? s->image.width() : s->image.height()) : Value(-1);
        };
    };
    getter(in, proto, "width", size(true));
    getter(in, proto, "height", size(false));
    getter(in, proto, "transparent", [](Interpreter &, Object *self, const Args &) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        return s ? Value(s->transparent) : Value(-1);
    });
    getter(in, proto, "rectangle", [](Interpreter &in, Object *self, const Args &) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s)
            return Value(-1);
        return newInstance(in, "geom", "Rectangle", {Value(0), Value(0), Value(s->image.width()),
                                                       Value(s->image.height())});
    });
    auto pixel = [](bool withAlpha) {
        return [withAlpha](Interpreter &in, Object *self, const Args &a) -> Value {
            BitmapSurface *s = surfaceOf(Value(self));
            if (!s)
                return Value(-1);
            const uint32_t p = bitmap::getPixel32(*s, toInt(in, arg(a, 0), -1), toInt(in, arg(a, 1), -1));
            return withAlpha ? Value(double(int32_t(p))) : Value(double(p & 0xFFFFFF));
        };
    };
    method(in, proto, "getPixel", pixel(false));
    method(in, proto, "getPixel32", pixel(true));
    auto setPixel = [](bool withAlpha) {
        return [withAlpha](Interpreter &in, Object *self, const Args &a) -> Value {
            BitmapSurface *s = surfaceOf(Value(self));
            if (!s || a.size() < 3)
                return Value();
            const int x = toInt(in, a[0], -1), y = toInt(in, a[1], -1);
            uint32_t c = toUint32(in.toNumber(a[2]));
            if (!withAlpha) // setPixel keeps the pixel's alpha
                c = (bitmap::getPixel32(*s, x, y) & 0xFF000000u) | (c & 0xFFFFFF);
            bitmap::setPixel32(*s, x, y, c);
            return Value();
        };
    };
    method(in, proto, "setPixel", setPixel(false));
    method(in, proto, "setPixel32", setPixel(true));
    method(in, proto, "fillRect", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (s && a.size() >= 2)
            bitmap::fillRect(*s, rectOf(in, a[0]), toUint32(in.toNumber(a[1])));
        return Value();
    });
    method(in, proto, "copyPixels", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        BitmapSurface *src = surfaceOf(arg(a, 0));
        if (!s || !src || a.size() < 3)
            return Value();
        const BitmapSurface *alpha = surfaceOf(arg(a, 3));
        // mergeAlpha left out means true with an alpha bitmap, false without.
        const bool merge = a.size() >= 6 ? in.toBool(a[5]) : alpha != nullptr;
        bitmap::copyPixels(*s, *src, rectOf(in, a[1]), pointOf(in, a[2]), alpha, pointOf(in, arg(a, 4)),
                           merge);
        return Value();
    });
    method(in, proto, "perlinNoise", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s)
            return Value(-1);
        bitmap::PerlinNoise p;
        p.baseX = in.toNumber(arg(a, 0));
        p.baseY = in.toNumber(arg(a, 1));
        // Octaves past about thirty change no channel by a step; more only cost time.
        p.octaves = int(std::min<uint32_t>(toUint32(in.toNumber(arg(a, 2))), 32));
        p.seed = toInt32(in.toNumber(arg(a, 3)));
        p.stitch = in.toBool(arg(a, 4));
        p.fractal = in.toBool(arg(a, 5));
        p.channels = a.size() > 6 ? toUint32(in.toNumber(a[6])) & 0xF : 7;
        p.grayscale = in.toBool(arg(a, 7));
        if (Object *offsets = arg(a, 8).asObject()) {
            for (int i = 0; i < p.octaves; ++i) {
                Object *pt = in.getMember(Value(offsets), QString::number(i)).asObject();
                p.offsets.push_back(pt ? QPointF(member(in, pt, "x"), member(in, pt, "y")) : QPointF());
            }
        }
        // A pixel of one octave costs some 20 ns per channel: charged row by row.
        bitmap::perlinNoise(*s, p, [&in](int64_t cost) { in.chargeWork(cost * 80); });
        return Value(-1);
    });
    method(in, proto, "pixelDissolve", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s)
            return Value(-1);
        // The rectangle must carry its own x, y, width and height.
        Object *r = arg(a, 1).asObject();
        for (const char *key : {"x", "y", "width", "height"})
            if (!r || !r->findOwn(QLatin1String(key)))
                return Value(-4);
        BitmapSurface *src = surfaceOf(arg(a, 0));
        if (!src)
            return Value(-1);
        if (a.size() < 5)
            return Value(0);
        auto field = [&](const char *key) {
            const double n = in.toNumber(in.getMember(Value(r), QLatin1String(key)));
            return std::isfinite(n) ? int(std::clamp(std::trunc(n), -1e7, 1e7)) : 0;
        };
        const QRect rect(field("x"), field("y"), std::max(field("width"), 0), std::max(field("height"), 0));
        const int32_t seed = toInt32(in.toNumber(arg(a, 3)));
        const int32_t pixels = toInt32(in.toNumber(a[4]));
        const uint32_t fill = toUint32(in.toNumber(arg(a, 5)));
        return Value(double(bitmap::pixelDissolve(*s, *src, rect, pointOf(in, a[2]), seed, pixels, fill)));
    });
    method(in, proto, "colorTransform", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        Object *t = arg(a, 1).asObject();
        if (!s || !t)
            return Value();
        bitmap::colorTransform(*s, rectOf(in, a[0]), scriptColorTransform(in, t));
        return Value();
    });
    method(in, proto, "clone", [make](Interpreter &in, Object *self, const Args &) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s)
            return Value();
        return make(in, std::make_shared<BitmapSurface>(*s));
    });
    method(in, proto, "dispose", [](Interpreter &, Object *self, const Args &) -> Value {
        if (BitmapSurface *s = surfaceOf(Value(self))) {
            s->disposed = true;
            s->image = QImage();
        }
        return Value();
    });

    method(in, proto, "draw", [](Interpreter &in, Object *self, const Args &a) -> Value {
        BitmapSurface *s = surfaceOf(Value(self));
        if (!s || a.empty())
            return Value();
        const Matrix m = scriptMatrix(in, arg(a, 1));
        const ColorTransform ct = arg(a, 2).asObject() ? scriptColorTransform(in, arg(a, 2).asObject())
                                                       : ColorTransform();
        const BlendMode mode = blendModeOf(in, arg(a, 3));
        const QRect clip = arg(a, 4).asObject() ? rectOf(in, a[4]) : s->image.rect();
        RenderList list;
        if (BitmapSurface *src = surfaceOf(a[0])) {
            RenderCommand c;
            c.kind = RenderCommand::DrawBitmap;
            c.bitmap = &src->image;
            c.matrix = m;
            c.colorTransform = ct;
            c.smoothing = in.toBool(arg(a, 5));
            list.commands.push_back(c);
        } else if (Clip *o = in.clipOf(a[0]); o && o->renderContent(m, ct, list)) {
            // The object as it is inside, without its own placement.
        } else {
            return Value();
        }
        bitmap::draw(*s, std::move(list), mode, clip);
        return Value();
    });

    // Whole-bitmap operations are charged by the pixels of the bitmap they
    // work on, so that a script keeping large bitmaps busy meets the tick's
    // deadline (a clone or a copy is a new bitmap besides).
    for (const char *name : {"fillRect", "copyPixels", "pixelDissolve", "colorTransform", "clone", "draw"}) {
        auto *f = static_cast<FunctionObject *>(in.getMember(Value(proto), QLatin1String(name)).asObject());
        if (!f || !f->native)
            continue;
        const bool makesBitmap = QLatin1String(name) == QLatin1String("clone");
        f->native = [inner = f->native, makesBitmap](Interpreter &in, Object *self, const Args &a) -> Value {
            if (BitmapSurface *s = surfaceOf(Value(self))) {
                const int64_t pixels = int64_t(s->image.width()) * s->image.height();
                in.chargeWork(pixels * ScriptClock::kPixelUnits);
                if (makesBitmap)
                    in.chargeBytes(pixels * 4);
            }
            return inner(in, self, a);
        };
    }

    method(in, in.protos.movieClip, "beginBitmapFill", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Drawing *d = drawingOf(in, self);
        if (!d)
            return Value();
        auto *bmd = dynamic_cast<BitmapDataObject *>(arg(a, 0).asObject());
        if (!bmd || !bmd->surface || bmd->surface->disposed) {
            d->setFill(std::nullopt);
            return Value();
        }
        // Repeated and unsmoothed unless asked otherwise.
        const bool repeat = arg(a, 2).isUndefined() || in.toBool(a[2]);
        const bool smooth = in.toBool(arg(a, 3));
        FillStyle f;
        f.type = repeat ? (smooth ? FillStyle::RepeatingBitmap : FillStyle::NonSmoothedRepeatingBitmap)
                        : (smooth ? FillStyle::ClippedBitmap : FillStyle::NonSmoothedClippedBitmap);
        // Bitmap pixels to the clip's twips.
        f.matrix = scaling20(scriptMatrix(in, arg(a, 1)));
        f.bitmapId = 0xFFFF;
        f.image = std::shared_ptr<const QImage>(bmd->surface, &bmd->surface->image);
        d->setFill(f);
        return Value();
    });

    method(in, in.protos.movieClip, "attachBitmap", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = in.clipOfObject(self);
        auto *bmd = dynamic_cast<BitmapDataObject *>(arg(a, 0).asObject());
        if (c && bmd && a.size() >= 2)
            c->attachBitmap(bmd->surface, toInt(in, a[1]), in.toBool(arg(a, 3)));
        return Value();
    });
}

// ---------------------------------------------------------------- TextFormat

// The TextFormat members a field keeps, in pixels as scripts give them.
struct FormatKey {
    const char *name;
    Clip::TextAttribute attribute;
};
constexpr FormatKey kFormatKeys[] = {
    {"size", Clip::TextAttribute::Size},         {"color", Clip::TextAttribute::TextColor},
    {"align", Clip::TextAttribute::Align},       {"leftMargin", Clip::TextAttribute::LeftMargin},
    {"rightMargin", Clip::TextAttribute::RightMargin}, {"indent", Clip::TextAttribute::Indent},
    {"leading", Clip::TextAttribute::Leading},
};
const char *const kAlignNames[] = {"left", "right", "center", "justify"};

// The format a TextFormat object asks for: its members that are set, as
// field attributes. Pixel values round half to even, as the player stores them.
std::vector<std::pair<int, double>> formatRequest(Interpreter &in, const Value &format)
{
    std::vector<std::pair<int, double>> out;
    Object *f = format.asObject();
    if (!f)
        return out;
    for (const FormatKey &k : kFormatKeys) {
        const Value v = in.getMember(format, QLatin1String(k.name));
        if (v.isNullish())
            continue;
        double value = 0;
        if (k.attribute == Clip::TextAttribute::Align) {
            const QString name = in.toString(v);
            const auto *it = std::find_if(std::begin(kAlignNames), std::end(kAlignNames),
                                          [&](const char *n) { return name == QLatin1String(n); });
            if (it == std::end(kAlignNames))
                continue;
            value = double(it - std::begin(kAlignNames));
        } else if (k.attribute == Clip::TextAttribute::TextColor) {
            value = double(toUint32(in.toNumber(v)) & 0xFFFFFF);
        } else {
            const double n = in.toNumber(v);
            if (!std::isfinite(n))
                continue;
            value = std::nearbyint(std::clamp(n, -1e8, 1e8));
        }
        out.emplace_back(int(k.attribute), value);
    }
    return out;
}

// The font a TextFormat object names; empty when it names none.
QString formatFont(Interpreter &in, const Value &format)
{
    if (!format.asObject())
        return {};
    const Value v = in.getMember(format, QStringLiteral("font"));
    return v.isNullish() ? QString() : in.toString(v);
}

// A new TextFormat describing the field, with the pending changes applied over it.
Value describeFormat(Interpreter &in, Clip *field, const std::vector<std::pair<int, double>> &over = {},
                     const QString &fontOver = QString())
{
    const Value format = in.construct(in.getMember(Value(in.global()), QStringLiteral("TextFormat")), {});
    Object *f = format.asObject();
    if (!f)
        return format;
    f->setOwn(QStringLiteral("font"), Value(fontOver.isEmpty() ? field->textFont() : fontOver));
    for (const FormatKey &k : kFormatKeys) {
        double value = field->textAttribute(k.attribute);
        for (const auto &[attribute, v] : over)
            if (attribute == int(k.attribute))
                value = v;
        if (k.attribute == Clip::TextAttribute::Align)
            f->setOwn(QLatin1String(k.name), Value(QLatin1String(kAlignNames[std::clamp(int(value), 0, 3)])));
        else
            f->setOwn(QLatin1String(k.name), Value(value));
    }
    // What our fields never have.
    f->setOwn(QStringLiteral("underline"), Value(false));
    f->setOwn(QStringLiteral("bullet"), Value(false));
    f->setOwn(QStringLiteral("kerning"), Value(false));
    f->setOwn(QStringLiteral("url"), Value(QString()));
    f->setOwn(QStringLiteral("target"), Value(QString()));
    f->setOwn(QStringLiteral("blockIndent"), Value(0));
    f->setOwn(QStringLiteral("letterSpacing"), Value(0));
    f->setOwn(QStringLiteral("tabStops"), Value(in.newArray()));
    return format;
}

Clip *textFieldOf(Interpreter &in, Object *self)
{
    Clip *c = in.clipOfObject(self);
    return c && c->kind() == ClipKind::TextField ? c : nullptr;
}

void installTextFormat(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, in.global(), "TextFormat", proto, [](Interpreter &, Object *self, const Args &a) -> Value {
        if (!self)
            return Value();
        // (font, size, color, bold, italic, underline, url, target, align,
        // leftMargin, rightMargin, indent, leading); what is not given is null.
        static const char *const names[] = {"font", "size", "color", "bold", "italic", "underline", "url",
                                            "target", "align", "leftMargin", "rightMargin", "indent",
                                            "leading", "blockIndent", "bullet", "kerning",
                                            "letterSpacing", "tabStops"};
        for (size_t i = 0; i < std::size(names); ++i)
            self->setOwn(QLatin1String(names[i]), i < 13 && i < a.size() ? a[i] : Value::null());
        return Value();
    });

    Object *tf = in.protos.textField;
    // Our fields hold one format for all their text, so a range asks for the whole.
    method(in, tf, "getTextFormat", [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = textFieldOf(in, self);
        return c ? describeFormat(in, c) : Value();
    });
    method(in, tf, "getNewTextFormat", [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = textFieldOf(in, self);
        auto *o = dynamic_cast<ClipObject *>(self);
        return c && o ? describeFormat(in, c, o->newTextFormat, o->newTextFont) : Value();
    });
    method(in, tf, "setTextFormat", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = textFieldOf(in, self);
        if (!c || a.empty())
            return Value();
        for (const auto &[attribute, value] : formatRequest(in, a.back())) // the format comes last
            c->setTextAttribute(Clip::TextAttribute(attribute), value);
        const QString font = formatFont(in, a.back());
        if (!font.isEmpty())
            c->setTextFont(font);
        return Value();
    });
    method(in, tf, "setNewTextFormat", [](Interpreter &in, Object *self, const Args &a) -> Value {
        auto *o = dynamic_cast<ClipObject *>(self);
        if (!textFieldOf(in, self) || !o || a.empty())
            return Value();
        for (const auto &[attribute, value] : formatRequest(in, a[0])) {
            auto it = std::find_if(o->newTextFormat.begin(), o->newTextFormat.end(),
                                   [a = attribute](const auto &p) { return p.first == a; });
            if (it != o->newTextFormat.end())
                it->second = value;
            else
                o->newTextFormat.emplace_back(attribute, value);
        }
        const QString font = formatFont(in, a[0]);
        if (!font.isEmpty())
            o->newTextFont = font;
        return Value();
    });
}

// ---------------------------------------------------------------- Color

Clip *colorTarget(Interpreter &in, Object *self)
{
    const Value t = in.getMember(Value(self), QStringLiteral("target"));
    if (Clip *c = in.clipOf(t))
        return c;
    // An empty path would name the root; a Color made without a target has none.
    if (t.isNullish() || in.toString(t).isEmpty())
        return nullptr;
    return in.resolveTarget(in.host().level(0), in.toString(t));
}

void installColor(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, in.global(), "Color", proto, [](Interpreter &, Object *self, const Args &a) -> Value {
        if (self)
            self->defineOwn(QStringLiteral("target"), arg(a, 0), DontEnum);
        return Value();
    });
    method(in, proto, "setRGB", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = colorTarget(in, self);
        if (!c || a.empty())
            return Value();
        const uint32_t rgb = toUint32(in.toNumber(a[0]));
        ColorTransform ct = c->scriptColorTransform();
        ct.rMul = ct.gMul = ct.bMul = 0;
        ct.rAdd = (rgb >> 16) & 0xFF;
        ct.gAdd = (rgb >> 8) & 0xFF;
        ct.bAdd = rgb & 0xFF;
        c->setScriptColorTransform(ct);
        return Value();
    });
    method(in, proto, "getRGB", [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = colorTarget(in, self);
        if (!c)
            return Value();
        const ColorTransform ct = c->scriptColorTransform();
        // Offsets are signed; the player ORs them together as they are.
        const int32_t rgb = (int32_t(ct.rAdd) * 65536) | (int32_t(ct.gAdd) * 256) | int32_t(ct.bAdd);
        return Value(double(rgb));
    });
    method(in, proto, "setTransform", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = colorTarget(in, self);
        Object *t = arg(a, 0).asObject();
        if (!c || !t)
            return Value();
        ColorTransform ct = c->scriptColorTransform();
        // Only the keys given change; multipliers are percentages.
        // The player keeps multipliers as signed 8.8 fixed point and offsets
        // as 16-bit integers: out-of-range values wrap round.
        auto wrap16 = [](double v) { return double(int16_t(uint16_t(int64_t(v) & 0xFFFF))); };
        auto apply = [&](const char *key, double &field, bool multiplier) {
            const Value v = in.getMember(Value(t), QLatin1String(key));
            if (v.isUndefined())
                return;
            double n = in.toNumber(v);
            if (!std::isfinite(n) || std::abs(n) > 1e15)
                n = 0;
            field = multiplier ? wrap16(std::trunc(n * 256 / 100)) / 256 : wrap16(std::trunc(n));
        };
        apply("ra", ct.rMul, true);
        apply("ga", ct.gMul, true);
        apply("ba", ct.bMul, true);
        apply("aa", ct.aMul, true);
        apply("rb", ct.rAdd, false);
        apply("gb", ct.gAdd, false);
        apply("bb", ct.bAdd, false);
        apply("ab", ct.aAdd, false);
        c->setScriptColorTransform(ct);
        return Value();
    });
    method(in, proto, "getTransform", [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = colorTarget(in, self);
        if (!c)
            return Value();
        const ColorTransform ct = c->scriptColorTransform();
        Object *o = in.newObject();
        // Stored as 8.8 fixed point: what reads back is what the player keeps.
        auto mul = [](double m) { return std::trunc(m * 256) * 100 / 256; };
        o->setOwn(QStringLiteral("ra"), mul(ct.rMul));
        o->setOwn(QStringLiteral("ga"), mul(ct.gMul));
        o->setOwn(QStringLiteral("ba"), mul(ct.bMul));
        o->setOwn(QStringLiteral("aa"), mul(ct.aMul));
        o->setOwn(QStringLiteral("rb"), ct.rAdd);
        o->setOwn(QStringLiteral("gb"), ct.gAdd);
        o->setOwn(QStringLiteral("bb"), ct.bAdd);
        o->setOwn(QStringLiteral("ab"), ct.aAdd);
        return Value(o);
    });
}

} // namespace

void installDisplayBuiltins(Interpreter &in)
{
    installDrawing(in);
    installClipExtras(in);
    installLoader(in);
    installColor(in);
    installTextFormat(in);
    Object *flash = package(in, in.global(), "flash");
    installGeom(in, package(in, flash, "geom"));
    installTransformBuiltins(in);
    installBitmapData(in, package(in, flash, "display"));
}

void runPendingLoads(Interpreter &in)
{
    std::vector<Interpreter::PendingLoad> loads;
    loads.swap(in.pendingLoads);
    for (Interpreter::PendingLoad &l : loads) {
        Clip *target = in.clipOfObject(l.target);
        if (!target)
            continue;
        const Value targetV(in.objectFor(target));
        if (l.step == 0) {
            const QImage img = in.host().loadImage(l.url);
            if (img.isNull()) {
                broadcast(in, l.loader, "onLoadError", {targetV, Value(QStringLiteral("URLNotFound"))});
                continue;
            }
            broadcast(in, l.loader, "onLoadStart", {targetV});
            target->showImage(img);
            const double bytes = double(img.sizeInBytes());
            broadcast(in, l.loader, "onLoadProgress", {targetV, Value(bytes), Value(bytes)});
            broadcast(in, l.loader, "onLoadComplete", {targetV, Value(0)});
            // The init event follows once the new content has had a frame.
            if (l.loader.isObject()) {
                l.step = 1;
                in.pendingLoads.push_back(l);
            }
        } else {
            broadcast(in, l.loader, "onLoadInit", {targetV});
        }
    }
}

} // namespace flash::avm1
