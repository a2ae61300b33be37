// ShowOptions: the "Options" section as one typed value that the maker's
// options page and the saver share. Keys, their order and the defaults of
// missing keys are those the three readers and writers used before.
#include "ShowOptions.h"

#include <gtest/gtest.h>

using namespace ShareFontUnit;
using project::MediaEntry;
using project::ShowOptions;

namespace {

// Collects the Options section as key=value lines in the order the file keeps its keys, so one
// list comparison checks both the written values and their sequence.
QStringList optionLines(const ini::IniFile &file)
{
    QStringList lines;
    for (const QString &key : file.keyNames(QStringLiteral("Options")))
        lines << key + u'=' + file.value(QStringLiteral("Options"), key);
    return lines;
}

// Builds a file from one section header and the given lines joined with CRLF, plus a final CRLF;
// an empty list gives a header-only section.
ini::IniFile fromLines(const QString &section, const QStringList &lines)
{
    return ini::IniFile::fromText(u'[' + section + QStringLiteral("]\r\n") + lines.join(QStringLiteral("\r\n"))
                                  + QStringLiteral("\r\n"));
}

} // namespace

TEST(ShowOptions, NoSectionReadsNothing)
{
    // A file without an Options section reads as no value at all.
    EXPECT_FALSE(ShowOptions::read(ini::IniFile::fromText(QStringLiteral("[Media]\r\nNumber=0\r\n"))));
    // A lowercase header with no keys still reads, so the section name is matched regardless of
    // case and an empty section counts as present.
    EXPECT_TRUE(ShowOptions::read(fromLines(QStringLiteral("options"), {})));
}

// Every key missing: each reads as its default.
TEST(ShowOptions, MissingKeysReadAsTheirDefaults)
{
    // Other only makes the section exist; none of the checked fields is set from it.
    const std::optional<ShowOptions> read = ShowOptions::read(fromLines(QStringLiteral("Options"), {"Other=1"}));
    ASSERT_TRUE(read);
    const ShowOptions &o = *read;
    EXPECT_EQ(o.mediaOrder, 0);
    EXPECT_TRUE(o.showCaption);
    EXPECT_TRUE(o.captionLine);
    EXPECT_EQ(o.captionLineColor, clBlack);
    EXPECT_EQ(o.captionPlace, 4);
    EXPECT_EQ(o.captionFont, QString());
    EXPECT_TRUE(o.exitOnMove && o.exitOnClick && o.exitOnKey);
    EXPECT_TRUE(o.useSplash);
    EXPECT_EQ(o.splashFile, QString());
    EXPECT_EQ(o.splashText, QString());
    EXPECT_EQ(o.backgroundKind, 1);
    EXPECT_EQ(o.solidColor, clBlack);
    EXPECT_EQ(o.gradientFrom, clNavy);
    EXPECT_EQ(o.gradientTo, clBlack);
    EXPECT_EQ(o.gradientStyle, 4);
    EXPECT_EQ(o.wallpaper, QString());
    EXPECT_EQ(o.wallpaperStyle, 0);
    EXPECT_EQ(o.imageSize, 0);
    EXPECT_EQ(o.imageSeconds, 4);
    EXPECT_TRUE(o.effects.isEmpty());
    EXPECT_FALSE(o.useMasks);
    EXPECT_TRUE(o.masks.isEmpty());
    EXPECT_EQ(o.flashColorMode, 1);
    EXPECT_EQ(o.flashColor, clBlack);
    EXPECT_EQ(o.flashSize, 0);
    EXPECT_TRUE(o.packFlashControl);
    EXPECT_TRUE(o.flashMute);
    EXPECT_EQ(o.videoSize, 0);
    EXPECT_TRUE(o.videoMute);
    // Ties each default checked above to a default-constructed ShowOptions, so a field's default
    // must agree in both places.
    EXPECT_EQ(o, ShowOptions{});
}

// Written in the project format's order, each value as the page wrote it.
TEST(ShowOptions, WritesEveryKeyInOrder)
{
    ShowOptions o;
    // Only fields whose written text is not a plain number are set; everything else is written as
    // its default.
    o.captionFont = QStringLiteral("Color=clWhite#Size=12#Name=Arial#Style=fsBold|");
    o.splashText = QStringLiteral("  Loading  ");
    o.effects = {0, 1, 2};
    o.masks = {QStringLiteral("rain"), QStringLiteral("snow")};
    ini::IniFile file;
    o.write(file);
    const QStringList expected{
        "MediaOrder=0",          "G_CheckCaption=1",   "G_CheckLine=1",
        "G_ColorCaption=clBlack", "G_ComCaption=4",
        "G_LblCaptionFont=Color=clWhite#Size=12#Name=Arial#Style=fsBold|",
        "G_CheckMove=1",         "G_CheckClick=1",     "G_CheckKey=1",
        "G_CheckBoxSplash=1",    "G_EdtSplash=",       "G_EdtLoad=Loading",
        "B_RadioIndex=1",        "B_ColorSoild=clBlack", "B_ColorFrom=clNavy",
        "B_ColorTo=clBlack",     "B_ComGradient=4",    "B_EdtPic=",
        "B_ComImgStyle=0",       "I_ComImagesize=0",   "I_EdtTime=4",
        "I_Effects=0;1;2;",      "I_CheckMask=0",      "I_ImgMask=rain;snow;",
        "F_RadioFlash=1",        "F_ColorFlash=clBlack", "F_ComFlashSize=0",
        "F_CheckOcx=1",          "F_CheckMute=1",      "V_ComVideoSize=0",
        "V_CheckMuteAudio=1",
    };
    // The expected list shows splashText written trimmed, each effect and mask followed by ';',
    // booleans as 1 or 0, and colours by name.
    EXPECT_EQ(optionLines(file), expected);
}

TEST(ShowOptions, RoundTrip)
{
    ShowOptions o;
    o.mediaOrder = 2;
    o.showCaption = false;
    o.captionLine = false;
    o.captionLineColor = clRed;
    o.captionPlace = 1;
    // A semicolon inside the font name and an empty Style must survive the trip unchanged.
    o.captionFont = QStringLiteral("Color=clYellow#Size=20#Name=DejaVu;Sans#Style=");
    o.exitOnMove = false;
    o.exitOnClick = false;
    o.exitOnKey = false;
    o.useSplash = false;
    o.splashFile = QStringLiteral("/pics/splash.jpg");
    o.splashText = QStringLiteral("Wait");
    o.backgroundKind = 3;
    // A raw numeric colour rather than a named constant, so the colour must also come back as a
    // number.
    o.solidColor = 0x00030201;
    o.gradientFrom = clLime;
    o.gradientTo = clWhite;
    o.gradientStyle = 9;
    o.wallpaper = QStringLiteral("/pics/wall.bmp");
    o.wallpaperStyle = 1;
    o.imageSize = 1;
    o.imageSeconds = 7;
    o.effects = {3, 7, 140};
    o.useMasks = true;
    o.masks = {QStringLiteral("Rain")};
    o.flashColorMode = 2;
    o.flashColor = clBlue;
    o.flashSize = 6;
    o.packFlashControl = false;
    o.flashMute = false;
    o.videoSize = 3;
    o.videoMute = false;
    ini::IniFile file;
    o.write(file);
    // Rereading through toText tests the written text itself, not just the in-memory file.
    const ini::IniFile reread = ini::IniFile::fromText(file.toText());
    const std::optional<ShowOptions> back = ShowOptions::read(reread);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, o);
    // Written over an existing section: keys replaced in place, others kept.
    ini::IniFile existing = fromLines(QStringLiteral("Options"), {"Unknown=5", "MediaOrder=1"});
    // Writing into an existing section keeps Unknown first and its value, and replaces MediaOrder
    // where it already stood.
    o.write(existing);
    EXPECT_EQ(existing.keyNames(QStringLiteral("Options")).mid(0, 2), (QStringList{"Unknown", "MediaOrder"}));
    EXPECT_EQ(existing.value(QStringLiteral("Options"), QStringLiteral("MediaOrder")), QStringLiteral("2"));
    EXPECT_EQ(existing.value(QStringLiteral("Options"), QStringLiteral("Unknown")), QStringLiteral("5"));
}

// How odd stored values are read.
TEST(ShowOptions, ReadingRules)
{
    // The header and i_effects differ in case from the written names, and I_Effects appears twice;
    // the expected {3, 7} shows the first key is read and its 12, which has no closing semicolon,
    // is not taken.
    const std::optional<ShowOptions> read = ShowOptions::read(fromLines(
        QStringLiteral("OPTIONS"),
        {"i_effects=3;7;12", "G_CheckMove=yes", "G_CheckClick=2", "G_EdtLoad= \"Hello\" ", "I_EdtTime=0x10",
         "B_ColorSoild=clRED", "F_ColorFlash=not a colour", "G_LblCaptionFont=", "I_Effects=1;"}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->effects, (QList<int>{3, 7}));
    // yes is not read as true; the field keeps its default, which happens to be true.
    EXPECT_TRUE(read->exitOnMove);   // unreadable: the default
    EXPECT_TRUE(read->exitOnClick);  // 2 is yes
    // Surrounding spaces are trimmed and one pair of double quotes is removed.
    EXPECT_EQ(read->splashText, QStringLiteral("Hello"));
    // A hexadecimal number is accepted: 0x10 reads as 16.
    EXPECT_EQ(read->imageSeconds, 16);
    // Colour names match regardless of case; an unknown name gives the default clBlack.
    EXPECT_EQ(read->solidColor, clRed);
    EXPECT_EQ(read->flashColor, clBlack);
    Font font;
    font.size = 33;
    // An empty font text makes readCaptionFont return false without touching the font.
    EXPECT_FALSE(read->readCaptionFont(font));
    EXPECT_EQ(font.size, 33);
    const std::optional<ShowOptions> bad =
        ShowOptions::read(fromLines(QStringLiteral("Options"), {"G_LblCaptionFont=Color=clRed#Size=x"}));
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->readCaptionFont(font));
    EXPECT_EQ(font.size, 33); // a damaged text leaves the font as it was
}

TEST(ShowOptions, MediaListReadsTheEntriesBelowNumber)
{
    const ini::IniFile file = fromLines(QStringLiteral("Media"),
                                        {"Number=2", "Item0=/a.swf", "ItemCaption0=A", "Item1=/b.jpg",
                                         "ItemCaption1=B", "Item2=/old.swf", "ItemCaption2=Old"});
    // Number=2 limits the list to Item0 and Item1; Item2 and its caption lie past the count and
    // are ignored.
    EXPECT_EQ(project::readMedia(file),
              (QList<MediaEntry>{{QStringLiteral("/a.swf"), QStringLiteral("A")}, {QStringLiteral("/b.jpg"), QStringLiteral("B")}}));
    // A file with no Media section gives an empty list.
    EXPECT_TRUE(project::readMedia(ini::IniFile()).isEmpty());
    EXPECT_EQ(project::itemKey(3), QStringLiteral("Item3"));
    EXPECT_EQ(project::itemCaptionKey(0), QStringLiteral("ItemCaption0"));
}
