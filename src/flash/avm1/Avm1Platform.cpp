// What a movie asks of the page around it and of a printer. A saver has no
// page and prints nothing: ExternalInterface says it is not available, a
// PrintJob never starts. The objects are there, with their helpers, so scripts
// that test for them run on.
#include "Avm1Bindings.h"
#include "Avm1Interpreter.h"

namespace flash::avm1 {

using namespace bind;

namespace {

// The entities the XML form of a call escapes; matched exactly (case too).
const std::pair<const char *, QChar> kEntities[] = {
    {"&amp;", QLatin1Char('&')}, {"&quot;", QLatin1Char('"')}, {"&apos;", QLatin1Char('\'')},
    {"&lt;", QLatin1Char('<')},  {"&gt;", QLatin1Char('>')},
};

// One pass: "&amp;gt;" becomes "&gt;", not ">".
QString unescapeEntities(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        bool matched = false;
        if (text[i] == QLatin1Char('&'))
            for (const auto &[entity, ch] : kEntities)
                if (text.mid(i).startsWith(QLatin1String(entity))) {
                    out += ch;
                    i += int(qstrlen(entity));
                    matched = true;
                    break;
                }
        if (!matched)
            out += text[i++];
    }
    return out;
}

void installExternalInterface(Interpreter &in)
{
    Object *external = package(in, package(in, in.global(), "flash"), "external");
    Object *proto = in.newObject();
    FunctionObject *ei = defineClass(in, external, "ExternalInterface", proto,
                                     [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    getter(in, ei, "available", [](Interpreter &, Object *, const Args &) -> Value { return Value(false); });
    method(in, ei, "addCallback", [](Interpreter &, Object *, const Args &) -> Value { return Value(false); });
    method(in, ei, "call", [](Interpreter &, Object *, const Args &) -> Value { return Value::null(); });
    // Nothing or an empty text gives null; anything else its text unescaped.
    method(in, ei, "_unescapeXML", [](Interpreter &in, Object *, const Args &a) -> Value {
        const QString text = a.empty() ? QString() : in.toString(a[0]);
        return text.isEmpty() ? Value::null() : Value(unescapeEntities(text));
    });
}

// The page and paper sizes a job would report once started; none starts.
void installPrintJob(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, in.global(), "PrintJob", proto, [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    for (const char *name : {"start", "addPage", "send"})
        method(in, proto, name, [](Interpreter &, Object *, const Args &) -> Value { return Value(false); });
    // Enumerable and read-only; listed newest first, so defined backwards.
    for (const char *name : {"paperHeight", "paperWidth", "pageHeight", "pageWidth", "orientation"}) {
        property(in, proto, name, [](Interpreter &, Object *, const Args &) -> Value { return Value(0); },
                 [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
        proto->ownSlot(QLatin1String(name)).flags = 0;
    }
}

} // namespace

void installPlatformClasses(Interpreter &in)
{
    installExternalInterface(in);
    installPrintJob(in);
}

} // namespace flash::avm1
