// The script library beyond the core language: XML documents and loading,
// number reading, property version flags, AsBroadcaster and the host's clock
// and warnings as scripts see them.
#include "Avm1Asm.h"
#include "Avm1Fakes.h"
#include "Avm1Interpreter.h"

#include <gtest/gtest.h>

#include <map>

using namespace avm1test;
using flash::avm1::Interpreter;

namespace {

// A host with data files, a fixed clock and zone, and a warning log.
class LibraryHost : public FakeHost {
public:
    using FakeHost::FakeHost;
    // Returns false for any url not in files, which the load test relies on. The lookup runs on
    // each call, so files added after a script has started loading are still found.
    bool loadData(const QString &url, QByteArray &out) override
    {
        auto it = files.find(url);
        if (it == files.end())
            return false;
        out = it->second;
        return true;
    }
    // The 20700000 ms subtracted here is utcOffsetSeconds (20700) times 1000, so this UTC instant
    // shows as the commented local time in the +05:45 zone.
    double dateNowMs() const override { return 981173106000.0 - 20700000.0; } // 2001-02-03 04:05:06 at +05:45
    // The time argument is ignored, so every date gets the same zone: 20700 s is 345 minutes,
    // which Date.getTimezoneOffset reports as -345.
    int utcOffsetSeconds(double) const override { return 20700; }
    // Warnings are collected rather than traced, so tests can check them apart from trace output.
    void scriptWarning(const QString &text) override { warnings << text; }
    std::map<QString, QByteArray> files;
    QStringList warnings;
};

class Library : public ::testing::Test {
protected:
    // Builds a fresh host for the given movie version and a fresh interpreter on it, then returns
    // what the script traced. The old interpreter is dropped before its host is replaced, so it
    // never outlives the host it was built on.
    QStringList run(int version, const Asm &a)
    {
        in.reset();
        host = std::make_unique<LibraryHost>(version);
        in = std::make_unique<Interpreter>(*host);
        in->run(a.bytes(), &host->root);
        return host->traces;
    }
    // Both stay alive after run, so a test can add files, call runTimers or run more bytecode
    // against the same interpreter and globals.
    std::unique_ptr<LibraryHost> host;
    std::unique_ptr<Interpreter> in;
};

// name = new Class(args...)
Asm &construct(Asm &a, const char *name, const char *cls, std::initializer_list<PushItem> args)
{
    // The target name goes first so it lies under the new object for SetVariable. Arguments are
    // pushed last to first, so for construct(a, "x", "XML", {"t"}) the stack reads x, "t", 1,
    // "XML" and NewObject takes the class, count and then "t".
    a.push({name});
    for (auto it = std::rbegin(args); it != std::rend(args); ++it)
        a.push({*it});
    return a.push({int(args.size()), cls}).act(op::NewObject).act(op::SetVariable);
}

// trace(object.path...) where path is a chain of member names.
Asm &traceMembers(Asm &a, const char *object, std::initializer_list<const char *> path)
{
    // Each GetMember replaces the value on the stack with its member, so the path walks one level
    // per name.
    a.push({object}).act(op::GetVariable);
    for (const char *m : path)
        a.push({m}).act(op::GetMember);
    return a.trace();
}

// trace(object.method(args...))
Asm &traceCall(Asm &a, const char *object, const char *method, std::initializer_list<PushItem> args)
{
    // Arguments go last to first, then the count, the object and the method name, which is the
    // order CallMethod takes them off the stack.
    for (auto it = std::rbegin(args); it != std::rend(args); ++it)
        a.push({*it});
    a.push({int(args.size()), object}).act(op::GetVariable).push({method}).act(op::CallMethod);
    return a.trace();
}

// The expected traces show entities decoded in attribute values ("&2") and text ("t<"). The
// comment is dropped, so a has two children, its text child and b's sibling both having nodeType
// 3. The document node has a null nodeName and the root element no previousSibling. toString
// escapes again, writes "<b />" and keeps attribute order.
TEST_F(Library, XmlParsesDocumentsAndPrintsThemBack)
{
    Asm a;
    construct(a, "x", "XML", {"<?xml version=\"1.0\"?><a y=\"&amp;2\" x=\"1\"><b/>t&lt;<!-- gone --></a>"});
    traceMembers(a, "x", {"status"});
    traceMembers(a, "x", {"xmlDecl"});
    traceMembers(a, "x", {"firstChild", "nodeName"});
    traceMembers(a, "x", {"firstChild", "attributes", "y"});
    traceMembers(a, "x", {"firstChild", "childNodes", "length"});
    traceMembers(a, "x", {"firstChild", "lastChild", "nodeValue"});
    traceMembers(a, "x", {"firstChild", "lastChild", "nodeType"});
    traceMembers(a, "x", {"firstChild", "firstChild", "nextSibling", "nodeType"});
    traceMembers(a, "x", {"firstChild", "parentNode", "nodeName"});
    traceMembers(a, "x", {"firstChild", "previousSibling"});
    traceCall(a, "x", "toString", {});
    EXPECT_EQ(run(8, a), QStringList({"0", "<?xml version=\"1.0\"?>", "a", "&2", "2", "t<", "3", "3", "null",
                                      "null", "<?xml version=\"1.0\"?><a y=\"&amp;2\" x=\"1\"><b />t&lt;</a>"}));
}

TEST_F(Library, XmlStatusNamesWhatIsWrong)
{
    // Each kind of broken input yields its own status: for example an unclosed element gives -9,
    // and a stray or mismatched close tag gives -10.
    const struct { const char *text; const char *status; } cases[] = {
        {"<a><b></b></a>", "0"},   {"<a>", "-9"},          {"</a>", "-10"},      {"<a></b>", "-10"},
        {"<a x=\"1></a>", "-8"},   {"<!-- open", "-5"},    {"<![CDATA[x", "-2"}, {"<?xml", "-3"},
        {"<!DOCTYPE x", "-4"},     {"<a x></a>", "-6"},
    };
    // Each case gets a fresh host and interpreter, because run rebuilds both.
    for (const auto &c : cases) {
        Asm a;
        construct(a, "x", "XML", {c.text});
        traceMembers(a, "x", {"status"});
        EXPECT_EQ(run(8, a), QStringList({c.status})) << c.text;
    }
}

TEST_F(Library, XmlNodesMoveBetweenParentsButNotIntoThemselves)
{
    Asm a;
    construct(a, "x", "XML", {"<a><b /></a><c />"});
    // a = x.firstChild, then b = a.firstChild, so b is a child of a.
    a.push({"a"}).push({"x"}).act(op::GetVariable).push({"firstChild"}).act(op::GetMember).act(op::SetVariable);
    a.push({"b"}).push({"a"}).act(op::GetVariable).push({"firstChild"}).act(op::GetMember).act(op::SetVariable);
    // a cannot go inside its own child b.
    a.push({"a"}).act(op::GetVariable).push({1, "b"}).act(op::GetVariable).push({"appendChild"}).act(op::CallMethod).act(op::Pop);
    // The first toString is unchanged because appending a into its own child b is refused.
    traceCall(a, "x", "toString", {});
    // b moves to the document's end.
    a.push({"b"}).act(op::GetVariable).push({1, "x"}).act(op::GetVariable).push({"appendChild"}).act(op::CallMethod).act(op::Pop);
    // appendChild moves b instead of copying it, so a is left empty and prints as "<a />".
    traceCall(a, "x", "toString", {});
    // A deep copy is a separate tree.
    a.push({"y"}).push({true, 1, "x"}).act(op::GetVariable).push({"cloneNode"}).act(op::CallMethod).act(op::SetVariable);
    // y is cloned before b is removed, and y still prints b, so the deep copy shares no nodes with
    // x.
    a.push({0, "b"}).act(op::GetVariable).push({"removeNode"}).act(op::CallMethod).act(op::Pop);
    traceCall(a, "x", "toString", {});
    traceCall(a, "y", "toString", {});
    EXPECT_EQ(run(8, a), QStringList({"<a><b /></a><c />", "<a /><c /><b />", "<a /><c />", "<a /><c /><b />"}));
}

TEST_F(Library, XmlNamespacesResolveUpTheTree)
{
    Asm a;
    construct(a, "x", "XML", {"<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\"><p:b/><c/></p:a>"});
    // p:b has no xmlns of its own, so its namespace comes from the p prefix declared on its
    // parent. The unprefixed c gets the parent's default namespace "urn:d".
    traceMembers(a, "x", {"firstChild", "firstChild", "namespaceURI"});
    traceMembers(a, "x", {"firstChild", "firstChild", "localName"});
    traceMembers(a, "x", {"firstChild", "firstChild", "prefix"});
    traceMembers(a, "x", {"firstChild", "lastChild", "namespaceURI"});
    // getPrefixForNamespace("urn:p") is called on c, which declares nothing, and still finds "p"
    // on its parent.
    a.push({"urn:p", 1, "x"}).act(op::GetVariable).push({"firstChild"}).act(op::GetMember);
    a.push({"lastChild"}).act(op::GetMember).push({"getPrefixForNamespace"}).act(op::CallMethod).trace();
    EXPECT_EQ(run(8, a), QStringList({"urn:p", "b", "p", "urn:d", "p"}));
}

TEST_F(Library, LoadsFinishBetweenFramesThroughOnData)
{
    // x.onLoad = function (ok) { trace(ok + " " + this.firstChild.nodeName); }
    Asm onLoad;
    // The handler builds ok + " " + this.firstChild.nodeName, so it shows both whether the load
    // worked and what was parsed.
    onLoad.push({"ok"}).act(op::GetVariable).push({" "}).act(op::Add2);
    onLoad.push({"this"}).act(op::GetVariable).push({"firstChild"}).act(op::GetMember).push({"nodeName"}).act(op::GetMember);
    onLoad.act(op::Add2).trace();
    Asm a;
    // Both XML objects share the same handler, which lets one file succeed and the other fail.
    for (const char *name : {"x", "missing"}) {
        construct(a, name, "XML", {});
        a.push({name}).act(op::GetVariable).push({"onLoad"}).defineFunction("", {"ok"}, onLoad).act(op::SetMember);
    }
    construct(a, "v", "LoadVars", {});
    // Each load call traces true even for the missing file, and getBytesLoaded is still 0, because
    // the request is only queued.
    traceCall(a, "x", "load", {"doc.xml"});
    traceCall(a, "missing", "load", {"nothing.xml"});
    traceCall(a, "v", "load", {"vars.txt"});
    traceCall(a, "x", "getBytesLoaded", {});
    a.push({"asked"}).trace();

    // The files are added only after the script has run, and the loads still succeed, so the data
    // is read when runTimers delivers it, not when load is called.
    run(8, a);
    host->files[QStringLiteral("doc.xml")] = "<loaded/>";
    host->files[QStringLiteral("vars.txt")] = "a=1&b=two+words%21";
    EXPECT_EQ(host->traces, QStringList({"true", "true", "true", "0", "asked"}));
    host->traces.clear();
    // Delivery fires x's onLoad with "true loaded" and missing's with "false undefined", since a
    // failed load has no firstChild. LoadVars turns '+' into a space and %21 into '!' for b.
    in->runTimers();
    Asm after;
    traceMembers(after, "v", {"b"});
    traceMembers(after, "x", {"loaded"});
    // getBytesTotal is 9, the length of "<loaded/>".
    traceCall(after, "x", "getBytesTotal", {});
    // This runs on the same interpreter, so x and v from the first script are still defined.
    in->run(after.bytes(), &host->root);
    EXPECT_EQ(host->traces, QStringList({"true loaded", "false undefined", "two words!", "true", "9"}));
}

TEST_F(Library, NumbersAreReadAsThePlayerReadsThem)
{
    // Outcomes in the cases: a leading 0 reads as octal ("077" gives 63), but not after spaces
    // (77). A radix of 3.8 acts as 3, so "11" gives 4. With radix 36, "0x100" gives 1296, which is
    // 36 squared: the "0x" is skipped and "100" is read in base 36. In parseFloat a second dot is
    // skipped and reading goes on, so "1.25.5" gives 1.255.
    const struct { const char *fn; std::vector<PushItem> args; const char *expected; } cases[] = {
        {"parseInt", {}, "undefined"},         {"parseInt", {"0x1F"}, "31"},        {"parseInt", {"077"}, "63"},
        {"parseInt", {"  077"}, "77"},         {"parseInt", {"-0100z"}, "-100"},    {"parseInt", {"0x-10"}, "-16"},
        {"parseInt", {"-0x10"}, "NaN"},        {"parseInt", {"100", 1}, "NaN"},     {"parseInt", {"11", 3.8}, "4"},
        {"parseInt", {"100", undef()}, "NaN"}, {"parseInt", {"++1"}, "NaN"},        {"parseInt", {"0x100", 36}, "1296"},
        {"parseFloat", {}, "undefined"},       {"parseFloat", {"1.25.5"}, "1.255"}, {"parseFloat", {"2e3x"}, "2000"},
        {"parseFloat", {"10e-"}, "10"},        {"parseFloat", {"1e4294967297"}, "10"},
        {"parseFloat", {"Infinity"}, "NaN"},   {"parseFloat", {"1.5.6e5"}, "1.56"},
    };
    for (const auto &c : cases) {
        Asm a;
        for (auto it = c.args.rbegin(); it != c.args.rend(); ++it)
            a.push({*it});
        a.push({int(c.args.size()), c.fn}).act(op::CallFunction).trace();
        // The case index in the message identifies which entry failed.
        EXPECT_EQ(run(8, a), QStringList({c.expected})) << c.fn << " case " << (&c - cases);
    }
}

TEST_F(Library, VersionFlagsHidePropertiesFromOlderMovies)
{
    // o = {a: 1}; ASSetPropFlags(o, "a", bits); trace(o.a);
    const struct { int version; int bits; const char *expected; } cases[] = {
        {5, 0x80, "undefined"}, {6, 0x80, "1"}, {5, 0x100, "1"}, {6, 0x100, "undefined"},
        {7, 0x400, "1"},        {7, 0x1000, "undefined"}, {8, 0x1000, "1"}, {9, 0x4000, "undefined"},
    };
    for (const auto &c : cases) {
        Asm a;
        // InitObject takes one name/value pair ("a", 1) and a count of 1, leaving the new object
        // above "o" for SetVariable.
        a.push({"o", "a", 1, 1}).act(op::InitObject).act(op::SetVariable);
        a.push({c.bits, "a", "o"}).act(op::GetVariable).push({3, "ASSetPropFlags"}).act(op::CallFunction).act(op::Pop);
        traceMembers(a, "o", {"a"});
        EXPECT_EQ(run(c.version, a), QStringList({c.expected})) << c.version << " " << c.bits;
    }
}

TEST_F(Library, BroadcastersTellTheirListenersInOrder)
{
    // l1.ping = function (v) { trace("l1 " + v); }, the same for l2;
    // AsBroadcaster.initialize(b); b.addListener(l1) twice; b.addListener(l2).
    Asm a;
    construct(a, "b", "Object", {});
    a.push({"b"}).act(op::GetVariable).push({1, "AsBroadcaster"}).act(op::GetVariable).push({"initialize"}).act(op::CallMethod).act(op::Pop);
    for (const char *l : {"l1", "l2"}) {
        Asm ping;
        // Each listener's ping traces its own name and the value it was sent.
        ping.push({QStringLiteral("%1 ").arg(QLatin1String(l))}).push({"v"}).act(op::GetVariable).act(op::Add2).trace();
        construct(a, l, "Object", {});
        a.push({l}).act(op::GetVariable).push({"ping"}).defineFunction("", {"v"}, ping).act(op::SetMember);
    }
    // l1 is added twice but hears each broadcast once, so a listener already present is not added
    // again.
    for (const char *l : {"l1", "l1", "l2"})
        a.push({l}).act(op::GetVariable).push({1, "b"}).act(op::GetVariable).push({"addListener"}).act(op::CallMethod).act(op::Pop);
    traceCall(a, "b", "broadcastMessage", {"ping", 7});
    // removeListener traces true, and afterwards only l2 hears ping 8, leaving _listeners with
    // length 1.
    a.push({"l1"}).act(op::GetVariable).push({1, "b"}).act(op::GetVariable).push({"removeListener"}).act(op::CallMethod).trace();
    traceCall(a, "b", "broadcastMessage", {"ping", 8});
    traceMembers(a, "b", {"_listeners", "length"});
    EXPECT_EQ(run(8, a), QStringList({"l1 7", "l2 7", "true", "true", "l2 8", "true", "1"}));
}

TEST_F(Library, ArrayMethodsWorkOnObjectsThatLookLikeArrays)
{
    // o = {0: "a", 1: "b", length: 2}; trace(Array.prototype[method].call(o, args...));
    // then trace(o.length), trace(o[0]), trace(o[1]).
    const struct { const char *method; std::vector<PushItem> args; QStringList expected; } cases[] = {
        {"push", {"c"}, {"3", "3", "a", "b"}},          {"pop", {}, {"b", "1", "a", "undefined"}},
        {"shift", {}, {"a", "1", "b", "undefined"}},    {"unshift", {"z"}, {"3", "3", "z", "a"}},
        {"reverse", {}, {"[object Object]", "2", "b", "a"}}, {"slice", {1}, {"b", "2", "a", "b"}},
        {"concat", {"c"}, {"a,b,c", "2", "a", "b"}},    {"join", {"-"}, {"a-b", "2", "a", "b"}},
        {"splice", {0, 1, "x", "y"}, {"a", "3", "x", "y"}},
    };
    for (const auto &c : cases) {
        Asm a;
        // Three name/value pairs build o with indices 0 and 1 and a length of 2.
        a.push({"o", "0", "a", "1", "b", "length", 2, 3}).act(op::InitObject).act(op::SetVariable);
        for (auto it = c.args.rbegin(); it != c.args.rend(); ++it)
            a.push({*it});
        // The count is one more than the method's arguments, because call takes o first as this.
        a.push({"o"}).act(op::GetVariable).push({int(c.args.size()) + 1, "Array"}).act(op::GetVariable);
        a.push({"prototype"}).act(op::GetMember).push({c.method}).act(op::GetMember);
        a.push({"call"}).act(op::CallMethod).trace();
        traceMembers(a, "o", {"length"});
        traceMembers(a, "o", {"0"});
        traceMembers(a, "o", {"1"});
        EXPECT_EQ(run(8, a), c.expected) << c.method;
    }
}

TEST_F(Library, DatesAndWarningsComeFromTheHost)
{
    Asm a;
    construct(a, "d", "Date", {});
    traceCall(a, "d", "toString", {});
    traceCall(a, "d", "getTimezoneOffset", {});
    // The month is zero-based, so 1 is February. Read in the +05:45 zone, this gives the same
    // instant as dateNowMs: 981173106000 - 20700000 = 981152406000.
    construct(a, "e", "Date", {2001, 1, 3, 4, 5, 6});
    traceCall(a, "e", "getTime", {});
    // The uncaught throw produces no trace. It reaches the host as a warning that carries the
    // thrown value.
    a.push({"Oh no!"}).act(op::Throw);
    EXPECT_EQ(run(8, a), QStringList({"Sat Feb 3 04:05:06 GMT+0545 2001", "-345", "981152406000"}));
    EXPECT_EQ(host->warnings, QStringList({"Uncaught exception, Oh no!"}));
}

} // namespace

namespace {

TEST_F(Library, AStaleReferenceUnderItsOwnNameResolvesToNothing)
{
    // copy = the clone "copy" (a variable of the same name); the clone goes.
    Asm a;
    a.push({"mc", "copy", 16384 + 3}).act(op::CloneSprite);
    // The variable copy is set to the value that the name copy resolves to right after cloning,
    // the clone itself.
    a.push({"copy", "copy"}).act(op::GetVariable).act(op::SetVariable);
    a.push({"copy"}).act(op::RemoveSprite);
    // An empty run builds the host and interpreter first, because run replaces the host. mc must
    // be added to this host before the cloning script runs.
    run(6, Asm());
    host->root.add(QStringLiteral("mc"));
    in->run(a.bytes(), &host->root);
    ASSERT_EQ(host->root.removed.size(), 1u);
    // As the player retires it: the script object goes stale at once.
    host->root.removed.front()->detachScriptObject();
    Asm b;
    // After the clone is detached, "[" + copy + "]" gives "[]", so the stale reference converts to
    // an empty string, and its _x reads as undefined.
    b.push({"["}).push({"copy"}).act(op::GetVariable).act(op::Add2).push({"]"}).act(op::Add2).trace();
    traceMembers(b, "copy", {"_x"});
    in->run(b.bytes(), &host->root);
    EXPECT_EQ(host->traces, QStringList({"[]", "undefined"}));
}

TEST_F(Library, FunctionsKnowTheirCallerAndStringsTheirLength)
{
    // function inner() { trace(arguments.caller == outer); trace(typeof arguments.caller); }
    // function outer() { inner(); }  outer(); inner();
    Asm inner;
    // When outer calls inner, arguments.caller equals outer and its typeof is "function". From the
    // top level, caller is null, so the same lines trace false and "null".
    inner.push({"arguments"}).act(op::GetVariable).push({"caller"}).act(op::GetMember);
    inner.push({"outer"}).act(op::GetVariable).act(op::Equals2).trace();
    inner.push({"arguments"}).act(op::GetVariable).push({"caller"}).act(op::GetMember).act(op::TypeOf).trace();
    Asm outer;
    outer.push({0, "inner"}).act(op::CallFunction).act(op::Pop);
    Asm a;
    a.defineFunction("inner", {}, inner).defineFunction("outer", {}, outer);
    a.push({0, "outer"}).act(op::CallFunction).act(op::Pop);
    a.push({0, "inner"}).act(op::CallFunction).act(op::Pop);
    // s = new String("abcd"); s.length = "set"; delete s.length; trace(s.length);
    construct(a, "s", "String", {"abcd"});
    // A String object reports length as its own property. The later assignment sticks, and delete
    // does not bring back 4: the final read gives "set".
    traceCall(a, "s", "hasOwnProperty", {"length"});
    a.push({"s"}).act(op::GetVariable).push({"length", "set"}).act(op::SetMember);
    a.push({"s"}).act(op::GetVariable).push({"length"}).act(op::Delete).act(op::Pop);
    traceMembers(a, "s", {"length"});
    EXPECT_EQ(run(8, a), QStringList({"true", "function", "false", "null", "true", "set"}));
}

} // namespace

TEST_F(Library, UnescapeDropsABrokenEscapeAsFarAsItReads)
{
    // '+' reads as a space; after '%' a character that is no hex digit is
    // dropped with it, and a digit takes the character after it along.
    struct Case { const char *in, *out; } cases[] = {
        {"%40%2a%5F", "@*_"}, {"Hello+World", "Hello World"}, {"One%20+mo%2re", "One  moe"},
        {"aaa%zz", "aaaz"},   {"aaa%4zz", "aaaz"},            {"aaa%4", "aaa"},
        {"aaa%", "aaa"},      {"%%", ""},                     {"%_a%@b%.c", "abc"},
        {"%u0100", "0100"},   {"%C4%80%E3%81%82", "\xC4\x80\xE3\x81\x82"},
        {"\xF0\x9F\x98\x80%21", "\xF0\x9F\x98\x80!"}, // a character outside the BMP stays whole
    };
    for (const Case &c : cases) {
        Asm a;
        // unescape is called with its one argument, the count 1 sitting above the string.
        a.push({c.in, 1, "unescape"}).act(op::CallFunction).trace();
        EXPECT_EQ(run(8, a), QStringList({QString::fromUtf8(c.out)})) << c.in;
    }
}

TEST_F(Library, NativeNumbersNameTheBuiltInFunctions)
{
    // Math.abs = null; trace(ASnative(category, index)(args...))
    const struct { int category; int index; std::vector<PushItem> args; const char *expected; } cases[] = {
        {200, 0, {-3}, "3"},        {200, 17, {2, 10}, "1024"},   {200, 2, {4, 9}, "9"},
        {200, 50, {1, 2}, "NaN"},   {100, 2, {"0x1F"}, "31"},     {100, 1, {"%41"}, "A"},
    };
    for (const auto &c : cases) {
        Asm a;
        // Math.abs is set to null first, yet ASnative(200, 0) still returns 3 for -3, so the call
        // does not go through the Math object.
        a.push({"Math"}).act(op::GetVariable).push({"abs", null()}).act(op::SetMember);
        for (auto it = c.args.rbegin(); it != c.args.rend(); ++it)
            a.push({*it});
        // ASnative(category, index) is called with 2 arguments, leaving the function above the
        // count and arguments pushed earlier. CallMethod with an undefined name then calls that
        // function value directly.
        a.push({int(c.args.size()), c.index, c.category, 2, "ASnative"}).act(op::CallFunction);
        a.push({undef()}).act(op::CallMethod).trace();
        EXPECT_EQ(run(8, a), QStringList({c.expected})) << "case " << (&c - cases);
    }
    Asm unknown;
    // An index with no function behind it gives undefined, not an error.
    unknown.push({0, 999, 2, "ASnative"}).act(op::CallFunction).trace();
    EXPECT_EQ(run(8, unknown), QStringList({"undefined"}));
}

TEST_F(Library, SetNativeCopiesARunOfNumberedFunctions)
{
    // o = new Object(); ASSetNative(o, 200, ",abs,,,sin", -1); trace(o.abs(-2)); trace(o.sin(0)); trace(o.min);
    Asm a;
    construct(a, "o", "Object", {});
    // The arguments are pushed last to first, so the call is ASSetNative(o, 200, ",abs,,,sin",
    // -1). Empty names between the commas assign nothing, so o gets only abs and sin, and o.min
    // stays undefined.
    a.push({-1, ",abs,,,sin", 200, "o"}).act(op::GetVariable).push({4, "ASSetNative"}).act(op::CallFunction).act(op::Pop);
    traceCall(a, "o", "abs", {-2});
    traceCall(a, "o", "sin", {0});
    traceMembers(a, "o", {"min"});
    EXPECT_EQ(run(8, a), QStringList({"2", "0", "undefined"}));
}
