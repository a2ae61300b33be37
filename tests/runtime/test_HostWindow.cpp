// Which host window the command line names, in both conventions.
#include "HostWindow.h"

#include <gtest/gtest.h>

using namespace vespra;

TEST(ParseWindowId, HexAndDecimal)
{
    EXPECT_EQ(ParseWindowId("1234"), 1234u);
    EXPECT_EQ(ParseWindowId("0x4a0000b"), 0x4a0000bu);
    EXPECT_EQ(ParseWindowId("0X1F"), 0x1Fu);
    EXPECT_EQ(ParseWindowId(" 77 "), 77u);
    for (const char *bad : {"", "0", "0x", "-5", "12ab", "window", "0xZZ"})
        EXPECT_FALSE(ParseWindowId(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(HostWindowId, Conventions)
{
    const struct {
        QStringList args;
        const char *env;
        std::optional<quint64> expected;
    } cases[] = {
        {{"/p", "1234"}, "", 1234},
        {{"/P", "1234"}, "0x99", 1234},
        {{"/p"}, "0x99", std::nullopt},
        {{"/p", "abc"}, "", std::nullopt},
        {{"-window-id", "0x400007"}, "", 0x400007},
        {{"--window-id", "4194311"}, "", 4194311},
        {{"-root"}, "0x1200003", 0x1200003},
        {{"-root"}, "18874371", 18874371},
        {{}, "0x1200003", 0x1200003},
        {{"-root"}, "", std::nullopt},
        {{"/s"}, "0x1200003", std::nullopt},
        {{"/c"}, "0x1200003", std::nullopt},
        {{}, "", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HostWindowId(c.args, QString::fromUtf8(c.env)), c.expected) << c.args.join(' ').toStdString();
}
