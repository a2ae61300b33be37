// The global objects and functions scripts of simple movies use.
#include "Avm1Bindings.h"
#include "Avm1Interpreter.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace flash::avm1 {

using namespace bind;

namespace {

// The NaN that missing or unreadable numbers produce throughout the builtins.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QString thisString(Interpreter &in, Object *self)
{
    // A String object made with new String gives its boxed primitive; any other `this` is
    // converted as a value itself.
    if (self && self->kind() == Object::Kind::Boxed)
        return in.toString(static_cast<BoxedObject *>(self)->primitive);
    return in.toString(Value(self));
}

ArrayObject *thisArray(Object *self)
{
    // Null for anything that is not a real array, which is what sends array methods down the
    // array-like path.
    return self && self->kind() == Object::Kind::Array ? static_cast<ArrayObject *>(self) : nullptr;
}

// Array methods also work on any object that has a length and numbered
// members: they run on a copy and, when they change it, store it back.
ArrayObject *loadArrayLike(Interpreter &in, Object *self, size_t *oldLength)
{
    // The length is capped at 2^22 elements, and a non-finite or non-positive length reads as 0.
    // Fractions truncate: a length of 2.7 copies elements 0 and 1.
    const double n = in.toNumber(in.getMember(Value(self), QStringLiteral("length")));
    const size_t len = std::isfinite(n) && n > 0 ? static_cast<size_t>(std::min(n, double(1 << 22))) : 0;
    in.chargeWork(int64_t(len) * ScriptClock::kActionUnits);
    std::vector<Value> e;
    e.reserve(len);
    for (size_t i = 0; i < len; ++i)
        e.push_back(in.getMember(Value(self), QString::number(i)));
    *oldLength = len;
    return in.newArray(std::move(e));
}

// Writes the copy back index by index, deletes indices the array no longer reaches, then sets
// length. After pop on an array-like of length 5, member "4" is deleted and length becomes 4.
void storeArrayLike(Interpreter &in, Object *self, const ArrayObject *copy, size_t oldLength)
{
    const size_t n = copy->elements.size();
    for (size_t i = 0; i < n; ++i)
        in.setMember(self, QString::number(i), copy->elements[i]);
    for (size_t i = n; i < oldLength; ++i)
        in.deleteMember(self, QString::number(i));
    in.setMember(self, QStringLiteral("length"), double(n));
}

void arrayMethod(Interpreter &in, Object *proto, const char *name, bool mutates, const NativeFunction &fn)
{
    method(in, proto, name, [fn, mutates](Interpreter &in, Object *self, const Args &a) -> Value {
        // Real arrays, a null `this` and super calls run directly. Any other object is copied into
        // a temporary array first.
        if (!self || thisArray(self) || self->kind() == Object::Kind::Super)
            return fn(in, self, a);
        size_t oldLength = 0;
        ArrayObject *copy = loadArrayLike(in, self, &oldLength);
        Value r = fn(in, copy, a);
        // The copy is stored back only for methods marked as mutating, so join or slice never
        // write to the original.
        if (mutates)
            storeArrayLike(in, self, copy, oldLength);
        // Methods that return their own `this` (reverse, sort) would hand back the temporary. That
        // result is swapped for the original object.
        return r.asObject() == copy ? Value(self) : r;
    });
}

// Relative index as slice/splice take it.
size_t relIndex(Interpreter &in, const Value &v, size_t size, size_t dflt)
{
    // Undefined takes the default, while NaN gives 0. Negative values count from the end: size 5
    // with -2 gives 3, and -9 gives 0. Values past the end clamp to size, and 2.9 truncates to 2.
    if (v.isUndefined())
        return dflt;
    double n = in.toNumber(v);
    if (std::isnan(n))
        return 0;
    n = std::trunc(n);
    if (n < 0)
        n = std::max(0.0, double(size) + n);
    return static_cast<size_t>(std::min(n, double(size)));
}

QString joinArray(Interpreter &in, ArrayObject *a, const QString &sep)
{
    QString out;
    for (size_t i = 0; i < a->elements.size(); ++i) {
        if (i)
            out += sep;
        const Value &v = a->elements[i];
        // Nested arrays and objects print through their own toString.
        const QString part = v.isUndefined() ? (in.swfVersion() >= 7 ? QStringLiteral("undefined") : QString())
                                             : in.toString(v);
        in.chargeWork(2 * (int64_t(part.size()) + sep.size()) + ScriptClock::kActionUnits);
        out += part;
        // Joining stops once the text passes 2^24 characters. The element that crossed the limit
        // stays in the output.
        if (out.size() > (1 << 24))
            break;
    }
    // The result is charged at two bytes per UTF-16 unit.
    in.chargeBytes(2 * int64_t(out.size()));
    return out;
}

// Merge sort: user comparators may be inconsistent, which std::sort cannot take.
template <typename Less>
void mergeSort(std::vector<Value> &v, Less less)
{
    // Bottom-up passes merge runs of width 1, 2, 4 and so on. Each pass fills all of tmp and swaps
    // it in, so every element lands somewhere whatever the comparator answers.
    if (v.size() < 2)
        return;
    std::vector<Value> tmp(v.size());
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
            while (i < mid)
                tmp[k++] = v[i++];
            while (j < hi)
                tmp[k++] = v[j++];
        }
        v.swap(tmp);
    }
}

QString escapeText(const QString &s)
{
    // Works on UTF-8 bytes: ASCII letters and digits pass through, and every other byte becomes
    // %XX in upper-case hex. "a b" becomes "a%20b", and a character of two UTF-8 bytes becomes two
    // escapes.
    QByteArray utf = s.toUtf8();
    QString out;
    for (unsigned char c : utf) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// '+' is a space and "%XY" a byte. A broken escape is dropped as far as it
// reads: '%' and a first character that is no hex digit, or '%', a digit and
// the character after it.
QString unescapeText(const QString &s)
{
    QByteArray bytes;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('+')) {
            bytes.append(' ');
        } else if (s[i] == QLatin1Char('%')) {
            const int high = i + 1 < s.size() ? hexDigit(s[i + 1]) : -1;
            const int low = high >= 0 && i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
            if (high >= 0 && low >= 0)
                bytes.append(char(high * 16 + low));
            // Tracing "%4G": high is 4 and low fails, nothing is appended, and i moves to 'G',
            // which the loop's increment skips. Tracing "%G1": i moves to 'G' only, so '1' is
            // kept.
            i += high >= 0 ? 2 : 1;
        } else {
            // A surrogate pair is converted together, so toUtf8 sees a whole code point.
            const int n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
            bytes.append(s.mid(i, n).toUtf8());
            i += n - 1;
        }
    }
    // The collected bytes are read as UTF-8, so "%C3%A9" gives one character.
    return QString::fromUtf8(bytes);
}

bool unwatch(Object *o, const QString &name)
{
    const Object::Watcher *w = o->watcherFor(name);
    if (!w)
        return false;
    // The watcher pointer is turned back into an index to erase it; the result says whether one
    // was found.
    o->watchers.erase(o->watchers.begin() + (w - o->watchers.data()));
    return true;
}

// Digits of `radix` from `at` on; NaN when there are none.
double parseDigits(const QString &s, int at, int radix)
{
    double v = 0;
    int digits = 0;
    for (int i = at; i < s.size(); ++i) {
        const ushort u = s[i].unicode();
        int d = -1;
        // Letters of either case are digits 10 to 35. Reading stops at the first character outside
        // the radix: "12z" in radix 10 gives 12, and "z" gives NaN.
        if (u >= '0' && u <= '9') d = u - '0';
        else if (u >= 'a' && u <= 'z') d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'Z') d = u - 'A' + 10;
        if (d < 0 || d >= radix)
            break;
        v = v * radix + d;
        ++digits;
    }
    return digits ? v : kNaN;
}

// Spaces, then at most one sign; returns -1 for "-", 1 otherwise.
int skipSpaceAndSign(const QString &s, int &at)
{
    while (at < s.size() && s[at].isSpace())
        ++at;
    if (at < s.size() && (s[at] == QLatin1Char('-') || s[at] == QLatin1Char('+')))
        return s[at++] == QLatin1Char('-') ? -1 : 1;
    return 1;
}

bool isSign(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('+'); }

// parseInt as the player reads it: a radix given must be 2..36 (whatever
// value is passed, undefined included). "0x" at the very start is skipped and
// means hex unless a radix says otherwise (a sign may follow it); a sign
// before "0x" skips the sign and the zero and is ignored. Without a radix, a
// string of a leading zero and octal digits only is octal. Otherwise spaces,
// a sign and the digits.
double parseIntText(const QString &s, const Value &radixV, bool hasRadix, Interpreter &in)
{
    int radix = 0;
    if (hasRadix) {
        // A radix given as undefined converts to 0 and so returns NaN, as the comment above says.
        radix = toInt32(in.toNumber(radixV));
        if (radix < 2 || radix > 36)
            return kNaN;
    }
    auto hexAt = [&s](int i) {
        return s.size() > i + 1 && s[i] == QLatin1Char('0') && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'));
    };
    int at = 0;
    if (hexAt(0)) {
        at = 2;
        const int sign = skipSpaceAndSign(s, at);
        // Tracing "0x1A" gives 26, and "0x-1A" gives -26, since the sign is read after the prefix.
        return sign * parseDigits(s, at, radix ? radix : 16);
    }
    if (!s.isEmpty() && isSign(s[0]) && hexAt(1))
        return parseDigits(s, 2, radix ? radix : 16);
    if (!radix) {
        const int start = !s.isEmpty() && isSign(s[0]) ? 1 : 0;
        // Octal needs a leading zero followed only by digits 0-7. "017" gives 15 and "-017" gives
        // -15. "09" and "012a" are not octal and read in decimal as 9 and 12. A lone "0" skips
        // this test.
        bool octal = s.size() > start + 1 && s[start] == QLatin1Char('0');
        for (int i = start + 1; octal && i < s.size(); ++i)
            octal = s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('7');
        if (octal)
            return (s[0] == QLatin1Char('-') ? -1 : 1) * parseDigits(s, start, 8);
    }
    // Leading spaces are skipped only here, so " 017" reads in decimal as 17 and " 0x10" as 0.
    const int sign = skipSpaceAndSign(s, at);
    return sign * parseDigits(s, at, radix ? radix : 10);
}

Clip *thisClip(Interpreter &in, Object *self) { return in.clipOfObject(self); }

int timerFromArgs(Interpreter &in, const Args &a, bool repeat)
{
    Interpreter::Timer t;
    size_t i = 0;
    t.function = arg(a, 0);
    // Two call forms: (function, interval, args…) or (object, method name, interval, args…), where
    // the interval's index depends on which form was used.
    if (t.function.isObject() && t.function.asObject()->kind() != Object::Kind::Function) {
        t.method = in.toString(arg(a, 1));
        i = 2;
    } else {
        i = 1;
    }
    // A null or undefined callback makes no timer, and the caller returns undefined.
    if (t.function.isNullish())
        return -1;
    // A negative or NaN interval becomes 0.
    t.interval = std::max(0.0, in.toNumber(arg(a, i)));
    if (std::isnan(t.interval))
        t.interval = 0;
    for (size_t k = i + 1; k < a.size(); ++k)
        t.args.push_back(a[k]);
    t.repeat = repeat;
    // The first run is at least 1 ms away, so an interval of 0 fires one millisecond later.
    t.next = in.host().timerMs() + std::max(t.interval, 1.0);
    // Ids come from a counter that only grows; the timer is stored under its id so clearInterval
    // can find it.
    t.id = in.nextTimerId++;
    in.timers[t.id] = t;
    return t.id;
}

// Object and its prototype's methods.
void installObject(Interpreter &in)
{
    auto &p = in.protos;
    Object *g = in.global();
    defineClass(in, in.global(), "Object", p.object,
          [](Interpreter &in, Object *self, const Args &a) -> Value {
              // Called with a value that converts to an object, that object is the result.
              // Otherwise a plain `this` (new Object()) is kept, and anything else gets a fresh
              // object.
              Object *o = a.empty() ? nullptr : in.toObject(a[0]);
              if (o)
                  return Value(o);
              return self && self->kind() == Object::Kind::Plain ? Value(self) : Value(in.newObject());
          });
    method(in, p.object, "toString", [](Interpreter &, Object *self, const Args &) -> Value {
        if (self && self->kind() == Object::Kind::Function)
            return QStringLiteral("[type Function]");
        return QStringLiteral("[object Object]");
    });
    method(in, p.object, "valueOf", [](Interpreter &, Object *self, const Args &) { return Value(self); });
    method(in, p.object, "hasOwnProperty", [](Interpreter &in, Object *self, const Args &a) -> Value {
        return Value(self && self->findOwn(in.toString(arg(a, 0))) != nullptr);
    });
    method(in, p.object, "isPropertyEnumerable", [](Interpreter &in, Object *self, const Args &a) -> Value {
        const Property *prop = self ? self->findOwn(in.toString(arg(a, 0))) : nullptr;
        return Value(prop && !(prop->flags & DontEnum));
    });
    method(in, p.object, "isPrototypeOf", [](Interpreter &, Object *self, const Args &a) -> Value {
        Object *o = arg(a, 0).asObject();
        // Starts from the argument's prototype, so o.isPrototypeOf(o) is false unless the chain
        // leads back. The guard stops after 256 links, so a cyclic chain cannot loop forever.
        for (int guard = 0; o && guard < 256; ++guard) {
            o = o->proto;
            if (o == self)
                return Value(true);
        }
        return Value(false);
    });
    method(in, p.object, "addProperty", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString name = in.toString(arg(a, 0));
        Object *getter = arg(a, 1).asObject();
        Object *setter = arg(a, 2).asObject();
        // A name and a function getter are required. A setter that is not a function is stored as
        // null.
        if (!self || name.isEmpty() || !getter || getter->kind() != Object::Kind::Function)
            return Value(false);
        Property &slot = self->ownSlot(name);
        // The slot's stored value is cleared when the getter is installed.
        slot.value = Value();
        slot.getter = getter;
        slot.setter = setter && setter->kind() == Object::Kind::Function ? setter : nullptr;
        return Value(true);
    });
    method(in, p.object, "watch", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Object *callback = arg(a, 1).asObject();
        if (!self || a.empty() || !callback || callback->kind() != Object::Kind::Function)
            return Value(false);
        const QString name = in.toString(a[0]);
        // A name has at most one watcher: any existing one is removed before the new one, with its
        // user data, is added.
        unwatch(self, name);
        self->watchers.push_back({name, callback, arg(a, 2)});
        return Value(true);
    });
    method(in, p.object, "unwatch", [](Interpreter &in, Object *self, const Args &a) -> Value {
        return Value(self && !a.empty() && unwatch(self, in.toString(a[0])));
    });
    // Object.registerClass(linkageName, constructor): a static of Object.
    if (Object *objectCtor = in.getMember(Value(g), QStringLiteral("Object")).asObject())
        method(in, objectCtor, "registerClass", [](Interpreter &in, Object *, const Args &a) -> Value {
            if (a.size() < 2)
                return Value(false);
            // Whatever the interpreter's registerClass reports is returned, and fewer than two
            // arguments gives false.
            return Value(in.registerClass(in.toString(a[0]), a[1]));
        });
}

// Function.prototype.call and apply.
void installFunction(Interpreter &in)
{
    auto &p = in.protos;
    // Called as a function, Function gives back its first argument, or a bare
    // object (no prototype at all) without one.
    defineClass(
        in, in.global(), "Function", p.function,
        [](Interpreter &in, Object *, const Args &a) {
            return a.empty() ? Value(in.make<Object>(Object::Kind::Plain, nullptr)) : a[0];
        },
        [](Interpreter &, Object *self, const Args &) { return Value(self); });
    method(in, p.function, "call", [](Interpreter &in, Object *self, const Args &a) -> Value {
        // The first argument is `this`, and a null or undefined one calls with no `this`. The rest
        // are the arguments.
        Args rest(a.size() > 1 ? a.begin() + 1 : a.end(), a.end());
        Object *thisObject = arg(a, 0).isNullish() ? nullptr : in.toObject(arg(a, 0));
        return in.call(Value(self), thisObject, rest);
    });
    method(in, p.function, "apply", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Args rest;
        // Only a real array supplies arguments; any other second argument, array-like or not,
        // calls with none.
        if (ArrayObject *list = thisArray(arg(a, 1).asObject()))
            rest = list->elements;
        Object *thisObject = arg(a, 0).isNullish() ? nullptr : in.toObject(arg(a, 0));
        return in.call(Value(self), thisObject, rest);
    });
}

// Array, its constants and the methods that add, remove and join elements.
void installArray(Interpreter &in)
{
    auto &p = in.protos;
    auto makeArray = [](Interpreter &in, Object *, const Args &a) -> Value {
        // A single number n in [0, 2^22) makes n undefined slots (2.5 gives 2). A single number
        // outside that range, such as -1 or 5e6, makes an empty array. Array("3") gives ["3"].
        // Call and new behave the same.
        if (a.size() == 1 && a[0].isNumber()) {
            double n = a[0].asNumber();
            std::vector<Value> e;
            if (n >= 0 && n < (1 << 22)) {
                in.chargeBytes(int64_t(n) * int64_t(sizeof(Value)));
                e.resize(static_cast<size_t>(n));
            }
            return Value(in.newArray(std::move(e)));
        }
        return Value(in.newArray(a));
    };
    FunctionObject *arrayCtor = defineClass(in, in.global(), "Array", p.array, makeArray, makeArray);
    // These flag bits are the ones sort tests: 1 case-insensitive, 2 descending, 16 numeric.
    arrayCtor->defineOwn(QStringLiteral("CASEINSENSITIVE"), 1, DontEnum);
    arrayCtor->defineOwn(QStringLiteral("DESCENDING"), 2, DontEnum);
    arrayCtor->defineOwn(QStringLiteral("UNIQUESORT"), 4, DontEnum);
    arrayCtor->defineOwn(QStringLiteral("RETURNINDEXEDARRAY"), 8, DontEnum);
    arrayCtor->defineOwn(QStringLiteral("NUMERIC"), 16, DontEnum);
    arrayMethod(in, p.array, "push", true, [](Interpreter &, Object *self, const Args &a) -> Value {
        ArrayObject *arr = thisArray(self);
        if (!arr)
            return Value();
        // Values past 2^22 elements are dropped without notice; the result is the new length.
        for (const Value &v : a)
            if (arr->elements.size() < (1u << 22))
                arr->elements.push_back(v);
        return double(arr->elements.size());
    });
    arrayMethod(in, p.array, "pop", true, [](Interpreter &, Object *self, const Args &) -> Value {
        ArrayObject *arr = thisArray(self);
        if (!arr || arr->elements.empty())
            return Value();
        Value v = arr->elements.back();
        arr->elements.pop_back();
        return v;
    });
    arrayMethod(in, p.array, "shift", true, [](Interpreter &in, Object *self, const Args &) -> Value {
        ArrayObject *arr = thisArray(self);
        // Removing the first element moves every other one, so the cost is charged in proportion
        // to the length.
        if (arr)
            in.chargeWork(int64_t(arr->elements.size()) * int64_t(sizeof(Value)));
        if (!arr || arr->elements.empty())
            return Value();
        Value v = arr->elements.front();
        arr->elements.erase(arr->elements.begin());
        return v;
    });
    arrayMethod(in, p.array, "unshift", true, [](Interpreter &in, Object *self, const Args &a) -> Value {
        ArrayObject *arr = thisArray(self);
        if (arr)
            in.chargeWork(int64_t(arr->elements.size()) * int64_t(sizeof(Value)));
        if (!arr)
            return Value();
        // The arguments go in front in their given order: [3].unshift(1, 2) gives [1, 2, 3].
        arr->elements.insert(arr->elements.begin(), a.begin(), a.end());
        return double(arr->elements.size());
    });
    auto join = [](Interpreter &in, Object *self, const Args &a) -> Value {
        ArrayObject *arr = thisArray(self);
        if (!arr)
            return QString();
        // Only a missing or undefined separator means ","; anything else, null included, converts
        // to a string.
        QString sep = arg(a, 0).isUndefined() ? QStringLiteral(",") : in.toString(a[0]);
        return joinArray(in, arr, sep);
    };
    arrayMethod(in, p.array, "join", false, join);
    method(in, p.array, "toString", [](Interpreter &in, Object *self, const Args &) -> Value {
        ArrayObject *arr = thisArray(self);
        // Not routed through arrayMethod, so an array-like object prints as "[object Object]"
        // rather than joined.
        return arr ? Value(joinArray(in, arr, QStringLiteral(","))) : Value(QStringLiteral("[object Object]"));
    });
}

// The Array methods that reorder, cut and combine arrays.
void installArrayReordering(Interpreter &in)
{
    auto &p = in.protos;
    arrayMethod(in, p.array, "reverse", true, [](Interpreter &in, Object *self, const Args &) -> Value {
        ArrayObject *arr = thisArray(self);
        if (arr)
            in.chargeWork(int64_t(arr->elements.size()) * int64_t(sizeof(Value)));
        if (arr)
            std::reverse(arr->elements.begin(), arr->elements.end());
        return Value(self);
    });
    arrayMethod(in, p.array, "concat", false, [](Interpreter &in, Object *self, const Args &a) -> Value {
        ArrayObject *arr = thisArray(self);
        std::vector<Value> e = arr ? arr->elements : std::vector<Value>();
        in.chargeBytes(int64_t(e.size()) * int64_t(sizeof(Value)));
        for (const Value &v : a) {
            // Only real arrays are flattened, and only one level deep; other values are appended
            // as they are.
            if (ArrayObject *other = thisArray(v.asObject())) {
                in.chargeBytes(int64_t(other->elements.size()) * int64_t(sizeof(Value)));
                e.insert(e.end(), other->elements.begin(), other->elements.end());
            } else {
                e.push_back(v);
            }
            // Stops after the result passes 2^22 elements, but the last array added is kept whole.
            if (e.size() > (1u << 22))
                break;
        }
        return Value(in.newArray(std::move(e)));
    });
    arrayMethod(in, p.array, "slice", false, [](Interpreter &in, Object *self, const Args &a) -> Value {
        ArrayObject *arr = thisArray(self);
        if (!arr)
            return Value(in.newArray());
        size_t n = arr->elements.size();
        // [1, 2, 3, 4].slice(-2) gives from 2 and to 4, so [3, 4]. When from is not below to the
        // result is empty.
        size_t from = relIndex(in, arg(a, 0), n, 0), to = relIndex(in, arg(a, 1), n, n);
        std::vector<Value> e;
        if (from < to) {
            in.chargeBytes(int64_t(to - from) * int64_t(sizeof(Value)));
            e.assign(arr->elements.begin() + from, arr->elements.begin() + to);
        }
        return Value(in.newArray(std::move(e)));
    });
    arrayMethod(in, p.array, "splice", true, [](Interpreter &in, Object *self, const Args &a) -> Value {
        ArrayObject *arr = thisArray(self);
        if (arr)
            in.chargeWork(int64_t(arr->elements.size()) * int64_t(sizeof(Value)));
        if (!arr || a.empty())
            return Value();
        size_t n = arr->elements.size();
        size_t from = relIndex(in, a[0], n, 0);
        size_t cnt = n - from;
        if (a.size() > 1) {
            double c = in.toNumber(a[1]);
            // A count that is NaN or negative removes nothing; one past the end is clamped. [a, b,
            // c, d].splice(1, 2, x) returns [b, c] and leaves [a, x, d].
            cnt = std::isnan(c) || c < 0 ? 0 : static_cast<size_t>(std::min(c, double(n - from)));
        }
        std::vector<Value> removed(arr->elements.begin() + from, arr->elements.begin() + from + cnt);
        arr->elements.erase(arr->elements.begin() + from, arr->elements.begin() + from + cnt);
        if (a.size() > 2)
            arr->elements.insert(arr->elements.begin() + from, a.begin() + 2, a.end());
        return Value(in.newArray(std::move(removed)));
    });
    arrayMethod(in, p.array, "sort", true, [](Interpreter &in, Object *self, const Args &a) -> Value {
        ArrayObject *arr = thisArray(self);
        if (!arr)
            return Value();
        Value cmp;
        int flags = 0;
        // A function in first place takes the flags from the second argument; otherwise the first
        // argument is the flags.
        if (!a.empty() && a[0].isObject() && a[0].asObject()->kind() == Object::Kind::Function) {
            cmp = a[0];
            flags = toInt32(in.toNumber(arg(a, 1)));
        } else if (!a.empty()) {
            flags = toInt32(in.toNumber(a[0]));
        }
        const bool descending = flags & 2, numeric = flags & 16, noCase = flags & 1;
        // Sorting works on a copy assigned back at the end, so changes a comparator makes to the
        // array during the sort are overwritten.
        std::vector<Value> v = arr->elements;
        in.chargeBytes(2 * int64_t(v.size()) * int64_t(sizeof(Value)));
        mergeSort(v, [&](const Value &x, const Value &y) {
            in.chargeWork(ScriptClock::kActionUnits);
            bool less;
            if (cmp.isObject()) {
                // With a comparator only its sign is used, and the descending, numeric and case
                // flags are not applied.
                less = in.toNumber(in.call(cmp, nullptr, {x, y})) < 0;
                return less;
            }
            if (numeric) {
                less = in.toNumber(x) < in.toNumber(y);
            } else {
                QString sx = in.toString(x), sy = in.toString(y);
                // For string ordering undefined always reads as "undefined", whatever the version
                // prints elsewhere.
                if (x.isUndefined()) sx = QStringLiteral("undefined");
                if (y.isUndefined()) sy = QStringLiteral("undefined");
                less = noCase ? sx.compare(sy, Qt::CaseInsensitive) < 0 : sx < sy;
                if (descending)
                    less = noCase ? sy.compare(sx, Qt::CaseInsensitive) < 0 : sy < sx;
                return less;
            }
            // Only numeric sorts reach this line; descending compares the numbers with the
            // operands swapped.
            return descending ? in.toNumber(y) < in.toNumber(x) : less;
        });
        if (flags & 8) {
            // Indices instead of a sorted array: not needed by simple movies; sort in place.
        }
        arr->elements = std::move(v);
        return Value(self);
    });
}

// String and its methods.
void installString(Interpreter &in)
{
    auto &p = in.protos;
    defineClass(in, in.global(), "String", p.string,
          [](Interpreter &in, Object *, const Args &a) -> Value { return a.empty() ? QString() : in.toString(a[0]); },
          [](Interpreter &in, Object *, const Args &a) -> Value {
              return Value(boxString(in, a.empty() ? QString() : in.toString(a[0])));
          });
    // fromCharCode is a static on the String constructor.
    in.global()->findOwn(QStringLiteral("String"))->value.asObject()->defineOwn(
        QStringLiteral("fromCharCode"),
        Value(in.newNative([](Interpreter &in, Object *, const Args &a) -> Value {
            QString s;
            for (const Value &v : a)
                s += QChar(char16_t(toUint32(in.toNumber(v)) & 0xFFFF));
            return s;
        })),
        DontEnum);
    method(in, p.string, "toString", [](Interpreter &in, Object *self, const Args &) -> Value { return thisString(in, self); });
    method(in, p.string, "valueOf", [](Interpreter &in, Object *self, const Args &) -> Value { return thisString(in, self); });
    method(in, p.string, "charAt", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString s = thisString(in, self);
        double i = in.toNumber(arg(a, 0));
        // A fractional index truncates (1.9 reads character 1). An index out of range gives "",
        // and charCodeAt gives NaN.
        if (std::isnan(i) || i < 0 || i >= s.size())
            return QString();
        return QString(s[int(i)]);
    });
    method(in, p.string, "charCodeAt", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString s = thisString(in, self);
        double i = in.toNumber(arg(a, 0));
        if (std::isnan(i) || i < 0 || i >= s.size())
            return kNaN;
        return double(s[int(i)].unicode());
    });
    method(in, p.string, "concat", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString s = thisString(in, self);
        for (const Value &v : a)
            s = in.concatStrings(s, in.toString(v));
        return s;
    });
    method(in, p.string, "indexOf", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString s = thisString(in, self);
        double from = a.size() > 1 ? in.toNumber(a[1]) : 0;
        // A NaN or negative start searches from 0; a start past the end returns -1 without
        // searching.
        if (std::isnan(from) || from < 0)
            from = 0;
        if (from > s.size())
            return -1;
        return double(s.indexOf(in.toString(arg(a, 0)), int(from)));
    });
    method(in, p.string, "lastIndexOf", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString s = thisString(in, self);
        double from = a.size() > 1 ? in.toNumber(a[1]) : double(s.size());
        // A missing, NaN or too-large start searches from the end; a negative start returns -1.
        if (std::isnan(from) || from > s.size())
            from = s.size();
        if (from < 0)
            return -1;
        return double(s.lastIndexOf(in.toString(arg(a, 0)), int(from)));
    });
    method(in, p.string, "slice", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString s = thisString(in, self);
        size_t from = relIndex(in, arg(a, 0), s.size(), 0), to = relIndex(in, arg(a, 1), s.size(), s.size());
        return from < to ? s.mid(int(from), int(to - from)) : QString();
    });
    method(in, p.string, "substring", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString s = thisString(in, self);
        auto clampIndex = [&](const Value &v, double dflt) {
            double n = v.isUndefined() ? dflt : in.toNumber(v);
            // Negative or NaN bounds become 0, and reversed bounds swap: "hello".substring(3, 1)
            // gives "el".
            if (std::isnan(n) || n < 0) n = 0;
            return int(std::min(n, double(s.size())));
        };
        int from = clampIndex(arg(a, 0), 0), to = clampIndex(arg(a, 1), s.size());
        if (from > to)
            std::swap(from, to);
        return s.mid(from, to - from);
    });
    method(in, p.string, "substr", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString s = thisString(in, self);
        // The start counts from the end when negative: "hello".substr(-3, 2) gives "ll". A length
        // of 0, below 0 or NaN gives "".
        size_t from = relIndex(in, arg(a, 0), s.size(), 0);
        double len = arg(a, 1).isUndefined() ? double(s.size()) : in.toNumber(arg(a, 1));
        if (std::isnan(len) || len <= 0)
            return QString();
        return s.mid(int(from), int(std::min(len, double(s.size()))));
    });
    method(in, p.string, "split", [](Interpreter &in, Object *self, const Args &a) -> Value {
        QString s = thisString(in, self);
        std::vector<Value> parts;
        // Every character may become a part of its own.
        in.chargeBytes(int64_t(s.size()) * (2 + int64_t(sizeof(Value)) + 32));
        // With no separator the whole string is the single element. An empty separator splits
        // every UTF-16 unit apart.
        if (arg(a, 0).isUndefined()) {
            parts.push_back(s);
        } else {
            QString sep = in.toString(a[0]);
            if (sep.isEmpty()) {
                for (QChar c : s)
                    parts.push_back(QString(c));
            } else {
                for (const QString &part : s.split(sep))
                    parts.push_back(part);
            }
        }
        if (a.size() > 1 && !a[1].isUndefined()) {
            double limit = in.toNumber(a[1]);
            // The limit only shortens: "a,b,c".split(",", 2) gives [a, b]. A limit at or above the
            // count, negative or NaN leaves the parts as they are.
            if (!std::isnan(limit) && limit >= 0 && limit < parts.size())
                parts.resize(static_cast<size_t>(limit));
        }
        return Value(in.newArray(std::move(parts)));
    });
    method(in, p.string, "toUpperCase", [](Interpreter &in, Object *self, const Args &) -> Value { return thisString(in, self).toUpper(); });
    method(in, p.string, "toLowerCase", [](Interpreter &in, Object *self, const Args &) -> Value { return thisString(in, self).toLower(); });
}

// Number (with its constants) and Boolean.
void installNumberAndBoolean(Interpreter &in)
{
    auto &p = in.protos;
    FunctionObject *numberCtor = defineClass(in, in.global(), "Number", p.number,
          [](Interpreter &in, Object *, const Args &a) -> Value { return a.empty() ? 0.0 : in.toNumber(a[0]); },
          [](Interpreter &in, Object *, const Args &a) -> Value {
              return Value(in.make<BoxedObject>(in.protos.number, Value(a.empty() ? 0.0 : in.toNumber(a[0]))));
          });
    numberCtor->defineOwn(QStringLiteral("MAX_VALUE"), std::numeric_limits<double>::max(), DontEnum | ReadOnly);
    numberCtor->defineOwn(QStringLiteral("MIN_VALUE"), std::numeric_limits<double>::denorm_min(), DontEnum | ReadOnly);
    numberCtor->defineOwn(QStringLiteral("NaN"), kNaN, DontEnum | ReadOnly);
    numberCtor->defineOwn(QStringLiteral("POSITIVE_INFINITY"), std::numeric_limits<double>::infinity(), DontEnum | ReadOnly);
    numberCtor->defineOwn(QStringLiteral("NEGATIVE_INFINITY"), -std::numeric_limits<double>::infinity(), DontEnum | ReadOnly);
    auto boxedNumber = [](Interpreter &in, Object *self) {
        if (self && self->kind() == Object::Kind::Boxed)
            return in.toNumber(static_cast<BoxedObject *>(self)->primitive);
        // Number methods on anything that is not a boxed value read NaN.
        return kNaN;
    };
    method(in, p.number, "toString", [boxedNumber](Interpreter &in, Object *self, const Args &a) -> Value {
        double n = boxedNumber(in, self);
        int radix = arg(a, 0).isUndefined() ? 10 : toInt32(in.toNumber(a[0]));
        return numberToRadixString(n, radix);
    });
    method(in, p.number, "valueOf", [boxedNumber](Interpreter &in, Object *self, const Args &) -> Value { return boxedNumber(in, self); });
    defineClass(in, in.global(), "Boolean", p.boolean,
          [](Interpreter &in, Object *, const Args &a) -> Value { return a.empty() ? Value() : Value(in.toBool(a[0])); },
          [](Interpreter &in, Object *, const Args &a) -> Value {
              return Value(in.make<BoxedObject>(in.protos.boolean, Value(!a.empty() && in.toBool(a[0]))));
          });
    auto boxedBool = [](Object *self) {
        // Only a boxed boolean primitive that is true reads as true; every other `this` reads
        // false.
        return self && self->kind() == Object::Kind::Boxed && static_cast<BoxedObject *>(self)->primitive.isBool() &&
               static_cast<BoxedObject *>(self)->primitive.asBool();
    };
    method(in, p.boolean, "toString", [boxedBool](Interpreter &, Object *self, const Args &) -> Value {
        return boxedBool(self) ? QStringLiteral("true") : QStringLiteral("false");
    });
    method(in, p.boolean, "valueOf", [boxedBool](Interpreter &, Object *self, const Args &) -> Value { return Value(boxedBool(self)); });
}

// Every Math function converts its first two arguments, in order, whether it
// uses them or not (their valueOf runs); a missing one reads as NaN.
std::pair<double, double> mathOperands(Interpreter &in, const Args &a)
{
    const double x = a.empty() ? kNaN : in.toNumber(a[0]);
    const double y = a.size() < 2 ? kNaN : in.toNumber(a[1]);
    return {x, y};
}

// The Math object.
void installMath(Interpreter &in)
{
    Object *g = in.global();
    Object *math = in.newObject();
    g->defineOwn(QStringLiteral("Math"), Value(math), DontEnum);
    const std::pair<const char *, double> constants[] = {
        {"E", M_E}, {"LN10", M_LN10}, {"LN2", M_LN2}, {"LOG10E", M_LOG10E}, {"LOG2E", M_LOG2E},
        {"PI", M_PI}, {"SQRT1_2", M_SQRT1_2}, {"SQRT2", M_SQRT2}};
    for (const auto &[name, v] : constants)
        math->defineOwn(QLatin1String(name), v, DontEnum | DontDelete | ReadOnly);
    using Unary = double (*)(double);
    const std::pair<const char *, Unary> unary[] = {
        {"abs", [](double x) { return std::fabs(x); }}, {"acos", [](double x) { return std::acos(x); }},
        {"asin", [](double x) { return std::asin(x); }}, {"atan", [](double x) { return std::atan(x); }},
        {"ceil", [](double x) { return std::ceil(x); }}, {"cos", [](double x) { return std::cos(x); }},
        {"exp", [](double x) { return std::exp(x); }}, {"floor", [](double x) { return std::floor(x); }},
        {"log", [](double x) { return std::log(x); }}, {"round", [](double x) { return std::floor(x + 0.5); }},
        {"sin", [](double x) { return std::sin(x); }}, {"sqrt", [](double x) { return std::sqrt(x); }},
        {"tan", [](double x) { return std::tan(x); }}};
    for (const auto &[name, f] : unary) {
        Unary fn = f;
        method(in, math, name, [fn](Interpreter &in, Object *, const Args &a) -> Value {
            // With no arguments the result is NaN and nothing is converted. Otherwise both of the
            // first two arguments are converted, although only the first is used.
            return a.empty() ? kNaN : fn(mathOperands(in, a).first);
        });
    }
    using Binary = double (*)(double, double);
    const std::pair<const char *, Binary> binary[] = {
        {"atan2", [](double y, double x) { return std::atan2(y, x); }},
        {"pow", [](double x, double y) { return std::pow(x, y); }}};
    for (const auto &[name, f] : binary) {
        Binary fn = f;
        method(in, math, name, [fn](Interpreter &in, Object *, const Args &a) -> Value {
            const auto [x, y] = mathOperands(in, a);
            return fn(x, y); // pow(1, NaN) is 1, so Math.pow(true) is 1
        });
    }
    // Math.max and Math.min compare their first two arguments (a missing
    // second one is undefined, so NaN); without arguments they give -/+Infinity.
    for (const bool isMax : {true, false}) {
        method(in, math, isMax ? "max" : "min", [isMax](Interpreter &in, Object *, const Args &a) -> Value {
            const double inf = std::numeric_limits<double>::infinity();
            if (a.empty())
                return isMax ? -inf : inf;
            const auto [x, y] = mathOperands(in, a);
            // Only the first two arguments count: Math.max(1, 5, 9) gives 5. With one argument the
            // second is NaN, so the result is NaN.
            if (std::isnan(x) || std::isnan(y))
                return kNaN;
            return isMax ? std::max(x, y) : std::min(x, y);
        });
    }
    method(in, math, "random", [](Interpreter &in, Object *, const Args &a) -> Value {
        // The arguments are converted for their side effects only; the number comes from the host.
        mathOperands(in, a);
        return in.host().random();
    });
}

// parseInt, timers, ASSetPropFlags and the other global functions.
void installGlobalFunctions(Interpreter &in)
{
    Object *g = in.global();
    // Without an argument both give undefined, as native functions called
    // with too few arguments do.
    method(in, g, "parseInt", [](Interpreter &in, Object *, const Args &a) -> Value {
        if (a.empty())
            return Value();
        return parseIntText(in.toString(arg(a, 0)), arg(a, 1), a.size() > 1, in);
    });
    method(in, g, "parseFloat", [](Interpreter &in, Object *, const Args &a) -> Value {
        if (a.empty())
            return Value();
        return parseFloatPrefix(in.toString(arg(a, 0)));
    });
    method(in, g, "isNaN", [](Interpreter &in, Object *, const Args &a) -> Value {
        return Value(a.empty() || std::isnan(in.toNumber(a[0]))); // isNaN() is true even where undefined is 0
    });
    method(in, g, "isFinite", [](Interpreter &in, Object *, const Args &a) -> Value {
        return Value(!a.empty() && std::isfinite(in.toNumber(a[0]))); // isFinite() is false in every version
    });
    method(in, g, "escape", [](Interpreter &in, Object *, const Args &a) -> Value { return escapeText(in.toString(arg(a, 0))); });
    method(in, g, "unescape", [](Interpreter &in, Object *, const Args &a) -> Value { return unescapeText(in.toString(arg(a, 0))); });
    // The host's clock is floored to whole milliseconds.
    method(in, g, "getTimer", [](Interpreter &in, Object *, const Args &) -> Value { return std::floor(in.host().timerMs()); });
    method(in, g, "setInterval", [](Interpreter &in, Object *, const Args &a) -> Value {
        int id = timerFromArgs(in, a, true);
        return id < 0 ? Value() : Value(id);
    });
    method(in, g, "setTimeout", [](Interpreter &in, Object *, const Args &a) -> Value {
        int id = timerFromArgs(in, a, false);
        return id < 0 ? Value() : Value(id);
    });
    auto clearTimer = [](Interpreter &in, Object *, const Args &a) -> Value {
        // The id converts through toInt32, so "3" clears timer 3. An unknown id does nothing, and
        // one function serves both names.
        in.timers.erase(toInt32(in.toNumber(arg(a, 0))));
        return Value();
    };
    method(in, g, "clearInterval", clearTimer);
    method(in, g, "clearTimeout", clearTimer);
    method(in, g, "ASSetPropFlags", [](Interpreter &in, Object *, const Args &a) -> Value {
        Object *o = arg(a, 0).asObject();
        if (!o)
            return Value();
        int set = toInt32(in.toNumber(arg(a, 2)));
        int clear = toInt32(in.toNumber(arg(a, 3)));
        QStringList names;
        // A null list means every own property. An array lists the names, and anything else is
        // split on commas without trimming, so "a, b" names "a" and " b".
        if (arg(a, 1).isNull()) {
            for (const Property &p : o->properties())
                names << p.name;
        } else if (ArrayObject *list = thisArray(arg(a, 1).asObject())) {
            for (const Value &v : list->elements)
                names << in.toString(v);
        } else {
            names = in.toString(arg(a, 1)).split(QLatin1Char(','));
        }
        for (const QString &n : names)
            if (Property *p = o->findOwnAnyVersion(n))
                p->flags = uint16_t((p->flags & ~clear) | set);
        return Value();
    });
}

// The MovieClip, Button and TextField classes and the movie clip methods.
void installClipClasses(Interpreter &in)
{
    auto &p = in.protos;
    // The three constructors do nothing; these classes exist for their prototypes.
    defineClass(in, in.global(), "MovieClip", p.movieClip, [](Interpreter &, Object *, const Args &) { return Value(); });
    defineClass(in, in.global(), "Button", p.button, [](Interpreter &, Object *, const Args &) { return Value(); });
    defineClass(in, in.global(), "TextField", p.textField, [](Interpreter &, Object *, const Args &) { return Value(); });
    auto gotoFn = [](bool play) {
        return [play](Interpreter &in, Object *self, const Args &a) -> Value {
            Clip *c = thisClip(in, self);
            if (!c || a.empty())
                return Value();
            if (a[0].isString()) {
                in.gotoFrameText(c, a[0].asString(), play);
            } else {
                // The number wraps to 32 bits; frame 0 and below name no frame,
                // except that the lowest wraps round to past the end.
                const int32_t index = int32_t(uint32_t(toInt32(in.toNumber(a[0]))) - 1u);
                if (index >= 0)
                    c->gotoFrame(std::min(index, 1000000000) + 1, play);
            }
            return Value();
        };
    };
    method(in, p.movieClip, "gotoAndPlay", gotoFn(true));
    method(in, p.movieClip, "gotoAndStop", gotoFn(false));
    method(in, p.movieClip, "play", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (Clip *c = thisClip(in, self)) c->play();
        return Value();
    });
    method(in, p.movieClip, "stop", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (Clip *c = thisClip(in, self)) c->stop();
        return Value();
    });
    method(in, p.movieClip, "nextFrame", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (Clip *c = thisClip(in, self)) c->nextFrame();
        return Value();
    });
    method(in, p.movieClip, "prevFrame", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (Clip *c = thisClip(in, self)) c->prevFrame();
        return Value();
    });
    method(in, p.movieClip, "getDepth", [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = thisClip(in, self);
        return c ? Value(c->depth()) : Value();
    });
    method(in, p.movieClip, "removeMovieClip", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (Clip *c = thisClip(in, self)) c->removeFromParent();
        return Value();
    });
    method(in, p.movieClip, "duplicateMovieClip", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = thisClip(in, self);
        if (!c)
            return Value();
        // Arguments are new name, depth and an optional init object that is passed to
        // constructClip.
        Clip *copy = c->duplicate(in.toString(arg(a, 0)), toInt32(in.toNumber(arg(a, 1))));
        if (copy)
            in.constructClip(copy, arg(a, 2).asObject());
        return copy ? Value(in.objectFor(copy)) : Value();
    });
    method(in, p.movieClip, "createEmptyMovieClip", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = thisClip(in, self);
        Clip *child = c ? c->createEmptyChild(in.toString(arg(a, 0)), toInt32(in.toNumber(arg(a, 1)))) : nullptr;
        return child ? Value(in.objectFor(child)) : Value();
    });
    method(in, p.movieClip, "attachMovie", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = thisClip(in, self);
        Clip *child = c ? c->attachChild(in.toString(arg(a, 0)), in.toString(arg(a, 1)),
                                         toInt32(in.toNumber(arg(a, 2))))
                        : nullptr;
        // The class of the symbol, if one is registered, is set up at once:
        // its constructor runs before the new clip's own frame scripts.
        if (child)
            in.constructClip(child, arg(a, 3).asObject());
        // The arguments read are the symbol name, the new clip's name, its depth and an init
        // object.
        return child ? Value(in.objectFor(child)) : Value();
    });
    method(in, p.movieClip, "swapDepths", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = thisClip(in, self);
        if (!c)
            return Value();
        // A clip argument swaps with that clip. A non-object is read as a depth, and an object
        // that is no clip does nothing.
        if (Clip *other = in.clipOf(arg(a, 0)))
            c->swapDepths(other);
        else if (!arg(a, 0).isObject())
            c->swapDepths(toInt32(in.toNumber(arg(a, 0))));
        return Value();
    });
    method(in, p.movieClip, "startDrag", [](Interpreter &in, Object *self, const Args &a) -> Value {
        std::optional<Rect> bounds;
        // Bounds apply only when all four are given after the lock-centre flag; otherwise dragging
        // has no bounds.
        if (a.size() >= 5)
            bounds = dragBounds(in.toNumber(a[1]), in.toNumber(a[2]), in.toNumber(a[3]), in.toNumber(a[4]));
        if (Clip *c = thisClip(in, self)) in.host().startDrag(c, !a.empty() && in.toBool(a[0]), bounds);
        return Value();
    });
    method(in, p.movieClip, "stopDrag", [](Interpreter &in, Object *, const Args &) -> Value {
        // stopDrag does not need a clip as `this`.
        in.host().stopDrag();
        return Value();
    });
    method(in, p.movieClip, "toString", [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = thisClip(in, self);
        // A `this` that is no clip prints as "".
        return c ? in.clipPath(c) : QString();
    });
}

// Error.
void installError(Interpreter &in)
{
    auto &p = in.protos;
    Object *g = in.global();
    defineClass(in, in.global(), "Error", p.error, [](Interpreter &in, Object *self, const Args &a) -> Value {
        // The message is set on the new object only when an argument is given; otherwise the
        // prototype's "Error" shows through.
        if (self && !a.empty())
            in.setMember(self, QStringLiteral("message"), a[0]);
        return Value();
    });
    p.error->defineOwn(QStringLiteral("message"), QStringLiteral("Error"), DontEnum);
    p.error->defineOwn(QStringLiteral("name"), QStringLiteral("Error"), DontEnum);
    method(in, p.error, "toString", [](Interpreter &in, Object *self, const Args &) -> Value {
        // toString prints only the message, not the name.
        return in.toString(in.getMember(Value(self), QStringLiteral("message")));
    });

    installGlobalObjects(in); // AsBroadcaster first: the loaders take its methods
    installDisplayBuiltins(in);
    installFilterBuiltins(in);
    installMenuClasses(in);
    installPlatformClasses(in);
    installNativeTable(in);

    g->defineOwn(QStringLiteral("NaN"), kNaN, DontEnum);
    g->defineOwn(QStringLiteral("Infinity"), std::numeric_limits<double>::infinity(), DontEnum);
    // The player's start-up script uses a variable "o" and leaves it set to
    // null, so every movie finds it there.
    g->defineOwn(QStringLiteral("o"), Value::null(), 0);
}

} // namespace

void installBuiltinFunctions(Interpreter &in)
{
    auto &p = in.protos;
    // All prototypes must exist before any installer runs, since each installer attaches methods
    // to them. Object's prototype is the root with no prototype of its own.
    p.object = in.make<Object>(Object::Kind::Plain, nullptr);
    p.function = in.make<Object>(Object::Kind::Plain, p.object);
    // The global object is bare: no prototype, so no valueOf or toString.
    in.m_global = in.make<Object>(Object::Kind::Plain, nullptr);
    // The Array prototype is itself an array object.
    p.array = in.make<ArrayObject>(p.object);
    p.string = in.make<Object>(Object::Kind::Plain, p.object);
    p.number = in.make<Object>(Object::Kind::Plain, p.object);
    p.boolean = in.make<Object>(Object::Kind::Plain, p.object);
    p.movieClip = in.make<Object>(Object::Kind::Plain, p.object);
    p.button = in.make<Object>(Object::Kind::Plain, p.object);
    p.textField = in.make<Object>(Object::Kind::Plain, p.object);
    p.date = in.make<Object>(Object::Kind::Plain, p.object);
    p.error = in.make<Object>(Object::Kind::Plain, p.object);
    // Installers run in this order: installError comes last because it also installs the remaining
    // groups, which rely on the classes defined before it.
    for (auto install : {installObject, installFunction, installArray, installArrayReordering, installString,
                         installNumberAndBoolean, installMath, installGlobalFunctions, installClipClasses,
                         installDateClass, installError})
        install(in);
}

} // namespace flash::avm1
