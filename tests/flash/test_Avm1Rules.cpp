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
