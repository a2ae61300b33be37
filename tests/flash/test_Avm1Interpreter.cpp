/*
 * Tests the AVM1 interpreter by assembling bytecode with Asm, running it against a FakeHost whose
 * root clip holds a child "mc", which in turn holds "inner", and checking the traced lines, the
 * clips' action logs, the recorded URLs and the interpreter's own state. The Avm1 fixture rebuilds
 * host, clips and interpreter in start(); run() does that and then runs one program on the root,
 * while again() reuses the live interpreter so stack, variables and traces carry over.
 * Table-driven tests pair a SWF version with a builder lambda and the expected trace lines. The
 * last group covers hostile input, time and depth limits, garbage collection and one standalone
 * ScriptClock test.
 */
#include "Avm1Asm.h"
#include "Avm1Fakes.h"
#include "Avm1Interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace avm1test;
using flash::avm1::Interpreter;
using flash::avm1::Value;

namespace {

// Fixture owning the fake host and the interpreter built on it; mc and inner are non-owning
// pointers to clips that live inside the host's root, so they stay valid only until the next
// start().
class Avm1 : public ::testing::Test {
protected:
    // Resets the interpreter before replacing the host, because the interpreter is constructed
    // from a reference to the host and must not outlive it.
    void start(int version)
    {
        in.reset();
        host = std::make_unique<FakeHost>(version);
        // Builds the fixed clip tree every test relies on: root, then root.mc, then root.mc.inner.
        mc = host->root.add(QStringLiteral("mc"));
        inner = mc->add(QStringLiteral("inner"));
        in = std::make_unique<Interpreter>(*host);
    }
    // Starts from a fresh host each call, so the returned traces come only from this program and
    // nothing carries over from an earlier run.
    QStringList run(int version, const Asm &a)
    {
        start(version);
        in->run(a.bytes(), &host->root);
        return host->traces;
    }
    // Keeps the current host and interpreter; because traces accumulate on the host, the result
    // also holds lines from earlier runs, which is why callers often read only its last entry.
    QStringList again(const Asm &a, Clip *clip = nullptr)
    {
        in->run(a.bytes(), clip ? clip : &host->root);
        return host->traces;
    }
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<Interpreter> in;
    FakeClip *mc = nullptr, *inner = nullptr;
};

// One table row: a name printed on failure, the SWF version to run under, a builder that appends
// the program, and the trace lines it must produce.
struct Case {
    const char *name;
    int version;
    std::function<void(Asm &)> build;
    QStringList expected;
};

// Pushes a, b, runs one action and traces the result.
std::function<void(Asm &)> binary(PushItem a, PushItem b, uint8_t action)
{
    // b is pushed last and so sits on top; the first-pushed value is the left operand, e.g.
    // binary(0.3, 0.1, Subtract) traces 0.2, not -0.2.
    return [=](Asm &s) { s.push({a, b}).act(action).trace(); };
}
std::function<void(Asm &)> unary(PushItem a, uint8_t action)
{
    return [=](Asm &s) { s.push({a}).act(action).trace(); };
}

} // namespace

// Each row checks one action's result under a given SWF version, because several actions answer
// differently in versions 4, 6 and 7.
TEST_F(Avm1, OperatorsFollowVersionRules)
{
    const Case cases[] = {
        {"add2 numbers", 6, binary(1, 2, op::Add2), {"3"}},
        {"add2 concatenates", 6, binary("a", 1.5, op::Add2), {"a1.5"}},
        {"undefined concatenates empty before 7", 6, binary("a", undef(), op::Add2), {"a"}},
        {"undefined concatenates by name from 7", 7, binary("a", undef(), op::Add2), {"aundefined"}},
        {"trace prints undefined", 5, [](Asm &s) { s.push({undef()}).trace(); }, {"undefined"}},
        {"swf4 add is numeric", 4, binary("2", "3", op::Add), {"5"}},
        {"swf4 divide by zero", 4, binary(1, 0, op::Divide), {"#ERROR#"}},
        {"divide by zero", 6, binary(-1, 0, op::Divide), {"-Infinity"}},
        {"modulo keeps sign", 6, binary(-7, 3, op::Modulo), {"-1"}},
        {"subtract", 6, binary(0.3, 0.1, op::Subtract), {"0.2"}},
        {"multiply undefined v6", 6, binary(undef(), 3, op::Multiply), {"0"}},
        {"multiply undefined v7", 7, binary(undef(), 3, op::Multiply), {"NaN"}},
        {"swf4 equals gives number", 4, binary(1, 1, op::Equals), {"1"}},
        {"swf4 function body runs as swf5", 4, [](Asm &s) {
             Asm body;
             // Inside the function, Equals2 traces "true" and 4/0 traces "Infinity"; the SWF4 rule
             // would give "#ERROR#" for the division.
             body.push({1, 1}).act(op::Equals2).trace().push({4, 0}).act(op::Divide).trace();
             // The push of 0 then "f" gives an argument count of 0 under the function name; Pop
             // discards the call's return value so it is not traced.
             s.defineFunction("f", {}, body).push({0, "f"}).act(op::CallFunction).act(op::Pop);
             // Back in SWF4 code after the call, the same comparison traces "1", showing the
             // version switch lasted only for the function body.
             s.push({1, 1}).act(op::Equals2).trace();
         }, {"true", "Infinity", "1"}},
        {"equals gives boolean", 6, binary(1, 2, op::Equals), {"false"}},
        {"swf4 not", 4, unary(0, op::Not), {"1"}},
        {"less2 with NaN", 6, binary(std::nan(""), 1, op::Less2), {"undefined"}},
        {"less2 strings", 6, binary("abc", "abd", op::Less2), {"true"}},
        {"greater", 6, binary(3, 2, op::Greater), {"true"}},
        {"null equals undefined", 6, binary(null(), undef(), op::Equals2), {"true"}},
        {"string equals number", 6, binary("1", 1, op::Equals2), {"true"}},
        {"strict equals types", 6, binary("1", 1, op::StrictEquals), {"false"}},
        {"bool equals number", 6, binary(true, 1, op::Equals2), {"true"}},
        {"and", 6, binary(true, 0, op::And), {"false"}},
        {"or", 6, binary(0, "x", op::Or), {"false"}},
        {"string truthiness v7", 7, binary(0, "x", op::Or), {"true"}},
        {"bit and", 6, binary(5, 3, op::BitAnd), {"1"}},
        {"bit xor", 6, binary(5, 3, op::BitXor), {"6"}},
        {"left shift wraps count", 6, binary(1, 33, op::BitLShift), {"2"}},
        {"signed right shift", 6, binary(-16, 2, op::BitRShift), {"-4"}},
        {"unsigned right shift", 6, binary(-1, 28, op::BitURShift), {"15"}},
        {"to integer truncates", 6, unary(-3.7, op::ToInteger), {"-3"}},
        {"increment", 6, unary("41", op::Increment), {"42"}},
        {"decrement", 6, unary(0.5, op::Decrement), {"-0.5"}},
        {"typeof string", 6, unary("x", op::TypeOf), {"string"}},
        {"typeof null", 6, unary(null(), op::TypeOf), {"null"}},
        {"to number", 6, unary("0x10", op::ToNumber), {"16"}},
        {"to string", 6, unary(true, op::ToString), {"true"}},
        {"string add", 6, binary(1, 2, op::StringAdd), {"12"}},
        {"string equals", 6, binary("a", "a", op::StringEquals), {"true"}},
        {"string less", 6, binary("b", "a", op::StringLess), {"false"}},
        {"string greater", 6, binary("b", "a", op::StringGreater), {"true"}},
        {"string length", 6, unary("héllo", op::StringLength), {"5"}},
        {"char to ascii", 6, unary("A", op::CharToAscii), {"65"}},
        {"ascii to char", 6, unary(66, op::AsciiToChar), {"B"}},
        {"float push", 6, [](Asm &s) { s.push({f32(0.5)}).trace(); }, {"0.5"}},
        {"string extract", 6, [](Asm &s) { s.push({"hello", 2, 3}).act(op::StringExtract).trace(); }, {"ell"}},
        {"string extract past end", 6, [](Asm &s) { s.push({"hello", 4, 99}).act(op::StringExtract).trace(); }, {"lo"}},
        {"stack swap", 6, [](Asm &s) { s.push({1, 2}).act(op::StackSwap).trace().trace(); }, {"1", "2"}},
        {"duplicate", 6, [](Asm &s) { s.push({7}).act(op::PushDuplicate).act(op::Add2).trace(); }, {"14"}},
        {"pop on empty stack", 6, [](Asm &s) { s.act(op::Pop).trace(); }, {"undefined"}},
        {"random uses host", 6, unary(10, op::RandomNumber), {"5"}},
        {"get time", 6, [](Asm &s) { s.act(op::GetTime).trace(); }, {"1234"}},
        {"constant pool", 6, [](Asm &s) { s.constantPool({"zero", "one"}).push({cst(1), cst(0), cst(9)}).trace().trace().trace(); },
         {"undefined", "zero", "one"}},
        {"registers", 6, [](Asm &s) { s.push({"kept"}).storeRegister(2).act(op::Pop).push({reg(2), reg(200)}).trace().trace(); },
         {"undefined", "kept"}},
    };
    // Every case goes through run(), so each gets its own host and interpreter and an empty trace
    // list; the case name is added to any failure message.
    for (const Case &c : cases) {
        Asm a;
        c.build(a);
        EXPECT_EQ(run(c.version, a), c.expected) << c.name;
    }
}

TEST_F(Avm1, BranchesLoopAndStopAtBounds)
{
    // i = 0; while (i < 3) { trace(i); i++ }
    Asm a;
    // "top" marks the point after i is set to 0, so each jump back re-tests the condition without
    // re-initialising.
    a.push({"i", 0}).act(op::SetVariable).label("top");
    // Less2 then Not leaves true once i >= 3, and ifTrue then leaves the loop for "end".
    a.push({"i"}).act(op::GetVariable).push({3}).act(op::Less2).act(op::Not).ifTrue("end");
    a.push({"i"}).act(op::GetVariable).trace();
    // "i" is pushed twice: the lower copy is the name SetVariable assigns to, the upper one is
    // read and incremented to give the new value.
    a.push({"i", "i"}).act(op::GetVariable).act(op::Increment).act(op::SetVariable).jump("top");
    a.label("end").push({"done"}).trace();
    EXPECT_EQ(run(6, a), QStringList({"0", "1", "2", "done"}));

    // A jump far past the end ends the block; one before the start ends it too.
    Asm past;
    past.push({"a"}).trace().act(0x99, QByteArray("\x00\x40", 2)).push({"b"}).trace();
    // Only "a" is traced: the second push and trace lie after the jump and are never reached.
    EXPECT_EQ(run(6, past), QStringList({"a"}));
    Asm before;
    before.push({"a"}).trace().act(0x99, QByteArray("\x00\xC0", 2)).push({"b"}).trace();
    EXPECT_EQ(run(6, before), QStringList({"a"}));
}

// Slash-colon paths and dotted paths must name the same variables and clips, starting from the
// root the block runs on.
TEST_F(Avm1, VariablePathsReachClips)
{
    Asm a;
    // Name first, value on top: SetVariable pops the value, then the path "/mc:x", and stores 5 on
    // mc.
    a.push({"/mc:x", 5}).act(op::SetVariable);
    a.push({"_root.mc.x"}).act(op::GetVariable).trace();
    a.push({"mc/inner:y", "deep"}).act(op::SetVariable);
    a.push({"mc.inner.y"}).act(op::GetVariable).trace();
    a.push({"_root.mc.inner"}).act(op::GetVariable).trace();
    // TargetPath gives the dotted "_level0.mc.inner" form, while the _target member read on the
    // next line gives the slash form "/mc".
    a.push({"/mc/inner"}).act(op::GetVariable).act(op::TargetPath).trace();
    a.push({"mc"}).act(op::GetVariable).push({"_target"}).act(op::GetMember).trace();
    a.push({"mc"}).act(op::GetVariable).push({"inner"}).act(op::GetMember).push({"_parent"}).act(op::GetMember).trace();
    EXPECT_EQ(run(6, a), QStringList({"5", "deep", "_level0.mc.inner", "_level0.mc.inner", "/mc", "_level0.mc"}));
}

// Under SWF6, names match regardless of case; under SWF7 they must match exactly.
TEST_F(Avm1, IdentifierCaseDependsOnVersion)
{
    Asm a;
    a.push({"Score", 3}).act(op::SetVariable).push({"score"}).act(op::GetVariable).trace();
    a.push({"MC"}).act(op::GetVariable).trace();
    EXPECT_EQ(run(6, a), QStringList({"3", "_level0.mc"}));
    // run() rebuilds the host, so the SWF7 run does not see the Score set in the SWF6 run and both
    // lookups trace "undefined".
    EXPECT_EQ(run(7, a), QStringList({"undefined", "undefined"}));
}

// SetTarget redirects the timeline actions that follow it until the target is changed again.
TEST_F(Avm1, TimelineActionsHitTheTarget)
{
    Asm a;
    // NextFrame on mc appears in its log as "goto 2 stop".
    a.setTarget("mc").act(op::Stop).act(op::NextFrame);
    a.setTarget("/mc/inner").act(op::Play);
    // "/mc/inner/.." resolves back to mc; gotoFrame(4) shows up in mc's log as "goto 5 stop", so
    // the action's frame number and the logged frame differ by one.
    a.setTarget("/mc/inner/..").gotoFrame(4);
    // An empty target returns to the clip the block is running on, here the root.
    a.setTarget("").act(op::Stop);
    a.setTarget("nothing").act(op::Play); // an unknown target: timeline actions go to the root
    // "intro" is mapped to frame 7 below and logs "goto 7 stop"; the unknown label "missing" adds
    // nothing to any log.
    a.setTarget("").gotoLabel("intro").gotoLabel("missing");
    // start() is called directly instead of run() so the label can be added to the root before the
    // program executes.
    start(6);
    host->root.labels[QStringLiteral("intro")] = 7;
    in->run(a.bytes(), &host->root);
    EXPECT_EQ(mc->log, QStringList({"stop", "goto 2 stop", "goto 5 stop"}));
    EXPECT_EQ(inner->log, QStringList({"play"}));
    EXPECT_EQ(host->root.log, QStringList({"stop", "play", "goto 7 stop"}));
}

TEST_F(Avm1, GotoFrame2TakesNumbersLabelsAndPaths)
{
    start(6);
    mc->labels[QStringLiteral("loop")] = 3;
    Asm a;
    // SetTarget2 takes its target from the stack, so "mc" receives every goto that follows.
    a.push({"mc"}).act(op::SetTarget2);
    // gotoFrame2(true) plays after the jump: frame 2 logs "goto 2 play" with no shift of one,
    // unlike gotoFrame.
    a.push({2}).gotoFrame2(true);
    a.push({"loop"}).gotoFrame2(false);
    // The second argument is added to the frame: "4" with 2 logs "goto 6 stop".
    a.push({"4"}).gotoFrame2(false, 2);
    // A path inside the frame string overrides the current target, so this goto reaches inner
    // instead of mc.
    a.push({"/mc/inner:6"}).gotoFrame2(true);
    in->run(a.bytes(), &host->root);
    EXPECT_EQ(mc->log, QStringList({"goto 2 play", "goto 3 stop", "goto 6 stop"}));
    EXPECT_EQ(inner->log, QStringList({"goto 6 play"}));
}

TEST_F(Avm1, ClipPropertiesByIndexAndName)
{
    Asm a;
    // Each SetProperty pushes target, property index and value, with the value on top.
    a.push({"mc", 0, 12.5}).act(op::SetProperty);      // _x
    a.push({"mc", 6, "50"}).act(op::SetProperty);      // _alpha from text
    a.push({"mc", 0, "oops"}).act(op::SetProperty);    // NaN leaves _x alone
    // Traces 12.5: the "oops" write in between was ignored.
    a.push({"mc", 0}).act(op::GetProperty).trace();
    a.push({"mc", 13}).act(op::GetProperty).trace();   // _name
    a.push({"", 11}).act(op::GetProperty).trace();     // _target of this
    a.push({"mc"}).act(op::GetVariable).push({"_visible", false}).act(op::SetMember);
    // Written as _visible and read as _VISIBLE; under SWF6 both name the same property, so "false"
    // comes back.
    a.push({"mc"}).act(op::GetVariable).push({"_VISIBLE"}).act(op::GetMember).trace();
    a.push({"mc", 4}).act(op::GetProperty).trace();    // _currentframe
    // A clip traces as its dotted path and its typeof is "movieclip".
    a.push({"mc"}).act(op::GetVariable).trace();
    a.push({"mc"}).act(op::GetVariable).act(op::TypeOf).trace();
    // Numbers that name no property, however large, change and answer nothing.
    a.push({"mc", 1.6e29, 7}).act(op::SetProperty);
    a.push({"mc", -1e30, 7}).act(op::SetProperty);
    a.push({"mc", 1.6e29}).act(op::GetProperty).trace();
    // Both this read and the one before trace "undefined".
    a.push({"mc", 22}).act(op::GetProperty).trace();
    // Nor does a frame number past any int call a frame's scripts.
    a.push({"2264940000"}).act(0x9E, QByteArray()).push({"-3e30"}).act(0x9E, QByteArray()).push({"after"}).trace();
    EXPECT_EQ(run(6, a), QStringList({"12.5", "mc", "/", "false", "1", "_level0.mc", "movieclip", "undefined",
                                      "undefined", "after"}));
    // The property writes land in the fake clip's props; the text "50" was stored as the number
    // 50.
    EXPECT_EQ(mc->props[0], 12.5);
    EXPECT_EQ(mc->props[6], 50);
}

TEST_F(Avm1, FunctionsWithRegistersRecurse)
{
    // function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); }  (n in register 1)
    Asm body;
    // Greater pops 1 then n and tests n > 1; if it is false, 1 is returned straight away.
    body.push({reg(1), 1}).act(op::Greater).ifTrue("rec").push({1}).act(op::Return);
    // The stack now holds n, then n - 1 with count 1 and the name "fact" above it; after the call,
    // fact(n - 1) sits on top of n, ready for Multiply.
    body.label("rec").push({reg(1), reg(1), 1}).act(op::Subtract).push({1, "fact"}).act(op::CallFunction);
    body.act(op::Multiply).act(op::Return);
    Asm a;
    // The parameter n is bound to register 1, which is why the body reads reg(1) and never looks
    // the name up.
    a.defineFunction2("fact", 2, 0x0002 /* suppress this */, {{1, "n"}}, body);
    // Calls fact(5) with one argument; 5 * 4 * 3 * 2 * 1 traces 120.
    a.push({5, 1, "fact"}).act(op::CallFunction).trace();
    EXPECT_EQ(run(6, a), QStringList({"120"}));
}

TEST_F(Avm1, ClosuresKeepTheirScope)
{
    // function make() { var c = 0; return function () { c++; return c; }; }
    Asm innerFn;
    innerFn.push({"c", "c"}).act(op::GetVariable).act(op::Increment).act(op::SetVariable);
    innerFn.push({"c"}).act(op::GetVariable).act(op::Return);
    Asm make;
    // DefineLocal makes c belong to this call of make, and the anonymous function defined next is
    // returned still holding that scope.
    make.push({"c", 0}).act(op::DefineLocal).defineFunction("", {}, innerFn).act(op::Return);
    Asm a;
    a.defineFunction("make", {}, make);
    // f gets the function returned by make(), which was called with 0 arguments.
    a.push({"f", 0, "make"}).act(op::CallFunction).act(op::SetVariable);
    for (int i = 0; i < 2; ++i)
        a.push({0, "f"}).act(op::CallFunction).trace();
    a.push({"c"}).act(op::GetVariable).trace(); // not leaked to the timeline
    // "1" then "2" show that both calls of f share the same c.
    EXPECT_EQ(run(6, a), QStringList({"1", "2", "undefined"}));
}

TEST_F(Avm1, FunctionsSeeArgumentsAndThis)
{
    Asm body;
    body.push({"arguments"}).act(op::GetVariable).push({"length"}).act(op::GetMember).trace();
    body.push({"this"}).act(op::GetVariable).trace();
    body.push({"b"}).act(op::GetVariable).trace();
    Asm a;
    a.defineFunction("f", {"a", "b"}, body);
    // Arguments go on the stack last first, so a is "first" and b is "second"; the count 3 makes
    // arguments.length 3, and "this" at timeline level is the root, "_level0".
    a.push({"third", "second", "first", 3, "f"}).act(op::CallFunction).act(op::Pop);
    EXPECT_EQ(run(6, a), QStringList({"3", "_level0", "second"}));
}

TEST_F(Avm1, StackIsSharedBetweenBlocksOfOneFrameOnly)
{
    start(6);
    Asm first, second;
    first.push({"left over"});
    second.trace();
    // first leaves "left over" on the stack; second, run on mc in the same frame, pops and traces
    // it.
    in->run(first.bytes(), &host->root);
    in->run(second.bytes(), mc);
    EXPECT_EQ(host->traces, QStringList({"left over"}));
    in->run(first.bytes(), &host->root);
    in->beginFrame(); // the next tick starts with an empty stack
    // After beginFrame the stack is empty, so the trace pops nothing and prints "undefined".
    in->run(second.bytes(), mc);
    EXPECT_EQ(host->traces, QStringList({"left over", "undefined"}));
}

TEST_F(Avm1, GotoMethodsTakeAPathWithTheFrame)
{
    start(6);
    mc->labels[QStringLiteral("loop")] = 3;
    Asm a;
    // inner.gotoAndStop("/mc:5"), inner.gotoAndPlay("..:loop"), mc.gotoAndStop("2")
    a.push({"/mc:5", 1, "inner"}).act(op::GetVariable).push({"gotoAndStop"}).act(op::CallMethod).act(op::Pop);
    // ".." is resolved from inner, so the label "loop" is looked up on mc and gives frame 3.
    a.push({"..:loop", 1, "inner"}).act(op::GetVariable).push({"gotoAndPlay"}).act(op::CallMethod).act(op::Pop);
    // "this" is mc because the block below is run on mc.
    a.push({"2", 1, "this"}).act(op::GetVariable).push({"gotoAndStop"}).act(op::CallMethod).act(op::Pop);
    in->run(a.bytes(), mc);
    EXPECT_EQ(mc->log, QStringList({"goto 5 stop", "goto 3 play", "goto 2 stop"}));
    // inner never moves, although it was the object on which the first two methods were called.
    EXPECT_TRUE(inner->log.isEmpty());
}

TEST_F(Avm1, ObjectsArraysAndEnumeration)
{
    Asm a;
    // InitObject takes name/value pairs with the pair count on top: three pairs make o = {a: 1, b:
    // 2, c: 3}.
    a.push({"o", "a", 1, "b", 2, "c", 3, 3}).act(op::InitObject).act(op::SetVariable);
    // Enumerate leaves a null end marker under the names; StoreRegister keeps each name on the
    // stack for the null test, and reg(0) gives it back for tracing.
    a.push({"o"}).act(op::Enumerate).label("loop").storeRegister(0).push({null()}).act(op::Equals2).ifTrue("done");
    a.push({reg(0)}).trace().jump("loop");
    a.label("done");
    // Properties added later come first.
    a.push({"o"}).act(op::GetVariable).push({"z", 0}).act(op::SetMember);
    // The newest property "z" comes out on top; the four Pops clear the remaining three names and
    // the null marker.
    a.push({"o"}).act(op::Enumerate).trace().act(op::Pop).act(op::Pop).act(op::Pop).act(op::Pop);
    a.push({"o"}).act(op::GetVariable).trace();
    // InitArray takes the count on top and treats the last value pushed before it as the first
    // element, so 3, 2, 1 builds [1, 2, 3].
    a.push({"arr", 3, 2, 1, 3}).act(op::InitArray).act(op::SetVariable);
    a.push({"arr"}).act(op::GetVariable).trace();
    a.push({"-", 1, "arr"}).act(op::GetVariable).push({"join"}).act(op::CallMethod).trace();
    a.push({0, "arr"}).act(op::GetVariable).push({"sort"}).act(op::CallMethod).act(op::Pop);
    a.push({"arr"}).act(op::GetVariable).push({"length"}).act(op::GetMember).trace();
    a.push({"arr"}).act(op::GetVariable).trace();
    // Writing index "9" grows the length to 10.
    a.push({"arr"}).act(op::GetVariable).push({"9", "x"}).act(op::SetMember);
    a.push({"arr"}).act(op::GetVariable).push({"length"}).act(op::GetMember).trace();
    // Delete pushes true, and reading o.b afterwards gives "undefined".
    a.push({"o"}).act(op::GetVariable).push({"b"}).act(op::Delete).trace();
    a.push({"o"}).act(op::GetVariable).push({"b"}).act(op::GetMember).trace();
    a.push({0, "Object"}).act(op::NewObject).trace();
    EXPECT_EQ(run(6, a), QStringList({"a", "b", "c", "z", "[object Object]", "1,2,3", "1-2-3", "3", "1,2,3", "10",
                                      "true", "undefined", "[object Object]"}));
}

// Each row calls object.method(args) under SWF6 and compares the single traced result.
TEST_F(Avm1, BuiltInsAnswerLikeThePlayer)
{
    const struct { const char *object; const char *method; std::vector<PushItem> args; const char *expected; } cases[] = {
        {"Math", "max", {1, 7, 3}, "7"},
        {"Math", "min", {}, "Infinity"},
        {"Math", "round", {-2.5}, "-2"},
        {"Math", "floor", {-0.5}, "-1"},
        {"Math", "sqrt", {2}, "1.4142135623731"},
        {"Math", "pow", {2, 10}, "1024"},
        {"Math", "abs", {-3}, "3"},
        {"String", "fromCharCode", {72, 105}, "Hi"},
    };
    for (const auto &c : cases) {
        Asm a;
        // Arguments go on the stack last first.
        for (auto it = c.args.rbegin(); it != c.args.rend(); ++it)
            a.push({*it});
        // Argument count and object name go above the arguments; CallMethod then pops the method
        // name, the object, the count and that many arguments.
        a.push({int(c.args.size()), c.object}).act(op::GetVariable).push({c.method}).act(op::CallMethod).trace();
        EXPECT_EQ(run(6, a), QStringList({c.expected})) << c.object << "." << c.method;
    }

    const struct { const char *method; std::vector<PushItem> args; const char *expected; } strings[] = {
        {"charAt", {1}, "e"}, {"charCodeAt", {0}, "72"}, {"indexOf", {"l"}, "2"}, {"lastIndexOf", {"l"}, "3"},
        {"substr", {-3, 2}, "ll"}, {"substring", {3, 1}, "el"}, {"slice", {1, -1}, "ell"},
        {"toUpperCase", {}, "HELLO"}, {"split", {"l"}, "He,,o"}, {"length", {}, "5"},
    };
    for (const auto &c : strings) {
        Asm a;
        // length is a property rather than a method, so it is read with GetMember instead of being
        // called.
        if (QString::fromLatin1(c.method) == QLatin1String("length")) {
            a.push({"Hello", "length"}).act(op::GetMember).trace();
        } else {
            for (auto it = c.args.rbegin(); it != c.args.rend(); ++it)
                a.push({*it});
            // The string "Hello" itself is the object: for example, substring(3, 1) swaps its
            // bounds and gives "el", and substr(-3, 2) counts from the end and gives "ll".
            a.push({int(c.args.size()), "Hello", c.method}).act(op::CallMethod).trace();
        }
        EXPECT_EQ(run(6, a), QStringList({c.expected})) << c.method;
    }

    Asm conv;
    conv.push({"0x1A", 1, "parseInt"}).act(op::CallFunction).trace();
    conv.push({"3.5kg", 1, "parseFloat"}).act(op::CallFunction).trace();
    conv.push({"a b&c", 1, "escape"}).act(op::CallFunction).trace();
    conv.push({"a%20b", 1, "unescape"}).act(op::CallFunction).trace();
    conv.push({"x", 1, "isNaN"}).act(op::CallFunction).trace();
    conv.push({"12", 1, "Number"}).act(op::CallFunction).act(op::TypeOf).trace();
    // Boolean() with no argument returns undefined, so typeof traces "undefined", while
    // Boolean(undefined) on the next line traces "false".
    conv.push({0, "Boolean"}).act(op::CallFunction).act(op::TypeOf).trace();
    conv.push({undef(), 1, "Boolean"}).act(op::CallFunction).trace();
    conv.push({0, "isNaN"}).act(op::CallFunction).trace();
    // isNaN() with no argument traces "true", but isNaN(undefined) traces "false".
    conv.push({undef(), 1, "isNaN"}).act(op::CallFunction).trace();
    EXPECT_EQ(run(6, conv), QStringList({"26", "3.5", "a%20b%26c", "a b", "true", "number", "undefined", "false", "true", "false"}));
}

TEST_F(Avm1, ClassesInheritAndCallSuper)
{
    // function A(v) { this.v = v; }  A.prototype.hi = function () { return "A" + this.v; };
    // function B(v) { super(v * 2); }  B extends A;  B.prototype.hi = function () { return "B" + super.hi(); };
    Asm ctorA;
    ctorA.push({"this"}).act(op::GetVariable).push({"v", "v"}).act(op::GetVariable).act(op::SetMember);
    Asm hiA;
    hiA.push({"A", "this"}).act(op::GetVariable).push({"v"}).act(op::GetMember).act(op::Add2).act(op::Return);
    Asm ctorB;
    ctorB.push({"v"}).act(op::GetVariable).push({2}).act(op::Multiply).push({1, "super"}).act(op::GetVariable);
    // With an undefined method name, CallMethod calls the fetched super value itself, which runs
    // A's constructor with v * 2.
    ctorB.push({undef()}).act(op::CallMethod).act(op::Pop); // super(v * 2)
    Asm hiB;
    hiB.push({"B", 0, "super"}).act(op::GetVariable).push({"hi"}).act(op::CallMethod).act(op::Add2).act(op::Return);
    Asm a;
    a.defineFunction("A", {"v"}, ctorA);
    // An unnamed defineFunction pushes the function as a value, which SetMember stores as
    // A.prototype.hi.
    a.push({"A"}).act(op::GetVariable).push({"prototype"}).act(op::GetMember).push({"hi"}).defineFunction("", {}, hiA).act(op::SetMember);
    a.defineFunction("B", {"v"}, ctorB);
    // Extends takes the subclass below and the superclass on top: B extends A.
    a.push({"B"}).act(op::GetVariable).push({"A"}).act(op::GetVariable).act(op::Extends);
    a.push({"B"}).act(op::GetVariable).push({"prototype"}).act(op::GetMember).push({"hi"}).defineFunction("", {}, hiB).act(op::SetMember);
    // new B(5) stores 10 in v through A's constructor, so b.hi() traces "B" + "A10" = "BA10".
    a.push({"b", 5, 1, "B"}).act(op::NewObject).act(op::SetVariable);
    a.push({0, "b"}).act(op::GetVariable).push({"hi"}).act(op::CallMethod).trace();
    a.push({"b"}).act(op::GetVariable).push({"A"}).act(op::GetVariable).act(op::InstanceOf).trace();
    // A is replaced by a new A object; that object is not an instance of B, since B extends A and
    // not the reverse, so "false" is traced.
    a.push({"A", 0, "A"}).act(op::NewObject).act(op::SetVariable).push({"A"}).act(op::GetVariable).push({"B"}).act(op::GetVariable).act(op::InstanceOf).trace();
    EXPECT_EQ(run(6, a), QStringList({"BA10", "true", "false"}));
}

TEST_F(Avm1, TryCatchFinallyAndWith)
{
    Asm body, handler, fin;
    // Throw jumps to the handler, so "skipped" is never traced.
    body.push({"before"}).trace().push({"boom"}).act(op::Throw).push({"skipped"}).trace();
    handler.push({"e"}).act(op::GetVariable).trace();
    fin.push({"finally"}).trace();
    Asm a;
    // The catch block sees the thrown value as e, and the finally block runs after the handler.
    a.tryBlock(body, &handler, &fin, QStringLiteral("e"));
    a.push({"o", "k", "inside", 1}).act(op::InitObject).act(op::SetVariable);
    Asm w;
    w.push({"k"}).act(op::GetVariable).trace().push({"k", "changed"}).act(op::SetVariable);
    // Inside with(o), k is resolved on o first, so the read gives "inside" and SetVariable writes
    // o.k.
    a.push({"o"}).act(op::GetVariable).with(w);
    a.push({"o"}).act(op::GetVariable).push({"k"}).act(op::GetMember).trace();
    // An uncaught throw ends the block quietly.
    a.push({"x"}).act(op::Throw).push({"never"}).trace();
    // The uncaught throw at the end adds no trace and raises no error.
    EXPECT_EQ(run(7, a), QStringList({"before", "boom", "finally", "inside", "changed"}));
}

TEST_F(Avm1, UrlsAndCommandsAreRecordedNotOpened)
{
    Asm a;
    // The host records each request as "url|target|method".
    a.getUrl("http://example.com/", "_blank");
    // An "FSCommand:" URL is recorded through the same path as any other URL.
    a.push({"FSCommand:quit", ""}).getUrl2(0);
    // A clip given as the target is recorded by its dotted path, followed by method 2.
    a.push({"page.html", "mc"}).act(op::GetVariable).getUrl2(2);
    run(6, a);
    EXPECT_EQ(host->urls, QStringList({"http://example.com/|_blank|0", "FSCommand:quit||0", "page.html|_level0.mc|2"}));
}

TEST_F(Avm1, CloneAndRemoveClips)
{
    Asm a;
    // The depth is pushed as 16384 + 3, and getDepth reads it back as 3.
    a.push({"mc", "copy", 16384 + 3}).act(op::CloneSprite);
    a.push({0, "copy"}).act(op::GetVariable).push({"getDepth"}).act(op::CallMethod).trace();
    a.push({"keep"}).act(op::GetVariable).act(op::Pop);
    // ref keeps hold of the copy so it can be read after the clip is removed.
    a.push({"ref", "copy"}).act(op::GetVariable).act(op::SetVariable);
    a.push({"copy"}).act(op::RemoveSprite);
    EXPECT_EQ(run(6, a), QStringList({"3"}));
    // The removal leaves only mc under the root.
    EXPECT_EQ(host->root.kids.size(), 1u);
    // The removed clip is freed once the frame's scripts are over, as the
    // player retires it; a reference to it goes stale then.
    host->root.removed.clear();
    Asm gone;
    gone.push({"ref"}).act(op::GetVariable).push({"_name"}).act(op::GetMember).trace();
    // again() returns every trace so far, so last() picks the one from this run.
    EXPECT_EQ(again(gone).last(), QStringLiteral("undefined"));
    // A new clip under the old name stands in for the removed one.
    host->root.add(QStringLiteral("copy"));
    EXPECT_EQ(again(gone).last(), QStringLiteral("copy"));
}

TEST_F(Avm1, ClipMethodsAndHandlers)
{
    start(6);
    Asm handler;
    // The handler traces and then calls this.gotoAndStop(5), so "this" must be the clip the
    // handler belongs to.
    handler.push({"entered"}).trace().push({5, 1, "this"}).act(op::GetVariable).push({"gotoAndStop"}).act(op::CallMethod);
    Asm a;
    a.push({"mc"}).act(op::GetVariable).push({"onEnterFrame"}).defineFunction("", {}, handler).act(op::SetMember);
    in->run(a.bytes(), &host->root);
    // The handler was set only on mc, so inner reports no such method.
    EXPECT_TRUE(in->hasMethod(mc, QStringLiteral("onEnterFrame")));
    EXPECT_FALSE(in->hasMethod(inner, QStringLiteral("onEnterFrame")));
    // callMethod runs the handler with mc as "this", which explains the "goto 5 stop" in mc's log.
    EXPECT_TRUE(in->callMethod(mc, QStringLiteral("onEnterFrame")));
    EXPECT_EQ(host->traces, QStringList({"entered"}));
    EXPECT_EQ(mc->log, QStringList({"goto 5 stop"}));
}

TEST_F(Avm1, VariablesForTextFieldsAndTimers)
{
    start(6);
    // Variables set from the host side are readable by both dotted and slash-colon paths from the
    // root.
    in->setVariable(mc, QStringLiteral("score"), Value(10));
    EXPECT_EQ(in->toDisplayString(in->getVariable(&host->root, QStringLiteral("mc.score"))), QStringLiteral("10"));
    EXPECT_EQ(in->toDisplayString(in->getVariable(&host->root, QStringLiteral("/mc:score"))), QStringLiteral("10"));

    Asm tick;
    tick.push({"tick"}).trace();
    Asm a;
    a.push({"id"}).defineFunction("", {}, tick).push({100, 2, "setInterval"});
    // setInterval(fn, 100): args pushed last first
    Asm b;
    // setInterval(fn, 100) returns an id, which is stored in register 1 and then assigned to id.
    b.push({100}).defineFunction("", {}, tick).push({2, "setInterval"}).act(op::CallFunction).storeRegister(1).act(op::Pop);
    b.push({"id", reg(1)}).act(op::SetVariable);
    in->run(b.bytes(), &host->root);
    // At the starting time nothing is due yet, so no trace appears.
    in->runTimers();
    EXPECT_TRUE(host->traces.isEmpty());
    host->now += 150;
    in->runTimers();
    host->now += 100;
    // With an interval of 100, the clock at 150 fires once and at 250 fires again: two ticks.
    in->runTimers();
    EXPECT_EQ(host->traces, QStringList({"tick", "tick"}));
    Asm c;
    // clearInterval(id) stops the timer, so the extra 500 on the clock adds no ticks.
    c.push({"id"}).act(op::GetVariable).push({1, "clearInterval"}).act(op::CallFunction);
    in->run(c.bytes(), &host->root);
    host->now += 500;
    in->runTimers();
    EXPECT_EQ(host->traces.size(), 2);
}

TEST_F(Avm1, HostileCodeEnds)
{
    // An endless loop is cut off by the action budget; the next block runs normally.
    Asm loop;
    loop.label("top").jump("top");
    start(6);
    // The limit counts actions, so the jump loop stops after at most 10000 steps.
    in->setActionLimit(10000);
    in->run(loop.bytes(), &host->root);
    Asm after;
    after.push({"alive"}).trace();
    // Reusing the same interpreter shows that the cut-off run left it able to run the next block.
    EXPECT_EQ(again(after), QStringList({"alive"}));

    // Endless recursion stops at the depth limit and halts scripts, as the player does.
    Asm body;
    body.push({0, "f"}).act(op::CallFunction).act(op::Return);
    Asm rec;
    rec.defineFunction("f", {}, body).push({0, "f"}).act(op::CallFunction);
    start(6);
    in->run(rec.bytes(), &host->root);
    // The recursion ends with the interpreter halted, not by the action limit, which this fresh
    // start does not set.
    EXPECT_TRUE(in->halted());

    // Huge counts are limited by what the stack holds.
    Asm counts;
    // Counts of 2e9 and 1e9 are far above what the stack holds, yet the block goes on to trace
    // "done".
    counts.push({2e9}).act(op::InitArray).push({2e9}).act(op::InitObject).push({1e9, "f"}).act(op::CallFunction);
    counts.push({"done"}).trace();
    EXPECT_EQ(run(6, counts), QStringList({"done"}));

    // Truncated records and random bytes never crash.
    QByteArray truncated = Asm().push({"abc"}).code();
    for (int cut = 0; cut < truncated.size(); ++cut)
        run(6, Asm().act(0x96, truncated.mid(3, cut)));
    // A fixed seed keeps the 300 random programs the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray junk;
        int n = int(rng() % 200);
        for (int i = 0; i < n; ++i)
            junk.append(char(rng() & 0xFF));
        // Versions range from 4 to 9, each with a fresh interpreter and its own action limit.
        start(int(rng() % 6) + 4);
        in->setActionLimit(20000);
        in->run(junk, &host->root);
    }
    SUCCEED();
}

TEST(ScriptClockWork, ChargedWorkPastTheLimitOverrunsOnlyInsideATick)
{
    // Work charged counts against the deadline however fast the machine did it.
    flash::ScriptClock clock;
    clock.setLimitMs(1000);
    clock.startTick();
    // Charges are in nanoseconds: 999 ms is still under the 1000 ms limit.
    clock.spend(int64_t(999) * 1'000'000);
    EXPECT_TRUE(clock.running());
    // Two more milliseconds bring the total to 1001 ms, past the limit, so the state becomes
    // Overrun.
    clock.spend(int64_t(2) * 1'000'000);
    EXPECT_EQ(clock.state(), flash::ScriptClock::State::Overrun);
    // A new tick starts over; outside a tick (a getter run while drawing)
    // there is no deadline at all.
    clock.startTick();
    EXPECT_TRUE(clock.running());
    clock.endTick();
    // After endTick even 5000 ms of charged work leaves the clock running, because there is no
    // deadline outside a tick.
    clock.spend(int64_t(5000) * 1'000'000);
    EXPECT_TRUE(clock.running());
}

TEST_F(Avm1, LongStringJoinsAreChargedByTheirLength)
{
    // s = "x"; n = 0; while (true) { s = s + s; n++; } - each join copies the
    // whole string, so it costs by its length: the frame's time runs out after
    // a few dozen joins instead of thousands of them at the length cap.
    for (const uint8_t join : {uint8_t(op::Add2), uint8_t(op::StringAdd)}) {
        // The action code is attached to any failure, so it is clear which of the two joins
        // failed.
        SCOPED_TRACE(join);
        Asm a;
        a.push({"s", "x"}).act(op::SetVariable).push({"n", 0}).act(op::SetVariable).label("top");
        // s = s + s doubles the length of s each time round the loop.
        a.push({"s", "s"}).act(op::GetVariable).push({"s"}).act(op::GetVariable).act(join).act(op::SetVariable);
        a.push({"n", "n"}).act(op::GetVariable).act(op::Increment).act(op::SetVariable);
        // n is traced once per join, so the number of traces counts the joins done before the
        // limit hit.
        a.push({"n"}).act(op::GetVariable).trace().jump("top");
        start(6);
        flash::ScriptClock clock;
        clock.setLimitMs(200);
        clock.startTick();
        // The interpreter charges its work to this clock; the second limit is left unset.
        in->setLimits(&clock, nullptr);
        in->run(a.bytes(), &host->root);
        EXPECT_EQ(clock.state(), flash::ScriptClock::State::Overrun);
        EXPECT_TRUE(in->halted());
        // Detaches the clock, which ends with this loop iteration, before the interpreter is used
        // again.
        in->setLimits(nullptr, nullptr);
        // Between 10 and 100 joins must fit in the 200 ms budget.
        EXPECT_GT(host->traces.size(), 10);
        EXPECT_LT(host->traces.size(), 100);
    }
}

TEST_F(Avm1, SetterThatSetsItselfHaltsAtTheDepthLimit)
{
    // o.addProperty("p", get, set) with set = function (v) { this.p = v; }; o.p = 1;
    Asm setBody, getBody;
    setBody.push({"this"}).act(op::GetVariable).push({"p", "v"}).act(op::GetVariable).act(op::SetMember);
    getBody.push({1}).act(op::Return);
    Asm a;
    a.defineFunction("set", {"v"}, setBody).defineFunction("get", {}, getBody);
    a.push({"o", 0}).act(op::InitObject).act(op::SetVariable);
    a.push({"set"}).act(op::GetVariable).push({"get"}).act(op::GetVariable);
    // addProperty("p", get, set) with arguments pushed last first: set, then get, then "p" and the
    // count 3.
    a.push({"p", 3, "o"}).act(op::GetVariable).push({"addProperty"}).act(op::CallMethod).act(op::Pop);
    // Setting o.p calls the setter, which sets this.p and so calls itself again and again until
    // the depth limit.
    a.push({"o"}).act(op::GetVariable).push({"p", 1}).act(op::SetMember);
    a.push({"not reached"}).trace();
    // "not reached" is never traced, and the interpreter is left halted.
    EXPECT_EQ(run(7, a), QStringList());
    EXPECT_TRUE(in->halted());
}

TEST_F(Avm1, GarbageIsCollected)
{
    // for (i = 0; i < 5000; i++) tmp = {};
    Asm a;
    a.push({"i", 0}).act(op::SetVariable).label("top");
    a.push({"i"}).act(op::GetVariable).push({5000}).act(op::Less2).act(op::Not).ifTrue("end");
    a.push({"tmp", 0}).act(op::InitObject).act(op::SetVariable);
    a.push({"i", "i"}).act(op::GetVariable).act(op::Increment).act(op::SetVariable).jump("top");
    a.label("end");
    start(6);
    in->run(a.bytes(), &host->root);
    in->collectGarbage();
    // Only a handful of the 5000 objects created remain reachable, so fewer than 1000 are left
    // after collection.
    EXPECT_LT(in->objectCount(), 1000u);
    Asm b;
    b.push({"tmp"}).act(op::GetVariable).trace();
    // The last object stored in tmp is still reachable and survives collection.
    EXPECT_EQ(again(b), QStringList({"[object Object]"}));
}

// Without a page around it: ExternalInterface is unavailable but its XML
// helper unescapes the five entities once, case exactly; a PrintJob's sizes
// read 0 and ignore writes.
TEST_F(Avm1, PageAndPrinterObjectsStandInForWhatIsMissing)
{
    // Each text is passed to _unescapeXML; an empty string traces "null" and the number 4 traces
    // "4".
    const struct { PushItem text; const char *expected; } unescape[] = {
        {"a&amp;b", "a&b"}, {"&amp;gt;", "&gt;"}, {"a&Amp;b", "a&Amp;b"}, {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"", "null"}, {4, "4"},
    };
    Asm a;
    QStringList expected;
    // Appends the lookup of flash.external.ExternalInterface to the program, so each call site
    // repeats the same path.
    auto ei = [&a] { a.push({"flash"}).act(op::GetVariable).push({"external"}).act(op::GetMember)
                         .push({"ExternalInterface"}).act(op::GetMember); };
    ei();
    a.push({"available"}).act(op::GetMember).trace();
    expected << "false";
    for (const auto &c : unescape) {
        // Text and count go first, so that the object and then the method name end up on top for
        // CallMethod.
        a.push({c.text, 1});
        ei();
        a.push({"_unescapeXML"}).act(op::CallMethod).trace();
        expected << QString::fromUtf8(c.expected);
    }
    a.push({"p", 0, "PrintJob"}).act(op::NewObject).act(op::SetVariable);
    // Writing a string to pageWidth is ignored: the read below still gives 0.
    a.push({"p"}).act(op::GetVariable).push({"pageWidth", "x"}).act(op::SetMember);
    a.push({"p"}).act(op::GetVariable).push({"pageWidth"}).act(op::GetMember).trace();
    // start() returns false.
    a.push({0, "p"}).act(op::GetVariable).push({"start"}).act(op::CallMethod).trace();
    expected << "0" << "false";
    // Runs under SWF8 and compares against the expected list built up alongside the program.
    EXPECT_EQ(run(8, a), expected);
}
