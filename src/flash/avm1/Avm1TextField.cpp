// The TextField members: accessors on TextField.prototype that read and
// change the field behind `this`, and the methods that edit its text.
#include "Avm1Bindings.h"
#include "Avm1DisplayParts.h"
#include "Avm1Interpreter.h"
#include "HtmlText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace flash::avm1 {

using namespace bind;

namespace {

using A = Clip::TextAttribute;

// Gives the clip behind `self` only when it is a text field, and null otherwise. Every accessor
// below checks this first, so on any other object a getter reads undefined and a setter does
// nothing.
Clip *fieldOf(Interpreter &in, Object *self)
{
    Clip *c = in.clipOfObject(self);
    return c && c->kind() == ClipKind::TextField ? c : nullptr;
}

// New text: line ends become the field's paragraph mark, a carriage return.
QString normalizedText(const QString &text)
{
    QString s = text;
    // The pairs must go first: replacing single '\n' first would turn "a\r\nb" into "a\r\rb", two
    // paragraph marks, where this order gives "a\rb".
    s.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    s.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return s;
}

// The members that are field attributes, and how their values read.
enum class Shape { Flag, Color, Number };
// One row of the table below: the script name, the attribute it maps to, and the shape that
// decides how readAttribute and writeAttribute convert its value.
struct AttributeMember {
    const char *name;
    A attribute;
    Shape shape;
};
constexpr AttributeMember kAttributeMembers[] = {
    {"textColor", A::TextColor, Shape::Color},     {"backgroundColor", A::BackgroundColor, Shape::Color},
    {"borderColor", A::BorderColor, Shape::Color}, {"embedFonts", A::EmbedFonts, Shape::Flag},
    {"html", A::Html, Shape::Flag},                {"border", A::Border, Shape::Flag},
    {"background", A::Background, Shape::Flag},   {"wordWrap", A::WordWrap, Shape::Flag},
    {"password", A::Password, Shape::Flag},        {"multiline", A::Multiline, Shape::Flag},
    {"selectable", A::Selectable, Shape::Flag},    {"condenseWhite", A::CondenseWhite, Shape::Flag},
};

// Attributes are kept as doubles. A flag reads as true for any nonzero value; other shapes give
// back the stored number unchanged.
Value readAttribute(Clip *c, const AttributeMember &m)
{
    const double v = c->textAttribute(m.attribute);
    return m.shape == Shape::Flag ? Value(v != 0) : Value(v);
}

// Flags store 1 or 0 by the script's truth rules. Other values go through an unsigned 32-bit
// conversion and keep only the low 24 bits, so -1 becomes 0xFFFFFF and 0x1FF0000 becomes 0xFF0000.
void writeAttribute(Interpreter &in, Clip *c, const AttributeMember &m, const Value &v)
{
    if (m.shape == Shape::Flag)
        c->setTextAttribute(m.attribute, in.toBool(v) ? 1 : 0);
    else
        c->setTextAttribute(m.attribute, double(toUint32(in.toNumber(v)) & 0xFFFFFF));
}

// The index is the stored AutoSize mode: 0 none, 1 left, 2 right, 3 center.
const char *const kAutoSizeNames[] = {"none", "left", "right", "center"};

Value readAutoSize(Clip *c)
{
    // The clamp keeps a stored value outside 0..3 from reading past the table: 7 reads "center"
    // and -2 reads "none".
    return Value(QLatin1String(kAutoSizeNames[std::clamp(int(c->textAttribute(A::AutoSize)), 0, 3)]));
}

// true and the names set the mode; false and anything else turn it off.
void writeAutoSize(Interpreter &in, Clip *c, const Value &v)
{
    // Starts at 0, so a string that matches no name exactly (the comparison is case-sensitive)
    // turns the mode off. true gives 1, which reads back as "left".
    int mode = 0;
    if (v.isBool()) {
        mode = v.asBool() ? 1 : 0;
    } else {
        const QString name = in.toString(v);
        for (int i = 0; i < 4; ++i)
            if (name == QLatin1String(kAutoSizeNames[i]))
                mode = i;
    }
    c->setTextAttribute(A::AutoSize, mode);
}

// maxChars reads null when the field has no limit; 0 and less remove it.
Value readMaxChars(Clip *c)
{
    const double n = c->textAttribute(A::MaxChars);
    return n > 0 ? Value(n) : Value::null();
}

void writeMaxChars(Interpreter &in, Clip *c, const Value &v)
{
    // NaN, infinities and values of 0 or less store 0. Fractions are floored and large values are
    // capped: 12.7 stores 12, and 100000 stores 65535.
    const double n = in.toNumber(v);
    c->setTextAttribute(A::MaxChars, std::isfinite(n) && n > 0 ? std::min(std::floor(n), 65535.0) : 0);
}

// Members only scripts read back, stored with the field's script object.
Value storedValue(ClipObject *o, const QString &name, const Value &fallback)
{
    // A linear search over name/value pairs. A member no script has set yet reads the caller's
    // fallback.
    for (const auto &[n, v] : o->fieldValues)
        if (n == name)
            return v;
    return fallback;
}

// Overwrites an existing pair in place, so each name appears at most once in fieldValues; a new
// name is appended.
void storeValue(ClipObject *o, const QString &name, const Value &value)
{
    for (auto &[n, v] : o->fieldValues)
        if (n == name) {
            v = value;
            return;
        }
    o->fieldValues.emplace_back(name, value);
}

// The text as the field would give it back in HTML: one paragraph per
// line, each in the field's format, with the characters HTML reserves escaped.
QString htmlOf(Interpreter &in, Clip *c)
{
    (void)in;
    // Indexed by the Align attribute, clamped the same way autoSize is.
    static const char *const aligns[] = {"LEFT", "RIGHT", "CENTER", "JUSTIFY"};
    const QString align = QLatin1String(aligns[std::clamp(int(c->textAttribute(A::Align)), 0, 3)]);
    // Six hex digits, zero-padded and upper-cased: a text color of 0xff gives "#0000FF".
    const QString color = QStringLiteral("#%1").arg(uint32_t(c->textAttribute(A::TextColor)), 6, 16, QLatin1Char('0')).toUpper();
    // Built once from the field-wide attributes and repeated for every paragraph, since the field
    // holds a single format.
    const QString open = QStringLiteral("<P ALIGN=\"%1\"><FONT FACE=\"%2\" SIZE=\"%3\" COLOR=\"%4\" LETTERSPACING=\"0\" KERNING=\"0\">")
                             .arg(align, c->textFont(), QString::number(c->textAttribute(A::Size)), color);
    // The paragraph format, where it differs from none, wraps each paragraph.
    static const std::pair<const char *, A> blockFormat[] = {
        {"LEFTMARGIN", A::LeftMargin}, {"RIGHTMARGIN", A::RightMargin}, {"INDENT", A::Indent}, {"LEADING", A::Leading}};
    QString block;
    // Only nonzero paragraph attributes are written. With LeftMargin 5 and the rest 0 the wrapper
    // is <TEXTFORMAT LEFTMARGIN="5">; with all of them 0 there is no wrapper at all.
    for (const auto &[name, attribute] : blockFormat)
        if (const double v = c->textAttribute(attribute); v != 0)
            block += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), QString::number(v));
    const QString blockOpen = block.isEmpty() ? QString() : QStringLiteral("<TEXTFORMAT%1>").arg(block);
    const QString blockClose = block.isEmpty() ? QString() : QStringLiteral("</TEXTFORMAT>");
    QString out;
    // Each '\r' starts a paragraph: "a\rb" yields two P elements. Empty text still yields one
    // empty paragraph, because split keeps empty parts.
    const QStringList paragraphs = c->text().split(QLatin1Char('\r'));
    for (const QString &p : paragraphs) {
        QString escaped = p;
        // '&' is escaped before the others, so the '&' in the entities added afterwards is not
        // escaped a second time.
        escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
        escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
        escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
        escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
        out += blockOpen + open + escaped + QLatin1String("</FONT></P>") + blockClose;
    }
    return out;
}

// New text comes in the format setNewTextFormat set.
void setFieldText(Object *self, Clip *c, const QString &text)
{
    // Only a ClipObject carries the format stored by setNewTextFormat. Its attributes and font are
    // applied before the text is set; an empty font name leaves the field's current font.
    if (auto *o = dynamic_cast<ClipObject *>(self)) {
        for (const auto &[attribute, value] : o->newTextFormat)
            c->setTextAttribute(A(attribute), value);
        if (!o->newTextFont.isEmpty())
            c->setTextFont(o->newTextFont);
    }
    c->setText(text);
}

// The accessors, gathered by name and then defined in the reference's order.
struct Accessor {
    // `set` stays empty for read-only members.
    NativeFunction get, set;
};
using Accessors = std::map<QString, Accessor>;

void member(Accessors &out, const char *name, const NativeFunction &get, const NativeFunction &set = {})
{
    // Keyed by name, so a later registration under the same name replaces the earlier one.
    out[QLatin1String(name)] = Accessor{get, set};
}

// Replaces [begin, end) of the field's text, clamped to it.
void replaceRange(Clip *c, double begin, double end, const QString &with)
{
    const QString text = c->text();
    const int n = int(text.size());
    // A non-finite begin counts as 0. The end is clamped to [b, n], so it never comes before the
    // begin.
    const int b = std::isfinite(begin) ? int(std::clamp(begin, 0.0, double(n))) : 0;
    const int e = std::isfinite(end) ? int(std::clamp(end, double(b), double(n))) : n;
    // Example: on "hello", begin 1 and end 3 with "XY" gives "h" + "XY" + "lo" = "hXYlo". Begin 4
    // with end 2 clamps the end to 4 and only inserts. The inserted text gets its line ends
    // normalized.
    c->setText(text.left(b) + normalizedText(with) + text.mid(e));
}

// `kind` indexes the defaults table and also picks the setter's conversion. 2 (thickness,
// sharpness) stores numbers, 4 (restrict) stores a string or null, and 5 (mouseWheelEnabled)
// stores a boolean. Kinds 0, 1 and 3 store the argument unconverted; tabIndex and styleSheet read
// undefined until set.
void storedMembers(Accessors &tf)
{
    // name, value before a script sets one
    static const std::pair<const char *, int> stored[] = {
        {"gridFitType", 0}, {"antiAliasType", 1}, {"thickness", 2}, {"sharpness", 2},
        {"tabIndex", 3},    {"restrict", 4},      {"mouseWheelEnabled", 5}, {"styleSheet", 3},
    };
    for (const auto &entry : stored) {
        const char *name = entry.first;
        const int kind = entry.second;
        const QString key = QLatin1String(name);
        member(
            tf, name,
            [key, kind](Interpreter &in, Object *self, const Args &) -> Value {
                // The values live in the ClipObject's fieldValues and are touched only when that
                // object is also a text field.
                auto *o = dynamic_cast<ClipObject *>(self);
                if (!o || !fieldOf(in, self))
                    return Value();
                static const Value defaults[] = {Value(QStringLiteral("pixel")), Value(QStringLiteral("normal")),
                                                 Value(0), Value(), Value::null(), Value(true)};
                return storedValue(o, key, defaults[kind]);
            },
            [key, kind](Interpreter &in, Object *self, const Args &a) -> Value {
                auto *o = dynamic_cast<ClipObject *>(self);
                if (!o || !fieldOf(in, self))
                    return Value();
                Value v = arg(a, 0);
                if (kind == 2)
                    v = Value(in.toNumber(v));
                else if (kind == 4)
                    v = v.isNullish() ? Value::null() : Value(in.toString(v));
                else if (kind == 5)
                    v = Value(in.toBool(v));
                storeValue(o, key, v);
                return Value();
            });
    }
}

// The read-only metrics of the text as laid out.
void metricMembers(Accessors &tf)
{
    using Extent = Clip::TextExtent;
    // Every read lays the text out afresh through textExtent. maxscroll is lines - visibleLines +
    // 1, but at least 1: with 10 lines and 4 visible it is 7. bottomScroll is scroll +
    // visibleLines - 1, capped at the line count: scroll 1 gives 4, and scroll 8 gives 10.
    static const std::pair<const char *, double (*)(Clip *, const Extent &)> metrics[] = {
        {"textWidth", [](Clip *, const Extent &e) { return e.width; }},
        {"textHeight", [](Clip *, const Extent &e) { return e.height; }},
        {"maxscroll", [](Clip *, const Extent &e) { return double(std::max(1, e.lines - e.visibleLines + 1)); }},
        {"bottomScroll",
         [](Clip *c, const Extent &e) {
             return double(std::min(e.lines, int(c->textAttribute(A::Scroll)) + e.visibleLines - 1));
         }},
        {"maxhscroll", [](Clip *, const Extent &e) { return e.hiddenWidth; }},
    };
    for (const auto &[name, read] : metrics) {
        // The pointer is copied into a plain variable because a lambda cannot capture a structured
        // binding in C++17.
        auto *fn = read;
        member(tf, name, [fn](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = fieldOf(in, self);
            return c ? Value(fn(c, c->textExtent())) : Value();
        });
    }
    // scroll and hscroll keep what is set and read it back within the text.
    for (const auto &[name, attribute] : {std::pair{"scroll", A::Scroll}, std::pair{"hscroll", A::HScroll}}) {
        // Copied for the same reason as above, so the lambdas capture a value.
        const A at = attribute;
        member(
            tf, name,
            [at](Interpreter &in, Object *self, const Args &) -> Value {
                Clip *c = fieldOf(in, self);
                return c ? Value(c->textAttribute(at)) : Value();
            },
            [at](Interpreter &in, Object *self, const Args &a) -> Value {
                Clip *c = fieldOf(in, self);
                // Read as a 32-bit integer: larger numbers wrap.
                const double n = in.toNumber(arg(a, 0));
                // A NaN or infinite argument leaves the value unchanged. toInt32 wraps large
                // numbers, so 2^32 + 5 sets 5.
                if (c && std::isfinite(n))
                    c->setTextAttribute(at, double(toInt32(n)));
                return Value();
            });
    }
}

void fieldMembers(Accessors &tf)
{
    metricMembers(tf);
    storedMembers(tf);
    for (const AttributeMember &m : kAttributeMembers) {
        // A pointer into the static table, which stays valid for as long as the accessors can be
        // called.
        const AttributeMember *mp = &m;
        member(
            tf, m.name,
            [mp](Interpreter &in, Object *self, const Args &) -> Value {
                Clip *c = fieldOf(in, self);
                return c ? readAttribute(c, *mp) : Value();
            },
            [mp](Interpreter &in, Object *self, const Args &a) -> Value {
                if (Clip *c = fieldOf(in, self))
                    writeAttribute(in, c, *mp, arg(a, 0));
                return Value();
            });
    }
    member(
        tf, "autoSize",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = fieldOf(in, self);
            return c ? readAutoSize(c) : Value();
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            if (Clip *c = fieldOf(in, self))
                writeAutoSize(in, c, arg(a, 0));
            return Value();
        });
    member(
        tf, "maxChars",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = fieldOf(in, self);
            return c ? readMaxChars(c) : Value();
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            if (Clip *c = fieldOf(in, self))
                writeMaxChars(in, c, arg(a, 0));
            return Value();
        });
    member(
        tf, "type",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = fieldOf(in, self);
            if (!c)
                return Value();
            // Any nonzero Input attribute reads as "input".
            return Value(c->textAttribute(A::Input) != 0 ? QStringLiteral("input") : QStringLiteral("dynamic"));
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            // Only the two names change it.
            Clip *c = fieldOf(in, self);
            // With no field, t stays empty and matches neither name, so the dereference of c below
            // is only reached when c is non-null.
            const QString t = c ? in.toString(arg(a, 0)) : QString();
            if (t == QLatin1String("input") || t == QLatin1String("dynamic"))
                c->setTextAttribute(A::Input, t == QLatin1String("input") ? 1 : 0);
            return Value();
        });
    member(
        tf, "variable",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = fieldOf(in, self);
            if (!c)
                return Value();
            // An empty name means the field is bound to no variable and reads null. Setting null
            // or undefined stores the empty name again.
            const QString v = c->textVariable();
            return v.isEmpty() ? Value::null() : Value(v);
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            if (Clip *c = fieldOf(in, self)) {
                const Value v = arg(a, 0);
                c->setTextVariable(v.isNullish() ? QString() : in.toString(v));
            }
            return Value();
        });
    member(
        tf, "htmlText",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = fieldOf(in, self);
            if (!c)
                return Value();
            // In html mode the markup is rebuilt by htmlOf from the plain text and the field-wide
            // format, so tags a script set are not given back verbatim.
            return c->textAttribute(A::Html) != 0 ? Value(htmlOf(in, c)) : Value(c->text());
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            Clip *c = fieldOf(in, self);
            if (!c)
                return Value();
            const QString v = in.toString(arg(a, 0));
            // In html mode the markup is turned into plain text by plainOfHtml, which is passed
            // the condenseWhite setting. Otherwise only the line ends are normalized. In neither
            // case is the format from setNewTextFormat applied.
            c->setText(c->textAttribute(A::Html) != 0 ? plainOfHtml(v, c->textAttribute(A::CondenseWhite) != 0)
                                                      : normalizedText(v));
            return Value();
        });
    member(
        tf, "text",
        [](Interpreter &in, Object *self, const Args &) -> Value {
            Clip *c = fieldOf(in, self);
            return c ? Value(c->text()) : Value();
        },
        [](Interpreter &in, Object *self, const Args &a) -> Value {
            if (Clip *c = fieldOf(in, self))
                setFieldText(self, c, normalizedText(in.toString(arg(a, 0))));
            return Value();
        });
    member(tf, "length", [](Interpreter &in, Object *self, const Args &) -> Value {
        Clip *c = fieldOf(in, self);
        // Counts the UTF-16 code units of the stored, normalized text: after setting "a\r\nb"
        // through text, length reads 3.
        return c ? Value(double(c->text().size())) : Value();
    });
}

} // namespace

void installTextField(Interpreter &in)
{
    Object *tf = in.protos.textField;
    Accessors accessors;
    fieldMembers(accessors);
    // Defined oldest first, so that for..in, which lists the newest first,
    // gives them in the reference player's order. They are enumerable.
    static const char *const order[] = {
        "gridFitType", "antiAliasType", "thickness", "sharpness", "scroll", "maxscroll", "borderColor",
        "backgroundColor", "textColor", "tabIndex", "autoSize", "text", "type", "htmlText", "variable",
        "hscroll", "maxhscroll", "maxChars", "embedFonts", "html", "border", "background", "wordWrap",
        "password", "multiline", "selectable", "length", "bottomScroll", "textWidth", "textHeight",
        "restrict", "condenseWhite", "mouseWheelEnabled", "styleSheet"};
    // Only names in this list get defined, so a member registered above but missing from the list
    // would never reach the prototype.
    for (const char *name : order) {
        auto it = accessors.find(QLatin1String(name));
        if (it == accessors.end())
            continue;
        accessor(in, tf, name, it->second.get, it->second.set, it->second.set ? 1 : 0);
        // Clears whatever flags accessor() gave the slot.
        tf->ownSlot(QLatin1String(name)).flags = 0;
    }
    method(in, tf, "replaceText", [](Interpreter &in, Object *self, const Args &a) -> Value {
        Clip *c = fieldOf(in, self);
        // With fewer than three arguments the text is left unchanged. Begin and end go through
        // number conversion, so a non-numeric begin becomes NaN and is treated as 0.
        if (c && a.size() >= 3)
            replaceRange(c, in.toNumber(a[0]), in.toNumber(a[1]), in.toString(a[2]));
        return Value();
    });
}

} // namespace flash::avm1
