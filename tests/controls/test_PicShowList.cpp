// The transition list: each position draws one built-in style, and the
// config.ini values, read as the options page reads them, list every
// position's name in position order.
#include "IniFile.h"
#include "PicShowList.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(PicShowList, EveryPositionDrawsADifferentBuiltInStyleAndBack)
{
    QSet<int> styles;
    for (int p = 0; p < picshow::ListLength; ++p) {
        const int style = picshow::styleAtPosition(p);
        EXPECT_GE(style, 1) << "position " << p;
        EXPECT_LE(style, picshow::StyleCount);
        EXPECT_EQ(picshow::positionOfStyle(style), p);
        styles.insert(style);
    }
    EXPECT_EQ(styles.size(), picshow::ListLength);
}

TEST(PicShowList, OutsideTheListThereIsNoStyleAndNoName)
{
    for (int p : {-1, picshow::ListLength, 100000}) {
        EXPECT_EQ(picshow::styleAtPosition(p), picshow::CustomStyle) << p;
        EXPECT_TRUE(picshow::nameAtPosition(p).isEmpty()) << p;
    }
    for (int style : {picshow::CustomStyle, -3, picshow::StyleCount + 1})
        EXPECT_EQ(picshow::positionOfStyle(style), -1) << style;
}

TEST(PicShowList, TheConfigValuesReadReversedGiveEachPositionsName)
{
    const QStringList values = picshow::configValues();
    ASSERT_EQ(values.size(), picshow::ConfigKeyCount);
    QStringList collected;
    for (const QString &value : values) {
        EXPECT_LT(value.size(), 4000) << "a line of reasonable length";
        collected += ini::splitList(value);
    }
    ASSERT_EQ(collected.size(), picshow::ListLength);
    QSet<QString> distinct;
    for (int p = 0; p < picshow::ListLength; ++p) {
        const QString name = collected[picshow::ListLength - 1 - p];
        EXPECT_EQ(name, picshow::nameAtPosition(p));
        EXPECT_FALSE(name.trimmed().isEmpty());
        EXPECT_EQ(name, name.trimmed()) << "the INI reader would trim it";
        distinct.insert(name);
    }
    EXPECT_EQ(distinct.size(), picshow::ListLength) << "every entry can be told apart";
    EXPECT_EQ(picshow::configKey(1), QStringLiteral("StyleName1"));
    EXPECT_EQ(picshow::configKey(3), QStringLiteral("StyleName3"));
}

} // namespace
