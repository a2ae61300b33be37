// The flash.geom value classes: Point, Rectangle, Matrix and ColorTransform.
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include <algorithm>
#include <cmath>

namespace flash::avm1 {

using namespace bind;
using namespace displayparts;

void installGeom(Interpreter &in, Object *geom)
{
    // Makes a constructor that sets each named field from the argument at the same index, or from
    // its default. An explicitly passed undefined counts as given and stays undefined, since only
    // the argument count is checked.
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
    // Without arguments a point is (0, 0); with some, the missing ones stay undefined.
    defineClass(in, geom, "Point", point, [](Interpreter &, Object *self, const Args &a) -> Value {
        if (self) {
            self->setOwn(QStringLiteral("x"), a.empty() ? Value(0) : arg(a, 0));
            self->setOwn(QStringLiteral("y"), a.empty() ? Value(0) : arg(a, 1));
        }
        return Value();
    });
    installPointText(in, point);
    installRectangle(in, geom);
    Object *matrix = in.newObject();
    defineClass(in, geom, "Matrix", matrix, fields({"a", "b", "c", "d", "tx", "ty"}, {1, 0, 0, 1, 0, 0}));
    // createBox(scaleX, scaleY, rotation, tx, ty) combines scale and rotation with a translation.
    // The gradient variant treats the first two as a box size, centring it and scaling down: width
    // 100 at tx 0 gives tx 50 and a scale of 100/1638.4, about 0.061.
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
            // Rotation is in radians; with r = 0 this is a plain scale.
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
        // Missing or non-numeric a and d read as 1, so an object without members reads as the
        // identity. The other four use member's own default.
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
        // Writes back the product of the new matrix and the current members, so each call builds
        // on whatever the members hold at that moment.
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
        // A non-object argument concatenates the identity, which leaves the matrix unchanged.
        Object *o = arg(a, 0).asObject();
        return o ? read(in, o) : Matrix();
    }));
    method(in, matrix, "translate", after([](Interpreter &in, const Args &a) {
        return Matrix{1, 0, 0, 1, num(in, arg(a, 0), 0), num(in, arg(a, 1), 0)};
    }));
    method(in, matrix, "scale", after([](Interpreter &in, const Args &a) {
        // A missing factor is 1, so scale(2) doubles x only.
        return Matrix{num(in, arg(a, 0), 1), 0, 0, num(in, arg(a, 1), 1), 0, 0};
    }));
    method(in, matrix, "rotate", after([](Interpreter &in, const Args &a) {
        // The angle is in radians, and a missing angle means 0.
        const double r = num(in, arg(a, 0), 0);
        return Matrix{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
    }));
    method(in, matrix, "invert", [read, write](Interpreter &in, Object *self, const Args &) -> Value {
        if (!self)
            return Value();
        const Matrix m = read(in, self);
        // With a zero or non-finite determinant no inverse exists.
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
        // Translation of the inverse: for a = d = 2, tx = 10 and ty = 0, det is 4 and r.tx = (0 -
        // 2*10)/4 = -5, which undoes the move at half scale.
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
            // t is 0 for deltaTransformPoint, which drops tx and ty. With a = d = 2, tx = 10 and
            // ty = 0, the point (3, 4) maps to (16, 8), and its delta to (6, 8).
            const double t = withTranslation ? 1 : 0;
            return newInstance(in, "geom", "Point",
                               {Value(m.a * x + m.c * y + m.tx * t), Value(m.b * x + m.d * y + m.ty * t)});
        };
    };
    method(in, matrix, "transformPoint", mapPoint(true));
    method(in, matrix, "deltaTransformPoint", mapPoint(false));
    method(in, matrix, "toString", [read](Interpreter &in, Object *self, const Args &) -> Value {
        const Matrix m = read(in, self);
        // Each member is formatted with the interpreter's own number-to-string conversion.
        auto n = [&](double v) { return in.toString(Value(v)); };
        return Value(QStringLiteral("(a=%1, b=%2, c=%3, d=%4, tx=%5, ty=%6)")
                         .arg(n(m.a), n(m.b), n(m.c), n(m.d), n(m.tx), n(m.ty)));
    });
    Object *ct = in.newObject();
    // Multipliers default to 1 and offsets to 0, which leaves colours unchanged.
    defineClass(in, geom, "ColorTransform", ct,
                fields({"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                        "redOffset", "greenOffset", "blueOffset", "alphaOffset"},
                       {1, 1, 1, 1, 0, 0, 0, 0}));
}

} // namespace flash::avm1
