// ASnative(category, index) hands out a built-in function by its number, and
// ASSetNative(target, category, "a,b,c", first) copies a run of them onto an
// object. The numbers name functions the player already has; the table below
// says where each one lives, and is read once, so replacing Math.abs later
// does not change what ASnative(200, 0) gives.
#include "Avm1Bindings.h"
#include "Avm1Interpreter.h"

#include <limits>

namespace flash::avm1 {

using namespace bind;

namespace {

constexpr int kMathCategory = 200;

struct NativeEntry {
    int category;
    int first;           // number of the first name
    const char *owner;   // dotted path from _global
    const char *names;   // comma separated, in number order; empty skips one
};

const NativeEntry kNatives[] = {
    {100, 0, "", "escape,unescape,parseInt,parseFloat"},
    {103, 0, "Date.prototype",
     "getFullYear,getYear,getMonth,getDate,getDay,getHours,getMinutes,getSeconds,getMilliseconds,"
     "setFullYear,setMonth,setDate,setHours,setMinutes,setSeconds,setMilliseconds,getTime,setTime,"
     "getTimezoneOffset,toString,setYear"},
    {103, 128, "Date.prototype",
     "getUTCFullYear,getUTCYear,getUTCMonth,getUTCDate,getUTCDay,getUTCHours,getUTCMinutes,getUTCSeconds,"
     "getUTCMilliseconds,setUTCFullYear,setUTCMonth,setUTCDate,setUTCHours,setUTCMinutes,setUTCSeconds,"
     "setUTCMilliseconds"},
    {kMathCategory, 0, "Math",
     "abs,min,max,sin,cos,atan2,tan,exp,log,sqrt,round,random,floor,ceil,atan,asin,acos,pow"},
};

QString key(int category, int index)
{
    return QString::number(category) + QLatin1Char(',') + QString::number(index);
}

Object *resolveOwner(Interpreter &in, const char *path)
{
    Value v(in.global());
    for (const QString &part : QString::fromLatin1(path).split(QLatin1Char('.'), Qt::SkipEmptyParts))
        v = in.getMember(v, part);
    return v.asObject();
}

// Every function the table names, keyed "category,index".
Object *buildTable(Interpreter &in)
{
    Object *table = in.newObject();
    for (const NativeEntry &e : kNatives) {
        Object *owner = resolveOwner(in, e.owner);
        const QStringList names = QString::fromLatin1(e.names).split(QLatin1Char(','));
        for (int i = 0; owner && i < names.size(); ++i) {
            const Value fn = in.getMember(Value(owner), names[i]);
            if (fn.asObject())
                table->defineOwn(key(e.category, e.first + i), fn, DontEnum);
        }
    }
    return table;
}

// A Math number without a function still converts its two operands.
Value unknownMath(Interpreter &in)
{
    return Value(in.newNative([](Interpreter &in, Object *, const Args &a) -> Value {
        for (size_t i = 0; i < a.size() && i < 2; ++i)
            in.toNumber(a[i]);
        return std::numeric_limits<double>::quiet_NaN();
    }));
}

Value lookup(Interpreter &in, Object *table, int category, int index)
{
    if (const Property *p = table->findOwn(key(category, index)))
        return p->value;
    return category == kMathCategory ? unknownMath(in) : Value();
}

} // namespace

void installNativeTable(Interpreter &in)
{
    Object *table = buildTable(in);
    FunctionObject *asNative = in.newNative([table](Interpreter &in, Object *, const Args &a) -> Value {
        return lookup(in, table, toInt32(in.toNumber(arg(a, 0))), toInt32(in.toNumber(arg(a, 1))));
    });
    // The table hangs off the function so the collector keeps it.
    asNative->defineOwn(QStringLiteral("natives"), Value(table), DontEnum | DontDelete | ReadOnly);
    in.global()->defineOwn(QStringLiteral("ASnative"), Value(asNative), DontEnum);
    method(in, in.global(), "ASSetNative", [table](Interpreter &in, Object *, const Args &a) -> Value {
        Object *target = arg(a, 0).asObject();
        const int category = toInt32(in.toNumber(arg(a, 1)));
        const QStringList names = in.toString(arg(a, 2)).split(QLatin1Char(','));
        int index = toInt32(in.toNumber(arg(a, 3)));
        for (const QString &name : names) {
            if (target && !name.isEmpty())
                in.setMember(target, name, lookup(in, table, category, index));
            ++index;
        }
        return Value();
    });
}

} // namespace flash::avm1
