// The Color class: a clip's colour transform as scripts set it.
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include <algorithm>
#include <cmath>

namespace flash::avm1 {

using namespace bind;
using namespace displayparts;

namespace {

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

} // namespace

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

} // namespace flash::avm1
