// Small helpers the script classes are written with: reading arguments,
// defining methods, accessors and classes on script objects.
#pragma once

#include "Avm1Interpreter.h"

#include <cmath>
#include <vector>

namespace flash::avm1::bind {

using Args = std::vector<Value>;

// The i-th argument, undefined when the call passed fewer.
inline Value arg(const Args &a, size_t i) { return i < a.size() ? a[i] : Value(); }

// A number argument or member; undefined and NaN read as the fallback.
inline double num(Interpreter &in, const Value &v, double fallback)
{
    if (v.isUndefined())
        return fallback;
    const double n = in.toNumber(v);
    return std::isnan(n) ? fallback : n;
}

inline double member(Interpreter &in, Object *o, const char *name, double fallback = 0)
{
    return o ? num(in, in.getMember(Value(o), QLatin1String(name)), fallback) : fallback;
}

inline void method(Interpreter &in, Object *target, const char *name, const NativeFunction &fn)
{
    target->defineOwn(QLatin1String(name), Value(in.newNative(fn)), DontEnum);
}

// A property read (and, with a setter, written) through native functions.
// setterLength is the length the setter function reports.
inline void accessor(Interpreter &in, Object *target, const char *name, const NativeFunction &get,
                     const NativeFunction &set = {}, int setterLength = 0)
{
    Property &slot = target->ownSlot(QLatin1String(name));
    slot.value = Value();
    slot.getter = in.newNative(get);
    slot.setter = set ? in.newNative(set, setterLength) : nullptr;
    slot.flags = DontEnum;
}

inline void getter(Interpreter &in, Object *target, const char *name, const NativeFunction &get)
{
    accessor(in, target, name, get);
}

// A read-write property whose setter takes one value.
inline void property(Interpreter &in, Object *target, const char *name, const NativeFunction &get,
                     const NativeFunction &set)
{
    accessor(in, target, name, get, set, 1);
}

// A class: the function `call` (run for Name(...)) with `construct` for new
// Name(...), its prototype, and its name on `owner`.
inline FunctionObject *defineClass(Interpreter &in, Object *owner, const char *name, Object *proto,
                                   const NativeFunction &call, const NativeFunction &construct = {})
{
    FunctionObject *f = in.newNative(call);
    f->constructor = construct;
    f->defineOwn(QStringLiteral("prototype"), Value(proto), DontEnum);
    proto->defineOwn(QStringLiteral("constructor"), Value(f), DontEnum);
    owner->defineOwn(QLatin1String(name), Value(f), DontEnum);
    return f;
}

// A package object (flash, flash.geom...) shared with whoever made it first.
inline Object *package(Interpreter &in, Object *parent, const char *name)
{
    const QString key = QLatin1String(name);
    if (const Property *p = parent->findOwn(key))
        if (Object *o = p->value.asObject())
            return o;
    Object *o = in.newObject();
    parent->defineOwn(key, Value(o), DontEnum);
    return o;
}

} // namespace flash::avm1::bind
