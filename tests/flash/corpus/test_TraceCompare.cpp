/*
 * Tests compareTraces, which rates an actual trace against an expected one as Exact, Approximate
 * or Differs under an Approximations set that readKey fills from key/value text. Without
 * approximations only identical text matches. With bare_numbers, a line that is nothing but a
 * number compares within epsilon. With number_patterns, regex captures compare numerically and the
 * text around them must match exactly. readKey returns false for keys or values it cannot use.
 */
#include "TraceCompare.h"

#include <gtest/gtest.h>

using corpus::Approximations;
using corpus::compareTraces;
using corpus::TraceMatch;

namespace {

// Builds an Approximations from key/value pairs. A pair that readKey rejects fails the calling
// test and names the key, but the partly filled set is still returned.
Approximations approximations(std::initializer_list<std::pair<const char *, const char *>> keys)
{
    Approximations a;
    for (const auto &[k, v] : keys)
        EXPECT_TRUE(a.readKey(QString::fromLatin1(k), QString::fromLatin1(v))) << k;
    return a;
}

} // namespace

TEST(TraceCompare, WithoutApproximationsOnlyEqualTracesMatch)
{
    const Approximations none;
    EXPECT_EQ(compareTraces(QStringLiteral("a\n1"), QStringLiteral("a\n1"), none), TraceMatch::Exact);
    // With no approximation configured, a difference of 1e-7 is enough to fail.
    EXPECT_EQ(compareTraces(QStringLiteral("a\n1.0000001"), QStringLiteral("a\n1"), none), TraceMatch::Differs);
}

TEST(TraceCompare, BareNumbersCompareWithinEpsilon)
{
    // The epsilon value has a trailing # comment, which readKey has to accept for the helper's
    // check to pass.
    const Approximations a = approximations({{"bare_numbers", "true"}, {"epsilon", "0.051 # a comment"}});
    // 10.05 vs 10 is 0.05 apart, inside 0.051, and -3.96 vs -4 is 0.04 apart. 10.1 is 0.1 away.
    // Identical NaN text is Exact, and a different line count fails whatever the values are.
    struct Case { const char *actual, *expected; TraceMatch match; } cases[] = {
        {"x\n10.05\ny", "x\n10\ny", TraceMatch::Approximate},
        {"x\n-3.96", "x\n-4", TraceMatch::Approximate},
        {"x\n10.1", "x\n10", TraceMatch::Differs},          // beyond epsilon
        {"w 10.05", "w 10", TraceMatch::Differs},           // not a bare number
        {"NaN", "NaN", TraceMatch::Exact},
        {"NaN", "0", TraceMatch::Differs},
        {"1\n2", "1", TraceMatch::Differs},                 // line count differs
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareTraces(QString::fromLatin1(c.actual), QString::fromLatin1(c.expected), a), c.match)
            << c.actual << " vs " << c.expected;
}

TEST(TraceCompare, PatternsCompareTheirCapturesAndTheRestExactly)
{
    // The value is a list holding one regular expression whose group captures a decimal with a
    // fractional part.
    const Approximations a = approximations({{"epsilon", "1e-14"}, {"number_patterns", R"x(["(\\d+\\.\\d+)"])x"}});
    ASSERT_EQ(a.patterns.size(), 1u);
    // 0.30000000000000004 vs 0.3 is about 4e-17 apart, inside 1e-14, while 0.31 is 0.01 away. A
    // changed word outside the capture fails even when the numbers are equal.
    struct Case { const char *actual, *expected; TraceMatch match; } cases[] = {
        {"sin: 0.84147098480789661", "sin: 0.8414709848078965", TraceMatch::Approximate},
        {"a 1.5 b 2.000000000000001", "a 1.5 b 2", TraceMatch::Differs},   // "2" is no capture
        {"cos: 0.5403023058681398", "tan: 0.5403023058681398", TraceMatch::Differs},
        {"v 0.30000000000000004", "v 0.3", TraceMatch::Approximate},
        {"v 0.31", "v 0.3", TraceMatch::Differs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareTraces(QString::fromLatin1(c.actual), QString::fromLatin1(c.expected), a), c.match)
            << c.actual << " vs " << c.expected;
}

// Each call must return false: an unknown key, a pattern with an unclosed group, and an epsilon
// that is not a number.
TEST(TraceCompare, UnknownKeysAndBadPatternsAreRejected)
{
    Approximations a;
    EXPECT_FALSE(a.readKey(QStringLiteral("tolerance"), QStringLiteral("1")));
    EXPECT_FALSE(a.readKey(QStringLiteral("number_patterns"), QStringLiteral(R"x(["(unclosed"])x")));
    EXPECT_FALSE(a.readKey(QStringLiteral("epsilon"), QStringLiteral("wide")));
}
