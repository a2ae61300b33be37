// Language rules of the script engine checked against small hand-written
// programs: how built-ins convert their arguments, comparisons across types
// and versions, scope and paths.
#include "Avm1Asm.h"
#include "Avm1Fakes.h"
#include "Avm1Interpreter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace avm1test;
using flash::avm1::Interpreter;

namespace {

// Each program runs on a root holding mc, which holds child (or on mc).
class Rules : public ::testing::Test {
protected:
    // Builds a fresh host and interpreter for each run, so nothing a previous program set, traced
    // or removed carries over between cases in one test.
    QStringList run(int version, const Asm &a, bool onMc = false)
    {
        // The interpreter is built on a reference to the host, so it is destroyed before the host
        // it points at is replaced.
        in.reset();
        host = std::make_unique<FakeHost>(version);
        // The clip tree is rebuilt each run: root holds mc, and mc holds child. Tests that remove
        // a clip or set variables start from this same tree.
        host->root.add(QStringLiteral("mc"))->add(QStringLiteral("child"));
        in = std::make_unique<Interpreter>(*host);
        // With onMc the program runs with mc as its clip, so "this", relative paths and plain
        // variables resolve from mc rather than from the root. The lines traced are collected on
        // the host and returned in order.
        in->run(a.bytes(), onMc ? host->root.childByName(QStringLiteral("mc"), true) : &host->root);
        return host->traces;
    }
    // Owns the fake host; it is recreated on every run.
    std::unique_ptr<FakeHost> host;
    // Declared after host, so at teardown it is destroyed first, before the host it was built on.
    std::unique_ptr<Interpreter> in;
};

// name = { valueOf: function () { trace("valueOf " + value); return value; } }
Asm &objectWithValueOf(Asm &a, const char *name, double value)
{
    // The function traces "valueOf <value>" before returning, so a test's trace list shows
    // whether, and in what order, each object was converted to a number.
    Asm body;
    body.push({QStringLiteral("valueOf %1").arg(value)}).trace().push({value}).act(op::Return);
    // Pushes name, "valueOf", the function, then a pair count of 1, so InitObject builds {valueOf:
    // fn}; SetVariable then stores it under name.
    a.push({name, "valueOf"}).defineFunction(QString(), {}, body).push({1}).act(op::InitObject);
    return a.act(op::SetVariable);
}

// trace(object.method(args...)), the arguments being variables.
Asm &traceCall(Asm &a, const char *object, const char *method, std::initializer_list<const char *> args)
{
    // Arguments are pushed last first, so the first argument sits nearest the top when CallMethod
    // pops them. For args {"b", "a"}, a is pushed first and b last.
    for (auto it = std::rbegin(args); it != std::rend(args); ++it)
        a.push({*it}).act(op::GetVariable);
    // The stack then holds count, the object (resolved from its variable name), and the method
    // name on top, which is the order CallMethod pops them in.
    a.push({int(args.size()), object}).act(op::GetVariable).push({method}).act(op::CallMethod);
    return a.trace();
}

} // namespace

TEST_F(Rules, MathConvertsItsFirstTwoArgumentsInOrder)
{
    // Each case lists the method, its argument variables and the expected traces. abs, given three
    // objects, still converts a and b but never c. pow with one argument converts it and yields
    // NaN for the missing exponent.
    struct Case { const char *method; std::initializer_list<const char *> args; QStringList expected; } cases[] = {
        {"abs", {"a", "b", "c"}, {"valueOf -3", "valueOf 2", "3"}},
        {"sin", {"c"}, {"valueOf 0", "0"}},
        {"pow", {"b", "a"}, {"valueOf 2", "valueOf -3", "0.125"}},
        {"pow", {"b"}, {"valueOf 2", "NaN"}},
        {"max", {"a", "b", "c"}, {"valueOf -3", "valueOf 2", "2"}},
        {"min", {"c", "a"}, {"valueOf 0", "valueOf -3", "-3"}},
    };
    // Objects a, b and c are rebuilt in every program, so each case's valueOf traces come only
    // from its own call.
    for (const Case &c : cases) {
        Asm a;
        objectWithValueOf(a, "a", -3);
        objectWithValueOf(a, "b", 2);
        objectWithValueOf(a, "c", 0);
        traceCall(a, "Math", c.method, c.args);
        EXPECT_EQ(run(6, a), c.expected) << c.method;
    }
    // Pushes true as the single argument with a count of 1. true converts to 1, and the missing
    // exponent is NaN, so the expected trace is "1".
    Asm one; // pow(1, NaN) is 1
    one.push({true, 1, "Math"}).act(op::GetVariable).push({"pow"}).act(op::CallMethod).trace();
    EXPECT_EQ(run(6, one), QStringList({"1"}));
}

// Operands by name: "this" is the root clip, "g" the global object, "o" an
// object without a primitive ({}), "v" an object whose valueOf gives 1.
TEST_F(Rules, ComparisonsTreatObjectsByTheirPrimitive)
{
    // Each case names two variables set up below, a version and a comparison or addition action.
    // Where an operand is an object whose valueOf is run, its "valueOf 1" trace comes before the
    // result.
    struct Case { const char *name; int version; const char *a, *b; uint8_t action; QStringList expected; } cases[] = {
        {"NaN equals NaN", 7, "nan", "nan", op::Equals2, {"true"}},
        {"a string reading NaN does not", 7, "text", "nan", op::Equals2, {"false"}},
        {"the bare global equals undefined", 7, "g", "u", op::Equals2, {"true"}},
        {"and not NaN", 7, "g", "nan", op::Equals2, {"false"}},
        {"an object equals its valueOf", 7, "v", "one", op::Equals2, {"valueOf 1", "true"}},
        {"an object without one equals nothing else", 7, "o", "u", op::Equals2, {"false"}},
        {"a clip has no number", 7, "this", "nan", op::Equals2, {"false"}},
        {"a clip compares as NaN", 6, "one", "this", op::Less2, {"undefined"}},
        {"the global is undefined, 0 before 7", 6, "g", "one", op::Less2, {"true"}},
        {"and NaN from 7", 7, "g", "one", op::Less2, {"undefined"}},
        {"no primitive: false, right side untouched", 7, "o", "v", op::Less2, {"false"}},
        {"no primitive on the right: false", 7, "v", "o", op::Less2, {"valueOf 1", "false"}},
        {"objects add as numbers", 7, "o", "one", op::Add2, {"NaN"}},
        {"clips too", 7, "this", "one", op::Add2, {"NaN"}},
        {"but join strings by their text", 7, "this", "text", op::Add2, {"_level0NaN"}},
    };
    for (const Case &c : cases) {
        Asm a;
        // nan holds the number NaN; text holds the string "NaN". These let the cases tell numeric
        // NaN apart from a string that merely reads NaN.
        a.push({"nan", std::nan("")}).act(op::SetVariable).push({"text", "NaN"}).act(op::SetVariable);
        a.push({"u", undef()}).act(op::SetVariable);
        a.push({"one", 1}).act(op::SetVariable);
        // A pair count of 0 gives InitObject an empty object, which has no primitive of its own.
        a.push({"o", 0}).act(op::InitObject).act(op::SetVariable);
        // Pushes "g" and then resolves _global, so SetVariable stores the global object itself in
        // g.
        a.push({"g", "_global"}).act(op::GetVariable).act(op::SetVariable);
        objectWithValueOf(a, "v", 1);
        // The two operands are resolved from their names, the case's action is applied, and the
        // result is traced.
        a.push({c.a}).act(op::GetVariable).push({c.b}).act(op::GetVariable).act(c.action).trace();
        EXPECT_EQ(run(c.version, a), c.expected) << c.name;
    }
}

// Under version 4 none of these names is predefined, so each reads back as an unset variable and
// _root can be assigned like any other.
TEST_F(Rules, MoviesBeforeVersion5HaveNoObjects)
{
    // NaN, Infinity, this and _root are plain variables there.
    Asm a;
    for (const char *name : {"NaN", "Infinity", "this", "_root", "_level0"})
        a.push({name}).act(op::GetVariable).trace();
    a.push({"_root", "mine"}).act(op::SetVariable).push({"_root"}).act(op::GetVariable).trace();
    // A slash path with a colon sets and reads variable x on clip mc, even in version 4.
    a.push({"/mc:x", 5}).act(op::SetVariable).push({"/mc:x"}).act(op::GetVariable).trace(); // slash paths still reach clips
    EXPECT_EQ(run(4, a), QStringList({"undefined", "undefined", "undefined", "undefined", "undefined", "mine", "5"}));
    // Only the first five traces are compared for version 5, because from version 5 on the later
    // lines no longer read the values version 4 gives.
    EXPECT_EQ(run(5, a).mid(0, 5), QStringList({"NaN", "Infinity", "_level0", "_level0", "_level0"}));
}

// Expected order: the timeline reads its own assignment, the call sees the root as its this, its
// own assignment gives 5, and the timeline's "mine" survives the call.
TEST_F(Rules, ThisIsAVariableScriptsMayAssign)
{
    // this = "mine" on the timeline; a function still sees its own this (the
    // clip it was called from),
    // and assigning this inside it stays local to the call.
    Asm body;
    body.push({"this"}).act(op::GetVariable).trace();
    body.push({"this", 5}).act(op::SetVariable).push({"this"}).act(op::GetVariable).trace();
    Asm a;
    a.push({"this", "mine"}).act(op::SetVariable).push({"this"}).act(op::GetVariable).trace();
    a.defineFunction(QStringLiteral("f"), {}, body);
    // Calls f with no arguments and drops its return value, so the following trace reads the
    // timeline's this.
    a.push({0, "f"}).act(op::CallFunction).act(op::Pop);
    a.push({"this"}).act(op::GetVariable).trace();
    EXPECT_EQ(run(6, a), QStringList({"mine", "_level0", "5", "mine"}));
}

// The object is divided by itself. Version 4 traces "#ERROR#" and version 5 traces NaN.
TEST_F(Rules, ObjectsWithoutAPrimitiveDivideAsZeroBeforeVersion5)
{
    Asm a;
    a.push({"o", 0}).act(op::InitObject).act(op::SetVariable);
    a.push({"o"}).act(op::GetVariable).push({"o"}).act(op::GetVariable).act(op::Divide).trace();
    EXPECT_EQ(run(4, a), QStringList({"#ERROR#"}));
    EXPECT_EQ(run(5, a), QStringList({"NaN"}));
}

TEST_F(Rules, SlashPathsNameClipsOnlyWhenWellFormed)
{
    // Each case is a path and the type its lookup yields: "movieclip" when it names a clip,
    // "undefined" when the path is refused.
    struct Case { const char *path; const char *type; } cases[] = {
        {"/mc", "movieclip"}, {"/", "movieclip"}, {"mc/", "movieclip"},
        {"//mc", "undefined"}, {"mc//", "undefined"},      // an empty name between slashes
        {"mc/..", "undefined"}, {"mc/../mc", "undefined"}, // a parent step only before a colon
        {"mc/..:mc", "movieclip"},
    };
    for (const Case &c : cases) {
        Asm a;
        // The path is resolved as a variable name, and TypeOf reports whether a clip was found.
        a.push({c.path}).act(op::GetVariable).act(op::TypeOf).trace();
        EXPECT_EQ(run(6, a), QStringList({c.type})) << c.path;
    }
}

namespace {

// o = {p: 1}; o.watch(name, function (n, old, v, data) { trace(...); return v + "!"; }, "data")
Asm &watchedObject(Asm &a, const char *name)
{
    // Builds the string "n old v data " by appending each argument and a space. The watcher traces
    // it, then returns v + "!", and that returned value is what gets stored.
    Asm watcher;
    watcher.push({"n"}).act(op::GetVariable).push({" "}).act(op::Add2);
    for (const char *arg : {"old", "v", "data"})
        watcher.push({arg}).act(op::GetVariable).act(op::Add2).push({" "}).act(op::Add2);
    watcher.trace().push({"v"}).act(op::GetVariable).push({"!"}).act(op::Add2).act(op::Return);
    // Pushes "o" and one pair (p: 1), giving the object o = {p: 1}.
    a.push({"o", "p", 1, 1}).act(op::InitObject).act(op::SetVariable);
    // "data" is pushed beneath the function, so it becomes watch's third argument and reaches the
    // watcher as its fourth parameter.
    a.push({"data"}).defineFunction(QString(), {"n", "old", "v", "data"}, watcher);
    // Calls o.watch(name, fn, "data") with a count of 3 and traces its boolean result.
    a.push({name, 3, "o"}).act(op::GetVariable).push({"watch"}).act(op::CallMethod).trace();
    return a;
}

} // namespace

TEST_F(Rules, WatchersSeeEachSetAndChooseWhatIsStored)
{
    // Traces in order: watch's result, the watcher's line if it fired, p after the first set, two
    // unwatch results, and p after the unwatched set.
    struct Case { int version; const char *watched; QStringList expected; } cases[] = {
        {7, "p", {"true", "p 1 2 data ", "2!", "true", "false", "3"}},
        {6, "P", {"true", "p 1 2 data ", "2!", "true", "false", "3"}}, // names match in any case before 7
        {7, "P", {"true", "2", "true", "false", "3"}}, // not from 7 on; unwatch of "P" still finds it
    };
    for (const Case &c : cases) {
        Asm a;
        watchedObject(a, c.watched);
        a.push({"o"}).act(op::GetVariable).push({"p", 2}).act(op::SetMember);
        a.push({"o"}).act(op::GetVariable).push({"p"}).act(op::GetMember).trace();
        // Unwatching twice shows the first call removes the watcher (true) and the second finds
        // nothing (false).
        for (int i = 0; i < 2; ++i)
            a.push({c.watched, 1, "o"}).act(op::GetVariable).push({"unwatch"}).act(op::CallMethod).trace();
        // With no watcher left, 3 is stored as given.
        a.push({"o"}).act(op::GetVariable).push({"p", 3}).act(op::SetMember);
        a.push({"o"}).act(op::GetVariable).push({"p"}).act(op::GetMember).trace();
        EXPECT_EQ(run(c.version, a), c.expected) << c.version << c.watched;
    }
    // A program that asks watch to use a plain number as its watcher.
    Asm refused; // a watcher must be a function
    refused.push({"o", 0}).act(op::InitObject).act(op::SetVariable);
    // o.watch("p", 5) with a count of 2; the number 5 in place of a function makes watch trace
    // false.
    refused.push({5, "p", 2, "o"}).act(op::GetVariable).push({"watch"}).act(op::CallMethod).trace();
    EXPECT_EQ(run(7, refused), QStringList({"false"}));
}

TEST_F(Rules, ACaughtThrowLeavesTheStackNoHigherThanAtTheTry)
{
    // What the try block pushed is gone in the catch; what it popped stays popped.
    Asm pushes, pops, caught;
    // Leaves "dropped" above the stack height at the try, then throws "error". The catch must
    // discard "dropped", so the trace afterwards reads "kept".
    pushes.push({"dropped", "error"}).act(op::Throw);
    // Pops 3 before throwing, so after the catch the stack still holds 1 and 2, and the trace
    // reads 2.
    pops.act(op::Pop).push({"error"}).act(op::Throw);
    Asm a;
    // Runs the block with an empty catch body, no finally, and the thrown value bound to variable
    // e.
    a.push({"kept"}).tryBlock(pushes, &caught, nullptr, QStringLiteral("e")).trace();
    a.push({1, 2, 3}).tryBlock(pops, &caught, nullptr, QStringLiteral("e")).trace();
    EXPECT_EQ(run(7, a), QStringList({"kept", "2"}));
}

TEST_F(Rules, FunctionRegistersPastTheirCountAreTheCallingBlocks)
{
    // f has registers 0..2; r3 is the timeline block's. Preloads that find no
    // register of f's own are not stored anywhere.
    Asm body;
    // Reads r1 and r3 inside f. It then stores "inner" in both; StoreRegister leaves the value on
    // the stack, hence the single Pop.
    body.push({reg(1)}).trace().push({reg(3)}).trace();
    body.push({"inner"}).storeRegister(1).storeRegister(3).act(op::Pop);
    Asm a;
    // Fills the timeline's r1 and r3. StoreRegister keeps each value on the stack, so both are
    // popped afterwards.
    a.push({"outer1"}).storeRegister(1).push({"outer3"}).storeRegister(3).act(op::Pop).act(op::Pop);
    // With 3 registers, the preloads go into r1 and up in flag order: this lands in r1 and
    // arguments in r2. super and _root would need r3 and r4, which f does not own, so they are
    // dropped. That is why r3 still reads "outer3".
    a.defineFunction2(QStringLiteral("f"), 3, 0x0001 | 0x0004 | 0x0010 | 0x0040, {}, body); // this, arguments, super, _root
    a.push({0, "f"}).act(op::CallFunction).act(op::Pop);
    // The timeline's r1 keeps "outer1", while its r3 now holds the "inner" that f stored past its
    // own registers.
    a.push({reg(1)}).trace().push({reg(3)}).trace();
    EXPECT_EQ(run(7, a), QStringList({"_level0", "outer3", "outer1", "inner"}));
}

TEST_F(Rules, PreloadedRegistersTakeGlobalBeforeParent)
{
    Asm body;
    for (int r = 1; r <= 3; ++r)
        body.push({reg(r)}).trace();
    Asm a;
    // Four registers take three preloads in order into r1 to r3. The traces show the root
    // (_level0), then the global object, then undefined, which is why the test name puts global
    // before parent.
    a.defineFunction2(QStringLiteral("f"), 4, 0x0040 | 0x0080 | 0x0100, {}, body);
    a.push({0, "f"}).act(op::CallFunction).act(op::Pop);
    EXPECT_EQ(run(7, a), QStringList({"_level0", "[type Object]", "undefined"}));
}

TEST_F(Rules, RegisterClassTakesAFunctionOrNullOnly)
{
    // Each case passes a different kind of constructor to Object.registerClass("Widget", ...) and
    // traces its boolean result.
    struct Case { const char *name; PushItem constructor; const char *expected; } cases[] = {
        {"function", PushItem("fn"), "true"}, {"null removes", null(), "true"},
        {"undefined removes", undef(), "true"}, {"number", PushItem(12), "false"},
        {"string", PushItem("Widget"), "false"}, {"object", PushItem("obj"), "false"},
    };
    for (const Case &c : cases) {
        Asm a;
        // fn holds a function with an empty body, and obj below holds an empty object. The cases
        // name these variables to pass them.
        a.push({"fn"}).defineFunction(QString(), {}, Asm()).act(op::SetVariable);
        a.push({"obj", 0}).act(op::InitObject).act(op::SetVariable);
        a.push({c.constructor});
        // String items other than the "string" case are variable names, so they are resolved to
        // the function or object they hold. The "string" case passes the literal text "Widget".
        if (c.constructor.kind == PushItem::Str && QByteArray(c.name) != "string")
            a.act(op::GetVariable);
        // Pushes "Widget" on top with a count of 2, so "Widget" is the first argument and the
        // constructor the second.
        a.push({"Widget", 2, "Object"}).act(op::GetVariable).push({"registerClass"}).act(op::CallMethod).trace();
        EXPECT_EQ(run(7, a), QStringList({c.expected})) << c.name;
    }
}

TEST_F(Rules, SuperCalledAsAFunctionRunsTheSuperclassConstructor)
{
    // Base = function () { trace("base " + this.tag); };
    // Sub = function () { this.tag = "sub"; super(); trace(super.__proto__ === Object.prototype); };
    // Sub extends Base; new Sub();
    Asm base, sub;
    // Base traces "base " joined with this.tag. It reads "base sub" only if super() ran Base on
    // the same object that Sub had tagged.
    base.push({"base "}).push({"this"}).act(op::GetVariable).push({"tag"}).act(op::GetMember).act(op::Add2).trace();
    sub.push({"this"}).act(op::GetVariable).push({"tag", "sub"}).act(op::SetMember);
    // super called with no arguments; its result is dropped.
    sub.push({0, "super"}).act(op::CallFunction).act(op::Pop);
    sub.push({"super"}).act(op::GetVariable).push({"__proto__"}).act(op::GetMember);
    sub.push({"Object"}).act(op::GetVariable).push({"prototype"}).act(op::GetMember).act(op::StrictEquals).trace();
    // Tracing super itself shows it is an object.
    sub.push({"super"}).act(op::GetVariable).trace();
    Asm a;
    a.push({"Base"}).defineFunction(QString(), {}, base).act(op::SetVariable);
    a.push({"Sub"}).defineFunction(QString(), {}, sub).act(op::SetVariable);
    // Extends makes Base the superclass of Sub; it must come before new Sub so that super inside
    // Sub refers to Base.
    a.push({"Sub"}).act(op::GetVariable).push({"Base"}).act(op::GetVariable).act(op::Extends);
    a.push({0, "Sub"}).act(op::NewObject).act(op::Pop);
    EXPECT_EQ(run(7, a), QStringList({"base sub", "true", "[type Object]"}));
}

TEST_F(Rules, FunctionCalledAsAFunctionGivesItsArgumentOrABareObject)
{
    struct Case { const char *name; std::function<void(Asm &)> build; QStringList expected; } cases[] = {
        {"argument", [](Asm &a) { a.push({2, true, 2, "Function"}).act(op::CallFunction).trace(); }, {"true"}},
        {"bare object", [](Asm &a) {
             // With no arguments Function gives a fresh object. StoreRegister keeps it in r1 for
             // the reads below while TypeOf consumes the stack copy.
             a.push({0, "Function"}).act(op::CallFunction).storeRegister(1).act(op::TypeOf).trace();
             a.push({reg(1)}).trace().push({reg(1), "__proto__"}).act(op::GetMember).trace();
         }, {"object", "[type Object]", "undefined"}},
        {"new each time", [](Asm &a) {
             // Two argumentless calls compared strictly: each call yields a distinct object.
             a.push({0, "Function"}).act(op::CallFunction).push({0, "Function"}).act(op::CallFunction);
             a.act(op::StrictEquals).trace();
         }, {"false"}},
    };
    for (const Case &c : cases) {
        Asm a;
        c.build(a);
        EXPECT_EQ(run(7, a), c.expected) << c.name;
    }
}

TEST_F(Rules, EveryMovieFindsTheVariableONull)
{
    Asm a;
    // o reads as null although the program never set it. p, also unset, reads as undefined.
    a.push({"o"}).act(op::GetVariable).trace().push({"p"}).act(op::GetVariable).trace();
    EXPECT_EQ(run(6, a), QStringList({"null", "undefined"}));
}

// Root and mc each have a variable n.
TEST_F(Rules, TargetPathsSeparateNamesByColonsSlashesAndDotsBeforeASlash)
{
    // Each case gives a target path, the _target it yields, and which clip's n is then read. Paths
    // that resolve nowhere leave the root as target.
    struct Case { const char *path; QStringList expected; } cases[] = {
        {"mc", {"/mc", "mc n"}},
        {"mc.child", {"/mc/child", "undefined"}},
        {"mc:child", {"/mc/child", "undefined"}},
        {":::mc", {"/mc", "mc n"}},
        {"/mc/child", {"/mc/child", "undefined"}},
        {"mc.child:_parent", {"/mc", "mc n"}},
        {"mc/child/..", {"/mc", "mc n"}},
        {"_root.mc", {"/mc", "mc n"}},
        // after a slash a dot is part of the name; a name that leads nowhere
        // leaves timeline actions and variables on the root
        {"mc/child.x", {"/", "root n"}},
        {"mc//child", {"/", "root n"}},
        {"nothere", {"/", "root n"}},
    };
    for (const Case &c : cases) {
        Asm a;
        // The root's n and mc's n are set before the target changes, so the n trace shows which
        // clip became the target.
        a.push({"n", "root n"}).act(op::SetVariable).push({"/mc:n", "mc n"}).act(op::SetVariable);
        a.setTarget(QString::fromLatin1(c.path));
        a.push({"_target"}).act(op::GetVariable).trace().push({"n"}).act(op::GetVariable).trace();
        // Restores the original target after the traces.
        a.setTarget(QString());
        EXPECT_EQ(run(6, a), c.expected) << c.path;
    }
}

TEST_F(Rules, AVariablePathEndsAtItsLastColonOrDot)
{
    // Each case pairs a variable path with the value it reads. Only the part after the last colon
    // or dot names the variable; the rest is the path to its holder.
    struct Case { const char *path; const char *expected; } cases[] = {
        {"mc.v", "mine"}, {"mc:v", "mine"}, {"/mc:v", "mine"}, {"_root.mc.v", "mine"},
        {"_root.mc/v", "undefined"}, // the variable "mc/v" of the root
        {"mc.nothere", "undefined"}, {"nothere.v", "undefined"},
        {"obj.v", "in obj"}, // the path goes on through plain objects
    };
    for (const Case &c : cases) {
        Asm a;
        // SetVariable with a dotted name stores v on mc rather than on the root.
        a.push({"mc.v", "mine"}).act(op::SetVariable);
        // obj = {v: "in obj"}, so a path can also end in a plain object's member.
        a.push({"obj", "v", "in obj", 1}).act(op::InitObject).act(op::SetVariable);
        a.push({c.path}).act(op::GetVariable).trace();
        EXPECT_EQ(run(6, a), QStringList({c.expected})) << c.path;
    }
}

TEST_F(Rules, AFrameScriptStopsOnceItsClipIsRemoved)
{
    // The script runs on mc. Removing mc, whether named as this or reached through its parent,
    // ends the script; removing child does not.
    struct Case { const char *removed; QStringList expected; } cases[] = {
        {"this", {"before"}},
        {"_parent.mc", {"before"}},
        {"child", {"before", "after"}}, // another clip going does not matter
    };
    for (const Case &c : cases) {
        Asm a;
        a.push({"before"}).trace();
        // Calls removeMovieClip on the clip found under the case's name and drops the result.
        a.push({0, c.removed}).act(op::GetVariable).push({"removeMovieClip"}).act(op::CallMethod).act(op::Pop);
        a.push({"after"}).trace();
        EXPECT_EQ(run(6, a, true), c.expected) << c.removed;
    }
}

// mc has 10 frames and starts on frame 5.
TEST_F(Rules, GotoMethodsWrapTheirFrameNumberTo32Bits)
{
    // The frame argument becomes a 32-bit integer. 4294967298 wraps to 2, and 999 stops at the
    // last frame, 10. 0, negatives and NaN leave mc on frame 5, while -2147483648, and 2147483648
    // once wrapped, go to frame 10.
    struct Case { double frame; const char *expected; } cases[] = {
        {3, "3"}, {999, "10"}, {4294967298.0, "2"},
        {0, "5"}, {-99, "5"}, {-2147483647.0, "5"}, {std::nan(""), "5"}, // no frame: it stays
        {-2147483648.0, "10"}, {2147483648.0, "10"},                       // wraps past the end
    };
    for (const Case &c : cases) {
        Asm a;
        // Puts mc on frame 5 first, so the cases that ask for no frame can be seen to stay there.
        a.push({5, 1, "mc"}).act(op::GetVariable).push({"gotoAndStop"}).act(op::CallMethod).act(op::Pop);
        a.push({c.frame, 1, "mc"}).act(op::GetVariable).push({"gotoAndStop"}).act(op::CallMethod).act(op::Pop);
        a.push({"mc"}).act(op::GetVariable).push({"_currentframe"}).act(op::GetMember).trace();
        EXPECT_EQ(run(6, a), QStringList({c.expected})) << c.frame;
    }
}

TEST_F(Rules, AScriptGoingOnAfterItsClipWentReadsTheRoot)
{
    // An action (not a call) removes mc while mc's script runs: the script
    // goes on, but the clip is no target any more.
    Asm a;
    // Sets n on the root through a slash path, and n on mc as the running clip.
    a.push({"/:n", "root n"}).act(op::SetVariable).push({"n", "mc n"}).act(op::SetVariable);
    // Removes mc with the action rather than a method call, so the script keeps running.
    a.push({"/mc"}).act(op::RemoveSprite);
    // A plain read still finds mc's own n while the script goes on.
    a.push({"n"}).act(op::GetVariable).trace();
    // Resetting the target to the script's own clip finds mc gone, so n is read from the root.
    a.setTarget(QString()).push({"n"}).act(op::GetVariable).trace();
    EXPECT_EQ(run(6, a, true), QStringList({"mc n", "root n"}));
}

TEST_F(Rules, WithBoxesAPrimitiveAndSkipsItsBlockForNone)
{
    // A string is boxed, and its length (6) is found as a variable inside the block. undefined and
    // null skip the block entirely, and only "after" is traced.
    struct Case { const char *name; PushItem value; QStringList expected; } cases[] = {
        {"a string", PushItem("abcdef"), {"6", "after"}},
        {"undefined", undef(), {"after"}},
        {"null", null(), {"after"}},
    };
    for (const Case &c : cases) {
        Asm body;
        body.push({"length"}).act(op::GetVariable).trace();
        Asm a;
        a.push({c.value}).with(body).push({"after"}).trace();
        EXPECT_EQ(run(6, a), c.expected) << c.name;
    }
}

TEST_F(Rules, AFunctionThatLeavesOutThisHasNone)
{
    // Flag 0x0002 suppresses this, and 0x0001 preloads it into r1. Only the "kept" case lets the
    // name reach the root.
    struct Case { const char *name; uint16_t flags; QStringList expected; } cases[] = {
        {"kept", 0x0000, {"_level0", "undefined"}},
        {"suppressed", 0x0002, {"undefined", "undefined"}},
        {"in a register", 0x0001, {"undefined", "_level0"}},
    };
    for (const Case &c : cases) {
        Asm body;
        // The mixed-case "tHiS" still resolves, because these runs use version 6, where names
        // match in any case.
        body.push({"tHiS"}).act(op::GetVariable).trace().push({reg(1)}).trace();
        Asm a;
        a.defineFunction2(QStringLiteral("f"), 2, c.flags, {}, body);
        a.push({0, "f"}).act(op::CallFunction).act(op::Pop);
        EXPECT_EQ(run(6, a), c.expected) << c.name;
    }
}

TEST_F(Rules, AfterAFailedSetTargetVariablesLiveOnTheRoot)
{
    // The same failed target is tried with both ways of defining a variable.
    struct Case { const char *name; uint8_t define; } cases[] = {
        {"SetVariable", op::SetVariable}, {"DefineLocal", op::DefineLocal},
    };
    for (const Case &c : cases) {
        Asm a;
        // Setting the target to a clip that does not exist makes the define land on the root. The
        // empty target afterwards returns to mc.
        a.setTarget(QStringLiteral("nothere")).push({"n", 2}).act(c.define).setTarget(QString());
        a.push({"n"}).act(op::GetVariable).trace().push({"/mc:n"}).act(op::GetVariable).trace();
        a.push({"/:n"}).act(op::GetVariable).trace();
        // Neither mc's n nor the running scope sees the value; only the root's n reads 2.
        EXPECT_EQ(run(6, a, true), QStringList({"undefined", "undefined", "2"})) << c.name;
    }
}

TEST_F(Rules, SetTargetToUndefinedIsTheClipItselfOnlyBeforeVersion7)
{
    Asm a;
    // SetTarget2 with undefined, followed by a read of _target, shows which clip became the
    // target: mc before version 7, the root from 7.
    a.push({undef()}).act(op::SetTarget2).push({"_target"}).act(op::GetVariable).trace();
    EXPECT_EQ(run(6, a, true), QStringList({"/mc"}));
    EXPECT_EQ(run(7, a, true), QStringList({"/"}));
}
