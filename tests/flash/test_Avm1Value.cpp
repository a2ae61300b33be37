/*
 * Table-driven checks of the AVM1 number conversions: number-to-text formatting, text-to-number
 * parsing that depends on the movie version, and integer wrapping, radix text and float-prefix
 * parsing. Each case pairs an input with its exact expected result, and the input is streamed into
 * the failure message so a failing row can be found.
 */
#include "Avm1Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace flash::avm1;

TEST(Avm1Value, NumberToStringMatchesPlayerFormat)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Cases pin fifteen significant digits (0.1 + 0.2 prints "0.3"), exponent form from 1e15
    // upward and from 0.000001 downward, and no sign on negative zero.
    const struct { double n; const char *text; } cases[] = {
        {0, "0"}, {-0.0, "0"}, {1, "1"}, {-42, "-42"}, {2147483647, "2147483647"},
        {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"}, {-2.5, "-2.5"},
        {123456789012345.0, "123456789012345"}, {1e15, "1e+15"}, {1e21, "1e+21"},
        {1.5e300, "1.5e+300"}, {0.0001, "0.0001"}, {0.00001, "0.00001"}, {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"}, {4294967296.0, "4294967296"}, {3.14159, "3.14159"},
        {std::nan(""), "NaN"}, {inf, "Infinity"}, {-inf, "-Infinity"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberToString(c.n), QString::fromLatin1(c.text)) << c.text;
}

TEST(Avm1Value, StringToNumberFollowsVersionRules)
{
    // Per these rows, version 6 reads hex and leading-zero octal and returns NaN on trailing text,
    // version 5 reads "017" as decimal, and version 4 takes a leading number prefix, giving 0
    // where none exists.
    const struct { const char *s; int version; double n; } cases[] = {
        {"12", 6, 12}, {"  12", 6, 12}, {"1.5e3", 6, 1500}, {"-3.25", 6, -3.25}, {".5", 6, 0.5},
        {"0x1F", 6, 31}, {"017", 6, 15}, {"019", 6, 19}, {"0x1F", 5, NAN}, {"017", 5, 17},
        {"12abc", 6, NAN}, {"12abc", 4, 12}, {"abc", 4, 0}, {"", 6, NAN}, {"", 4, 0},
        {"12 ", 6, NAN}, {"-0x10", 6, NAN}, {"-010", 6, -8}, {" 010", 6, 10}, {" -010", 6, -10},
    };
    for (const auto &c : cases) {
        double n = stringToNumber(QString::fromLatin1(c.s), c.version);
        // NaN never compares equal, so NaN rows are checked with isnan.
        if (std::isnan(c.n))
            EXPECT_TRUE(std::isnan(n)) << c.s << " v" << c.version << " gave " << n;
        else
            EXPECT_EQ(n, c.n) << c.s << " v" << c.version;
    }
}

TEST(Avm1Value, IntegerConversionsWrap)
{
    // Wraps modulo 2^32, so 4294967295 becomes -1; fractions truncate toward zero.
    EXPECT_EQ(toInt32(4294967295.0), -1);
    EXPECT_EQ(toInt32(2147483648.0), -2147483647 - 1);
    EXPECT_EQ(toInt32(-1.9), -1);
    EXPECT_EQ(toInt32(std::nan("")), 0);
    EXPECT_EQ(toUint32(-1), 4294967295u);
    EXPECT_EQ(numberToRadixString(255, 16), QStringLiteral("ff"));
    EXPECT_EQ(numberToRadixString(-5, 2), QStringLiteral("-101"));
    EXPECT_TRUE(std::isnan(parseFloatPrefix(QStringLiteral("x1"))));
    EXPECT_EQ(parseFloatPrefix(QStringLiteral(" 3.5px")), 3.5);
}
