/*
 * Tests ShareFontUnit's text forms for colours and fonts as stored in project files, and its
 * conversions to and from QColor and QFont. A colour is written as a table name or as "$" with
 * eight upper-case hex digits, and is read from a name in any case or from a decimal or hex
 * integer. A font is written as "#"-separated Key=Value items, with each blank in the face name
 * turned into ';'. The parsing tests pin down item splitting, quoting, which duplicate counts,
 * style tokens and how much of a font a failed parse has already changed.
 */
#include "ShareFontUnit.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <gtest/gtest.h>

#include <climits>

using namespace ShareFontUnit;

namespace {

// One row of the name table: the spelling written to text and the value it stands for.
struct NamedColor {
    const char *name;
    quint32 value;
};

// The whole name table, as project files spell it.
const NamedColor kNamedColors[] = {
    {"clBlack", 0x00000000}, {"clMaroon", 0x00000080}, {"clGreen", 0x00008000}, {"clOlive", 0x00008080},
    {"clNavy", 0x00800000}, {"clPurple", 0x00800080}, {"clTeal", 0x00808000}, {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0}, {"clRed", 0x000000FF}, {"clLime", 0x0000FF00}, {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000}, {"clFuchsia", 0x00FF00FF}, {"clAqua", 0x00FFFF00}, {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0}, {"clSkyBlue", 0x00F0CAA6}, {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0}, {"clActiveBorder", 0xFF00000A}, {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C}, {"clBackground", 0xFF000001}, {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014}, {"clBtnShadow", 0xFF000010}, {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009}, {"clDefault", 0x20000000}, {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C}, {"clGrayText", 0xFF000011}, {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E}, {"clHotLight", 0xFF00001A}, {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003}, {"clInactiveCaptionText", 0xFF000013}, {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017}, {"clMenu", 0xFF000004}, {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D}, {"clMenuText", 0xFF000007}, {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000}, {"cl3DDkShadow", 0xFF000015}, {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005}, {"clWindowFrame", 0xFF000006}, {"clWindowText", 0xFF000008},
};

// Builds a Font from four fields. The charset keeps its default.
Font makeFont(TColor color, int size, const QString &name, TFontStyles style)
{
    Font f;
    f.color = color;
    f.size = size;
    f.name = name;
    f.style = style;
    return f;
}

} // namespace

TEST(ColorText, EveryTableNameIsWrittenExactlyAndReadBack)
{
    // Every table name is written exactly as spelled, and each is read back from its own,
    // upper-case and lower-case spelling.
    for (const NamedColor &entry : kNamedColors) {
        SCOPED_TRACE(entry.name);
        const TColor value = static_cast<TColor>(entry.value);
        EXPECT_EQ(ColorToText(value), QLatin1String(entry.name));
        EXPECT_EQ(TextToColor(QLatin1String(entry.name)), value);
        EXPECT_EQ(TextToColor(QString::fromLatin1(entry.name).toUpper()), value);
        EXPECT_EQ(TextToColor(QString::fromLatin1(entry.name).toLower()), value);
    }
}

TEST(ColorText, UnnamedColoursUseEightUpperCaseHexDigits)
{
    // Values with no table name. Leading zeros are kept to eight digits, and lower-case hex reads
    // back the same.
    const struct {
        quint32 value;
        const char *text;
    } cases[] = {
        {0x00123ABC, "$00123ABC"}, {0x00000001, "$00000001"}, {0x80000005, "$80000005"},
        {0xFFFFFFFF, "$FFFFFFFF"}, {0xFF000019, "$FF000019"}, {0x00ABCDEF, "$00ABCDEF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const TColor value = static_cast<TColor>(c.value);
        EXPECT_EQ(ColorToText(value), QLatin1String(c.text));
        EXPECT_EQ(TextToColor(QLatin1String(c.text)), value);
        EXPECT_EQ(TextToColor(QString::fromLatin1(c.text).toLower()), value);
    }
}

TEST(ColorText, ReadsIntegers)
{
    // Decimal text is read as a signed 32-bit int, and its bit pattern becomes the colour: "-1"
    // gives 0xFFFFFFFF and "-2147483648" gives 0x80000000. "$" and "0x" both mark hex.
    const struct {
        const char *text;
        quint32 value;
    } cases[] = {
        {"255", 0x000000FF},   {"$ff", 0x000000FF},       {"0", 0},
        {"-1", 0xFFFFFFFF},    {"$FF000009", 0xFF000009}, {"16777215", 0x00FFFFFF},
        {"2147483647", 0x7FFFFFFF}, {"-2147483648", 0x80000000}, {"0x10", 0x10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToColor(QLatin1String(c.text)), static_cast<TColor>(c.value));
    }
}

TEST(ColorText, RejectsWhatIsNoNameAndNoInteger)
{
    // "2147483648" is one past the int maximum and "$100000000" has nine hex digits, so both
    // overflow. The other entries are neither a name nor a whole integer.
    for (const char *text : {"", "red", "clReds", "$", "12x", "2147483648", "$100000000", "$G0", "1 2"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TextToColor(QLatin1String(text)), ConvertError);
        // Only TryTextToColor's false result is checked. What it leaves in the output variable is
        // not.
        TColor untouched = 42;
        EXPECT_FALSE(TryTextToColor(QLatin1String(text), untouched));
    }
}

TEST(FontText, WritesTheDocumentedExample)
{
    const Font f = makeFont(clBlack, 8, QStringLiteral("MS Sans Serif"), fsBold | fsItalic);
    // Blanks in the face name become ';' and each style token ends in '|'.
    EXPECT_EQ(FontToText(f), QStringLiteral("Color=clBlack#Size=8#Name=MS;Sans;Serif#Style=fsBold|fsItalic|"));
}

TEST(FontText, StyleListsInFixedOrder)
{
    // Tokens always come out as Bold, Italic, Underline, Strikeout, whatever the flag order. The
    // written token is "fsStrikeout", with a lower-case 'o', and no styles give an empty list.
    const struct {
        TFontStyles style;
        const char *text;
    } cases[] = {
        {0, ""},
        {fsStrikeOut, "fsStrikeout|"},
        {fsUnderline | fsBold, "fsBold|fsUnderline|"},
        {fsBold | fsItalic | fsUnderline | fsStrikeOut, "fsBold|fsItalic|fsUnderline|fsStrikeout|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Font f = makeFont(clRed, 10, QStringLiteral("Arial"), c.style);
        EXPECT_EQ(FontStyleToText(f), QLatin1String(c.text));
        EXPECT_TRUE(FontToText(f).endsWith(QStringLiteral("#Style=") + QLatin1String(c.text)));
    }
}

TEST(FontText, ReadsStyleListsTokenByToken)
{
    const struct {
        const char *text;
        TFontStyles style;
    } cases[] = {
        {"", 0},
        {"|", 0},
        {"fsBold", 0},                      // no trailing bar: ignored
        {"fsStrikeOut|", 0},                // capital O is not the token
        {"fsStrikeout|", fsStrikeOut},
        {"FSBOLD|", 0},                     // tokens keep their case
        {"fsBold|fsItalic", fsBold},
        {"fsBold|junk|fsUnderline|", fsBold | fsUnderline},
        {"fsItalic|fsItalic|", fsItalic},
        {"|fsUnderline|", fsUnderline},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The font starts with all four styles, so each expected result shows that the list
        // replaces the styles rather than adding to them. Only tokens followed by '|' count,
        // matched case-sensitively, and unknown or repeated tokens are skipped.
        Font f = makeFont(clRed, 10, QStringLiteral("Arial"), fsBold | fsItalic | fsUnderline | fsStrikeOut);
        TextToFontStyle(QLatin1String(c.text), f);
        EXPECT_EQ(f.style, c.style);
    }
}

TEST(FontText, RoundTrips)
{
    // Covers a negative size, a zero size, special colours and a double blank. "A  B" becomes
    // "A;;B", one ';' per blank, and reads back the same.
    const Font fonts[] = {
        makeFont(clBlack, 8, QStringLiteral("MS Sans Serif"), fsBold | fsItalic),
        makeFont(static_cast<TColor>(0x00123456), 72, QStringLiteral("DejaVu Sans Mono"), fsUnderline | fsStrikeOut),
        makeFont(clBtnFace, -11, QStringLiteral("Tahoma"), 0),
        makeFont(clNone, 0, QStringLiteral("A  B"), fsBold | fsItalic | fsUnderline | fsStrikeOut),
    };
    for (const Font &original : fonts) {
        SCOPED_TRACE(original.name.toStdString());
        const QString text = FontToText(original);
        // A blank would end an item when read, so the written text must contain none.
        EXPECT_FALSE(text.contains(u' '));
        Font read = makeFont(clWhite, 1, QStringLiteral("x"), fsItalic);
        TextToFont(text, read);
        EXPECT_EQ(read, original);
    }
}

TEST(FontText, NamesAndColourNamesIgnoreCase)
{
    Font lower, upper;
    // Keys and colour names are matched without case, but the face name keeps its case and its ';'
    // become blanks.
    TextToFont(QStringLiteral("color=clred#size=12#name=Times;New;Roman#style=fsBold|"), lower);
    TextToFont(QStringLiteral("COLOR=CLRED#SIZE=12#NAME=Times;New;Roman#STYLE=fsBold|"), upper);
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(upper.color, clRed);
    EXPECT_EQ(upper.size, 12);
    EXPECT_EQ(upper.name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(upper.style, TFontStyles(fsBold));
}

TEST(FontText, ANameWithSeparatorsOrQuotesCannotAddItems)
{
    // Read from a hand-made project: the name runs over what looks like a style.
    Font f;
    // The quoted item keeps everything up to the closing quote, so "#style=..." becomes part of
    // the name and the style stays 0.
    TextToFont(QStringLiteral("color=$00123ABC#SIZE=12#\"name=Times;New;Roman#style=fsUnderline|\""), f);
    ASSERT_EQ(f.name, QStringLiteral("Times New Roman#style=fsUnderline|"));
    ASSERT_EQ(f.style, TFontStyles(0));
    // Names holding '#', '|', quotes or a tab must survive FontToText and TextToFont unchanged,
    // without altering the style or size read back.
    for (const QString &name : {f.name, QStringLiteral("Say \"hi\""), QStringLiteral("Tab\tFace")}) {
        SCOPED_TRACE(name.toStdString());
        Font written = f;
        written.name = name;
        Font read;
        TextToFont(FontToText(written), read);
        EXPECT_EQ(read.style, written.style);
        EXPECT_EQ(read.size, 12);
        EXPECT_EQ(read.name, name);
    }
}

TEST(FontText, FaceNameSemicolonsComeBackAsBlanks)
{
    Font f;
    // A ';' already in a face name is written as-is, so it reads back as a blank.
    f.name = QStringLiteral("Odd;Face");
    Font read;
    TextToFont(FontToText(f), read);
    EXPECT_EQ(read.name, QStringLiteral("Odd Face"));
}

TEST(FontText, ItemSplittingRules)
{
    const struct {
        const char *text;
        int size;
        const char *name;
    } cases[] = {
        {"Size=10#Size=12#Color=clRed#Name=A", 10, "A"},               // first item counts
        {"Style=#Name=B#Color=0#Size=3", 3, "B"},                      // any order
        {"Color=clRed Size=5#Name=C", 5, "C"},                         // a blank ends an item
        {"\"Name=D E\"#Color=clRed#Size=7", 7, "D E"},                 // quoted item keeps blanks
        {"Color=clRed#Size=4", 4, ""},                                 // missing name reads empty
        {"  Color=clRed  #  Size=6#Name=F#", 6, "F"},                  // blanks around items
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Font f;
        // Each case starts from a default Font, so a missing Name item shows up as an empty name.
        TextToFont(QLatin1String(c.text), f);
        EXPECT_EQ(f.size, c.size);
        EXPECT_EQ(f.name, QLatin1String(c.name));
    }
}

TEST(FontText, FailuresLeaveEarlierFieldsChanged)
{
    // Fields are changed one item at a time, and parsing stops at the first bad value. A bad
    // colour leaves the font as it was, while a bad size comes after the colour has already become
    // clRed.
    const Font before = makeFont(clWhite, 20, QStringLiteral("Before"), fsItalic);

    Font badColor = before;
    EXPECT_THROW(TextToFont(QStringLiteral("Color=notacolour#Size=9#Name=X#Style=fsBold|"), badColor), ConvertError);
    EXPECT_EQ(badColor, before);

    Font badSize = before;
    EXPECT_THROW(TextToFont(QStringLiteral("Color=clRed#Size=big#Name=X#Style=fsBold|"), badSize), ConvertError);
    EXPECT_EQ(badSize.color, clRed);
    EXPECT_EQ(badSize.size, 20);
    EXPECT_EQ(badSize.name, QStringLiteral("Before"));
    EXPECT_EQ(badSize.style, TFontStyles(fsItalic));

    Font noSize = before;
    // A missing Size item is an error, unlike a missing Name, which reads as empty.
    EXPECT_THROW(TextToFont(QStringLiteral("Color=clRed#Name=X"), noSize), ConvertError);

    Font empty = before;
    EXPECT_THROW(TextToFont(QString(), empty), ConvertError);
}

TEST(FontText, CharsetIsNotTouched)
{
    Font f;
    f.charset = 134;
    // The text form carries no charset, so reading must leave the field as it was.
    TextToFont(QStringLiteral("Color=clRed#Size=9#Name=X#Style="), f);
    EXPECT_EQ(f.charset, 134);
}

TEST(ColorToScreen, MapsRgbSystemAndSpecialColours)
{
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    // The colour's low byte is red: 0x00123456 gives red 0x56, green 0x34 and blue 0x12.
    EXPECT_EQ(ToQColor(static_cast<TColor>(0x00123456)), QColor(0x56, 0x34, 0x12));
    // clNone maps to a fully transparent colour and clDefault to an invalid QColor. The entries
    // shown map to the current application palette.
    EXPECT_EQ(ToQColor(clNone).alpha(), 0);
    EXPECT_FALSE(ToQColor(clDefault).isValid());
    EXPECT_EQ(ToQColor(clWindow), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(ToQColor(clBtnFace), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(ToQColor(clHighlightText), QApplication::palette().color(QPalette::HighlightedText));

    EXPECT_EQ(FromQColor(QColor(0x56, 0x34, 0x12)), static_cast<TColor>(0x00123456));
    // An invalid QColor reads back as clDefault.
    EXPECT_EQ(FromQColor(QColor()), clDefault);
}

// Sizes come from project files: any int gives a usable font, and the pixel
// conversion (size * 96 / 72) cannot overflow. Before, -22369622 and below
// wrapped to a negative height and came out as 1 pixel.
TEST(FontToScreen, AnyStoredSizeGivesASaneFont)
{
    // A negative size is a pixel height: -12 gives 12*96/72 = 16, -1 gives 1, and -24575 gives
    // 32766. Larger magnitudes stop at 32767. A positive size is a point size that stops at 24575.
    const struct {
        int size;
        int pixels; // 0: a point size is set instead
        int points;
    } cases[] = {
        {-12, 16, 0},
        {-1, 1, 0},
        {-24575, 32766, 0},
        {-22369621, 32767, 0},
        {-22369622, 32767, 0},
        {-2147483647, 32767, 0},
        {INT_MIN, 32767, 0},
        {12, 0, 12},
        {2147483647, 0, 24575},
    };
    for (const auto &c : cases) {
        const QFont q = ToQFont(makeFont(clBlack, c.size, QStringLiteral("Serif"), 0));
        if (c.pixels) {
            EXPECT_EQ(q.pixelSize(), c.pixels) << c.size;
        } else {
            EXPECT_EQ(q.pointSize(), c.points) << c.size;
        }
    }
}

TEST(FontToScreen, QFontCarriesFaceSizeAndStyles)
{
    const Font f = makeFont(clBlue, 14, QStringLiteral("Serif"), fsBold | fsUnderline);
    const QFont q = ToQFont(f);
    EXPECT_EQ(q.family(), QStringLiteral("Serif"));
    EXPECT_EQ(q.pointSize(), 14);
    EXPECT_TRUE(q.bold());
    EXPECT_FALSE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.strikeOut());

    // A QFont holds no colour, so FromQFont takes it separately, and the point size 14 reads back
    // unchanged.
    EXPECT_EQ(FromQFont(q, ToQColor(clBlue)), f);
}
