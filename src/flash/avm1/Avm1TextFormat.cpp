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

} // namespace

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

} // namespace flash::avm1
