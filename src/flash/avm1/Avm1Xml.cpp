// XMLNode and XML (a document tree scripts build, parse, print and load) and
// LoadVars (name=value pairs loaded from a file).
#include "Avm1Bindings.h"
#include "Avm1Interpreter.h"

#include <QUrl>

namespace flash::avm1 {

using namespace bind;

namespace {

// What a parsed document may hold: deeper or larger input fails to parse.
constexpr int kMaxXmlDepth = 256;
// Parser::add counts every node against this; startTag turns an overflow into MalformedElement.
constexpr int kMaxXmlNodes = 1 << 20;
// Printing and copying trees that scripts built stop this deep.
constexpr int kMaxXmlWalkDepth = 1024;

// The XMLNode constructor turns any type other than 3 into Element.
enum NodeType { Element = 1, Text = 3 };

// Parse results, as XML.status reports them.
enum Status {
    Ok = 0, CdataOpen = -2, DeclOpen = -3, DoctypeOpen = -4, CommentOpen = -5,
    MalformedElement = -6, AttributeOpen = -8, ElementOpen = -9, EndWithoutStart = -10,
};

class XmlNode : public Object {
public:
    XmlNode(Object *proto, int type) : Object(Kind::Plain, proto), type(type) {}
    // Parent, attributes, childNodes array and children live outside the property table, so they
    // are reported here to stay reachable as long as the node is.
    void markChildren(std::vector<Object *> &work) const override
    {
        Object::markChildren(work);
        for (Object *o : {static_cast<Object *>(parent), attributes, static_cast<Object *>(childArray)})
            if (o)
                work.push_back(o);
        for (XmlNode *c : children)
            work.push_back(c);
    }
    int type;
    // Elements keep their tag in name and text nodes their text in value; a document root is an
    // element whose name is null.
    Value name, value; // null when unset
    XmlNode *parent = nullptr;
    // The authoritative child list; childArray is only a copy made when childNodes is read.
    std::vector<XmlNode *> children;
    Object *attributes = nullptr;
    ArrayObject *childArray = nullptr; // childNodes, refreshed when read
};

XmlNode *asNode(Object *o)
{
    // Null for any non-node object, so node methods called on other objects do nothing.
    return dynamic_cast<XmlNode *>(o);
}

XmlNode *asNode(const Value &v)
{
    return asNode(v.asObject());
}

// Parsed nodes take XMLNode.prototype as it is now (a script may replace it).
Object *currentNodeProto(Interpreter &in)
{
    // Read through the global at call time; if XMLNode or its prototype is not an object, the
    // built-in prototype is used.
    const Value ctor = in.getMember(Value(in.global()), QStringLiteral("XMLNode"));
    Object *p = ctor.isObject() ? in.getMember(ctor, QStringLiteral("prototype")).asObject() : nullptr;
    return p ? p : in.protos.xmlNode;
}

XmlNode *newNode(Interpreter &in, Object *proto, int type, const Value &nameOrValue)
{
    auto *n = in.make<XmlNode>(proto, type);
    n->name = n->value = Value::null();
    // Every node gets its own attribute object, so other code dereferences attributes without a
    // null check.
    n->attributes = in.newObject();
    if (type == Element)
        n->name = nameOrValue;
    else
        n->value = nameOrValue;
    return n;
}

void detach(XmlNode *n)
{
    if (!n->parent)
        return;
    auto &siblings = n->parent->children;
    // Only the parent's vector changes; a parent's childNodes array catches up on its next read.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), n), siblings.end());
    n->parent = nullptr;
}

bool isAncestorOrSelf(const XmlNode *candidate, const XmlNode *n)
{
    // The step guard bounds the walk up the parent chain at 2^20 nodes.
    for (int guard = 0; n && guard < 1 << 20; n = n->parent, ++guard)
        if (n == candidate)
            return true;
    return false;
}

// Puts child into parent before `before` (nullptr: at the end). A node
// cannot go inside itself or its own descendants, and one already in parent
// stays where it is.
bool insertChild(XmlNode *parent, XmlNode *child, XmlNode *before)
{
    // The ancestor check stops cycles, such as appending a node to its own grandchild. A node that
    // is already a child of parent is left in place, so appendChild does not move it to the end.
    if (!parent || !child || child->parent == parent || isAncestorOrSelf(child, parent))
        return false;
    detach(child);
    auto &c = parent->children;
    // A before node that is not found in the list means appending at the end.
    auto at = before ? std::find(c.begin(), c.end(), before) : c.end();
    c.insert(at, child);
    child->parent = parent;
    return true;
}

// ---------------------------------------------------------------- text

QString escapeXml(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString decodeEntities(const QString &s)
{
    // Text with no '&' is returned unchanged without building a copy.
    if (!s.contains(QLatin1Char('&')))
        return s;
    static const std::pair<const char *, char16_t> named[] = {
        {"lt", u'<'}, {"gt", u'>'}, {"amp", u'&'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u'\u00a0'}};
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        const int semi = s[i] == QLatin1Char('&') ? s.indexOf(QLatin1Char(';'), i) : -1;
        // A reference must end with ';' within ten characters of the '&'; otherwise the '&' is
        // copied and scanning goes on from the next character.
        if (semi < 0 || semi - i > 10) {
            out += s[i];
            continue;
        }
        const QString name = s.mid(i + 1, semi - i - 1);
        bool done = false;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            // "#x41" and "#65" both give 65, which is "A".
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                        : name.mid(1).toUInt(&ok, 10);
            // Zero, values above U+10FFFF or unparsable numbers leave the '&' literal.
            if (ok && code > 0 && code <= 0x10FFFF) {
                // One code point is converted, so values above U+FFFF become a surrogate pair.
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                done = true;
            }
        } else {
            // Names match case-sensitively; unknown ones such as "copy" leave the text as it is.
            for (const auto &[n, c] : named)
                if (name == QLatin1String(n)) {
                    out += QChar(c);
                    done = true;
                }
        }
        if (done)
            i = semi;
        else
            out += s[i];
    }
    return out;
}

// ---------------------------------------------------------------- parsing

struct Parser {
    Parser(Interpreter &in, Object *proto, const QString &text, bool ignoreWhite, XmlNode *doc)
        : in(in), proto(proto), text(text), ignoreWhite(ignoreWhite), doc(doc) {}
    Interpreter &in;
    Object *proto;
    // A reference, so the text must outlive the parser; parseInto keeps both within one call.
    const QString &text;
    bool ignoreWhite;
    XmlNode *doc;
    // Every "<?...?>" and "<!...>" section is appended here with its delimiters.
    QString xmlDecl, docType;
    int pos = 0, nodes = 0;
    // Elements waiting for their end tag, with doc at the bottom, so top() always has a node
    // during run.
    std::vector<XmlNode *> open;

    // Near the end of the text the substring is shorter than s and the comparison fails.
    bool starts(const char *s) const { return text.mid(pos, int(qstrlen(s))) == QLatin1String(s); }
    XmlNode *top() const { return open.back(); }

    bool add(XmlNode *parent, XmlNode *n)
    {
        if (++nodes > kMaxXmlNodes)
            return false;
        in.chargeWork(64);
        n->parent = parent;
        parent->children.push_back(n);
        return true;
    }

    void textNode(const QString &raw, bool decode)
    {
        // Empty runs are dropped; with ignoreWhite, runs of only white space are dropped too,
        // while mixed text keeps its white space.
        if (raw.isEmpty() || (ignoreWhite && raw.trimmed().isEmpty()))
            return;
        add(top(), newNode(in, proto, Text, Value(decode ? decodeEntities(raw) : raw)));
    }

    // A section "<start ... end>"; false when it is not closed.
    bool section(const char *end, QString *into, bool keepWhole)
    {
        const int close = text.indexOf(QLatin1String(end), pos);
        if (close < 0)
            return false;
        const int after = close + int(qstrlen(end));
        // Only comments pass nullptr; declarations keep the whole section, delimiters included.
        if (into)
            *into += keepWhole ? text.mid(pos, after - pos) : QString();
        pos = after;
        return true;
    }

    Status endTag()
    {
        const int close = text.indexOf(QLatin1Char('>'), pos);
        if (close < 0)
            return MalformedElement;
        // The name between "</" and '>' is trimmed, so "</a >" closes "a".
        const QString name = text.mid(pos + 2, close - pos - 2).trimmed();
        pos = close + 1;
        // A size of one means only the document is open, so any end tag there has no start.
        if (open.size() <= 1 || in.toString(top()->name) != name)
            return EndWithoutStart;
        open.pop_back();
        return Ok;
    }

    // Names stop at white space, '/', '>' or '=', so "<a/>" gives the name "a".
    static bool nameChar(QChar c) { return !c.isSpace() && c != QLatin1Char('/') && c != QLatin1Char('>') && c != QLatin1Char('='); }

    void skipSpace()
    {
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
    }

    // Read in document order, stored newest first (as scripts enumerate them).
    Status attributes(XmlNode *n, bool *selfClosing)
    {
        std::vector<std::pair<QString, QString>> read;
        const Status st = readAttributes(read, selfClosing);
        // Stored in reverse, skipping names already set, so a repeated attribute keeps its last
        // value: a="1" a="2" gives a = "2".
        for (auto it = read.rbegin(); it != read.rend(); ++it)
            if (!n->attributes->findOwn(it->first))
                n->attributes->setOwn(it->first, Value(it->second));
        return st;
    }

    Status readAttributes(std::vector<std::pair<QString, QString>> &read, bool *selfClosing)
    {
        // Each pass reads one name="value" pair or ends the tag at ">" or "/>".
        for (;;) {
            skipSpace();
            if (pos >= text.size())
                return MalformedElement;
            if (text[pos] == QLatin1Char('>')) {
                ++pos;
                return Ok;
            }
            if (starts("/>")) {
                pos += 2;
                *selfClosing = true;
                return Ok;
            }
            const int start = pos;
            while (pos < text.size() && nameChar(text[pos]))
                ++pos;
            const QString name = text.mid(start, pos - start);
            skipSpace();
            // An attribute without '=', as in "<a b>", is malformed; white space may surround the
            // '='.
            if (name.isEmpty() || pos >= text.size() || text[pos] != QLatin1Char('='))
                return MalformedElement;
            ++pos;
            skipSpace();
            if (pos >= text.size() || (text[pos] != QLatin1Char('"') && text[pos] != QLatin1Char('\'')))
                return MalformedElement;
            // The value ends at the next quote of the same kind, so the other quote may appear
            // inside it.
            const int close = text.indexOf(text[pos], pos + 1);
            if (close < 0)
                return AttributeOpen;
            read.emplace_back(name, decodeEntities(text.mid(pos + 1, close - pos - 1)));
            pos = close + 1;
        }
    }

    Status startTag()
    {
        const int start = ++pos;
        while (pos < text.size() && nameChar(text[pos]))
            ++pos;
        // "<>" or "< a>" has an empty name.
        if (pos == start)
            return MalformedElement;
        XmlNode *n = newNode(in, proto, Element, Value(text.mid(start, pos - start)));
        bool selfClosing = false;
        // On failure the node is never attached.
        if (Status st = attributes(n, &selfClosing); st != Ok)
            return st;
        if (!add(top(), n))
            return MalformedElement;
        if (!selfClosing) {
            // The depth check comes after add, so an element that is too deep is already in the
            // tree when parsing stops. Self-closing elements never enter open and do not count.
            if (int(open.size()) > kMaxXmlDepth)
                return MalformedElement;
            open.push_back(n);
        }
        return Ok;
    }

    Status markup()
    {
        // The order matters: comments and CDATA must be tested before the general "<!" form, and
        // "</" before start tags.
        if (starts("<!--"))
            return section("-->", nullptr, false) ? Ok : CommentOpen;
        if (starts("<![CDATA[")) {
            const int close = text.indexOf(QLatin1String("]]>"), pos);
            if (close < 0)
                return CdataOpen;
            // CDATA text keeps its entities undecoded and is not subject to ignoreWhite; only an
            // empty section is dropped.
            const QString raw = text.mid(pos + 9, close - pos - 9);
            pos = close + 3;
            if (!raw.isEmpty())
                add(top(), newNode(in, proto, Text, Value(raw)));
            return Ok;
        }
        if (starts("<?"))
            return section("?>", &xmlDecl, true) ? Ok : DeclOpen;
        if (starts("<!"))
            return section(">", &docType, true) ? Ok : DoctypeOpen;
        if (starts("</"))
            return endTag();
        return startTag();
    }

    Status run()
    {
        // The document is the bottom of the stack. The first error ends the run and keeps the
        // partial tree.
        open.push_back(doc);
        while (pos < text.size()) {
            const int lt = text.indexOf(QLatin1Char('<'), pos);
            const int end = lt < 0 ? int(text.size()) : lt;
            textNode(text.mid(pos, end - pos), true);
            pos = end;
            if (pos >= text.size())
                break;
            if (Status st = markup(); st != Ok)
                return st;
        }
        // Elements still open at the end give ElementOpen, as with "<a><b></b>".
        return open.size() > 1 ? ElementOpen : Ok;
    }
};

void parseInto(Interpreter &in, XmlNode *doc, const QString &text)
{
    // Old children are unlinked so they no longer report doc as their parent; scripts holding them
    // keep them as separate trees.
    for (XmlNode *c : doc->children)
        c->parent = nullptr;
    doc->children.clear();
    // Read with getMember, so the prototype's default false applies unless the document sets its
    // own.
    const bool ignoreWhite = in.toBool(in.getMember(Value(doc), QStringLiteral("ignoreWhite")));
    Parser p(in, currentNodeProto(in), text, ignoreWhite, doc);
    const Status st = p.run();
    // Stored as own properties that shadow the prototype's status of 0. A missing declaration
    // becomes undefined.
    doc->setOwn(QStringLiteral("status"), Value(int(st)));
    doc->setOwn(QStringLiteral("xmlDecl"), p.xmlDecl.isEmpty() ? Value() : Value(p.xmlDecl));
    doc->setOwn(QStringLiteral("docTypeDecl"), p.docType.isEmpty() ? Value() : Value(p.docType));
}

// ---------------------------------------------------------------- printing and copying

void print(Interpreter &in, const XmlNode *n, QString &out, int depth)
{
    if (depth > kMaxXmlWalkDepth)
        return;
    in.chargeWork(16);
    // Non-element nodes print their value escaped.
    if (n->type != Element) {
        out += escapeXml(in.toString(n->value));
        return;
    }
    // A nameless element, such as the document, prints only its children.
    const bool named = !n->name.isNullish();
    if (named) {
        out += QLatin1Char('<') + in.toString(n->name);
        // In the order for..in visits them (newest first; parsed ones in document order).
        const std::vector<QString> keys = in.enumerableKeys(n->attributes);
        // The keys are walked from the end, so attributes print in the reverse of the order
        // enumerableKeys returns.
        for (auto a = keys.rbegin(); a != keys.rend(); ++a)
            out += QStringLiteral(" %1=\"%2\"").arg(*a, escapeXml(in.toString(in.getMember(Value(n->attributes), *a))));
        // An element without children prints as "<a />", even if it was parsed as "<a></a>".
        if (n->children.empty()) {
            out += QLatin1String(" />");
            return;
        }
        out += QLatin1Char('>');
    }
    for (const XmlNode *c : n->children)
        print(in, c, out, depth + 1);
    if (named)
        out += QLatin1String("</") + in.toString(n->name) + QLatin1Char('>');
}

XmlNode *clone(Interpreter &in, const XmlNode *n, bool deep, int depth)
{
    // The copy takes the original's prototype and has no parent. Attributes are copied with their
    // flags into the new node's own object.
    auto *c = newNode(in, n->proto, n->type, Value());
    c->name = n->name;
    c->value = n->value;
    for (const Property &a : n->attributes->properties())
        c->attributes->setOwn(a.name, a.value, a.flags);
    // Below the depth limit the children are left out of the copy.
    if (deep && depth < kMaxXmlWalkDepth)
        for (const XmlNode *child : n->children) {
            XmlNode *copy = clone(in, child, true, depth + 1);
            copy->parent = c;
            c->children.push_back(copy);
        }
    return c;
}

// ---------------------------------------------------------------- namespaces

QString prefixOf(const QString &name)
{
    // "x:y" gives "x"; a name without a colon gives "".
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : name.left(colon);
}

QString localNameOf(const QString &name)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// The prefix an xmlns attribute declares: "xmlns:p" declares p; "xmlns",
// "xmlns:" and any other name that starts with "xmlns" the default (empty)
// prefix. False for attributes that declare none.
bool declaredPrefix(const QString &attr, QString *prefix)
{
    // The match is case-sensitive. "xmlns:p" gives "p", while "xmlns" and "xmlns:" give "".
    if (!attr.startsWith(QLatin1String("xmlns")))
        return false;
    *prefix = attr.size() > 6 && attr[5] == QLatin1Char(':') ? attr.mid(6) : QString();
    return true;
}

// The first namespace declaration up the tree (each node's attributes in
// document order; they are stored newest first) that `match` answers:
// match(prefix, uri) gives the answer, or null to look further.
template <typename F>
Value findDeclaration(Interpreter &in, const XmlNode *n, F &&match)
{
    // The search starts at the node itself and climbs through every ancestor, the document
    // included.
    for (int guard = 0; n && guard < 1 << 20; n = n->parent, ++guard) {
        const auto &props = n->attributes->properties();
        for (auto it = props.rbegin(); it != props.rend(); ++it) {
            QString declared;
            if (!declaredPrefix(it->name, &declared))
                continue;
            const Value answer = match(declared, in.toString(it->value));
            if (!answer.isNull())
                return answer;
        }
    }
    return Value::null();
}

Value namespaceFor(Interpreter &in, const XmlNode *n, const QString &prefix)
{
    return findDeclaration(in, n, [&prefix](const QString &declared, const QString &uri) {
        // An unprefixed name asks for "", which matches a plain xmlns declaration.
        return declared == prefix ? Value(uri) : Value::null();
    });
}

Value prefixFor(Interpreter &in, const XmlNode *n, const QString &uri)
{
    return findDeclaration(in, n, [&uri](const QString &declared, const QString &declaredUri) {
        // A default declaration answers with the empty prefix.
        return declaredUri == uri ? Value(declared) : Value::null();
    });
}

// ---------------------------------------------------------------- XMLNode

Value sibling(XmlNode *n, int step)
{
    if (!n || !n->parent)
        return Value::null();
    const auto &s = n->parent->children;
    // A child always appears in its parent's list, because add, insertChild, detach and clone keep
    // the parent links and children in step.
    const auto it = std::find(s.begin(), s.end(), n);
    const long i = long(it - s.begin()) + step;
    return i >= 0 && i < long(s.size()) ? Value(s[size_t(i)]) : Value::null();
}

Value childNodes(Interpreter &in, XmlNode *n)
{
    // The array is created once and refilled on every read, so a reference a script kept earlier
    // shows the current children.
    if (!n->childArray)
        n->childArray = in.newArray();
    n->childArray->elements.assign(n->children.begin(), n->children.end());
    return Value(n->childArray);
}

using NodeGetter = Value (*)(Interpreter &, XmlNode *);

void nodeProperties(Interpreter &in, Object *proto)
{
    // Read-only properties; each one is wrapped below so that a non-node self gives undefined.
    static const std::pair<const char *, NodeGetter> getters[] = {
        {"nodeType", [](Interpreter &, XmlNode *n) { return Value(n->type); }},
        {"attributes", [](Interpreter &, XmlNode *n) { return Value(n->attributes); }},
        {"childNodes", [](Interpreter &in, XmlNode *n) { return childNodes(in, n); }},
        {"parentNode", [](Interpreter &, XmlNode *n) { return n->parent ? Value(n->parent) : Value::null(); }},
        {"firstChild", [](Interpreter &, XmlNode *n) { return n->children.empty() ? Value::null() : Value(n->children.front()); }},
        {"lastChild", [](Interpreter &, XmlNode *n) { return n->children.empty() ? Value::null() : Value(n->children.back()); }},
        {"previousSibling", [](Interpreter &, XmlNode *n) { return sibling(n, -1); }},
        {"nextSibling", [](Interpreter &, XmlNode *n) { return sibling(n, 1); }},
        {"prefix", [](Interpreter &in, XmlNode *n) {
             return n->name.isNullish() ? Value::null() : Value(prefixOf(in.toString(n->name)));
         }},
        {"localName", [](Interpreter &in, XmlNode *n) {
             return n->name.isNullish() ? Value::null() : Value(localNameOf(in.toString(n->name)));
         }},
        {"namespaceURI", [](Interpreter &in, XmlNode *n) {
             return n->name.isNullish() ? Value::null() : namespaceFor(in, n, prefixOf(in.toString(n->name)));
         }},
    };
    for (const auto &[name, get] : getters) {
        // The pointer is copied out because lambdas cannot capture structured bindings before
        // C++20.
        const NodeGetter g = get;
        getter(in, proto, name, [g](Interpreter &in, Object *self, const Args &) -> Value {
            XmlNode *n = asNode(self);
            return n ? g(in, n) : Value();
        });
    }
    // nodeName and nodeValue are the two a script may set.
    for (Value XmlNode::*field : {&XmlNode::name, &XmlNode::value})
        property(in, proto, field == &XmlNode::name ? "nodeName" : "nodeValue",
                 [field](Interpreter &, Object *self, const Args &) -> Value {
                     XmlNode *n = asNode(self);
                     return n ? n->*field : Value();
                 },
                 [field](Interpreter &, Object *self, const Args &a) -> Value {
                     if (XmlNode *n = asNode(self))
                         n->*field = arg(a, 0);
                     return Value();
                 });
}

void nodeMethods(Interpreter &in, Object *proto)
{
    method(in, proto, "appendChild", [](Interpreter &, Object *self, const Args &a) -> Value {
        // Invalid arguments make appendChild do nothing, and it returns undefined in every case.
        insertChild(asNode(self), asNode(arg(a, 0)), nullptr);
        return Value();
    });
    method(in, proto, "insertBefore", [](Interpreter &, Object *self, const Args &a) -> Value {
        XmlNode *parent = asNode(self), *before = asNode(arg(a, 1));
        // The reference node must already be a child of self; otherwise nothing moves.
        if (parent && before && before->parent == parent)
            insertChild(parent, asNode(arg(a, 0)), before);
        return Value();
    });
    method(in, proto, "removeNode", [](Interpreter &, Object *self, const Args &) -> Value {
        if (XmlNode *n = asNode(self))
            detach(n);
        return Value();
    });
    method(in, proto, "cloneNode", [](Interpreter &in, Object *self, const Args &a) -> Value {
        XmlNode *n = asNode(self);
        return n ? Value(clone(in, n, in.toBool(arg(a, 0)), 0)) : Value();
    });
    method(in, proto, "hasChildNodes", [](Interpreter &, Object *self, const Args &) -> Value {
        XmlNode *n = asNode(self);
        return n ? Value(!n->children.empty()) : Value();
    });
    method(in, proto, "getNamespaceForPrefix", [](Interpreter &in, Object *self, const Args &a) -> Value {
        XmlNode *n = asNode(self);
        return n && !a.empty() ? namespaceFor(in, n, in.toString(a[0])) : Value::null();
    });
    method(in, proto, "getPrefixForNamespace", [](Interpreter &in, Object *self, const Args &a) -> Value {
        XmlNode *n = asNode(self);
        return n && !a.empty() ? prefixFor(in, n, in.toString(a[0])) : Value::null();
    });
    method(in, proto, "toString", [](Interpreter &in, Object *self, const Args &) -> Value {
        XmlNode *n = asNode(self);
        if (!n)
            return QStringLiteral("[object Object]");
        QString out;
        // For a document, the declarations are read with getMember, so values a script set are
        // printed too; undefined or null ones are skipped.
        if (n->type == Element && n->name.isNullish()) {
            for (const char *decl : {"xmlDecl", "docTypeDecl"}) {
                const Value d = in.getMember(Value(n), QLatin1String(decl));
                if (!d.isNullish())
                    out += in.toString(d);
            }
        }
        print(in, n, out, 0);
        return out;
    });
}

// ---------------------------------------------------------------- loading

QString decodeText(const QByteArray &data)
{
    QByteArray bytes = data;
    // A UTF-8 byte-order mark is dropped, and the rest is always decoded as UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// obj.load(url): _bytesLoaded 0 now; between frames the bytes go to onData
// (undefined when the file cannot be read).
Value startLoad(Interpreter &in, Object *self, const Args &a)
{
    if (!self || a.empty())
        return Value(false);
    // Not enumerable, so it does not show in for..in or in LoadVars.toString.
    self->defineOwn(QStringLiteral("_bytesLoaded"), Value(0), DontEnum | DontDelete);
    self->setOwn(QStringLiteral("loaded"), Value(false));
    // Queued until runDataLoads; the URL is converted to text now. A failed read calls onData with
    // undefined and leaves the byte counts as they were.
    in.dataLoads.push_back({self, in.toString(a[0]), [](Interpreter &in, Object *owner, const QByteArray *data) {
        if (!data) {
            in.callMethodOf(Value(owner), QStringLiteral("onData"), {Value()});
            return;
        }
        const double bytes = double(data->size());
        owner->defineOwn(QStringLiteral("_bytesLoaded"), Value(bytes), DontEnum | DontDelete);
        owner->defineOwn(QStringLiteral("_bytesTotal"), Value(bytes), DontEnum | DontDelete);
        in.callMethodOf(Value(owner), QStringLiteral("onData"), {Value(decodeText(*data))});
    }});
    // True once queued; false without a URL or object.
    return Value(true);
}

// onData's default: parse (decode), note it loaded, then onLoad(success).
NativeFunction defaultOnData(const char *parse)
{
    const QString parser = QLatin1String(parse);
    return [parser](Interpreter &in, Object *self, const Args &a) -> Value {
        if (!self)
            return Value();
        // Only undefined counts as failure, so an empty file still loads.
        const bool ok = !arg(a, 0).isUndefined();
        if (ok) {
            // Called by name, so a script's own parseXML or decode is the one that runs.
            in.callMethodOf(Value(self), parser, {a[0]});
            self->setOwn(QStringLiteral("loaded"), Value(true));
        }
        // onLoad runs on success and on failure alike.
        in.callMethodOf(Value(self), QStringLiteral("onLoad"), {Value(ok)});
        return Value();
    };
}

void loadMethods(Interpreter &in, Object *proto, const char *parse)
{
    method(in, proto, "load", startLoad);
    method(in, proto, "onData", defaultOnData(parse));
    method(in, proto, "onLoad", [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    method(in, proto, "getBytesLoaded", [](Interpreter &, Object *self, const Args &) -> Value {
        // Own properties only: undefined before load(), and _bytesTotal stays undefined until data
        // arrives.
        const Property *p = self ? self->findOwn(QStringLiteral("_bytesLoaded")) : nullptr;
        return p ? p->value : Value();
    });
    method(in, proto, "getBytesTotal", [](Interpreter &, Object *self, const Args &) -> Value {
        const Property *p = self ? self->findOwn(QStringLiteral("_bytesTotal")) : nullptr;
        return p ? p->value : Value();
    });
    // The call is accepted and does nothing.
    method(in, proto, "addRequestHeader", [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
}

// ---------------------------------------------------------------- classes

void installXmlNode(Interpreter &in, Object *proto)
{
    defineClass(in, in.global(), "XMLNode", proto,
        [](Interpreter &, Object *, const Args &) -> Value { return Value(); },
        [proto](Interpreter &in, Object *, const Args &a) -> Value {
            const int type = int(num(in, arg(a, 0), Element));
            // A second argument becomes the name or text as a string; without one it stays null.
            const Value v = a.size() > 1 ? Value(in.toString(a[1])) : Value::null();
            return Value(newNode(in, proto, type == Text ? Text : Element, v));
        });
    nodeProperties(in, proto);
    nodeMethods(in, proto);
}

void installXml(Interpreter &in, Object *nodeProto)
{
    Object *proto = in.newObject();
    // XML.prototype inherits from XMLNode.prototype, so documents have every node property and
    // method.
    proto->proto = nodeProto;
    FunctionObject *ctor = defineClass(in, in.global(), "XML", proto,
        [](Interpreter &, Object *, const Args &) -> Value { return Value(); }, {});
    // Set after defineClass because the constructor must capture ctor.
    ctor->constructor = [ctor](Interpreter &in, Object *, const Args &a) -> Value {
        // The prototype is read at each construction, so replacing XML.prototype affects new
        // documents; the plain object prototype is the fallback.
        Object *p = in.getMember(Value(ctor), QStringLiteral("prototype")).asObject();
        XmlNode *doc = newNode(in, p ? p : in.protos.object, Element, Value::null());
        doc->defineOwn(QStringLiteral("__constructor__"), Value(ctor), DontEnum);
        // With no argument, or undefined or null, the document is empty and status is the
        // prototype's 0.
        if (!a.empty() && !a[0].isNullish())
            parseInto(in, doc, in.toString(a[0]));
        return Value(doc);
    };
    proto->defineOwn(QStringLiteral("ignoreWhite"), Value(false), DontEnum);
    proto->defineOwn(QStringLiteral("contentType"), Value(QStringLiteral("application/x-www-form-urlencoded")), DontEnum);
    proto->defineOwn(QStringLiteral("status"), Value(0), DontEnum);
    method(in, proto, "parseXML", [](Interpreter &in, Object *self, const Args &a) -> Value {
        if (XmlNode *n = asNode(self))
            parseInto(in, n, in.toString(arg(a, 0)));
        return Value();
    });
    method(in, proto, "createElement", [](Interpreter &in, Object *, const Args &a) -> Value {
        // self is ignored; the node takes the current XMLNode prototype, not XML's.
        return Value(newNode(in, currentNodeProto(in), Element, Value(in.toString(arg(a, 0)))));
    });
    method(in, proto, "createTextNode", [](Interpreter &in, Object *, const Args &a) -> Value {
        return Value(newNode(in, currentNodeProto(in), Text, Value(in.toString(arg(a, 0)))));
    });
    loadMethods(in, proto, "parseXML");
}

// ---------------------------------------------------------------- LoadVars

QString urlDecode(QString s)
{
    // '+' is replaced before percent-decoding, so "a+b%2B" gives "a b+".
    s.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(s.toUtf8());
}

void installLoadVars(Interpreter &in)
{
    Object *proto = in.newObject();
    defineClass(in, in.global(), "LoadVars", proto,
                [](Interpreter &, Object *, const Args &) -> Value { return Value(); });
    method(in, proto, "decode", [](Interpreter &in, Object *self, const Args &a) -> Value {
        if (self)
            decodeVariables(in, self, in.toString(arg(a, 0)));
        return Value();
    });
    method(in, proto, "toString", [](Interpreter &in, Object *self, const Args &) -> Value {
        QStringList pairs;
        // A null self gives an empty string. Names and values are percent-encoded, so a space
        // becomes "%20".
        for (const QString &k : self ? in.enumerableKeys(self) : std::vector<QString>())
            pairs << QString::fromLatin1(QUrl::toPercentEncoding(k)) + QLatin1Char('=') +
                         QString::fromLatin1(QUrl::toPercentEncoding(in.toString(in.getMember(Value(self), k))));
        return pairs.join(QLatin1Char('&'));
    });
    proto->defineOwn(QStringLiteral("contentType"), Value(QStringLiteral("application/x-www-form-urlencoded")), DontEnum);
    loadMethods(in, proto, "decode");
}

} // namespace

void decodeVariables(Interpreter &in, Object *target, const QString &text)
{
    // Empty segments, as in "a=1&&b=2", are skipped.
    for (const QString &pair : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        in.chargeWork(pair.size());
        // Only the first '=' splits, so "a=b=c" sets a to "b=c"; a pair with no '=' sets its name
        // to an empty string.
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString name = urlDecode(eq < 0 ? pair : pair.left(eq));
        if (!name.isEmpty())
            in.setMember(target, name, Value(eq < 0 ? QString() : urlDecode(pair.mid(eq + 1))));
    }
}

void installXmlBuiltins(Interpreter &in)
{
    Object *nodeProto = in.newObject();
    // Set before installing so currentNodeProto's fallback exists from the start.
    in.protos.xmlNode = nodeProto;
    installXmlNode(in, nodeProto);
    installXml(in, nodeProto);
    installLoadVars(in);
}

void runDataLoads(Interpreter &in)
{
    std::vector<Interpreter::DataLoad> loads;
    // Swapped out first, so loads queued by callbacks run on the next call and do not change the
    // vector being walked.
    loads.swap(in.dataLoads);
    for (Interpreter::DataLoad &l : loads) {
        QByteArray data;
        const bool ok = in.host().loadData(l.url, data);
        // Whatever was read is charged, even when the load failed.
        in.chargeBytes(data.size());
        // A failed load passes nullptr, which becomes onData(undefined).
        l.done(in, l.owner, ok ? &data : nullptr);
    }
}

} // namespace flash::avm1
