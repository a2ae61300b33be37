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

class Rules : public ::testing::Test {
protected:
    QStringList run(int version, const Asm &a)
    {
        in.reset();
        host = std::make_unique<FakeHost>(version);
        host->root.add(QStringLiteral("mc"));
        in = std::make_unique<Interpreter>(*host);
        in->run(a.bytes(), &host->root);
        return host->traces;
    }
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<Interpreter> in;
};

// name = { valueOf: function () { trace("valueOf " + value); return value; } }
Asm &objectWithValueOf(Asm &a, const char *name, double value)
{
    Asm body;
    body.push({QStringLiteral("valueOf %1").arg(value)}).trace().push({value}).act(op::Return);
    a.push({name, "valueOf"}).defineFunction(QString(), {}, body).push({1}).act(op::InitObject);
    return a.act(op::SetVariable);
}

// trace(object.method(args...)), the arguments being variables.
Asm &traceCall(Asm &a, const char *object, const char *method, std::initializer_list<const char *> args)
{
    for (auto it = std::rbegin(args); it != std::rend(args); ++it)
        a.push({*it}).act(op::GetVariable);
    a.push({int(args.size()), object}).act(op::GetVariable).push({method}).act(op::CallMethod);
    return a.trace();
}

} // namespace

TEST_F(Rules, MathConvertsItsFirstTwoArgumentsInOrder)
{
    struct Case { const char *method; std::initializer_list<const char *> args; QStringList expected; } cases[] = {
        {"abs", {"a", "b", "c"}, {"valueOf -3", "valueOf 2", "3"}},
        {"sin", {"c"}, {"valueOf 0", "0"}},
        {"pow", {"b", "a"}, {"valueOf 2", "valueOf -3", "0.125"}},
        {"pow", {"b"}, {"valueOf 2", "NaN"}},
        {"max", {"a", "b", "c"}, {"valueOf -3", "valueOf 2", "2"}},
        {"min", {"c", "a"}, {"valueOf 0", "valueOf -3", "-3"}},
    };
    for (const Case &c : cases) {
        Asm a;
        objectWithValueOf(a, "a", -3);
        objectWithValueOf(a, "b", 2);
        objectWithValueOf(a, "c", 0);
        traceCall(a, "Math", c.method, c.args);
        EXPECT_EQ(run(6, a), c.expected) << c.method;
    }
    Asm one; // pow(1, NaN) is 1
    one.push({true, 1, "Math"}).act(op::GetVariable).push({"pow"}).act(op::CallMethod).trace();
    EXPECT_EQ(run(6, one), QStringList({"1"}));
}

// Operands by name: "this" is the root clip, "g" the global object, "o" an
// object without a primitive ({}), "v" an object whose valueOf gives 1.
TEST_F(Rules, ComparisonsTreatObjectsByTheirPrimitive)
{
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
        a.push({"nan", std::nan("")}).act(op::SetVariable).push({"text", "NaN"}).act(op::SetVariable);
        a.push({"u", undef()}).act(op::SetVariable);
        a.push({"one", 1}).act(op::SetVariable);
        a.push({"o", 0}).act(op::InitObject).act(op::SetVariable);
        a.push({"g", "_global"}).act(op::GetVariable).act(op::SetVariable);
        objectWithValueOf(a, "v", 1);
        a.push({c.a}).act(op::GetVariable).push({c.b}).act(op::GetVariable).act(c.action).trace();
        EXPECT_EQ(run(c.version, a), c.expected) << c.name;
    }
}

TEST_F(Rules, MoviesBeforeVersion5HaveNoObjects)
{
    // NaN, Infinity, this and _root are plain variables there.
    Asm a;
    for (const char *name : {"NaN", "Infinity", "this", "_root", "_level0"})
        a.push({name}).act(op::GetVariable).trace();
    a.push({"_root", "mine"}).act(op::SetVariable).push({"_root"}).act(op::GetVariable).trace();
    a.push({"/mc:x", 5}).act(op::SetVariable).push({"/mc:x"}).act(op::GetVariable).trace(); // slash paths still reach clips
    EXPECT_EQ(run(4, a), QStringList({"undefined", "undefined", "undefined", "undefined", "undefined", "mine", "5"}));
    EXPECT_EQ(run(5, a).mid(0, 5), QStringList({"NaN", "Infinity", "_level0", "_level0", "_level0"}));
}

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
    a.push({0, "f"}).act(op::CallFunction).act(op::Pop);
    a.push({"this"}).act(op::GetVariable).trace();
    EXPECT_EQ(run(6, a), QStringList({"mine", "_level0", "5", "mine"}));
}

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
    struct Case { const char *path; const char *type; } cases[] = {
        {"/mc", "movieclip"}, {"/", "movieclip"}, {"mc/", "movieclip"},
        {"//mc", "undefined"}, {"mc//", "undefined"},      // an empty name between slashes
        {"mc/..", "undefined"}, {"mc/../mc", "undefined"}, // a parent step only before a colon
        {"mc/..:mc", "movieclip"},
    };
    for (const Case &c : cases) {
        Asm a;
        a.push({c.path}).act(op::GetVariable).act(op::TypeOf).trace();
        EXPECT_EQ(run(6, a), QStringList({c.type})) << c.path;
    }
}
