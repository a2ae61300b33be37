// TextSnapshot: the static text of a movie clip as scripts search and read it,
// and MovieClip.getTextSnapshot, which makes one.
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include <algorithm>
#include <cmath>

namespace flash::avm1 {

using namespace bind;

namespace {

// Where a snapshot keeps the clip it reads; hidden from for..in.
const QString kTarget = QStringLiteral("__textSnapshotTarget");

// The static text of the clip's own static texts in depth order: the
// characters, and the index of each character that begins a new line.
struct Snapshot {
    QString text;
    std::vector<int> lineStarts;
};

bool snapshotOf(Interpreter &in, Object *self, Snapshot &out)
{
    const Property *p = self ? self->findOwn(kTarget) : nullptr;
    Clip *clip = p ? in.clipOf(p->value) : nullptr;
    if (!clip)
        return false;
    for (Clip *child : clip->children())
        for (const QString &line : child->staticTextLines()) {
            if (!out.text.isEmpty())
                out.lineStarts.push_back(int(out.text.size()));
            out.text += line;
        }
    return true;
}

// An index argument as a whole number; what is not a number reads as 0.
double indexArg(Interpreter &in, const Value &v)
{
    const double n = in.toNumber(v);
    return std::isfinite(n) ? std::trunc(n) : 0;
}

// getText(start, end[, lineEnds]): at least the character at start, which
// stays inside the text; with lineEnds a "\n" marks where a line begins.
Value snapshotText(Interpreter &in, const Snapshot &s, const Args &a)
{
    const int count = int(s.text.size());
    if (count == 0)
        return Value(QString());
    const int start = int(std::clamp(indexArg(in, a[0]), 0.0, double(count - 1)));
    const int end = int(std::clamp(indexArg(in, a[1]), double(start + 1), double(count)));
    const bool lineEnds = a.size() > 2 && in.toBool(a[2]);
    QString out;
    for (int i = start; i < end; ++i) {
        if (lineEnds && i > start && std::binary_search(s.lineStarts.begin(), s.lineStarts.end(), i))
            out += QLatin1Char('\n');
        out += s.text[i];
    }
    return Value(out);
}

// findText(start, text, caseSensitive): the first index at or after start, or -1.
Value snapshotFind(Interpreter &in, const Snapshot &s, const Args &a)
{
    const double start = in.toNumber(a[0]);
    const QString needle = in.toString(a[1]);
    if (!(start >= 0) || start > s.text.size() || needle.isEmpty())
        return Value(-1);
    const auto cs = in.toBool(a[2]) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return Value(double(s.text.indexOf(needle, int(start), cs)));
}

using SnapshotMethod = Value (*)(Interpreter &, const Snapshot &, const Args &);
struct MethodDef {
    const char *name;
    int minArgs, maxArgs; // other argument counts give undefined
    SnapshotMethod run;
};

// In the order they are defined, which for..in lists newest first.
const MethodDef kMethods[] = {
    {"getCount", 0, 99, [](Interpreter &, const Snapshot &s, const Args &) { return Value(double(s.text.size())); }},
    {"setSelected", 3, 3, [](Interpreter &, const Snapshot &, const Args &) { return Value(); }},
    {"getSelected", 2, 2, [](Interpreter &, const Snapshot &, const Args &) { return Value(false); }},
    {"getText", 2, 3, snapshotText},
    {"getSelectedText", 0, 1, [](Interpreter &, const Snapshot &, const Args &) { return Value(QString()); }},
    {"hitTestTextNearPos", 2, 3, [](Interpreter &, const Snapshot &, const Args &) { return Value(-1); }},
    {"findText", 3, 3, snapshotFind},
    {"setSelectColor", 1, 1, [](Interpreter &, const Snapshot &, const Args &) { return Value(); }},
    {"getTextRunInfo", 2, 2, [](Interpreter &in, const Snapshot &, const Args &) { return Value(in.newArray()); }},
};

} // namespace

void installTextSnapshot(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, in.global(), "TextSnapshot", proto, [](Interpreter &in, Object *self, const Args &a) -> Value {
        if (self && in.clipOf(arg(a, 0)))
            self->defineOwn(kTarget, arg(a, 0), DontEnum);
        return Value();
    });
    for (const MethodDef &m : kMethods) {
        const MethodDef *def = &m;
        method(in, proto, m.name, [def](Interpreter &in, Object *self, const Args &a) -> Value {
            Snapshot s;
            if (int(a.size()) < def->minArgs || int(a.size()) > def->maxArgs || !snapshotOf(in, self, s))
                return Value();
            return def->run(in, s, a);
        });
        proto->ownSlot(QLatin1String(m.name)).flags = 0;
    }
    // A clip's snapshot is made by whatever TextSnapshot names when asked.
    method(in, in.protos.movieClip, "getTextSnapshot", [](Interpreter &in, Object *self, const Args &) -> Value {
        if (!in.clipOfObject(self))
            return Value();
        return in.construct(in.getMember(Value(in.global()), QStringLiteral("TextSnapshot")), {Value(self)});
    });
}

} // namespace flash::avm1
