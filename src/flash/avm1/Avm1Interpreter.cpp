/*
 * Runs ActionScript 1/2 bytecode on behalf of the host. run, callMethod, callGuarded, runTimers
 * and finishLoads are the outermost entries; each resets the action count and finishes with
 * endOutermost, which makes deferred memory checks and collects garbage. execute decodes one
 * action record at a time and dispatches it through a 256-entry handler table. The handlers share
 * a Step for the record and an Activation holding the block's code, constant pool, registers,
 * scope chain, this and target clip. All values use one stack, each activation reading only above
 * its stackBase, and all objects come from m_heap, which a mark-and-sweep collector clears only
 * while no script runs. Script throws travel as ScriptThrow exceptions, and every forced end
 * (budget, recursion, memory, halt) travels as AbortRun.
 */
#include "Avm1Interpreter.h"
#include "Avm1Opcodes.h"

#include <QSet>
#include <QStringList>

#include <optional>
#include <unordered_set>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace flash::avm1 {

namespace {

constexpr int kMaxCallDepth = 256;   // the reference player's recursion limit
constexpr int kMaxNativeRecursion = 600;     // any C++ recursion (with/try blocks, conversions)
// The most values the shared stack may hold at once; push throws AbortRun beyond it.
constexpr size_t kMaxStack = 1 << 20;
// The longest length storeMember lets an array grow to. A larger length is clamped to this, and a
// write to an index at or past it becomes a plain named property instead.
constexpr size_t kMaxArrayLength = 1 << 22;
// concatStrings never makes a string longer than this many UTF-16 units; a longer result is cut.
constexpr int kMaxStringLength = 1 << 24;
// Scripts see depths shifted down by this amount. CloneSprite subtracts it from the depth it pops
// before asking the clip to duplicate.
constexpr int kDepthOffset = 16384;

// Thrown by the Throw action; caught by Try blocks.
struct ScriptThrow {
    // Any script value: a number or string can be thrown as well as an object.
    Value value;
};
// Ends every running script: action budget spent, recursion overflow, halted.
struct AbortRun {};
// Lookups follow at most this many prototypes.
constexpr int kMaxProtoChain = 256;

// Indexed by ClipProperty number, so the order must stay the same as that enum's.
const char *const kPropertyNames[] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible",
    "_width", "_height", "_rotation", "_target", "_framesloaded", "_name", "_droptarget",
    "_url", "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse",
};
constexpr int kPropertyCount = sizeof(kPropertyNames) / sizeof(kPropertyNames[0]);

// A property number as GetProperty and SetProperty take it: -1 for one that
// names no property (NaN, negative, or past the table, however large).
int propertyIndex(double number)
{
    // The negated comparison also catches NaN, which fails every comparison. For example 3.7 gives
    // 3 (_yscale), while 22, -1 and 1e300 all give -1.
    if (!(number >= 0) || number >= kPropertyCount)
        return -1;
    return int(number);
}

// Matched without regard to case, so "_X" and "_x" both give 0. A name without a leading
// underscore is rejected before the loop.
int propertyIndex(const QString &name)
{
    if (!name.startsWith(QLatin1Char('_')))
        return -1;
    for (int i = 0; i < kPropertyCount; ++i)
        if (name.compare(QLatin1String(kPropertyNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Accepts only canonical decimal numbers: "", "007", "+1" and "1e3" are not indices and are
// treated as plain names. At most 10 digits keeps v well inside 64 bits. Values from 0x7fffffff up
// are rejected, so "2147483647" is a name while "2147483646" is an index.
bool arrayIndex(const QString &name, size_t *index)
{
    if (name.isEmpty() || name.size() > 10)
        return false;
    if (name.size() > 1 && name[0] == QLatin1Char('0'))
        return false;
    uint64_t v = 0;
    for (QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v >= 0x7fffffff)
        return false;
    *index = static_cast<size_t>(v);
    return true;
}

} // namespace

bool levelNumber(const QString &name, int *level)
{
    // The prefix is compared without regard to case, and "_level" with nothing after it names no
    // level.
    if (!name.startsWith(QLatin1String("_level"), Qt::CaseInsensitive) || name.size() == 6)
        return false;
    bool ok = false;
    // The rest must parse as an int: "_Level01" gives 1, while "_level1a" and "_level-1" fail.
    int n = name.mid(6).toInt(&ok);
    if (!ok || n < 0)
        return false;
    *level = n;
    return true;
}

namespace {

// Bounded reader over one action's payload.
struct Reader {
    // Each read that would pass end sets ok to false, returns 0 and leaves pos where it was.
    // Callers check ok once after a group of reads.
    const uint8_t *data;
    int pos, end;
    bool ok = true;
    uint8_t u8()
    {
        if (pos + 1 > end) { ok = false; return 0; }
        return data[pos++];
    }
    uint16_t u16()
    {
        if (pos + 2 > end) { ok = false; return 0; }
        uint16_t v = uint16_t(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return v;
    }
    uint32_t u32()
    {
        if (pos + 4 > end) { ok = false; return 0; }
        // Little-endian, as in the SWF format: the bytes 01 00 00 00 read as 1.
        uint32_t v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 |
                     uint32_t(data[pos + 2]) << 16 | uint32_t(data[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    // Reads up to a NUL and consumes it. If no NUL comes before end, it returns the bytes up to
    // end, sets ok to false and leaves pos at end.
    QByteArray cstr()
    {
        int start = pos;
        while (pos < end && data[pos] != 0)
            ++pos;
        if (pos >= end) {
            ok = false;
            return QByteArray(reinterpret_cast<const char *>(data + start), pos - start);
        }
        QByteArray s(reinterpret_cast<const char *>(data + start), pos - start);
        ++pos;
        return s;
    }
};

} // namespace

// One running block: a frame script, a block run by Call, or a function body. It lives on the C++
// stack of runBlock or callScript and stays on m_activations while it runs. With and Try bodies
// reuse the same activation over a narrower byte range.
struct Interpreter::Activation {
    QByteArray code; // keeps the bytes alive while they run
    const uint8_t *data = nullptr;
    int size = 0;
    std::shared_ptr<const std::vector<QString>> constants;
    std::vector<Value> registers;
    // A DefineFunction2 function's registers past its own count are those of
    // the block it was called from (outer's own, however deep the calls).
    Activation *outer = nullptr;
    // Used by Push and StoreRegister. An index past both this block's registers and outer's gives
    // nullptr: Push then reads undefined, and StoreRegister writes nowhere.
    Value *reg(size_t i)
    {
        if (i < registers.size())
            return &registers[i];
        return outer && i < outer->registers.size() ? &outer->registers[i] : nullptr;
    }
    // The innermost link; lookups follow parent links outward to the global link.
    ScopePtr scope;
    Object *thisObject = nullptr;
    Object *locals = nullptr; // functions only
    FunctionObject *function = nullptr; // the function running, for arguments.caller
    Clip *base = nullptr;
    // Where timeline actions, variable writes and relative paths go; SetTarget moves it away from
    // base.
    Clip *target = nullptr; // nullptr after a failed SetTarget
    bool targetValid = true;
    Value returnValue;
    // pop and PushDuplicate never read below this index, so a function cannot consume its caller's
    // values.
    size_t stackBase = 0;
    // SWF 6 and later store strings as UTF-8; older ones are read byte for byte as Latin-1.
    QString text(const QByteArray &bytes, int version) const
    {
        return version >= 6 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    }
};

// The action being run by execute: its code, its payload and where the block
// goes on.
struct Interpreter::Step {
    Activation &act;
    Reader r;
    uint8_t op;
    int pc, next, start, end;
    int version;
    Result exit;
    QString str(const QByteArray &bytes) const { return act.text(bytes, version); }
    // nullptr after a SetTarget that found nothing, so actions that need a clip do nothing then.
    Clip *target() const { return act.targetValid ? act.target : nullptr; }
    // Where timeline actions go: the target, or after a tellTarget that found
    // nothing the root of the timeline the script runs on.
    Clip *timelineTarget(const Interpreter &in) const { return act.targetValid ? act.target : in.rootOf(act.base); }
    // Fills exit for execute to return, and tells execute to leave the range at once.
    Go stop(Flow flow, int at)
    {
        exit = {flow, at};
        return Go::Exit;
    }
};

// ---------------------------------------------------------------- set-up

Interpreter::Interpreter(Host &host) : m_host(host)
{
    // m_version starts as the movie's version. callScript raises it to at least 5 while a function
    // runs and puts it back afterwards.
    m_version = host.swfVersion();
    installBuiltins();
}

// Before each object is deleted, a Clip whose m_object still points at its ClipObject has that
// link cleared. Clips the host keeps after the interpreter is gone are then not left pointing at
// freed memory.
Interpreter::~Interpreter()
{
    for (Object *o : m_heap) {
        if (o->kind() == Object::Kind::Clip) {
            auto *c = static_cast<ClipObject *>(o);
            if (c->clip && c->clip->m_object == c)
                c->clip->m_object = nullptr;
            c->clip = nullptr;
        }
        delete o;
    }
}

void Interpreter::installBuiltins()
{
    installBuiltinFunctions(*this);
    installVideoBuiltins(*this);
    installSoundBuiltins(*this);
    installXmlBuiltins(*this);
}

BoxedObject *boxString(Interpreter &in, const QString &text)
{
    // The box's prototype is String's, and it keeps the primitive string. getMember reads length
    // from this own property first, so a length a script changes wins.
    auto *box = in.make<BoxedObject>(in.protos.string, Value(text));
    // Its own length, as the player gives every String object (scripts may change it).
    box->defineOwn(QStringLiteral("length"), Value(double(text.size())), DontEnum | DontDelete);
    return box;
}

Object *Interpreter::newObject()
{
    // Plain objects inherit from Object.prototype; the locals of a function call are made
    // separately, with no prototype.
    return make<Object>(Object::Kind::Plain, protos.object);
}

ArrayObject *Interpreter::newArray(std::vector<Value> elements)
{
    auto *a = make<ArrayObject>(protos.array);
    a->elements = std::move(elements);
    return a;
}

FunctionObject *Interpreter::newNative(const NativeFunction &fn, int length)
{
    (void)length;
    // A native function has no code, so call runs native and construct runs native unless a
    // constructor hook is set.
    auto *f = make<FunctionObject>(protos.function);
    f->native = fn;
    return f;
}

// Before SWF 6 a button is no script object: what it holds sees the button's
// own parent as its parent.
Clip *Interpreter::parentOf(Clip *clip) const
{
    Clip *p = clip ? clip->parent() : nullptr;
    // For example, in a SWF 5 movie, a clip inside a button inside the root sees the root as its
    // _parent.
    if (p && m_version < 6 && p->kind() == ClipKind::Button)
        return p->parent();
    return p;
}

// Returns the clip's existing script object when it has one. Otherwise it makes a ClipObject whose
// prototype matches the clip's kind: a video uses MovieClip's until protos.video exists. The new
// object records the clip's current _levelN path, so it can be re-resolved later.
ClipObject *Interpreter::objectFor(Clip *clip)
{
    if (!clip)
        return nullptr;
    if (clip->m_object)
        return clip->m_object;
    Object *proto = protos.movieClip;
    if (clip->kind() == ClipKind::Button)
        proto = protos.button;
    else if (clip->kind() == ClipKind::TextField)
        proto = protos.textField;
    else if (clip->kind() == ClipKind::Video && protos.video)
        proto = protos.video;
    auto *o = make<ClipObject>(proto, clip);
    o->path = clipPath(clip);
    return o;
}

// Non-clip objects and null give nullptr. A ClipObject whose clip is gone resolves its stored path
// from _level0. A reference to a clip that was removed and then re-created under the same name
// therefore reaches the new clip.
Clip *Interpreter::clipOfObject(Object *o)
{
    if (!o || o->kind() != Object::Kind::Clip)
        return nullptr;
    auto *c = static_cast<ClipObject *>(o);
    if (c->clip)
        return c->clip;
    // A removed clip: a new clip at the same path stands in for it.
    if (c->path.isEmpty())
        return nullptr;
    return resolveTarget(m_host.level(0), c->path);
}

Clip *Interpreter::clipOf(const Value &v) { return clipOfObject(v.asObject()); }

// ---------------------------------------------------------------- paths

Clip *Interpreter::rootOf(Clip *clip) const
{
    if (!clip)
        return nullptr;
    int guard = 0;
    while (clip->parent() && guard++ < 10000)
        clip = clip->parent();
    return clip;
}

// Builds a dot path from the level down. A clip b inside a, on level 0, gives "_level0.a.b", and a
// level's root gives "_level2".
QString Interpreter::clipPath(Clip *clip) const
{
    QStringList parts;
    int guard = 0;
    Clip *c = clip;
    while (c && c->parent() && guard++ < 10000) {
        parts.prepend(c->name());
        c = c->parent();
    }
    QString s = QStringLiteral("_level") + QString::number(c ? c->level() : 0);
    for (const QString &p : parts)
        s += QLatin1Char('.') + p;
    return s;
}

// Builds a slash path for _target. The root of level 0 is "/", and a.b on level 0 is "/a/b". The
// root of level 2 is "_level2", and its child c is "_level2/c".
QString Interpreter::clipSlashPath(Clip *clip) const
{
    QStringList parts;
    int guard = 0;
    Clip *c = clip;
    while (c && c->parent() && guard++ < 10000) {
        parts.prepend(c->name());
        c = c->parent();
    }
    int level = c ? c->level() : 0;
    QString s = level == 0 ? QString() : QStringLiteral("_level") + QString::number(level);
    if (parts.isEmpty())
        return level == 0 ? QStringLiteral("/") : s;
    for (const QString &p : parts)
        s += QLatin1Char('/') + p;
    return s;
}

// An empty path means base itself. Any other path is walked from base's script object, with base's
// root used for a leading slash.
Clip *Interpreter::resolveTarget(Clip *base, const QString &path)
{
    if (path.isEmpty())
        return base;
    return clipOf(resolvePath(objectFor(base), rootOf(base), path));
}

// Walks a target path from start: "/" first starts at root; ":", "/" and,
// until a slash has been seen, "." separate names; ".." steps to the parent.
// A name is a child clip first, then a member. Anything but an object on the
// way leads nowhere (undefined).
Value Interpreter::resolvePath(Object *start, Clip *root, const QString &path)
{
    Value cur = start ? Value(start) : Value();
    int i = 0;
    const int n = path.size();
    bool slashPath = false;
    if (n > 0 && path[0] == QLatin1Char('/')) {
        cur = root ? Value(objectFor(root)) : Value();
        slashPath = true;
        i = 1;
    }
    int guard = 0;
    // The guard stops the loop after 10000 steps. The loop also stops as soon as a step reaches
    // something other than an object, and the final check then gives undefined.
    while (i < n && cur.isObject() && guard++ < 10000) {
        while (i < n && path[i] == QLatin1Char(':'))
            ++i;
        if (i >= n)
            break;
        // ".." counts only as a whole name. i += 3 skips its separator as well. A ".." followed by
        // "/" turns on slash mode, so "../a.b" looks for a single child named "a.b".
        if (path.mid(i, 2) == QLatin1String("..") &&
            (i + 2 == n || path[i + 2] == QLatin1Char('/') || path[i + 2] == QLatin1Char(':'))) {
            slashPath = slashPath || (i + 2 < n && path[i + 2] == QLatin1Char('/'));
            Clip *c = clipOf(cur);
            // Stepping up from the root, or from a non-clip object, leads nowhere.
            cur = c && c->parent() ? Value(objectFor(c->parent())) : Value();
            i += 3;
            continue;
        }
        // Dots separate names only until a slash has been seen. "a.b" is two names, but "/a.b" and
        // "x/a.b" both end in one name, "a.b". Colons always separate.
        int j = i;
        while (j < n && path[j] != QLatin1Char(':') && path[j] != QLatin1Char('/') &&
               (slashPath || path[j] != QLatin1Char('.')))
            ++j;
        if (j < n && path[j] == QLatin1Char('/'))
            slashPath = true;
        cur = pathStep(cur, path.mid(i, j - i));
        i = j + 1;
    }
    return cur.isObject() ? cur : Value();
}

// One name of a target path, looked up on the object reached so far.
Value Interpreter::pathStep(const Value &from, const QString &name)
{
    // For a clip, a child clip comes first. After it come _root, _parent, _global and _levelN,
    // then "this" in any case, and only then an ordinary member.
    if (Clip *c = clipOf(from)) {
        if (Clip *child = c->childByName(name, caseSensitive()))
            return objectFor(child);
        Value v;
        if (clipReference(c, name, &v))
            return v;
        if (name.compare(QLatin1String("this"), Qt::CaseInsensitive) == 0)
            return from;
    }
    // A variable holding a removed clip leads nowhere (its own path would be
    // resolved through here again).
    Value v = getMember(from, name);
    Object *o = v.asObject();
    if (o && o->kind() == Object::Kind::Clip && !static_cast<ClipObject *>(o)->clip)
        return Value();
    return v;
}

// ---------------------------------------------------------------- conversions

Value Interpreter::fromBool(bool b) const { return m_version >= 5 ? Value(b) : Value(b ? 1 : 0); }

// Undefined and null are false, objects (clips included) are true, and a number is true unless it
// is 0 or NaN.
bool Interpreter::toBool(const Value &v) const
{
    switch (v.type()) {
    case Value::Undefined:
    case Value::Null:
        return false;
    case Value::Bool:
        return v.asBool();
    case Value::Number:
        return v.asNumber() != 0 && !std::isnan(v.asNumber());
    case Value::String:
        // From SWF 7, any non-empty string is true. Before that, the string is read as a number
        // and is true only when that number is neither 0 nor NaN.
        if (m_version >= 7)
            return !v.asString().isEmpty();
        {
            double n = stringToNumber(v.asString(), m_version);
            return n != 0 && !std::isnan(n);
        }
    case Value::ObjectRef:
        return true;
    }
    return false;
}

// With a string hint (toString) an object calls toString ("[type Object]"
// when that gives no primitive); a clip is its path. Without one (arithmetic, comparison) only valueOf runs and
// its result counts even when it is an object; a clip stays itself and an
// object without a callable valueOf gives undefined.
Value Interpreter::toPrimitive(const Value &v, bool preferString)
{
    Object *o = v.asObject();
    if (!o)
        return v;
    if (o->kind() == Object::Kind::Clip) {
        if (!preferString)
            return v;
        Clip *c = clipOfObject(o);
        return c ? Value(clipPath(c)) : Value(QString());
    }
    // A Date always takes the string path, even in arithmetic.
    if (o->kind() == Object::Kind::Boxed && static_cast<BoxedObject *>(o)->isDate)
        preferString = true;
    if (o->kind() == Object::Kind::Super) // no conversion method reaches super
        return preferString ? Value(QStringLiteral("[type Object]")) : Value();
    // Past the native recursion limit, conversion gives undefined instead of calling script code
    // again.
    if (m_nesting > kMaxNativeRecursion)
        return Value();
    ++m_nesting;
    // The guard restores m_nesting even when the called method throws.
    struct Guard { int &n; ~Guard() { --n; } } guard{m_nesting};
    auto callable = [&](const char *name) {
        Value fn = getMember(v, QLatin1String(name));
        return fn.asObject() && fn.asObject()->kind() == Object::Kind::Function ? fn : Value();
    };
    if (!preferString) {
        const Value fn = callable("valueOf");
        // valueOf's result is returned even when it is an object; toNumber, looseEquals and
        // lessThan each check for that themselves.
        return fn.isUndefined() ? Value() : call(fn, o, {});
    }
    if (const Value fn = callable("toString"); !fn.isUndefined()) {
        Value r = call(fn, o, {});
        if (!r.isObject())
            return r;
    }
    // A toString that is missing, or that gives an object, falls back to these fixed texts.
    return o->kind() == Object::Kind::Function ? Value(QStringLiteral("[type Function]"))
                                               : Value(QStringLiteral("[type Object]"));
}

double Interpreter::toNumber(const Value &v)
{
    switch (v.type()) {
    case Value::Undefined:
    case Value::Null:
        // Undefined and null read as NaN from SWF 7 and as 0 before, so undefined + 1 is NaN in
        // SWF 7 but 1 in SWF 6.
        return m_version >= 7 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    case Value::Bool:
        return v.asBool() ? 1 : 0;
    case Value::Number:
        return v.asNumber();
    case Value::String:
        return stringToNumber(v.asString(), m_version);
    case Value::ObjectRef: {
        // Without a primitive an object is NaN (0 before version 5, where
        // whatever is not a number reads as 0).
        const Value p = toPrimitive(v, false);
        if (p.isObject())
            return m_version < 5 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
        return toNumber(p);
    }
    }
    return 0;
}

QString Interpreter::toString(const Value &v)
{
    switch (v.type()) {
    case Value::Undefined:
        // Before SWF 7, undefined converts to the empty string; trace goes through toDisplayString
        // to print it by name.
        return m_version >= 7 ? QStringLiteral("undefined") : QString();
    case Value::Null:
        return QStringLiteral("null");
    case Value::Bool:
        return v.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Number:
        return numberToString(v.asNumber());
    case Value::String:
        return v.asString();
    case Value::ObjectRef: {
        Value p = toPrimitive(v, true);
        if (p.isObject())
            return QStringLiteral("[type Object]");
        // An object whose toString or valueOf gives undefined converts as undefined does in this
        // version.
        if (p.isUndefined())
            return m_version >= 7 ? QStringLiteral("undefined") : QString();
        return toString(p);
    }
    }
    return {};
}

QString Interpreter::toDisplayString(const Value &v)
{
    // trace() prints undefined by name in every version.
    return v.isUndefined() ? QStringLiteral("undefined") : toString(v);
}

// Each call on a primitive makes a new box, so two conversions of the same string give two
// different objects. Undefined and null give nullptr, which With treats as a reason to skip its
// block.
Object *Interpreter::toObject(const Value &v)
{
    switch (v.type()) {
    case Value::Undefined:
    case Value::Null:
        return nullptr;
    case Value::Bool:
        return make<BoxedObject>(protos.boolean, v);
    case Value::Number:
        return make<BoxedObject>(protos.number, v);
    case Value::String:
        return boxString(*this, v.asString());
    case Value::ObjectRef:
        return v.asObject();
    }
    return nullptr;
}

QString Interpreter::typeOf(const Value &v)
{
    switch (v.type()) {
    case Value::Undefined: return QStringLiteral("undefined");
    case Value::Null: return QStringLiteral("null");
    case Value::Bool: return QStringLiteral("boolean");
    case Value::Number: return QStringLiteral("number");
    case Value::String: return QStringLiteral("string");
    case Value::ObjectRef: {
        Object *o = v.asObject();
        if (o->kind() == Object::Kind::Function)
            return QStringLiteral("function");
        // Only movie clips are "movieclip"; buttons, text fields and videos are objects.
        if (o->kind() == Object::Kind::Clip) {
            // A ClipObject whose clip is gone is still reported as "movieclip".
            Clip *c = clipOfObject(o);
            if (c && c->kind() != ClipKind::MovieClip)
                return QStringLiteral("object");
            return QStringLiteral("movieclip");
        }
        return QStringLiteral("object");
    }
    }
    return {};
}

// Values of different types are never equal. Numbers compare as doubles, so NaN never equals NaN
// here, and objects compare by identity.
bool Interpreter::strictEquals(const Value &a, const Value &b) const
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Value::Undefined:
    case Value::Null:
        return true;
    case Value::Bool:
        return a.asBool() == b.asBool();
    case Value::Number:
        return a.asNumber() == b.asNumber();
    case Value::String:
        return a.asString() == b.asString();
    case Value::ObjectRef:
        return a.asObject() == b.asObject();
    }
    return false;
}

// ActionEquals2: NaN values equal each other; an object compares as its
// valueOf result (a number with a number) and never equals anything when it
// has none (clips have none).
bool Interpreter::looseEquals(const Value &a, const Value &b)
{
    if (a.isNumber() && b.isNumber())
        return a.asNumber() == b.asNumber() || (std::isnan(a.asNumber()) && std::isnan(b.asNumber()));
    if (a.type() == b.type())
        return strictEquals(a, b);
    if (a.isNullish() && b.isNullish())
        return true;
    // A boolean becomes 1 or 0 and the comparison is made again. For true == "1": true becomes 1,
    // and then the number-and-string case compares 1 with toNumber("1").
    if (a.isBool())
        return looseEquals(Value(a.asBool() ? 1.0 : 0.0), b);
    if (b.isBool())
        return looseEquals(a, Value(b.asBool() ? 1.0 : 0.0));
    // Exactly one side is an object: it converts with valueOf and compares again, unless it is
    // left an object.
    if (a.isObject() != b.isObject()) {
        const Value &object = a.isObject() ? a : b, &other = a.isObject() ? b : a;
        const Value p = toPrimitive(object, false);
        if (p.isObject())
            return false;
        return looseEquals(p, other);
    }
    // Null and undefined equal only each other, so null == 0 and undefined == "" are false.
    if (a.isNullish() || b.isNullish())
        return false;
    if (a.isNumber() && b.isString())
        return a.asNumber() == toNumber(b);
    if (a.isString() && b.isNumber())
        return toNumber(a) == b.asNumber();
    return false;
}

bool Interpreter::lessThan(const Value &a, const Value &b, bool *undefinedResult)
{
    // A clip compares as NaN; another object that has no primitive is never
    // less, and the other side is then not converted.
    *undefinedResult = false;
    const Value pa = toPrimitive(a, false);
    if (pa.isObject() && !clipOf(pa))
        return false;
    const Value pb = toPrimitive(b, false);
    if (pb.isObject() && !clipOf(pb))
        return false;
    // A clip on either side makes the result undefined, and Less2 and Greater then push undefined.
    if (pa.isObject() || pb.isObject()) {
        *undefinedResult = true;
        return false;
    }
    // Two strings compare by UTF-16 code units, so "Z" < "a", and "10" < "9" because no number
    // conversion is made.
    if (pa.isString() && pb.isString())
        return pa.asString() < pb.asString();
    double x = toNumber(pa), y = toNumber(pb);
    if (std::isnan(x) || std::isnan(y)) {
        *undefinedResult = true;
        return false;
    }
    return x < y;
}

// ---------------------------------------------------------------- members

bool Interpreter::clipMember(Clip *clip, const QString &name, Value *out)
{
    // The checks go in order: _root, _parent, _global and _levelN (from SWF 5), then a child clip,
    // then a property name. A child named "_x" therefore hides the _x property.
    if (m_version >= 5 && clipReference(clip, name, out))
        return true;
    if (Clip *child = clip->childByName(name, caseSensitive())) {
        *out = objectFor(child);
        return true;
    }
    int index = propertyIndex(name);
    if (index >= 0) {
        *out = clipProperty(clip, index);
        return true;
    }
    return false;
}

// _root, _parent, _global and _levelN as members of a clip (from version 5).
bool Interpreter::clipReference(Clip *clip, const QString &name, Value *out)
{
    int level = 0;
    if (name.compare(QLatin1String("_root"), Qt::CaseInsensitive) == 0) {
        *out = objectFor(rootOf(clip));
        return true;
    }
    if (name.compare(QLatin1String("_parent"), Qt::CaseInsensitive) == 0) {
        Clip *p = parentOf(clip);
        *out = p ? Value(objectFor(p)) : Value();
        return true;
    }
    // _global is recognised only from SWF 6, and only in exactly this case.
    if (m_version >= 6 && name == QLatin1String("_global")) {
        *out = m_global;
        return true;
    }
    if (levelNumber(name, &level)) {
        Clip *l = m_host.level(level);
        *out = l ? Value(objectFor(l)) : Value();
        // A level that is not loaded answers false, so lookups go on to other scopes and members.
        return l != nullptr;
    }
    return false;
}

bool Interpreter::setClipMember(Clip *clip, const QString &name, const Value &v)
{
    // Only the underscore property names reach the clip. Any other name is stored as an ordinary
    // property of the script object.
    int index = propertyIndex(name);
    if (index >= 0) {
        setClipProperty(clip, index, v);
        return true;
    }
    return false;
}

Value Interpreter::clipProperty(Clip *clip, int index)
{
    switch (static_cast<ClipProperty>(index)) {
    case ClipProperty::Target: return clipSlashPath(clip);
    case ClipProperty::Name: return clip->name();
    case ClipProperty::DropTarget: return m_host.dropTarget(clip);
    case ClipProperty::Url: return m_host.urlOf(clip);
    // Derived from the quality string: "LOW" gives 0, "BEST" gives 2, and anything else gives 1.
    case ClipProperty::HighQuality: return quality == QLatin1String("LOW") ? 0 : (quality == QLatin1String("BEST") ? 2 : 1);
    case ClipProperty::FocusRect: return focusRect;
    case ClipProperty::SoundBufTime: return soundBufTime;
    case ClipProperty::Quality: return quality;
    case ClipProperty::Visible:
        // Booleans from SWF 5; older movies see 1 or 0.
        return m_version >= 5 ? Value(clip->property(ClipProperty::Visible) != 0)
                              : Value(clip->property(ClipProperty::Visible) != 0 ? 1 : 0);
    default:
        return clip->property(static_cast<ClipProperty>(index));
    }
}

void Interpreter::setClipProperty(Clip *clip, int index, const Value &v)
{
    switch (static_cast<ClipProperty>(index)) {
    case ClipProperty::Name: {
        // Renaming also updates the stored path, so a reference kept by a script re-resolves under
        // the new name once the clip is removed.
        clip->setName(toString(v));
        if (ClipObject *o = clip->m_object)
            o->path = clipPath(clip);
        return;
    }
    case ClipProperty::Quality:
        // Stored upper-cased as given; no check is made that it is a known quality.
        quality = toString(v).toUpper();
        return;
    case ClipProperty::HighQuality: {
        int q = toInt32(toNumber(v));
        // The number is mapped to a quality string: 0 or below gives LOW, 2 or above gives BEST,
        // and 1 gives HIGH. For example 5 gives BEST.
        quality = q <= 0 ? QStringLiteral("LOW") : (q >= 2 ? QStringLiteral("BEST") : QStringLiteral("HIGH"));
        return;
    }
    case ClipProperty::FocusRect: focusRect = toNumber(v); return;
    case ClipProperty::SoundBufTime: soundBufTime = toNumber(v); return;
    case ClipProperty::Visible:
        clip->setProperty(ClipProperty::Visible, toBool(v) ? 1 : 0);
        return;
    // These are read-only, so writing them is ignored without converting the value.
    case ClipProperty::CurrentFrame: case ClipProperty::TotalFrames:
    case ClipProperty::Target: case ClipProperty::FramesLoaded: case ClipProperty::DropTarget:
    case ClipProperty::Url: case ClipProperty::XMouse: case ClipProperty::YMouse:
        return;
    default: {
        double n = toNumber(v);
        if (std::isnan(n))
            return; // the player leaves the property as it was
        clip->setProperty(static_cast<ClipProperty>(index), n);
    }
    }
}

Value Interpreter::getMember(const Value &object, const QString &name)
{
    Object *o = object.asObject();
    // Primitives are not boxed. A string's length is its own size, and any other name is looked up
    // on the primitive's prototype chain, which returns the stored value of the first property
    // found.
    if (!o) {
        switch (object.type()) {
        case Value::String:
            if (name == QLatin1String("length"))
                return static_cast<double>(object.asString().size());
            o = protos.string;
            break;
        case Value::Number: o = protos.number; break;
        case Value::Bool: o = protos.boolean; break;
        default: return Value();
        }
        for (int guard = 0; o && guard < 256; o = o->proto, ++guard)
            if (const Property *p = o->findOwn(name))
                return p->value;
        return Value();
    }
    if (name == QLatin1String("__proto__")) {
        // super stands for its prototype: its __proto__ is the one after that.
        Object *proto = o->kind() == Object::Kind::Super && o->proto ? o->proto->proto : o->proto;
        return proto ? Value(proto) : Value();
    }
    switch (o->kind()) {
    // length and in-range canonical indices come from elements. An index past the end, or any
    // other name, falls through to the prototype chain.
    case Object::Kind::Array: {
        auto *a = static_cast<ArrayObject *>(o);
        size_t i = 0;
        if (name == QLatin1String("length"))
            return static_cast<double>(a->elements.size());
        if (arrayIndex(name, &i)) {
            if (i < a->elements.size())
                return a->elements[i];
        }
        break;
    }
    case Object::Kind::Clip: {
        // For a clip, the object's own properties win over children and clip properties, and
        // inherited ones lose to them.
        if (const Property *p = o->findOwn(name)) {
            if (p->getter)
                return call(p->getter, o, {});
            return p->value;
        }
        if (Clip *c = clipOfObject(o)) {
            Value v;
            if (clipMember(c, name, &v))
                return v;
        }
        break;
    }
    // A String object without its own length reports its primitive's size.
    case Object::Kind::Boxed:
        if (name == QLatin1String("length") && static_cast<BoxedObject *>(o)->primitive.isString() &&
            !o->findOwn(name))
            return static_cast<double>(static_cast<BoxedObject *>(o)->primitive.asString().size());
        break;
    default:
        break;
    }
    Object *thisObject = o;
    // Getters found through super run on the real this, not on the super object.
    if (o->kind() == Object::Kind::Super)
        thisObject = static_cast<SuperObject *>(o)->thisObject;
    int guard = 0;
    Object *cur = o;
    for (; cur && guard < kMaxProtoChain; cur = cur->proto, ++guard) {
        if (const Property *p = cur->findOwn(name)) {
            if (p->getter)
                return call(p->getter, thisObject, {});
            return p->value;
        }
    }
    // A non-null cur here means 256 links were followed without reaching the end.
    if (cur) {
        // A prototype chain this long (a loop) ends the script, as in the reference player.
        m_host.scriptProblem(QStringLiteral("a script stopped: prototype chain longer than %1").arg(kMaxProtoChain));
        throw AbortRun{};
    }
    return Value();
}

bool Interpreter::hasProperty(Object *o, const QString &name)
{
    if (!o)
        return false;
    // Clip members (children, _root and the like, and underscore properties) count as present, the
    // same way getMember finds them.
    if (o->kind() == Object::Kind::Clip) {
        if (o->findOwn(name))
            return true;
        if (Clip *c = clipOfObject(o)) {
            Value v;
            if (clipMember(c, name, &v))
                return true;
        }
    }
    if (o->kind() == Object::Kind::Array) {
        size_t i = 0;
        if (name == QLatin1String("length"))
            return true;
        if (arrayIndex(name, &i) && i < static_cast<ArrayObject *>(o)->elements.size())
            return true;
    }
    // Unlike getMember, a chain longer than 256 links just ends the search with false.
    int guard = 0;
    for (Object *cur = o; cur && guard < 256; cur = cur->proto, ++guard)
        if (cur->findOwn(name))
            return true;
    return false;
}

// Whether a path's last name reaches something on o: a member, or for a clip
// also a child clip.
bool Interpreter::holds(Object *o, const QString &name)
{
    if (hasProperty(o, name))
        return true;
    Clip *c = clipOfObject(o);
    return c && c->childByName(name, caseSensitive());
}

void Interpreter::setMember(Object *o, const QString &name, const Value &value)
{
    if (!o)
        return;
    // Objects without watchers go straight to storeMember. Otherwise the watcher's callback gets
    // the name, the old value, the new value and its user data, and whatever it returns is what
    // gets stored.
    const Object::Watcher *w = o->watchers.empty() ? nullptr : o->watcherFor(name);
    if (!w) {
        storeMember(o, name, value);
        return;
    }
    const Object::Watcher watcher = *w; // the callback may unwatch
    const Property *own = o->findOwn(name);
    // The old value is undefined when the property is inherited or has a getter.
    const Value old = own && !own->getter ? own->value : Value();
    storeMember(o, name, call(Value(watcher.callback), o, {Value(name), old, value, watcher.userData}));
}

void Interpreter::storeMember(Object *o, const QString &name, const Value &value)
{
    // Assigning a non-object to __proto__ leaves the object with no prototype.
    if (name == QLatin1String("__proto__")) {
        o->proto = value.asObject();
        return;
    }
    switch (o->kind()) {
    case Object::Kind::Array: {
        auto *a = static_cast<ArrayObject *>(o);
        size_t i = 0;
        if (name == QLatin1String("length")) {
            double n = toNumber(value);
            // NaN, infinite and negative lengths are ignored. Setting length 3 on five elements
            // drops the last two, and setting a length above kMaxArrayLength gives
            // kMaxArrayLength.
            if (std::isfinite(n) && n >= 0) {
                const size_t len = std::min<size_t>(static_cast<size_t>(n), kMaxArrayLength);
                if (len > a->elements.size())
                    chargeBytes(int64_t(len - a->elements.size()) * int64_t(sizeof(Value)));
                a->elements.resize(len);
            }
            return;
        }
        if (arrayIndex(name, &i) && i < kMaxArrayLength) {
            // Writing index 10 to an array of 3 charges for 8 new slots and fills indices 3 to 9
            // with undefined.
            if (i >= a->elements.size()) {
                chargeBytes(int64_t(i + 1 - a->elements.size()) * int64_t(sizeof(Value)));
                a->elements.resize(i + 1);
            }
            a->elements[i] = value;
            return;
        }
        break;
    }
    case Object::Kind::Clip:
        // An own property of the same name, such as one made by addProperty, takes the write
        // instead of the clip.
        if (!o->findOwn(name)) {
            if (Clip *c = clipOfObject(o))
                if (setClipMember(c, name, value))
                    return;
        }
        break;
    default:
        break;
    }
    int guard = 0;
    // A setter anywhere in the chain runs on o. A getter-only property on o makes the write do
    // nothing, while an inherited getter-only one is shadowed by a new own property.
    for (Object *cur = o; cur && guard < 256; cur = cur->proto, ++guard) {
        if (Property *p = cur->findOwn(name)) {
            if (p->setter) {
                call(p->setter, o, {value});
                return;
            }
            if (p->getter && cur == o)
                return; // a read-only addProperty
            break;
        }
    }
    o->setOwn(name, value);
}

bool Interpreter::deleteMember(Object *o, const QString &name)
{
    if (!o)
        return false;
    if (o->kind() == Object::Kind::Array) {
        size_t i = 0;
        auto *a = static_cast<ArrayObject *>(o);
        // Deleting an array index leaves the length alone and sets the slot to undefined.
        if (arrayIndex(name, &i) && i < a->elements.size()) {
            a->elements[i] = Value();
            return true;
        }
    }
    return o->removeOwn(name);
}

std::vector<QString> Interpreter::enumerableKeys(Object *o)
{
    std::vector<QString> keys;
    QSet<QString> seen;
    auto add = [&](const QString &k) {
        QString norm = caseSensitive() ? k : k.toLower();
        if (!seen.contains(norm)) {
            seen.insert(norm);
            keys.push_back(k);
        }
    };
    // Keys go in this order: array indices, then named child clips, then own and inherited
    // properties. The first spelling of a name wins, and when caseSensitive() is false, names that
    // differ only in case count as one.
    if (o->kind() == Object::Kind::Array) {
        auto *a = static_cast<ArrayObject *>(o);
        for (size_t i = 0; i < a->elements.size(); ++i)
            add(QString::number(i));
    }
    if (o->kind() == Object::Kind::Clip) {
        if (Clip *c = clipOfObject(o))
            for (Clip *child : c->children())
                if (!child->name().isEmpty())
                    add(child->name());
    }
    int guard = 0;
    // A DontEnum property is not listed, but it still hides inherited properties of the same name.
    // Properties that visible() rejects neither show up nor hide anything.
    for (Object *cur = o; cur && guard < 256; cur = cur->proto, ++guard)
        for (const Property &p : cur->properties())
            if (!cur->visible(p))
                continue;
            else if (!(p.flags & DontEnum))
                add(p.name);
            else
                seen.insert(caseSensitive() ? p.name : p.name.toLower());
    return keys;
}

bool Interpreter::isInstanceOf(Object *o, Object *constructor)
{
    if (!o || !constructor)
        return false;
    Object *proto = getMember(Value(constructor), QStringLiteral("prototype")).asObject();
    if (!proto)
        return false;
    std::vector<Object *> work;
    int guard = 0;
    // The walk starts at o's prototype, not at o, so a constructor's prototype object is not an
    // instance of that constructor. Interfaces met on the way are saved for the second search.
    for (Object *cur = o->proto; cur && guard < 256; cur = cur->proto, ++guard) {
        if (cur == proto)
            return true;
        for (Object *iface : cur->interfaces)
            work.push_back(iface);
    }
    // Interfaces, and the interfaces they extend.
    while (!work.empty() && guard++ < 4096) {
        Object *i = work.back();
        work.pop_back();
        if (i == proto)
            return true;
        for (Object *j : i->interfaces)
            work.push_back(j);
        if (i->proto && i->proto != protos.object)
            work.push_back(i->proto);
    }
    return false;
}

// ---------------------------------------------------------------- calls

Value Interpreter::call(const Value &function, Object *thisObject, const std::vector<Value> &args)
{
    // Calling a non-function gives undefined. Script functions run without a home, so their super
    // starts from this's prototype.
    Object *f = function.asObject();
    if (!f || f->kind() != Object::Kind::Function)
        return Value();
    auto *fn = static_cast<FunctionObject *>(f);
    if (fn->code)
        return callScript(fn, thisObject, args, nullptr);
    if (fn->native) {
        // Native functions count towards m_nesting, so a native that calls back into scripts
        // cannot recurse without bound.
        if (m_nesting > kMaxNativeRecursion)
            throw AbortRun{};
        ++m_nesting;
        struct Guard { int &n; ~Guard() { --n; } } guard{m_nesting};
        return fn->native(*this, thisObject, args);
    }
    return Value();
}

Value Interpreter::construct(const Value &constructor, const std::vector<Value> &args)
{
    Object *f = constructor.asObject();
    if (!f || f->kind() != Object::Kind::Function)
        return Value();
    auto *fn = static_cast<FunctionObject *>(f);
    // A native constructor hook handles new entirely and is called with a null this.
    if (fn->constructor)
        return fn->constructor(*this, nullptr, args);
    Object *obj = newObject();
    Object *proto = getMember(constructor, QStringLiteral("prototype")).asObject();
    obj->proto = proto ? proto : protos.object;
    // From SWF 6 the link back is named __constructor__, and before that constructor, as older
    // players use it.
    obj->defineOwn(m_version >= 6 ? QStringLiteral("__constructor__") : QStringLiteral("constructor"),
                   constructor, DontEnum);
    Value r;
    if (fn->code)
        r = callScript(fn, obj, args, proto);
    else if (fn->native)
        r = fn->native(*this, obj, args);
    // A script constructor's own return value is ignored. A native's result is used only when it
    // is an object; otherwise the new object is returned.
    return r.isObject() && !fn->code ? r : Value(obj);
}

Value Interpreter::callMethodOf(const Value &object, const QString &name, const std::vector<Value> &args)
{
    Object *o = object.asObject();
    Object *home = nullptr;
    Value fn;
    Object *thisObject = o;
    // For super, the method is looked up from the super object's prototype and runs on the real
    // this. The object where it was found becomes the home, from which the next super continues.
    if (o && o->kind() == Object::Kind::Super) {
        auto *s = static_cast<SuperObject *>(o);
        thisObject = s->thisObject;
        int guard = 0;
        for (Object *cur = s->proto; cur && guard < 256; cur = cur->proto, ++guard)
            if (const Property *p = cur->findOwn(name)) {
                fn = p->getter ? call(p->getter, thisObject, {}) : p->value;
                home = cur;
                break;
            }
    } else {
        fn = getMember(object, name);
        // For a primitive, this is a new box of it; the method itself was already looked up on the
        // primitive's prototype by getMember.
        if (!o)
            thisObject = toObject(object);
        int guard = 0;
        // home is the first object in the chain that owns the name, so super inside an inherited
        // method starts above that method's own class.
        for (Object *cur = o; cur && guard < 256; cur = cur->proto, ++guard)
            if (cur->findOwn(name)) {
                home = cur;
                break;
            }
    }
    Object *f = fn.asObject();
    if (!f || f->kind() != Object::Kind::Function)
        return Value();
    auto *func = static_cast<FunctionObject *>(f);
    if (func->code)
        return callScript(func, thisObject, args, home);
    return call(fn, thisObject, args);
}

Value Interpreter::callScript(FunctionObject *fn, Object *thisObject, const std::vector<Value> &args,
                              Object *home)
{
    if (blocked())
        throw AbortRun{};
    if (m_depth >= kMaxCallDepth) {
        // The reference player disables scripts for the rest of the movie here.
        m_halted = true;
        m_host.scriptProblem(QStringLiteral("scripts stopped: calls nested deeper than %1").arg(kMaxCallDepth));
        throw AbortRun{};
    }
    if (m_nesting > kMaxNativeRecursion)
        throw AbortRun{};
    const FunctionCode &code = *fn->code;
    Activation act;
    act.code = code.code;
    act.data = reinterpret_cast<const uint8_t *>(act.code.constData());
    act.size = static_cast<int>(act.code.size());
    act.constants = code.constants;
    act.thisObject = thisObject;
    // Scripts inside the function see the clip that was current where the function was defined. If
    // that is gone, they see this's clip, and failing that level 0.
    Clip *base = clipOfObject(fn->definingClip);
    if (!base)
        base = clipOfObject(thisObject);
    if (!base)
        base = m_host.level(0);
    act.base = act.target = base;
    // The locals object has no prototype, so a lookup for a local never reaches Object.prototype.
    act.locals = make<Object>(Object::Kind::Plain, nullptr);
    auto local = std::make_shared<Scope>();
    local->kind = Scope::Local;
    local->object = act.locals;
    local->parent = fn->scope;
    act.scope = local;
    act.stackBase = m_stack.size();

    act.function = fn;
    ArrayObject *arguments = newArray(args);
    arguments->defineOwn(QStringLiteral("callee"), Value(fn), DontEnum);
    // The function that called this one; null when a frame script or the player did.
    Object *caller = m_activations.empty() ? nullptr : m_activations.back()->function;
    arguments->defineOwn(QStringLiteral("caller"), Value(caller), DontEnum);
    Object *superObject = nullptr;
    // The super object inherits from the prototype after home (or after this's prototype when
    // there is no home). It calls the __constructor__ found on that home.
    if (home || thisObject) {
        Object *h = home ? home : (thisObject ? thisObject->proto : nullptr);
        Object *superCtor = nullptr;
        if (h)
            if (const Property *p = h->findOwn(QStringLiteral("__constructor__")))
                superCtor = p->value.asObject();
        superObject = make<SuperObject>(thisObject, h ? h->proto : nullptr, superCtor);
    }

    // `this` is a local variable of the call, so a script can assign it.
    const Value thisValue = thisObject ? Value(thisObject) : Value();
    if (code.version == 2) {
        // DefineFunction2 code gets its declared register count, and at least one register. Each
        // preload flag that is set takes the next free register from 1 in this fixed order, so
        // with only the this and arguments flags, this lands in register 1 and arguments in
        // register 2.
        act.registers.resize(std::max<int>(code.registerCount, 1));
        if (!m_activations.empty())
            act.outer = m_activations.back()->outer ? m_activations.back()->outer : m_activations.back();
        int reg = 1;
        auto preload = [&](uint16_t flag, const Value &v) {
            if ((code.flags & flag) && reg < static_cast<int>(act.registers.size()))
                act.registers[reg++] = v;
        };
        preload(0x0001, thisObject ? Value(thisObject) : Value());
        preload(0x0004, Value(arguments));
        preload(0x0010, superObject ? Value(superObject) : Value());
        // _global takes its register before _parent.
        preload(0x0040, Value(objectFor(rootOf(base))));
        preload(0x0100, Value(m_global));
        preload(0x0080, base && base->parent() ? Value(objectFor(base->parent())) : Value());
        // this, arguments and super become locals only when neither their preload flag nor their
        // suppress flag is set.
        if (!(code.flags & 0x0002) && !(code.flags & 0x0001))
            act.locals->setOwn(QStringLiteral("this"), thisValue);
        if (!(code.flags & 0x0008) && !(code.flags & 0x0004))
            act.locals->setOwn(QStringLiteral("arguments"), Value(arguments));
        if (!(code.flags & 0x0020) && !(code.flags & 0x0010) && superObject)
            act.locals->setOwn(QStringLiteral("super"), Value(superObject));
    } else {
        act.registers.resize(4);
        act.locals->setOwn(QStringLiteral("this"), thisValue);
        act.locals->setOwn(QStringLiteral("arguments"), Value(arguments));
        if (superObject)
            act.locals->setOwn(QStringLiteral("super"), Value(superObject));
    }
    // Missing arguments are undefined and extra ones stay only in arguments. A DefineFunction2
    // parameter with a nonzero, in-range register goes into that register; any other goes into a
    // local by name.
    for (size_t i = 0; i < code.params.size(); ++i) {
        Value v = i < args.size() ? args[i] : Value();
        const auto &p = code.params[i];
        if (code.version == 2 && p.reg != 0 && p.reg < act.registers.size())
            act.registers[p.reg] = v;
        else
            act.locals->setOwn(p.name, v);
    }

    ++m_depth;
    ++m_nesting;
    m_activations.push_back(&act);
    // A function body is SWF 5 code: even in an older movie its comparisons
    // give booleans and a division by zero gives Infinity.
    struct Guard {
        Interpreter &in;
        int version;
        ~Guard() { --in.m_depth; --in.m_nesting; in.m_activations.pop_back(); in.m_version = version; }
    } guard{*this, m_version};
    m_version = std::max(m_version, 5);
    Result r = execute(act, code.start, code.end);
    // Whatever the body left on the stack is dropped, so the caller's stack height is the same as
    // before the call.
    if (m_stack.size() > act.stackBase)
        m_stack.resize(act.stackBase);
    // A body that ends without Return (or ends by an abort flow) gives undefined.
    return r.flow == Flow::Return ? act.returnValue : Value();
}

// ---------------------------------------------------------------- stack

void Interpreter::beginFrame()
{
    // Between frames, with no script running, the stack is emptied; it is kept while any
    // activation runs.
    if (m_activations.empty())
        m_stack.clear();
}

Value Interpreter::pop()
{
    size_t floor = m_activations.empty() ? 0 : m_activations.back()->stackBase;
    // Popping an empty stack, or popping below the current activation's base, gives undefined and
    // takes nothing.
    if (m_stack.size() <= floor)
        return Value();
    Value v = std::move(m_stack.back());
    m_stack.pop_back();
    return v;
}

void Interpreter::push(const Value &v)
{
    if (m_stack.size() >= kMaxStack)
        throw AbortRun{};
    m_stack.push_back(v);
}

void Interpreter::checkBudget()
{
    if (m_halted)
        throw AbortRun{};
    // Every action counts, and the count restarts only at an outermost entry, so nested function
    // calls share their caller's allowance.
    if (++m_actions > m_actionLimit) {
        m_host.scriptProblem(QStringLiteral("a script ran more than %1 actions: it was ended").arg(m_actionLimit));
        throw AbortRun{};
    }
    // Each action may grow a value a little (an array element, a property).
    noteAllocation(16);
    chargeWork(ScriptClock::kActionUnits);
}

QString Interpreter::concatStrings(const QString &a, const QString &b)
{
    // Charges 2 bytes for each UTF-16 unit of the result. A 10-unit string plus a 5-unit one
    // charges 30 bytes, and results are cut at kMaxStringLength.
    const int64_t n = std::min<int64_t>(int64_t(a.size()) + b.size(), kMaxStringLength);
    chargeBytes(2 * n);
    if (a.size() >= kMaxStringLength)
        return a.left(kMaxStringLength);
    return a + b.left(kMaxStringLength - a.size());
}

void Interpreter::chargeBytes(int64_t bytes)
{
    // Work is charged for every byte; only allocations of 4096 bytes or more count towards the
    // memory check, small ones having been charged in checkBudget.
    chargeWork(bytes * ScriptClock::kByteUnits);
    if (bytes >= 4096)
        noteAllocation(bytes);
}

void Interpreter::chargeWork(int64_t units)
{
    // Without a clock, time is not limited.
    if (!m_clock)
        return;
    m_clock->spend(units);
    if (!m_clock->running())
        clockStopped();
}

void Interpreter::clockStopped()
{
    // An overrun also halts all later scripts. Any other stop of the clock only ends the running
    // ones.
    if (m_clock->state() == ScriptClock::State::Overrun && !m_halted) {
        // As the players of the time offered for a script that ran too long:
        // the movie's scripts stop, its timeline goes on.
        m_halted = true;
        m_host.scriptProblem(QStringLiteral("scripts stopped: a frame's scripts ran longer than %1 ms")
                                 .arg(m_clock->limitMs()));
    }
    throw AbortRun{};
}

void Interpreter::noteAllocation(int64_t bytes)
{
    m_allocated += bytes;
    if (!m_budget)
        return;
    // A value larger than what is left is checked before it is made.
    if (m_allocated >= m_measureEvery || bytes > m_budget->left())
        checkMemory(bytes, false);
}

void Interpreter::checkMemory(int64_t upcoming, bool safePoint)
{
    // The pile of bytes is reset first, so the next check waits for a fresh m_measureEvery bytes.
    m_allocated = 0;
    int64_t bytes = measureMemory() + upcoming;
    m_budget->set(MemoryBudget::Scripts, bytes);
    if (m_budget->used() <= m_budget->limit()) {
        // Measuring costs as much as the heap is large: not more often than
        // the heap could grow by half.
        m_measureEvery = std::max<int64_t>(16 << 20, bytes / 2);
        return;
    }
    if (!safePoint) {
        // Garbage can only be told from live values between scripts: the
        // running ones end, and the check is made again when they are out.
        // What the script was about to make counts then too: a movie that
        // needs it is over its budget. (Outside any script, native code may
        // hold objects the collector cannot see: the check waits.)
        m_memoryCheckPending = true;
        m_pendingUpcoming = std::max(m_pendingUpcoming, upcoming);
        if (!outermost()) {
            m_scriptEndedForMemory = true;
            throw AbortRun{};
        }
        return;
    }
    // Only here, with no script running, can garbage be freed. A movie still over its limit after
    // collection throws MemoryExceeded, which the caller handles.
    collectGarbage();
    bytes = measureMemory() + upcoming;
    m_budget->set(MemoryBudget::Scripts, bytes);
    m_measureEvery = std::max<int64_t>(16 << 20, bytes / 2);
    if (m_budget->used() > m_budget->limit())
        throw MemoryExceeded{QStringLiteral("script values")};
}

void Interpreter::endOutermost()
{
    // The check postponed from inside a script runs here, once the stack and activations are
    // empty.
    if (m_memoryCheckPending && m_budget) {
        m_memoryCheckPending = false;
        const int64_t upcoming = m_pendingUpcoming;
        m_pendingUpcoming = 0;
        checkMemory(upcoming, true);
        // It fitted once the garbage was gone: only the script that met the
        // limit was ended.
        m_budget->set(MemoryBudget::Scripts, m_budget->used(MemoryBudget::Scripts) - upcoming);
        if (m_scriptEndedForMemory)
            m_host.scriptProblem(QStringLiteral("a script was ended at the memory limit; its garbage was freed"));
        m_scriptEndedForMemory = false;
    } else if (m_heap.size() > m_heapAtLastGc * 2 + 4096) {
        collectGarbage();
    }
}

// An estimate, not an exact count: a fixed size per object plus its own bytes, 96 per property,
// and the size of each array element, stack value and string.
int64_t Interpreter::measureMemory() const
{
    // Large strings are mostly shared between values; they count once.
    std::unordered_set<const void *> seen;
    int64_t total = 0;
    auto value = [&](const Value &v) {
        if (!v.isString())
            return;
        const QString &s = v.asString();
        // Strings shorter than 256 units are counted every time they occur. Longer ones are
        // counted once per shared buffer, by its data pointer.
        if (s.size() < 256 || seen.insert(s.constData()).second)
            total += 2 * int64_t(s.size()) + 32;
    };
    for (const Object *o : m_heap) {
        total += kObjectBytes + o->ownBytes();
        for (const Property &p : o->properties()) {
            total += 96;
            value(p.value);
        }
        if (o->kind() == Object::Kind::Array)
            for (const Value &v : static_cast<const ArrayObject *>(o)->elements) {
                total += int64_t(sizeof(Value));
                value(v);
            }
    }
    for (const Value &v : m_stack) {
        total += int64_t(sizeof(Value));
        value(v);
    }
    for (const Activation *a : m_activations)
        for (const Value &v : a->registers)
            value(v);
    return total;
}

// ---------------------------------------------------------------- variables

Value Interpreter::lookupScope(Activation &act, const QString &name, bool *found)
{
    *found = true;
    // Movies before version 5 have no objects: no global object (NaN,
    // Infinity and the classes are undefined there), and this, _root,
    // _parent and _levelN are plain variables of the timeline.
    // A variable named this (a function's own, or one a script set) comes
    // before the activation's this.
    const bool objects = m_version >= 5;
    // The scope chain is searched innermost first. The global link is skipped before SWF 5.
    for (Scope *s = act.scope.get(); s; s = s->parent.get()) {
        if (s->kind == Scope::Global && !objects)
            continue;
        if (hasProperty(s->object, name))
            return getMember(Value(s->object), name);
    }
    // A function's this is one of its locals (a function may leave it out).
    if (objects && !act.function && name.compare(QLatin1String("this"), Qt::CaseInsensitive) == 0)
        return act.thisObject ? Value(act.thisObject) : Value();
    *found = objects;
    if (!objects)
        return Value();
    int level = 0;
    // _root and _parent are relative to the current target, so after a tellTarget they follow the
    // clip it points to.
    Clip *from = act.target ? act.target : act.base;
    if (name.compare(QLatin1String("_root"), Qt::CaseInsensitive) == 0)
        return objectFor(rootOf(from));
    if (name.compare(QLatin1String("_parent"), Qt::CaseInsensitive) == 0)
        return from && parentOf(from) ? Value(objectFor(parentOf(from))) : Value();
    if (m_version >= 6 && name == QLatin1String("_global"))
        return m_global;
    if (levelNumber(name, &level)) {
        Clip *l = m_host.level(level);
        return l ? Value(objectFor(l)) : Value();
    }
    *found = false;
    return Value();
}

Value Interpreter::getVariableIn(Activation &act, const QString &name)
{
    // "path:var" or "path.var": the path is tried from each object of the
    // scope chain in turn; the first that reaches an object holding var wins.
    const int split = std::max(name.lastIndexOf(QLatin1Char(':')), name.lastIndexOf(QLatin1Char('.')));
    Clip *root = rootOf(act.base);
    if (split >= 0) {
        const QString path = name.left(split), var = name.mid(split + 1);
        for (Scope *s = act.scope.get(); s; s = s->parent.get()) {
            Value o = path.isEmpty() ? Value(s->object) : resolvePath(s->object, root, path);
            if (o.isObject() && holds(o.asObject(), var))
                return getMember(o, var);
        }
        return Value();
    }
    // A slash path without a variable names a clip.
    if (name.contains(QLatin1Char('/'))) {
        for (Scope *s = act.scope.get(); s; s = s->parent.get()) {
            Value o = resolvePath(s->object, root, name);
            if (o.isObject())
                return o;
        }
    }
    // A plain name goes through lookupScope; whether it was found is not needed here.
    bool found = false;
    return lookupScope(act, name, &found);
}

void Interpreter::setVariableIn(Activation &act, const QString &name, const Value &value)
{
    // With a path, the first scope object from which the path resolves takes the member, whether
    // or not it already has one. If no scope resolves the path, nothing is written.
    const int split = std::max(name.lastIndexOf(QLatin1Char(':')), name.lastIndexOf(QLatin1Char('.')));
    if (split >= 0) {
        const QString path = name.left(split), var = name.mid(split + 1);
        Clip *root = rootOf(act.base);
        for (Scope *s = act.scope.get(); s; s = s->parent.get()) {
            Value o = path.isEmpty() ? Value(s->object) : resolvePath(s->object, root, path);
            if (o.isObject()) {
                setMember(o.asObject(), var, value);
                return;
            }
        }
        return;
    }
    // Without a path, a local or With object takes the write only if it already has the name. The
    // Target link always takes it. The global object is never written by name.
    for (Scope *s = act.scope.get(); s; s = s->parent.get()) {
        if (s->kind == Scope::Target) {
            setMember(s->object, name, value); // after a failed SetTarget: the root
            return;
        }
        if (s->kind == Scope::Global)
            break;
        if (hasProperty(s->object, name)) {
            setMember(s->object, name, value);
            return;
        }
    }
    // This point is reached only by a chain without a Target link; the variable then goes on the
    // target clip if there is one.
    if (act.target)
        setMember(objectFor(act.target), name, value);
}

Value Interpreter::getVariable(Clip *scope, const QString &path)
{
    // A throwaway activation with the target clip in front of the global object. It is not pushed
    // on m_activations, and any throw or abort turns into undefined.
    Activation act;
    act.base = act.target = scope ? scope : m_host.level(0);
    auto g = std::make_shared<Scope>();
    g->kind = Scope::Global;
    g->object = m_global;
    auto t = std::make_shared<Scope>();
    t->kind = Scope::Target;
    t->object = objectFor(act.target);
    t->parent = g;
    act.scope = t;
    act.thisObject = t->object;
    try {
        return getVariableIn(act, path);
    } catch (...) {
        return Value();
    }
}

void Interpreter::setVariable(Clip *scope, const QString &path, const Value &value)
{
    // Like getVariable: a throw or abort while setting is swallowed, and the value may be left
    // unset.
    Activation act;
    act.base = act.target = scope ? scope : m_host.level(0);
    auto g = std::make_shared<Scope>();
    g->kind = Scope::Global;
    g->object = m_global;
    auto t = std::make_shared<Scope>();
    t->kind = Scope::Target;
    t->object = objectFor(act.target);
    t->parent = g;
    act.scope = t;
    try {
        setVariableIn(act, path, value);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- targets, frames

Clip *Interpreter::targetFor(Activation &act, const Value &target)
{
    Clip *from = act.target ? act.target : act.base;
    // A clip object gives its clip (any other object gives nullptr). An empty string is the
    // current target, and any other value is read as a path from the target or base.
    if (target.isObject())
        return clipOf(target);
    QString path = toString(target);
    if (path.isEmpty())
        return act.targetValid ? act.target : nullptr;
    return resolveTarget(from, path);
}

// Copies the chain down to its Target link and swaps in the new object there. Functions that
// captured the old chain keep their own links unchanged. The links past Target, such as the global
// one, are shared, not copied.
static ScopePtr withTarget(const ScopePtr &s, Object *target)
{
    if (!s)
        return nullptr;
    auto copy = std::make_shared<Scope>(*s);
    if (s->kind == Scope::Target) {
        copy->object = target;
        return copy;
    }
    copy->parent = withTarget(s->parent, target);
    return copy;
}

void Interpreter::gotoFrame2(Activation &act, const Value &frame, bool play, int bias)
{
    Clip *clip = act.targetValid ? act.target : rootOf(act.base);
    if (frame.isString()) {
        const QString s = frame.asString();
        // A "path:frame" string is resolved from the target or base even after a failed SetTarget,
        // rather than from the root.
        if (s.contains(QLatin1Char(':')))
            clip = act.target ? act.target : act.base;
        gotoFrameText(clip, s, play, bias);
        return;
    }
    if (!clip)
        return;
    double n = toNumber(frame);
    // NaN or infinite frame numbers are ignored. Others are clamped to an int and the bias added,
    // so frame 3 with bias 2 goes to frame 5.
    if (std::isnan(n) || std::isinf(n))
        return;
    clip->gotoFrame(static_cast<int>(std::clamp(n, -1e9, 1e9)) + bias, play);
}

void Interpreter::gotoFrameText(Clip *clip, const QString &frame, bool play, int bias)
{
    QString s = frame;
    // The last colon splits off the path, so "a:b:5" goes to frame 5 of the clip at "a:b".
    const int colon = s.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && clip) {
        clip = resolveTarget(clip, s.left(colon));
        s = s.mid(colon + 1);
    }
    if (!clip)
        return;
    // A string that reads as a number is a frame number, even in a SWF 4 movie. Any other string
    // is a label, and an unknown label is ignored.
    const double n = stringToNumber(s, std::max(m_version, 5));
    if (!std::isnan(n))
        clip->gotoFrame(static_cast<int>(std::clamp(n, -1e9, 1e9)) + bias, play);
    else
        clip->gotoLabel(s, play);
}

// ---------------------------------------------------------------- running

void Interpreter::run(const QByteArray &code, Clip *clip)
{
    // Nothing runs once scripts are blocked, or for a missing clip.
    if (!clip || blocked())
        return;
    runBlock(code, clip, objectFor(clip));
}

void Interpreter::runBlock(const QByteArray &code, Clip *clip, Object *thisObject)
{
    // Only a block started with nothing else running is outermost: it restarts the action count
    // and runs endOutermost when done.
    const bool outermost = m_activations.empty() && m_nesting == 0;
    if (outermost)
        m_actions = 0;
    // Past the native recursion limit the block is silently not run.
    if (m_nesting > kMaxNativeRecursion)
        return;
    Activation act;
    act.code = code;
    act.data = reinterpret_cast<const uint8_t *>(act.code.constData());
    act.size = static_cast<int>(act.code.size());
    // Each block starts with its own empty constant pool and four registers, so a Call'd block
    // does not see its caller's pool.
    act.constants = std::make_shared<std::vector<QString>>();
    act.registers.resize(4);
    act.base = act.target = clip;
    act.thisObject = thisObject;
    auto g = std::make_shared<Scope>();
    g->kind = Scope::Global;
    g->object = m_global;
    auto t = std::make_shared<Scope>();
    t->kind = Scope::Target;
    t->object = objectFor(clip);
    t->parent = g;
    act.scope = t;
    act.stackBase = 0;
    if (!m_activations.empty())
        act.stackBase = m_stack.size(); // a nested block (Call) keeps its caller's values
    ++m_nesting;
    m_activations.push_back(&act);
    try {
        execute(act, 0, act.size);
    } catch (const ScriptThrow &t) {
        // An uncaught throw ends the block.
        warnUncaught(t.value);
    } catch (const AbortRun &) {
        // A nested block unwinds its own bookkeeping and passes the abort to its caller. The
        // outermost one swallows it, and its frame then ends normally.
        if (!outermost) {
            m_activations.pop_back();
            --m_nesting;
            throw;
        }
    }
    m_activations.pop_back();
    --m_nesting;
    if (outermost)
        endOutermost();
}

bool Interpreter::hasMethod(Clip *clip, const QString &name)
{
    if (!clip)
        return false;
    // The lookup may run getters, and so script code, even though no call is made.
    Value fn = getMember(Value(objectFor(clip)), name);
    return fn.asObject() && fn.asObject()->kind() == Object::Kind::Function;
}

bool Interpreter::callMethod(Clip *clip, const QString &name, const std::vector<Value> &args)
{
    if (!clip || blocked())
        return false;
    return callObjectMethod(objectFor(clip), name, args);
}

// Answers true whenever the method exists, even if its run threw or was aborted. An uncaught throw
// is reported as a warning only when this is the outermost entry.
bool Interpreter::callObjectMethod(Object *object, const QString &name, const std::vector<Value> &args)
{
    if (!object || blocked())
        return false;
    Value fn = getMember(Value(object), name);
    if (!fn.asObject() || fn.asObject()->kind() != Object::Kind::Function)
        return false;
    const bool outermost = m_activations.empty() && m_nesting == 0;
    if (outermost)
        m_actions = 0;
    try {
        callMethodOf(Value(object), name, args);
    } catch (const ScriptThrow &t) {
        warnUncaught(t.value);
    } catch (const AbortRun &) {
        if (!outermost)
            throw;
    }
    if (outermost)
        endOutermost();
    return true;
}

Value Interpreter::callGuarded(const Value &function, Object *thisObject, const std::vector<Value> &args)
{
    if (blocked())
        return Value();
    const bool outermost = m_activations.empty() && m_nesting == 0;
    if (outermost)
        m_actions = 0;
    Value result;
    try {
        // Unlike callObjectMethod, this passes a nested throw on to the script that caused the
        // call, so its try block can catch it.
        result = call(function, thisObject, args);
    } catch (const ScriptThrow &t) {
        // Inside a script (attachMovie) the throw reaches the caller's try.
        if (!outermost)
            throw;
        warnUncaught(t.value);
    } catch (const AbortRun &) {
        if (!outermost)
            throw;
    }
    if (outermost)
        endOutermost();
    return result;
}

void Interpreter::warnUncaught(const Value &thrown)
{
    QString text;
    // Turning the thrown value into text may run its toString. A throw from there is shown as
    // "[object]", and an abort means no warning is given.
    try {
        text = toString(thrown);
    } catch (const ScriptThrow &) {
        text = QStringLiteral("[object]");
    } catch (const AbortRun &) {
        return;
    }
    m_host.scriptWarning(QStringLiteral("Uncaught exception, ") + text);
}

void Interpreter::finishLoads()
{
    if (blocked() || pendingLoads.empty())
        return;
    // Loads finish with a fresh action count, as the outermost work they are.
    m_actions = 0;
    try {
        finishPendingLoads(*this);
    } catch (const ScriptThrow &t) {
        warnUncaught(t.value);
    } catch (const AbortRun &) {
    }
    endOutermost();
}

void Interpreter::runTimers()
{
    // Data loads are handled before movie loads. A throw or abort there ends only that batch, and
    // timers still run afterwards.
    if (!blocked() && (!pendingLoads.empty() || !dataLoads.empty())) {
        m_actions = 0;
        try {
            runDataLoads(*this);
            runPendingLoads(*this);
        } catch (const ScriptThrow &t) {
            warnUncaught(t.value);
        } catch (const AbortRun &) {
        }
        endOutermost();
    }
    if (blocked() || timers.empty())
        return;
    const double now = m_host.timerMs();
    // Due ids are collected before any timer runs, because callbacks may add or clear timers. A
    // timer cleared by an earlier callback is then skipped.
    std::vector<int> due;
    for (auto &[id, t] : timers)
        if (t.next <= now)
            due.push_back(id);
    for (int id : due) {
        auto it = timers.find(id);
        if (blocked())
            break;
        if (it == timers.end())
            continue;
        Timer t = it->second;
        if (t.repeat)
            it->second.next = now + std::max(t.interval, 1.0);
        else
            timers.erase(it);
        // Each timer gets its own action allowance and its own endOutermost, so one timer that
        // runs too long does not stop the others.
        m_actions = 0;
        try {
            if (t.method.isEmpty())
                call(t.function, t.thisObject, t.args);
            else
                callMethodOf(t.function, t.method, t.args);
        } catch (const ScriptThrow &thrown) {
            warnUncaught(thrown.value);
        } catch (const AbortRun &) {
        }
        endOutermost();
    }
}

void Interpreter::collectGarbage()
{
    // Objects held only by running native or script code are invisible to marking, so collection
    // is skipped while anything runs.
    if (!m_activations.empty() || m_nesting != 0)
        return;
    std::vector<Object *> work;
    work.push_back(m_global);
    for (Object *p : {protos.object, protos.function, protos.array, protos.string, protos.number,
                      protos.boolean, protos.movieClip, protos.button, protos.textField,
                      protos.date, protos.error, protos.video, protos.xmlNode, protos.broadcaster})
        if (p)
            work.push_back(p);
    // Clip objects still attached to a clip are roots. A detached one survives only if something
    // else refers to it.
    for (Object *o : m_heap)
        if (o->kind() == Object::Kind::Clip && static_cast<ClipObject *>(o)->clip)
            work.push_back(o);
    for (const Value &v : m_stack)
        if (Object *o = v.asObject())
            work.push_back(o);
    for (const auto &[name, c] : registeredClasses)
        work.push_back(c);
    for (Object *o : keptAlive)
        work.push_back(o);
    for (const DataLoad &l : dataLoads)
        if (l.owner)
            work.push_back(l.owner);
    for (const PendingLoad &l : pendingLoads) {
        if (Object *o = l.loader.asObject())
            work.push_back(o);
        if (l.target)
            work.push_back(l.target);
    }
    for (auto &[id, t] : timers) {
        if (Object *o = t.function.asObject())
            work.push_back(o);
        if (t.thisObject)
            work.push_back(t.thisObject);
        for (const Value &v : t.args)
            if (Object *o = v.asObject())
                work.push_back(o);
    }
    // Iterative marking with an explicit work list, so deep object graphs cannot overflow the C++
    // stack.
    while (!work.empty()) {
        Object *o = work.back();
        work.pop_back();
        if (o->marked)
            continue;
        o->marked = true;
        o->markChildren(work);
    }
    std::vector<Object *> live;
    live.reserve(m_heap.size());
    // Marks are cleared on survivors, ready for the next collection.
    for (Object *o : m_heap) {
        if (o->marked) {
            o->marked = false;
            live.push_back(o);
        } else {
            delete o;
        }
    }
    m_heap.swap(live);
    m_heapAtLastGc = m_heap.size();
}

// ---------------------------------------------------------------- the action loop

// The action table: which handler runs each action code. Codes it does not
// name are skipped by their length, as the reference player does.
const std::array<Interpreter::ActionHandler, 256> &Interpreter::actionTable()
{
    // Built once, on first use, by a function-local static.
    static const std::array<ActionHandler, 256> table = [] {
        std::array<ActionHandler, 256> t;
        // Unnamed codes are skipped, each by the length its record gives.
        t.fill(&Interpreter::unknownAction);
        auto set = [&t](ActionHandler h, std::initializer_list<uint8_t> codes) {
            for (uint8_t c : codes)
                t[c] = h;
        };
        set(&Interpreter::timelineAction, {op::NextFrame, op::PrevFrame, op::Play, op::Stop, op::ToggleQuality, op::StopSounds, op::GotoFrame, op::GotoLabel, op::GotoFrame2, op::WaitForFrame, op::WaitForFrame2});
        set(&Interpreter::setTargetAction, {op::SetTarget, op::SetTarget2});
        set(&Interpreter::callFrameAction, {op::Call});
        set(&Interpreter::numberAction, {op::Add, op::Subtract, op::Multiply, op::Modulo, op::BitAnd, op::BitOr, op::BitXor, op::BitLShift, op::BitRShift, op::BitURShift, op::Equals, op::Less});
        set(&Interpreter::arithmeticAction, {op::Divide, op::Increment, op::Decrement, op::Add2});
        set(&Interpreter::compareAction, {op::And, op::Or, op::Not, op::Less2, op::Greater, op::Equals2, op::StrictEquals, op::StringEquals, op::StringLess, op::StringGreater});
        set(&Interpreter::stringAction, {op::StringAdd, op::StringLength, op::MBStringLength, op::StringExtract, op::MBStringExtract, op::CharToAscii, op::MBCharToAscii, op::AsciiToChar, op::MBAsciiToChar, op::ToInteger, op::ToNumber, op::ToString, op::TypeOf});
        set(&Interpreter::pushAction, {op::Push});
        set(&Interpreter::stackAction, {op::Pop, op::PushDuplicate, op::StackSwap, op::StoreRegister, op::ConstantPool});
        set(&Interpreter::variableAction, {op::GetVariable, op::SetVariable, op::DefineLocal, op::DefineLocal2, op::Delete, op::Delete2, op::GetMember, op::SetMember});
        set(&Interpreter::objectAction, {op::InitArray, op::InitObject, op::NewObject, op::NewMethod});
        set(&Interpreter::callAction, {op::CallFunction, op::CallMethod, op::Return});
        set(&Interpreter::defineFunctionAction, {op::DefineFunction, op::DefineFunction2});
        set(&Interpreter::classesAction, {op::Enumerate, op::Enumerate2, op::InstanceOf, op::CastOp, op::ImplementsOp, op::Extends, op::TargetPath});
        set(&Interpreter::withAction, {op::With});
        set(&Interpreter::tryThrowAction, {op::Try, op::Throw});
        set(&Interpreter::branchAction, {op::Jump, op::If});
        set(&Interpreter::clipAction, {op::GetProperty, op::SetProperty, op::CloneSprite, op::RemoveSprite, op::StartDrag, op::EndDrag});
        set(&Interpreter::hostAction, {op::Trace, op::GetTime, op::RandomNumber, op::GetUrl, op::GetUrl2});
        return t;
    }();
    return table;
}

Interpreter::Result Interpreter::execute(Activation &act, int start, int end)
{
    // Records with a code below 0x80 are a single byte. The others carry a 2-byte little-endian
    // payload length after the code byte.
    const uint8_t *d = act.data;
    end = std::min(end, act.size);
    const std::array<ActionHandler, 256> &table = actionTable();
    Step s{act, Reader{d, start, start}, 0, start, start, start, end, m_version, {}};
    while (s.pc < end) {
        checkBudget();
        const uint8_t code = d[s.pc];
        int len = 0;
        int payload = s.pc + 1;
        // A record header or payload that runs past the activation's code (not just past end)
        // aborts the block.
        if (code >= 0x80) {
            if (s.pc + 3 > act.size)
                return {Flow::Abort, s.pc};
            len = d[s.pc + 1] | (d[s.pc + 2] << 8);
            payload = s.pc + 3;
            if (payload + len > act.size)
                return {Flow::Abort, s.pc};
        }
        // An End action finishes the range normally, wherever it stands.
        if (code == op::End)
            return {Flow::Normal, end};
        s.op = code;
        s.next = payload + len;
        // Each handler reads only its own payload, so a short or long payload cannot shift the
        // decoding of later records.
        s.r = Reader{d, payload, payload + len};
        switch ((this->*table[code])(s)) {
        case Go::Exit:
            return s.exit;
        case Go::Jumped:
            continue;
        case Go::Next:
            break;
        }
        // A long record whose payload ran short aborts the block. Push is excluded because it
        // stops reading on its own when its reader fails.
        if (!s.r.ok && code >= 0x80 && code != op::Push)
            return {Flow::Abort, s.pc};
        if (!act.function && endsRemovedScript(code) && isRemoved(act.base))
            return {Flow::Abort, s.pc}; // a removed clip's own scripts stop
        s.pc = s.next;
    }
    return {Flow::Normal, end};
}

// Calls after which a frame script whose clip is gone stops (timeline
// actions that remove it let the script run on).
bool Interpreter::endsRemovedScript(uint8_t code)
{
    // Only these two, because they are the calls that can run scripts that remove the clip.
    return code == op::CallFunction || code == op::CallMethod;
}

// A clip taken off the stage: its chain of parents ends outside every level.
bool Interpreter::isRemoved(Clip *clip) const
{
    Clip *root = rootOf(clip);
    return root && m_host.level(root->level()) != root;
}

// Goes on at target inside the running block, or leaves the block when the
// target lies outside it (its caller goes on there).
Interpreter::Go Interpreter::branchTo(Step &s, int target)
{
    // A jump to exactly the end of the range ends it normally. One to a point outside the range is
    // passed to the enclosing With or Try as a Jump flow, and that caller branches there itself.
    if (target == s.end)
        return s.stop(Flow::Normal, s.end);
    if (target < s.start || target > s.end)
        return s.stop(Flow::Jump, target);
    s.pc = target;
    return Go::Jumped;
}

// Reads an argument count and keeps it within what the stack holds.
size_t Interpreter::popCount()
{
    // NaN, zero and negative counts give 0, and fractions are cut. A count larger than the whole
    // stack is capped, so 10 with 3 values on the stack gives 3.
    double n = toNumber(pop());
    if (!(n > 0))
        return 0;
    size_t avail = m_stack.size();
    return static_cast<size_t>(std::min<double>(n, static_cast<double>(avail)));
}

std::vector<Value> Interpreter::popArgs(size_t n)
{
    std::vector<Value> args;
    args.reserve(n);
    // The first value popped becomes the first argument.
    for (size_t i = 0; i < n; ++i)
        args.push_back(pop());
    return args;
}

Interpreter::Go Interpreter::unknownAction(Step &)
{
    return Go::Next;
}

// Timeline control of the target clip: frames, play and stop, quality, sounds.
Interpreter::Go Interpreter::timelineAction(Step &s)
{
    Activation &act = s.act;
    Reader &r = s.r;
    switch (s.op) {
    case op::NextFrame: if (Clip *c = s.timelineTarget(*this)) c->nextFrame(); break;
    case op::PrevFrame: if (Clip *c = s.timelineTarget(*this)) c->prevFrame(); break;
    case op::Play: if (Clip *c = s.timelineTarget(*this)) c->play(); break;
    case op::Stop: if (Clip *c = s.timelineTarget(*this)) c->stop(); break;
    case op::ToggleQuality: m_host.toggleQuality(); break;
    case op::StopSounds: m_host.stopSounds(); break;
    case op::GotoFrame: {
        // The payload holds a 0-based frame; timelines are 1-based, so 0 becomes frame 1.
        int frame = r.u16();
        if (Clip *c = s.timelineTarget(*this))
            c->gotoFrame(frame + 1, false);
        break;
    }
    case op::GotoLabel: {
        QString label = s.str(r.cstr());
        if (Clip *c = s.timelineTarget(*this))
            c->gotoLabel(label, false);
        break;
    }
    case op::GotoFrame2: {
        uint8_t flags = r.u8();
        // Bit 0x01 of the flags means play after the jump. Bit 0x02 means a 2-byte bias follows,
        // and it is added to the popped frame number.
        int bias = (flags & 0x02) ? r.u16() : 0;
        gotoFrame2(act, pop(), flags & 0x01, bias);
        break;
    }
    case op::WaitForFrame: {
        // A local movie has every frame it has at once: only a frame past
        // the end is never loaded, and the actions that wait for it are skipped.
        const int frame = r.u16() + 1;
        const int skip = r.u8();
        if (!frameLoaded(s.timelineTarget(*this), frame))
            skipActions(s, skip);
        break;
    }
    case op::WaitForFrame2: {
        const int skip = r.u8();
        // The target clip is asked twice; with no clip the frame counts as loaded and nothing is
        // skipped.
        if (!frameLoaded(s.timelineTarget(*this), waitedFrame(s.timelineTarget(*this), pop())))
            skipActions(s, skip);
        break;
    }
    }
    return Go::Next;
}

// The 1-based frame WaitForFrame2 waits for, read as GotoFrame2 reads it; 0
// for a label the clip does not have (nothing to wait for).
int Interpreter::waitedFrame(Clip *clip, const Value &frame)
{
    if (!clip)
        return 0;
    if (frame.isString()) {
        const QString text = frame.asString();
        const double n = stringToNumber(text, std::max(m_version, 5));
        // Numbers and numeric strings give their frame, cut to an int and clamped. An unknown
        // label gives 0, which every clip has loaded.
        return std::isnan(n) ? clip->frameOfLabel(text) : static_cast<int>(std::clamp(n, -1e9, 1e9));
    }
    const double n = toNumber(frame);
    return std::isnan(n) ? 0 : static_cast<int>(std::clamp(n, -1e9, 1e9));
}

bool Interpreter::frameLoaded(Clip *clip, int frame)
{
    // No clip counts as loaded, so nothing is skipped. Otherwise a frame is loaded when it is at
    // or below _framesloaded.
    return !clip || frame <= static_cast<int>(clip->property(ClipProperty::FramesLoaded));
}

// Moves the step past the next `count` action records (counted by records,
// not bytes), never past the end of the block.
void Interpreter::skipActions(Step &s, int count)
{
    const uint8_t *d = s.act.data;
    int pc = s.next;
    // Skipping stops early at an End action, which stays in place to end the block.
    for (int i = 0; i < count && pc < s.end; ++i) {
        if (d[pc] == op::End)
            break;
        int len = 0;
        if (d[pc] >= 0x80)
            len = pc + 3 <= s.end ? 2 + (d[pc + 1] | (d[pc + 2] << 8)) : s.end - pc - 1;
        pc = std::min(s.end, pc + 1 + len);
    }
    s.next = pc;
}

// SetTarget and SetTarget2: where later timeline actions go. An empty path
// goes back to the clip the script belongs to; a clip value is
// taken as it is and any other value is read as a path. A target that names
// nothing leaves timeline actions on the root, and variables are read there.
Interpreter::Go Interpreter::setTargetAction(Step &s)
{
    Activation &act = s.act;
    Clip *c = nullptr;
    if (s.op == op::SetTarget) {
        c = targetFromPath(act, s.str(s.r.cstr()));
    } else {
        Value v = pop();
        if (v.isObject() && v.asObject()->kind() == Object::Kind::Clip)
            c = clipOf(v);
        else // undefined reads "" before version 7
            c = targetFromPath(act, toString(v));
    }
    act.target = c;
    // targetValid tells a failed SetTarget apart from a target that is simply the base clip.
    act.targetValid = c != nullptr;
    // (a removed clip's own root is itself: the movie's root stands in)
    Clip *scopeClip = c ? c : isRemoved(act.base) ? m_host.level(0) : rootOf(act.base);
    // When no clip stands in, a new plain object takes the Target link, so later variable writes
    // go there.
    act.scope = withTarget(act.scope, scopeClip ? static_cast<Object *>(objectFor(scopeClip)) : newObject());
    return Go::Next;
}

// A removed clip is no target, not even for the script it runs.
Clip *Interpreter::targetFromPath(Activation &act, const QString &path)
{
    if (path.isEmpty())
        return isRemoved(act.base) ? nullptr : act.base;
    return resolveTarget(act.base, path);
}

// Call: runs another frame's scripts on the target.
Interpreter::Go Interpreter::callFrameAction(Step &s)
{
    Activation &act = s.act;
    switch (s.op) {
    case op::Call: { // Call: run another frame's scripts on the target
        Value frame = pop();
        Clip *c = s.target();
        QString label = toString(frame);
        int colon = label.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            // "path:frame" resolves the path from the current target, or from the base after a
            // failed SetTarget.
            c = resolveTarget(act.target ? act.target : act.base, label.left(colon));
            label = label.mid(colon + 1);
        }
        if (!c)
            break;
        double n = stringToNumber(label, std::max(m_version, 5));
        // No movie has more frames than an int holds; a number past them names none.
        int f = std::isnan(n) ? c->frameOfLabel(label) : n >= 1 && n < 2147483647.0 ? static_cast<int>(n) : 0;
        if (f <= 0)
            break;
        // Each block of that frame runs in turn on c as a nested block. A throw ends only that
        // block; an abort passes on through the caller.
        for (const QByteArray &block : c->frameActions(f))
            runBlock(block, c, objectFor(c));
        break;
    }
    }
    return Go::Next;
}

// Numbers: the arithmetic of SWF 4 and Add2.
// Pops two operands and converts them to numbers, the left one first or the
// right one first (valueOf calls show the order the player uses).
std::pair<double, double> Interpreter::numbers(bool leftFirst)
{
    const Value b = pop(), a = pop();
    if (leftFirst) {
        const double x = toNumber(a);
        return {x, toNumber(b)};
    }
    const double y = toNumber(b);
    return {toNumber(a), y};
}

namespace {

// Only the low five bits count, so shifting by 33 shifts by 1.
int32_t shiftCount(double n) { return int32_t(toUint32(n) & 31); }

// The actions that take two numbers and give a number (or, for the SWF 4
// comparisons, a truth value).
struct NumberOperator {
    uint8_t code;
    bool leftFirst, truth;
    double (*apply)(double, double);
};
// Modulo uses fmod, so the result takes the dividend's sign: -7 % 3 gives -1. Shifts and bit
// operations work on 32-bit integers and give a double again.
const NumberOperator kNumberOperators[] = {
    {op::Add, true, false, [](double a, double b) { return a + b; }},
    {op::Subtract, false, false, [](double a, double b) { return a - b; }},
    {op::Multiply, true, false, [](double a, double b) { return a * b; }},
    {op::Modulo, false, false, [](double a, double b) { return std::fmod(a, b); }},
    {op::BitAnd, false, false, [](double a, double b) { return double(toInt32(a) & toInt32(b)); }},
    {op::BitOr, false, false, [](double a, double b) { return double(toInt32(a) | toInt32(b)); }},
    {op::BitXor, false, false, [](double a, double b) { return double(toInt32(a) ^ toInt32(b)); }},
    {op::BitLShift, false, false, [](double a, double b) { return double(int32_t(uint32_t(toInt32(a)) << shiftCount(b))); }},
    {op::BitRShift, false, false, [](double a, double b) { return double(toInt32(a) >> shiftCount(b)); }},
    {op::BitURShift, false, false, [](double a, double b) { return double(toUint32(a) >> shiftCount(b)); }},
    {op::Equals, false, true, [](double a, double b) { return double(a == b); }},
    {op::Less, true, true, [](double a, double b) { return double(a < b); }},
};

} // namespace

Interpreter::Go Interpreter::numberAction(Step &s)
{
    // A linear search of a short table; each code appears in it once.
    for (const NumberOperator &o : kNumberOperators) {
        if (o.code != s.op)
            continue;
        const auto [a, b] = numbers(o.leftFirst);
        const double r = o.apply(a, b);
        push(o.truth ? fromBool(r != 0) : Value(r));
        break;
    }
    return Go::Next;
}

Interpreter::Go Interpreter::arithmeticAction(Step &s)
{
    switch (s.op) {
    case op::Divide: {
        const auto [a, b] = numbers(false);
        // Before SWF 5, division by zero gives the string "#ERROR#"; from 5 it gives Infinity,
        // -Infinity or NaN.
        if (b == 0 && m_version < 5)
            push(QStringLiteral("#ERROR#"));
        else
            push(a / b);
        break;
    }
    // Increment and Decrement always give numbers, so "5" incremented gives 6.
    case op::Increment: push(toNumber(pop()) + 1); break;
    case op::Decrement: push(toNumber(pop()) - 1); break;
    case op::Add2: {
        // An operand whose valueOf gives an object is converted again itself
        // (its toString to join strings, its valueOf once more for a number).
        const Value rb = pop(), ra = pop();
        Value b = toPrimitive(rb), a = toPrimitive(ra);
        if (a.isObject())
            a = ra;
        if (b.isObject())
            b = rb;
        // If either side is a string the two are joined, so 1 + "2" gives "12"; otherwise both are
        // added as numbers.
        if (a.isString() || b.isString())
            push(concatStrings(toString(a), toString(b)));
        else
            push(toNumber(a) + toNumber(b));
        break;
    }
    }
    return Go::Next;
}

// Comparisons and logic.
Interpreter::Go Interpreter::compareAction(Step &s)
{
    switch (s.op) {
    // Both operands are popped and converted, so neither And nor Or short-circuits here.
    case op::And: { bool b = toBool(pop()), a = toBool(pop()); push(fromBool(a && b)); break; }
    case op::Or: { bool b = toBool(pop()), a = toBool(pop()); push(fromBool(a || b)); break; }
    case op::Not: push(fromBool(!toBool(pop()))); break;
    case op::Less2:
    case op::Greater: {
        Value b = pop(), a = pop();
        bool undef = false;
        // Greater swaps the operands, so a > b is b < a, and it is undefined in the same cases.
        bool res = s.op == op::Less2 ? lessThan(a, b, &undef) : lessThan(b, a, &undef);
        push(undef ? Value() : Value(res));
        break;
    }
    case op::Equals2: { Value b = pop(), a = pop(); push(fromBool(looseEquals(a, b))); break; }
    // StrictEquals pushes a boolean even in older movies, unlike the other comparisons, which go
    // through fromBool.
    case op::StrictEquals: { Value b = pop(), a = pop(); push(Value(strictEquals(a, b))); break; }
    case op::StringEquals: { QString b = toString(pop()), a = toString(pop()); push(fromBool(a == b)); break; }
    case op::StringLess: { QString b = toString(pop()), a = toString(pop()); push(fromBool(a < b)); break; }
    case op::StringGreater: { QString b = toString(pop()), a = toString(pop()); push(fromBool(a > b)); break; }
    }
    return Go::Next;
}

// Strings and conversions.
Interpreter::Go Interpreter::stringAction(Step &s)
{
    switch (s.op) {
    case op::StringAdd: { QString b = toString(pop()), a = toString(pop()); push(concatStrings(a, b)); break; }
    case op::StringLength:
    case op::MBStringLength: push(double(toString(pop()).size())); break;
    case op::StringExtract:
    case op::MBStringExtract: { // StringExtract: 1-based index
        // Pops the count, then the index, then the string. ("hello", 2, 3) gives "ell". An index
        // below 1 starts at the first unit, and a NaN or negative count takes the rest.
        double n = toNumber(pop()), i = toNumber(pop());
        QString text = toString(pop());
        qsizetype from = std::isnan(i) ? 0 : static_cast<qsizetype>(std::clamp(i - 1, 0.0, double(text.size())));
        qsizetype cnt = (std::isnan(n) || n < 0) ? -1 : static_cast<qsizetype>(std::min(n, double(text.size())));
        push(text.mid(from, cnt));
        break;
    }
    case op::CharToAscii:
    case op::MBCharToAscii: {
        QString text = toString(pop());
        // Both variants give the first UTF-16 unit; an empty string gives 0.
        push(text.isEmpty() ? 0.0 : double(text[0].unicode()));
        break;
    }
    case op::AsciiToChar:
    case op::MBAsciiToChar: {
        // Only the low 16 bits are used, so 65601 gives "A". Code 0 gives an empty string.
        uint32_t c = toUint32(toNumber(pop())) & 0xFFFF;
        push(c == 0 ? QString() : QString(QChar(char16_t(c))));
        break;
    }
    case op::ToInteger: push(double(toInt32(toNumber(pop())))); break; // ToInteger
    case op::ToNumber: push(toNumber(pop())); break;
    case op::ToString: push(toString(pop())); break;
    case op::TypeOf: push(typeOf(pop())); break;
    }
    return Go::Next;
}

// Push: constants, registers and pool entries onto the stack.
Interpreter::Go Interpreter::pushAction(Step &s)
{
    Activation &act = s.act;
    Reader &r = s.r;
    switch (s.op) {
    case op::Push: {
        while (r.pos < r.end && r.ok) {
            // Type 0 is a string, 1 a float, 2 null, 3 undefined, 4 a register, 5 a boolean, 6 a
            // double, 7 an int, and 8 or 9 a constant pool index of one or two bytes.
            uint8_t type = r.u8();
            switch (type) {
            case 0: push(s.str(r.cstr())); break;
            case 1: { uint32_t bits = r.u32(); float f; std::memcpy(&f, &bits, 4); push(double(f)); break; }
            case 2: push(Value::null()); break;
            case 3: push(Value()); break;
            case 4: {
                uint8_t reg = r.u8();
                const Value *v = act.reg(reg);
                push(v ? *v : Value());
                break;
            }
            case 5: push(Value(r.u8() != 0)); break;
            case 6: { // two little-endian words, high word first
                uint64_t hi = r.u32(), lo = r.u32();
                uint64_t bits = hi << 32 | lo;
                double v;
                std::memcpy(&v, &bits, 8);
                push(v);
                break;
            }
            case 7: push(double(int32_t(r.u32()))); break;
            case 8:
            case 9: {
                unsigned i = type == 8 ? r.u8() : r.u16();
                // An index past the current pool gives undefined.
                push(act.constants && i < act.constants->size() ? Value((*act.constants)[i]) : Value());
                break;
            }
            default:
                r.ok = false; // unknown type: the rest of this push is unreadable
                break;
            }
        }
        break;
    }
    }
    return Go::Next;
}

// The stack, registers and the constant pool.
Interpreter::Go Interpreter::stackAction(Step &s)
{
    Activation &act = s.act;
    Reader &r = s.r;
    switch (s.op) {
    case op::Pop: pop(); break;
    case op::PushDuplicate: {
        size_t floor = act.stackBase;
        // Duplicating with nothing above the activation's base pushes undefined.
        push(m_stack.size() > floor ? Value(m_stack.back()) : Value());
        break;
    }
    case op::StackSwap: { Value b = pop(), a = pop(); push(b); push(a); break; }
    case op::StoreRegister: { // StoreRegister keeps the value on the stack
        uint8_t reg = r.u8();
        Value v = m_stack.size() > act.stackBase ? m_stack.back() : Value();
        if (Value *slot = r.ok ? act.reg(reg) : nullptr)
            *slot = v;
        break;
    }
    case op::ConstantPool: {
        unsigned n = r.u16();
        auto pool = std::make_shared<std::vector<QString>>();
        // Replaces the activation's pool. Entries up to the first unreadable one are kept.
        // Functions defined after this capture the new pool, and those defined before keep the old
        // one.
        for (unsigned i = 0; i < n && r.ok; ++i) {
            QByteArray bytes = r.cstr();
            if (r.ok)
                pool->push_back(s.str(bytes));
        }
        act.constants = pool;
        break;
    }
    }
    return Go::Next;
}

// Variables and members.
Interpreter::Go Interpreter::variableAction(Step &s)
{
    Activation &act = s.act;
    switch (s.op) {
    case op::GetVariable: push(getVariableIn(act, toString(pop()))); break;
    // The value is popped before the name, matching the order they were pushed in.
    case op::SetVariable: { Value v = pop(); setVariableIn(act, toString(pop()), v); break; }
    case op::DefineLocal:   // DefineLocal
    case op::DefineLocal2: {
        Value v;
        if (s.op == op::DefineLocal)
            v = pop();
        QString name = toString(pop());
        // In a function, locals take the name. In a frame script they go on the Target link's
        // object, which is the root after a failed SetTarget.
        Object *where = act.locals;
        for (Scope *sc = act.scope.get(); sc && !where; sc = sc->parent.get())
            if (sc->kind == Scope::Target)
                where = sc->object; // the target, or the root after a failed SetTarget
        if (!where)
            break;
        if (s.op == op::DefineLocal)
            setMember(where, name, v);
        else if (!where->findOwn(name))
            where->setOwn(name, Value());
        break;
    }
    case op::Delete: {
        QString name = toString(pop());
        Object *o = pop().asObject();
        push(fromBool(deleteMember(o, name)));
        break;
    }
    case op::Delete2: {
        QString name = toString(pop());
        bool done = false;
        // The first scope object that owns the name is the one deleted from; inherited properties
        // are not reached.
        for (Scope *scope = act.scope.get(); scope && !done; scope = scope->parent.get())
            if (scope->object && scope->object->findOwn(name))
                done = deleteMember(scope->object, name);
        push(fromBool(done));
        break;
    }
    case op::GetMember: {
        QString name = toString(pop());
        Value o = pop();
        push(getMember(o, name));
        break;
    }
    case op::SetMember: {
        Value v = pop();
        QString name = toString(pop());
        Value o = pop();
        // Setting a member on a primitive, undefined or null does nothing.
        if (Object *obj = o.asObject())
            setMember(obj, name, v);
        break;
    }
    }
    return Go::Next;
}

// Making arrays and objects.
Interpreter::Go Interpreter::objectAction(Step &s)
{
    Activation &act = s.act;
    switch (s.op) {
    case op::InitArray: {
        size_t n = popCount();
        // The first value popped becomes element 0.
        push(Value(newArray(popArgs(n))));
        break;
    }
    case op::InitObject: {
        size_t n = popCount();
        Object *o = newObject();
        // Each pair is popped value first, then name. A name given twice keeps the value set last.
        for (size_t i = 0; i < n; ++i) {
            Value v = pop();
            setMember(o, toString(pop()), v);
        }
        push(Value(o));
        break;
    }
    case op::NewObject: {
        QString name = toString(pop());
        std::vector<Value> args = popArgs(popCount());
        push(construct(getVariableIn(act, name), args));
        break;
    }
    case op::NewMethod: {
        Value nameV = pop();
        Value o = pop();
        std::vector<Value> args = popArgs(popCount());
        QString name = toString(nameV);
        // An empty or undefined method name constructs the object itself, so it must be a
        // function.
        Value ctor = (nameV.isUndefined() || name.isEmpty()) ? o : getMember(o, name);
        push(construct(ctor, args));
        break;
    }
    }
    return Go::Next;
}

// super(...): the superclass constructor runs on this, its prototype the home
// of the next super.
Value Interpreter::callSuper(SuperObject *sup, const std::vector<Value> &args)
{
    Object *ctor = sup->superConstructor;
    if (!ctor || ctor->kind() != Object::Kind::Function)
        return Value();
    auto *fn = static_cast<FunctionObject *>(ctor);
    Object *superHome = getMember(Value(ctor), QStringLiteral("prototype")).asObject();
    return fn->code ? callScript(fn, sup->thisObject, args, superHome) : call(Value(ctor), sup->thisObject, args);
}

// Function and method calls, and Return.
Interpreter::Go Interpreter::callAction(Step &s)
{
    Activation &act = s.act;
    switch (s.op) {
    case op::CallFunction: {
        QString name = toString(pop());
        std::vector<Value> args = popArgs(popCount());
        Value fn = getVariableIn(act, name);
        if (fn.asObject() && fn.asObject()->kind() == Object::Kind::Super) {
            push(callSuper(static_cast<SuperObject *>(fn.asObject()), args));
            break;
        }
        // The called function's this is the current target clip's object when there is one, else
        // the activation's this.
        Object *self = act.target ? static_cast<Object *>(objectFor(act.target)) : act.thisObject;
        push(call(fn, self, args));
        break;
    }
    case op::CallMethod: {
        Value nameV = pop();
        Value o = pop();
        std::vector<Value> args = popArgs(popCount());
        QString name = toString(nameV);
        if (nameV.isUndefined() || name.isEmpty()) {
            Object *obj = o.asObject();
            if (obj && obj->kind() == Object::Kind::Super) {
                push(callSuper(static_cast<SuperObject *>(obj), args));
            } else {
                // An empty method name calls the popped value itself, with the current this.
                push(call(o, act.thisObject, args));
            }
        } else {
            push(callMethodOf(o, name, args));
        }
        break;
    }
    case op::Return:
        act.returnValue = pop();
        // The popped value is kept on the activation; callScript gives it back to the caller.
        return s.stop(Flow::Return, s.pc);
    }
    return Go::Next;
}

// DefineFunction and DefineFunction2.
Interpreter::Go Interpreter::defineFunctionAction(Step &s)
{
    Activation &act = s.act;
    Reader &r = s.r;
    switch (s.op) {
    case op::DefineFunction:   // DefineFunction
    case op::DefineFunction2: {
        auto code = std::make_shared<FunctionCode>();
        code->version = s.op == op::DefineFunction2 ? 2 : 1;
        code->name = s.str(r.cstr());
        unsigned nparams = r.u16();
        // DefineFunction2 adds a register count and flags, and gives each parameter a register
        // byte.
        if (s.op == op::DefineFunction2) {
            code->registerCount = r.u8();
            code->flags = r.u16();
        }
        for (unsigned i = 0; i < nparams && r.ok; ++i) {
            FunctionCode::Param p;
            if (s.op == op::DefineFunction2)
                p.reg = r.u8();
            p.name = s.str(r.cstr());
            code->params.push_back(p);
        }
        unsigned size = r.u16();
        if (!r.ok)
            return s.stop(Flow::Abort, s.pc);
        // The body is the bytes right after this record. The function shares the block's code
        // bytes and the constant pool in force now.
        code->code = act.code;
        code->start = s.next;
        code->end = std::min(s.next + int(size), act.size);
        code->constants = act.constants;
        auto *fn = make<FunctionObject>(protos.function);
        fn->code = code;
        fn->scope = act.scope;
        // The clip current at definition is kept as the function's base clip for later calls.
        fn->definingClip = act.target ? objectFor(act.target) : (act.base ? objectFor(act.base) : nullptr);
        Object *proto = newObject();
        proto->defineOwn(QStringLiteral("constructor"), Value(fn), DontEnum);
        fn->defineOwn(QStringLiteral("prototype"), Value(proto), DontEnum);
        // A named function is stored in locals, or on the target in a frame script. An anonymous
        // one is pushed as a value.
        if (code->name.isEmpty()) {
            push(Value(fn));
        } else {
            Object *where = act.locals ? act.locals : (act.target ? objectFor(act.target) : nullptr);
            if (where)
                setMember(where, code->name, Value(fn));
        }
        // The defining block skips the body.
        s.next = code->end;
        break;
    }
    }
    return Go::Next;
}

// Enumeration, instanceof and casts, interfaces, extends, target paths.
Interpreter::Go Interpreter::classesAction(Step &s)
{
    Activation &act = s.act;
    switch (s.op) {
    case op::Enumerate:   // Enumerate
    case op::Enumerate2: {
        Value v = pop();
        // Enumerate pops a variable name and reads that variable; Enumerate2 pops the object
        // itself.
        Value o = s.op == op::Enumerate ? getVariableIn(act, toString(v)) : v;
        std::vector<QString> keys = o.isObject() ? enumerableKeys(o.asObject()) : std::vector<QString>();
        // Undefined marks the bottom, so a for-in loop stops when it pops it.
        push(Value());
        // Pushed in order, so the loop pops the newest property first.
        for (const QString &k : keys)
            push(k);
        break;
    }
    case op::InstanceOf: {
        Object *ctor = pop().asObject();
        Value o = pop();
        push(Value(isInstanceOf(o.asObject(), ctor)));
        break;
    }
    case op::CastOp: {
        Value o = pop();
        // CastOp pops the object first and then the constructor, the reverse of InstanceOf. It
        // pushes the object or null.
        Object *ctor = pop().asObject();
        push(isInstanceOf(o.asObject(), ctor) ? o : Value::null());
        break;
    }
    case op::ImplementsOp: {
        Value ctor = pop();
        std::vector<Value> ifaces = popArgs(popCount());
        Object *proto = getMember(ctor, QStringLiteral("prototype")).asObject();
        if (proto) {
            // Replaces the list, so a second implements drops the interfaces given before.
            proto->interfaces.clear();
            for (const Value &i : ifaces)
                if (Object *ip = getMember(i, QStringLiteral("prototype")).asObject())
                    proto->interfaces.push_back(ip);
        }
        break;
    }
    case op::Extends: {
        Value super = pop();
        Object *sub = pop().asObject();
        Object *superProto = getMember(super, QStringLiteral("prototype")).asObject();
        if (!sub || !superProto)
            break;
        // The subclass gets a new prototype that inherits from the superclass's. Anything on its
        // old prototype does not carry over, so Extends must come before methods are added.
        Object *proto = newObject();
        proto->proto = superProto;
        proto->defineOwn(QStringLiteral("__constructor__"), super, DontEnum);
        setMember(sub, QStringLiteral("prototype"), Value(proto));
        break;
    }
    case op::TargetPath: {
        Value v = pop();
        Clip *c = clipOf(v);
        // Gives the dot path, or undefined for a value that is not a clip.
        push(c ? Value(clipPath(c)) : Value());
        break;
    }
    }
    return Go::Next;
}

// With: runs its body with an object in front of the scope chain.
Interpreter::Go Interpreter::withAction(Step &s)
{
    Activation &act = s.act;
    Reader &r = s.r;
    switch (s.op) {
    case op::With: {
        unsigned size = r.u16();
        Value v = pop();
        // The body is the next size bytes, cut at the end of the code.
        int bodyEnd = std::min(s.next + int(size), act.size);
        Object *o = toObject(v); // a primitive is boxed; undefined and null skip the block
        // A failed read, an undefined or null object, or too much nesting skips the body entirely.
        if (!r.ok || !o || m_nesting > kMaxNativeRecursion) {
            s.next = bodyEnd;
            break;
        }
        auto with = std::make_shared<Scope>();
        with->kind = Scope::With;
        with->object = o;
        with->parent = act.scope;
        ScopePtr saved = act.scope;
        act.scope = with;
        ++m_nesting;
        Result res;
        try {
            res = execute(act, s.next, bodyEnd);
        } catch (...) {
            --m_nesting;
            act.scope = saved;
            throw;
        }
        --m_nesting;
        act.scope = saved;
        // A Return or abort inside the body ends the outer range too, and a jump out of the body
        // is followed from here.
        if (res.flow == Flow::Return || res.flow == Flow::Abort)
            return s.stop(res.flow, res.pc);
        if (res.flow == Flow::Jump)
            return branchTo(s, res.pc);
        s.next = bodyEnd;
        break;
    }
    }
    return Go::Next;
}

// Try (with catch and finally) and Throw.
Interpreter::Go Interpreter::tryThrowAction(Step &s)
{
    Activation &act = s.act;
    Reader &r = s.r;
    switch (s.op) {
    case op::Try: {
        uint8_t flags = r.u8();
        // The try, catch and finally bodies follow one another directly after the record, each as
        // long as its size says.
        unsigned trySize = r.u16(), catchSize = r.u16(), finallySize = r.u16();
        // Bit 0x01 marks a catch body and 0x02 a finally body. Bit 0x04 puts the caught value in a
        // register instead of a named variable.
        bool catchInRegister = flags & 0x04;
        QString catchName;
        uint8_t catchReg = 0;
        if (catchInRegister)
            catchReg = r.u8();
        else
            catchName = s.str(r.cstr());
        if (!r.ok || m_nesting > kMaxNativeRecursion)
            return s.stop(Flow::Abort, s.pc);
        const int tryStart = s.next;
        const int tryEnd = std::min(tryStart + int(trySize), act.size);
        const int catchEnd = std::min(tryEnd + int(catchSize), act.size);
        const int finallyEnd = std::min(catchEnd + int(finallySize), act.size);
        const bool hasCatch = flags & 0x01, hasFinally = flags & 0x02;
        ++m_nesting;
        struct Guard { int &n; ~Guard() { --n; } } guard{m_nesting};
        Result res{Flow::Normal, tryEnd};
        bool pending = false;
        Value pendingValue;
        // Only values pushed inside the try are dropped when it throws.
        const size_t height = m_stack.size();
        try {
            res = execute(act, tryStart, tryEnd);
        } catch (const ScriptThrow &t) {
            // What the try block left on the stack goes; what it took stays taken.
            if (m_stack.size() > height)
                m_stack.resize(height);
            if (hasCatch) {
                if (catchInRegister) {
                    if (Value *slot = act.reg(catchReg))
                        *slot = t.value;
                } else if (act.locals) {
                    act.locals->setOwn(catchName, t.value);
                } else {
                    setVariableIn(act, catchName, t.value);
                }
                try {
                    res = execute(act, tryEnd, catchEnd);
                } catch (const ScriptThrow &again) {
                    pending = true;
                    pendingValue = again.value;
                }
            } else {
                pending = true;
                pendingValue = t.value;
            }
        }
        if (hasFinally) {
            // An abort is not caught here, so finally does not run when the script is ended.
            Result f = execute(act, catchEnd, finallyEnd);
            if (f.flow != Flow::Normal)
                return s.stop(f.flow, f.pc); // a return or jump in finally wins
        }
        if (pending)
            throw ScriptThrow{pendingValue};
        // A return or jump out of the try or catch body is honoured only after finally has run.
        if (res.flow == Flow::Return || res.flow == Flow::Abort)
            return s.stop(res.flow, res.pc);
        if (res.flow == Flow::Jump)
            return branchTo(s, res.pc);
        s.next = finallyEnd;
        break;
    }
    case op::Throw:
        // The thrown value passes up through execute to the nearest Try, or to the outermost entry
        // as an uncaught warning.
        throw ScriptThrow{pop()};
    }
    return Go::Next;
}

// Jump and If.
Interpreter::Go Interpreter::branchAction(Step &s)
{
    Reader &r = s.r;
    switch (s.op) {
    case op::Jump: {
        // The offset is signed and counts from the next record: with next at 100 and offset -20,
        // execution goes on at 80.
        int16_t offset = int16_t(r.u16());
        if (!r.ok)
            return s.stop(Flow::Abort, s.pc);
        return branchTo(s, s.next + offset);
    }
    case op::If: {
        int16_t offset = int16_t(r.u16());
        if (!r.ok)
            return s.stop(Flow::Abort, s.pc);
        // If pops its condition whether or not it jumps.
        if (toBool(pop()))
            return branchTo(s, s.next + offset);
        break;
    }
    }
    return Go::Next;
}

// Clip properties, duplicating, removing and dragging clips.
Interpreter::Go Interpreter::clipAction(Step &s)
{
    Activation &act = s.act;
    switch (s.op) {
    case op::GetProperty: {
        // Pops the property number, then the target. An unknown number or a missing clip pushes
        // undefined.
        const int i = propertyIndex(toNumber(pop()));
        Clip *c = targetFor(act, pop());
        push(c && i >= 0 ? clipProperty(c, i) : Value());
        break;
    }
    case op::SetProperty: {
        Value v = pop();
        const int i = propertyIndex(toNumber(pop()));
        Clip *c = targetFor(act, pop());
        if (c && i >= 0)
            setClipProperty(c, i, v);
        break;
    }
    case op::CloneSprite: {
        // Pops the depth, the new name and then the source. A script depth of 16385 becomes 1 on
        // the clip, and a NaN or infinite depth makes no copy.
        double depth = toNumber(pop());
        QString name = toString(pop());
        Clip *source = targetFor(act, pop());
        if (source && std::isfinite(depth))
            if (Clip *copy = source->duplicate(name, toInt32(depth) - kDepthOffset))
                constructClip(copy, nullptr);
        break;
    }
    case op::RemoveSprite: {
        // What removeFromParent refuses to remove (for example timeline objects by the Clip
        // default) stays.
        if (Clip *c = targetFor(act, pop()))
            c->removeFromParent();
        break;
    }
    case op::StartDrag: {
        Clip *c = targetFor(act, pop());
        // Pops the target, the lock flag and the constrain flag. Only when constrain is true are
        // bottom, right, top and left popped, in that order.
        bool lock = toBool(pop());
        std::optional<Rect> bounds;
        if (toBool(pop())) {
            const double bottom = toNumber(pop()), right = toNumber(pop());
            const double top = toNumber(pop()), left = toNumber(pop());
            bounds = dragBounds(left, top, right, bottom);
        }
        if (c)
            m_host.startDrag(c, lock, bounds);
        break;
    }
    case op::EndDrag: m_host.stopDrag(); break;
    }
    return Go::Next;
}

// The rectangle (pixels in, twips out) startDrag keeps a clip in; none
// when a side is not a number.
std::optional<Rect> dragBounds(double left, double top, double right, double bottom)
{
    for (double v : {left, top, right, bottom})
        if (!std::isfinite(v))
            return std::nullopt;
    // Pixels become twips at 20 per pixel, clamped well inside an int32. Sides given in either
    // order are sorted: left 100, right 10 gives x from 200 to 2000.
    auto twips = [](double v) { return static_cast<int32_t>(std::clamp(v * 20, -1e9, 1e9)); };
    return Rect{twips(std::min(left, right)), twips(std::max(left, right)), twips(std::min(top, bottom)),
                twips(std::max(top, bottom))};
}

// Trace, time, random numbers and URLs.
Interpreter::Go Interpreter::hostAction(Step &s)
{
    Reader &r = s.r;
    switch (s.op) {
    case op::Trace: m_host.trace(toDisplayString(pop())); break;
    // The host's milliseconds, rounded down to a whole number.
    case op::GetTime: push(std::floor(m_host.timerMs())); break;
    case op::RandomNumber: {
        int32_t max = toInt32(toNumber(pop()));
        // Gives a whole number from 0 to max - 1: max 10 gives 0 to 9. A max of 0 or below always
        // gives 0.
        push(max <= 0 ? 0.0 : std::floor(m_host.random() * max));
        break;
    }
    case op::GetUrl: {
        QString url = s.str(r.cstr());
        QString target = s.str(r.cstr());
        // queueUrlLoad is tried first; only when it does not take the request is it passed to the
        // host as a URL.
        if (!queueUrlLoad(*this, s.timelineTarget(*this), url, Value(target), 0))
            m_host.getUrl(url, target, 0);
        break;
    }
    case op::GetUrl2: {
        uint8_t flags = r.u8();
        Value target = pop();
        QString url = toString(pop());
        Clip *tc = clipOf(target);
        if (!queueUrlLoad(*this, s.timelineTarget(*this), url, target, flags))
            m_host.getUrl(url, tc ? clipPath(tc) : toString(target), flags & 0x03);
        break;
    }
    }
    return Go::Next;
}

} // namespace flash::avm1
