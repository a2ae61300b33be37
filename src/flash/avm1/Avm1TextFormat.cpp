// TextFormat, and the text field methods that read and set formats.
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"

#include <algorithm>
#include <cmath>

namespace flash::avm1 {

using namespace bind;
using namespace displayparts;

namespace {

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
    f->setOwn(QStringLiteral("bold"), Value(false));
    f->setOwn(QStringLiteral("italic"), Value(false));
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

// Whether getTextFormat's range holds no character: (), (index) or (begin, end).
bool rangeIsEmpty(Interpreter &in, const Args &a, int length)
{
    const auto clamped = [&](const Value &v, double low) {
        const double n = in.toNumber(v);
        return std::isnan(n) ? low : std::clamp(n, low, double(length));
    };
    const double begin = a.empty() ? 0 : clamped(a[0], 0);
    const double end = a.size() < 2 ? (a.empty() ? length : std::min(begin + 1, double(length))) : clamped(a[1], begin);
    return end <= begin;
}

Clip *textFieldOf(Interpreter &in, Object *self)
{
    Clip *c = in.clipOfObject(self);
    return c && c->kind() == ClipKind::TextField ? c : nullptr;
}

// ------------------------------------------------------ TextFormat members

// How a member turns what a script assigns into what it keeps. Null and
// undefined always clear a member to null.
enum class Convert { Text, Font, Integer, Margin, Color, Flag, Align, Spacing, Stops, Display };
struct FormatMember {
    const char *name;
    Convert convert;
};
// In the constructor's argument order, then the members it does not take.
constexpr FormatMember kFormatMembers[] = {
    {"font", Convert::Font},          {"size", Convert::Integer},       {"color", Convert::Color},
    {"bold", Convert::Flag},          {"italic", Convert::Flag},        {"underline", Convert::Flag},
    {"url", Convert::Text},           {"target", Convert::Text},        {"align", Convert::Align},
    {"leftMargin", Convert::Margin},  {"rightMargin", Convert::Margin}, {"indent", Convert::Integer},
    {"leading", Convert::Integer},    {"blockIndent", Convert::Integer}, {"bullet", Convert::Flag},
    {"kerning", Convert::Flag},       {"letterSpacing", Convert::Spacing}, {"tabStops", Convert::Stops},
    {"display", Convert::Display},
};
constexpr int kConstructorArgs = 13;
constexpr int kFontNameLimit = 64;

// Rounded half to even into 32 bits; what does not fit (NaN too) reads as the lowest integer.
double formatInteger(double n)
{
    const double r = std::nearbyint(n);
    return r >= -2147483648.0 && r <= 2147483647.0 ? r : -2147483648.0;
}

// A list of tab stops from an array or anything with a length.
Value formatStops(Interpreter &in, const Value &v)
{
    const double n = std::min(in.toNumber(in.getMember(v, QStringLiteral("length"))), 1024.0);
    std::vector<Value> stops;
    for (int i = 0; i < n; ++i)
        stops.push_back(Value(formatInteger(in.toNumber(in.getMember(v, QString::number(i))))));
    return Value(in.newArray(std::move(stops)));
}

// The value a member keeps for what a script assigns; `old` is kept when
// the assignment is not understood.
Value convertFormatValue(Interpreter &in, Convert how, const Value &v, const Value &old)
{
    if (v.isNullish())
        return how == Convert::Display ? Value(QStringLiteral("block")) : Value::null();
    switch (how) {
    case Convert::Text: return Value(in.toString(v));
    case Convert::Font: return Value(in.toString(v).left(kFontNameLimit));
    case Convert::Integer: return Value(formatInteger(in.toNumber(v)));
    case Convert::Margin: return Value(formatInteger(std::max(0.0, in.toNumber(v))));
    case Convert::Color: return Value(double(toUint32(in.toNumber(v))));
    case Convert::Flag: return Value(in.toBool(v));
    case Convert::Spacing: return Value(in.toNumber(v));
    case Convert::Stops: return v.asObject() ? formatStops(in, v) : old;
    case Convert::Align: {
        const QString name = in.toString(v).toLower();
        for (const char *n : kAlignNames)
            if (name == QLatin1String(n))
                return Value(name);
        return old;
    }
    case Convert::Display: {
        const QString name = in.toString(v);
        return Value(name == QLatin1String("inline") || name == QLatin1String("none") ? name
                                                                                       : QStringLiteral("block"));
    }
    }
    return old;
}

// The slot that keeps a member's value: the object's own, or the nearest
// prototype's for objects that inherit from a TextFormat.
Property *formatSlot(Object *self, const QString &name)
{
    int guard = 0;
    for (Object *o = self; o && guard < 256; o = o->proto, ++guard)
        if (Property *p = o->findOwn(name))
            return p->getter ? p : nullptr;
    return nullptr;
}

// The members are accessors, defined once on the prototype; each object
// gets its own pair of slots sharing those functions, and keeps its values there.
void defineFormatMembers(Interpreter &in, Object *proto)
{
    for (const FormatMember &m : kFormatMembers) {
        const QString name = QLatin1String(m.name);
        const Convert how = m.convert;
        accessor(
            in, proto, m.name,
            [name](Interpreter &, Object *self, const Args &) -> Value {
                const Property *p = formatSlot(self, name);
                return p ? p->value : Value();
            },
            [name, how](Interpreter &in, Object *self, const Args &a) -> Value {
                if (Property *p = formatSlot(self, name)) {
                    const Value v = convertFormatValue(in, how, arg(a, 0), p->value);
                    if ((p = formatSlot(self, name))) // converting may have run scripts
                        p->value = v;
                }
                return Value();
            },
            1);
        proto->ownSlot(name).value = Value::null();
    }
}

void initTextFormat(Interpreter &in, Object *self, const Args &a)
{
    // A script may have replaced the prototype: the object then gets its own functions.
    Object *source = self->proto && formatSlot(self->proto, QStringLiteral("display")) ? self->proto : self;
    if (source == self)
        defineFormatMembers(in, self);
    for (int i = 0; i < int(std::size(kFormatMembers)); ++i) {
        const FormatMember &m = kFormatMembers[i];
        const QString name = QLatin1String(m.name);
        const Property *shared = formatSlot(source, name);
        if (!shared)
            continue;
        Object *get = shared->getter, *set = shared->setter;
        Property &slot = self->ownSlot(name);
        slot.getter = get;
        slot.setter = set;
        slot.flags = 0;
        slot.value = convertFormatValue(in, m.convert, i < kConstructorArgs ? arg(a, i) : Value(), Value::null());
    }
}

} // namespace

void installTextFormat(Interpreter &in)
{
    Object *proto = in.newObject();
    defineFormatMembers(in, proto);
    defineClass(in, in.global(), "TextFormat", proto, [](Interpreter &in, Object *self, const Args &a) -> Value {
        if (self)
            initTextFormat(in, self, a);
        return Value();
    });

    Object *tf = in.protos.textField;
    // Our fields hold one format for all their text, so a range asks for the
    // whole; an empty range has no format, every member null.
    method(in, tf, "getTextFormat", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = textFieldOf(in, self);
        if (!c)
            return Value();
        if (rangeIsEmpty(in, a, int(c->text().size())))
            return in.construct(in.getMember(Value(in.global()), QStringLiteral("TextFormat")), {});
        return describeFormat(in, c);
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

} // namespace flash::avm1
