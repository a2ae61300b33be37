// The settings-window description: kinds and names, the index, the window
// section and every element kind read with exact key names and with the
// defaults of each reader.
#include "SettingsDescription.h"

#include "BuildSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace description;
using namespace ShareFontUnit;

namespace {

// Parses UTF-8 text into an in-memory ini file; no file on disk is involved.
ini::IniFile parse(const char *text)
{
    return ini::IniFile::fromText(QString::fromUtf8(text));
}

// Returns element index as kind T. as<T>() gives null when the element holds another kind; the
// failure is then recorded and a default T is returned, so the test goes on without dereferencing
// null.
template <class T> T only(const Description &d, int index)
{
    const T *e = d.elements.at(index).as<T>();
    EXPECT_NE(e, nullptr) << "element " << index << " has another kind";
    return e ? *e : T{};
}

} // namespace

// --- Kinds and names --------------------------------------------------------------

TEST(SettingsKinds, TableOfTheEightKinds)
{
    // One row per kind: the display name, the item class written in the index, the caption prefix,
    // the limit, the key prefix of its section, and its image index in the list.
    struct Row {
        ElementKind kind;
        const char *kindName, *itemClass, *caption;
        int limit;
        const char *prefix;
        int image;
    };
    // Only SkinPic has a limit of 1; the other seven allow 20. List images run from 1 to 8 in the
    // order of ElementKind.
    const Row rows[] = {
        {ElementKind::SkinPic, "SkinPic", "TSkinPic", "FormImage", 1, "FrmPic_", 1},
        {ElementKind::Picture, "Picture", "TPicture", "Image", 20, "Pic_", 2},
        {ElementKind::StaticText, "StaticText", "TStaticText", "StaticText", 20, "StaticLbl_", 3},
        {ElementKind::AniText, "AniText", "TAniText", "MoveText", 20, "AniLbl_", 4},
        {ElementKind::UrlText, "UrlText", "TUrlText", "RULText", 20, "URLLbl_", 5},
        {ElementKind::Bevel, "Bevel", "TBevel", "Bevel", 20, "Bevel_", 6},
        {ElementKind::Shape, "Shape", "TShape", "Shape", 20, "Shape_", 7},
        {ElementKind::Button, "Button", "TButton", "Button", 20, "Button_", 8},
    };
    // Checks that the table covers every kind allKinds() returns.
    ASSERT_EQ(allKinds().size(), KindCount);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.itemClass);
        const KindInfo &info = kindInfo(row.kind);
        EXPECT_EQ(info.kindName, QLatin1String(row.kindName));
        EXPECT_EQ(info.itemClass, QLatin1String(row.itemClass));
        EXPECT_EQ(info.captionPrefix, QLatin1String(row.caption));
        EXPECT_EQ(info.limit, row.limit);
        EXPECT_EQ(info.keyPrefix, QLatin1String(row.prefix));
        EXPECT_EQ(info.listImage, row.image);
        // Both lookups must reverse the table: an item class back to its kind, and an element name
        // made of the kind name plus "_3" back to its kind.
        EXPECT_EQ(kindFromItemClass(QLatin1String(row.itemClass)), row.kind);
        EXPECT_EQ(kindFromElementName(QLatin1String(row.kindName) + QStringLiteral("_3")), row.kind);
    }
}

TEST(SettingsKinds, ClassesAndNamesMatchWithCase)
{
    // Matching is case-sensitive and needs the exact class, or the kind name followed by an
    // underscore; a kind name with no underscore suffix gives no kind.
    EXPECT_FALSE(kindFromItemClass(QStringLiteral("tbutton")));
    EXPECT_FALSE(kindFromItemClass(QStringLiteral("TBUTTON")));
    EXPECT_FALSE(kindFromItemClass(QString()));
    EXPECT_FALSE(kindFromElementName(QStringLiteral("button_1")));
    EXPECT_FALSE(kindFromElementName(QStringLiteral("Button")));
    // itemClassOfName uses only the text before the first underscore, so a long numeric suffix or
    // a second underscore part still maps to the class.
    EXPECT_EQ(itemClassOfName(QStringLiteral("AniText_20240101120000")), QStringLiteral("TAniText"));
    EXPECT_EQ(itemClassOfName(QStringLiteral("Shape_1_copy")), QStringLiteral("TShape"));
}

TEST(SettingsKinds, ElementNumbers)
{
    // Each case holds a kind, the element name, the edit name from the element's section, and the
    // expected number or none.
    struct Case {
        ElementKind kind;
        const char *name, *editName;
        std::optional<int> number;
    } cases[] = {
        {ElementKind::Button, "Button_7", "Button7", 7},
        {ElementKind::Picture, "Picture_20", "", 20},
        {ElementKind::SkinPic, "SkinPic_1", "FormImage", 1},
        // The animated text's name is its creation time; its caption numbers it.
        {ElementKind::AniText, "AniText_20240101120000", "MoveText3", 3},
        {ElementKind::AniText, "AniText_20240101120000", "MoveText", std::nullopt},
        {ElementKind::Shape, "Shape_x", "Shape1", std::nullopt},
        {ElementKind::Shape, "Shape", "Shape1", std::nullopt},
        {ElementKind::Bevel, "Bevel_0x10", "", std::nullopt},
    };
    // Most kinds take the number from the digits after the underscore in the name: Button_7 gives
    // 7, and Picture_20 gives 20 even with an empty edit name. AniText instead takes the digits
    // after its caption prefix, so MoveText3 gives 3 and a bare MoveText gives none. Shape_x, a
    // bare Shape and Bevel_0x10 give none: the suffix must be plain decimal, and for Shape the
    // edit name Shape1 does not help.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elementNumber(c.kind, QLatin1String(c.name), QLatin1String(c.editName)), c.number);
    }
}

// --- Window ----------------------------------------------------------------------------

TEST(SettingsWindow, MissingSectionGivesTheDefaults)
{
    // With no [PnlMain] section, hasWindowSection is false and every window field keeps its
    // runtime default.
    const Description d = readDescription(parse("[General]\r\nTitle=x\r\n"), Reader::Runtime);
    EXPECT_FALSE(d.hasWindowSection);
    EXPECT_TRUE(d.elements.isEmpty());
    const WindowDescription &w = d.window;
    EXPECT_EQ(w.width, 320);
    EXPECT_EQ(w.height, 240);
    EXPECT_EQ(w.color, clWhite);
    EXPECT_TRUE(w.showsFrame());
    EXPECT_TRUE(w.title.isEmpty());
    // The start position is kept as raw text; start() maps "0" to Center.
    EXPECT_EQ(w.startPosition, QStringLiteral("0"));
    EXPECT_EQ(w.start(), StartPosition::Center);
    EXPECT_TRUE(w.movesAtRandom()) << "an absent NoteMain_ComRadcom means the window wanders";
    EXPECT_EQ(w.speed, 0);
    EXPECT_TRUE(w.iconPath.isEmpty());
}

TEST(SettingsWindow, EveryKeyIsRead)
{
    // Every PnlMain key holds a value other than its default, so a key read under the wrong name
    // would show up as a default.
    const Description d = readDescription(parse("[PnlMain]\r\n"
                                                "NoteMain_EdtWidth=400\r\n"
                                                "NoteMain_EdtHeight=300\r\n"
                                                "NoteMain_ColorBox=clNavy\r\n"
                                                "NoteMain_ComStyle=1\r\n"
                                                "NoteMain_EdtName=My Saver\r\n"
                                                "NoteMain_ComStart=3\r\n"
                                                "NoteMain_ComRadcom=1\r\n"
                                                "NoteMain_ComAni=2\r\n"
                                                "NoteMain_LblIco=/icons/saver.ico\r\n"),
                                          Reader::Runtime);
    EXPECT_TRUE(d.hasWindowSection);
    const WindowDescription &w = d.window;
    EXPECT_EQ(w.width, 400);
    EXPECT_EQ(w.height, 300);
    EXPECT_EQ(w.color, clNavy);
    // NoteMain_ComStyle=1 turns the frame off.
    EXPECT_FALSE(w.showsFrame());
    EXPECT_EQ(w.title, QStringLiteral("My Saver"));
    // The text "3" maps to LeftBottom.
    EXPECT_EQ(w.start(), StartPosition::LeftBottom);
    // NoteMain_ComRadcom=1 keeps the window still; when absent or unreadable, the window moves.
    EXPECT_FALSE(w.movesAtRandom());
    EXPECT_EQ(w.speed, 2);
    EXPECT_EQ(w.iconPath, QStringLiteral("/icons/saver.ico"));
}

TEST(SettingsWindow, StartPositionIsReadAsText)
{
    // Each case is one NoteMain_ComStart line and the start() result it must give, where none
    // means no position.
    const struct {
        const char *line;
        std::optional<StartPosition> start;
    } cases[] = {
        {"NoteMain_ComStart=4", StartPosition::RightBottom},
        {"NoteMain_ComStart=0", StartPosition::Center},
        {"NoteMain_ComStart=", std::nullopt}, // present but empty is not the default
        {"NoteMain_ComStart=00", std::nullopt},
        {"NoteMain_ComStart=5", std::nullopt},
        {"NoteMain_ComStart=Center", std::nullopt},
    };
    // The text must be exactly one of the known digit strings. "00" and "Center" fail although
    // they look like 0, and "5" is out of range. An empty value is kept as empty text and is not
    // replaced by the "0" default, so it gives none as well.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QString text = QStringLiteral("[PnlMain]\r\n") + QLatin1String(c.line) + QStringLiteral("\r\n");
        EXPECT_EQ(readWindow(ini::IniFile::fromText(text), Reader::Runtime).start(), c.start);
    }
}

TEST(SettingsWindow, UnreadableNumbersAndColoursFallBack)
{
    // Each unreadable value falls back to the default an absent key gives: width 320, height 240,
    // white, and a moving window for "yes".
    const WindowDescription w = readWindow(parse("[PnlMain]\r\n"
                                                 "NoteMain_EdtWidth=wide\r\n"
                                                 "NoteMain_EdtHeight=\r\n"
                                                 "NoteMain_ColorBox=notacolour\r\n"
                                                 "NoteMain_ComRadcom=yes\r\n"),
                                           Reader::Runtime);
    EXPECT_EQ(w.width, 320);
    EXPECT_EQ(w.height, 240);
    EXPECT_EQ(w.color, clWhite);
    EXPECT_TRUE(w.movesAtRandom());
}

// --- Index -------------------------------------------------------------------------------

TEST(SettingsIndex, StopsAtTheFirstEmptyClass)
{
    // Number=5, but ItemClass2 is empty, so reading stops there and Bevel_2 at index 3 is never
    // reached, although its class is valid.
    const ini::IniFile file = parse("[PictureText]\r\n"
                                    "Number=5\r\n"
                                    "ItemClass0=TButton\r\nItemName0=Button_1\r\nItemCaption0=Button1\r\n"
                                    "ItemClass1=TShape\r\nItemName1=Shape_1\r\nItemCaption1=Shape1\r\n"
                                    "ItemClass2=\r\nItemName2=Bevel_1\r\n"
                                    "ItemClass3=TBevel\r\nItemName3=Bevel_2\r\n");
    const QList<IndexEntry> expected = {
        {QStringLiteral("TButton"), QStringLiteral("Button_1"), QStringLiteral("Button1")},
        {QStringLiteral("TShape"), QStringLiteral("Shape_1"), QStringLiteral("Shape1")},
    };
    EXPECT_EQ(readIndex(file), expected);
    // readDescription builds its elements from the same index, so it also gives two.
    EXPECT_EQ(readDescription(file, Reader::Runtime).elements.size(), 2);
}

TEST(SettingsIndex, UnknownClassIsSkippedAndTheRestRead)
{
    // TCheckBox names no known kind, so that entry is dropped while the entries after it are still
    // read; an empty class, by contrast, ends the index.
    const Description d = readDescription(parse("[PictureText]\r\n"
                                                "Number=3\r\n"
                                                "ItemClass0=TBevel\r\nItemName0=Bevel_1\r\n"
                                                "ItemClass1=TCheckBox\r\nItemName1=CheckBox_1\r\n"
                                                "ItemClass2=TShape\r\nItemName2=Shape_4\r\nItemCaption2=Shape4\r\n"),
                                          Reader::Runtime);
    ASSERT_EQ(d.elements.size(), 2);
    EXPECT_EQ(d.elements[0].kind(), ElementKind::Bevel);
    EXPECT_EQ(d.elements[1].kind(), ElementKind::Shape);
    EXPECT_EQ(d.elements[1].name, QStringLiteral("Shape_4"));
    EXPECT_EQ(d.elements[1].itemCaption, QStringLiteral("Shape4"));
    // number() comes from the name Shape_4, which gives 4.
    EXPECT_EQ(d.elements[1].number(), 4);
}

TEST(SettingsIndex, NoElementsBelowOne)
{
    // An absent, zero, negative or non-numeric Number gives an empty index, even though a valid
    // entry follows.
    for (const char *number : {"", "Number=0\r\n", "Number=-2\r\n", "Number=many\r\n"}) {
        SCOPED_TRACE(number);
        const QString text = QStringLiteral("[PictureText]\r\n") + QLatin1String(number)
                             + QStringLiteral("ItemClass0=TButton\r\nItemName0=Button_1\r\n");
        EXPECT_TRUE(readIndex(ini::IniFile::fromText(text)).isEmpty());
    }
}

// --- Elements: every key by its name ---------------------------------------------------------------

class SettingsElements : public ::testing::Test
{
protected:
    // One element of each kind, every key set to a value that differs from its default.
    static constexpr const char *kFull =
        "[PictureText]\r\n"
        "Number=8\r\n"
        "ItemClass0=TSkinPic\r\nItemName0=SkinPic_1\r\nItemCaption0=FormImage\r\n"
        "ItemClass1=TPicture\r\nItemName1=Picture_2\r\nItemCaption1=Image2\r\n"
        "ItemClass2=TStaticText\r\nItemName2=StaticText_1\r\nItemCaption2=StaticText1\r\n"
        "ItemClass3=TAniText\r\nItemName3=AniText_20240102030405\r\nItemCaption3=MoveText5\r\n"
        "ItemClass4=TUrlText\r\nItemName4=UrlText_1\r\nItemCaption4=RULText1\r\n"
        "ItemClass5=TBevel\r\nItemName5=Bevel_1\r\nItemCaption5=Bevel1\r\n"
        "ItemClass6=TShape\r\nItemName6=Shape_1\r\nItemCaption6=Shape1\r\n"
        "ItemClass7=TButton\r\nItemName7=Button_1\r\nItemCaption7=Button1\r\n"
        "[SkinPic_1]\r\n"
        "FrmPic_EdtTop=1\r\nFrmPic_EdtLeft=2\r\nFrmPic_EdtWidth=300\r\nFrmPic_EdtHeight=200\r\n"
        "FrmPic_EdtName=FormImage\r\nFrmPic_EdtPic=/w/skin.bmp\r\nFrmPic_ComColor=clFuchsia\r\n"
        "[Picture_2]\r\n"
        "Pic_EdtTop=11\r\nPic_EdtLeft=12\r\nPic_EdtWidth=13\r\nPic_EdtHeight=14\r\nPic_EdtName=Image2\r\n"
        "Pic_EdtPicture=/w/logo.gif\r\nPic_ComAutosize=1\r\nPic_ComStretch=1\r\nPic_ComTrans=1\r\n"
        "[StaticText_1]\r\n"
        "StaticLbl_EdtTop=21\r\nStaticLbl_EdtLeft=22\r\nStaticLbl_EdtWidth=23\r\nStaticLbl_EdtHeight=24\r\n"
        "StaticLbl_EdtCaption=Hello there\r\nStaticLbl_ComColor=clYellow\r\n"
        "StaticLbl_EdtFont=Color=clRed#Size=12#Name=DejaVu;Sans#Style=fsBold|\r\n"
        "StaticLbl_EdtName=StaticText1\r\nStaticLbl_ComTransparent=1\r\nStaticLbl_ComStyle=1\r\n"
        "[AniText_20240102030405]\r\n"
        "AniLbl_EdtText=/w/AniText_20240102030405.txt\r\nAniLbl_ComColor=clAqua\r\n"
        "AniLbl_EdtFont=Color=clBlue#Size=9#Name=Serif#Style=fsItalic|\r\n"
        "AniLbl_ComBorder=1\r\nAniLbl_ComEnabled=1\r\nAniLbl_EdtInterval=250\r\nAniLbl_ComAniStyle=2\r\n"
        "AniLbl_ComTrans=1\r\nAniLbl_EdtTop=31\r\nAniLbl_EdtLeft=32\r\nAniLbl_EdtWidth=33\r\n"
        "AniLbl_EdtHeight=34\r\nAniLbl_EdtName=MoveText5\r\n"
        "[UrlText_1]\r\n"
        "URLLbl_EdtTop=41\r\nURLLbl_EdtLeft=42\r\nURLLbl_EdtName=RULText1\r\nURLLbl_EdtCaption=Visit us\r\n"
        "URLLbl_Font=Color=clGreen#Size=10#Name=Sans#Style=fsUnderline|\r\n"
        "URLLbl_ComLink=clMaroon\r\nURLLbl_ComHover=clLime\r\nURLLbl_EdtUrl=http://example.org/\r\n"
        "[Bevel_1]\r\n"
        "Bevel_EdtTop=51\r\nBevel_EdtLeft=52\r\nBevel_EdtWidth=53\r\nBevel_EdtHeight=54\r\n"
        "Bevel_EdtName=Bevel1\r\nBevel_ComShape=6\r\nBevel_ComStyle=1\r\n"
        "[Shape_1]\r\n"
        "Shape_EdtTop=61\r\nShape_EdtLeft=62\r\nShape_EdtWidth=63\r\nShape_EdtHeight=64\r\n"
        "Shape_EdtName=Shape1\r\nShape_EdtColor=$00123456\r\nShape_ComBrushStyle=7\r\n"
        "Shape_ComShapeStyle=5\r\n"
        "[Button_1]\r\n"
        "Button_EdtTop=71\r\nButton_EdtLeft=72\r\nButton_EdtWidth=73\r\nButton_EdtHeight=74\r\n"
        "Button_EdtName=Button1\r\nButton_EdtCaption=Close me\r\nButton_ComClickEvent=1\r\n"
        "Button_EdtClickMsg=Hi!\r\nButton_EdtClickMsgTitle=Saver\r\n"
        "Button_EdtFont=Color=clNavy#Size=11#Name=Mono#Style=\r\n"
        "Button_Color=clBtnFace\r\nButton_ComHotTrack=1\r\n";

    // Builds a Font to compare against; the name is given with spaces, not in the ';' form stored
    // in the file.
    static Font font(TColor color, int size, const char *name, TFontStyles style)
    {
        Font f;
        f.color = color;
        f.size = size;
        f.name = QLatin1String(name);
        f.style = style;
        return f;
    }
};

TEST_F(SettingsElements, EveryKeyOfEveryKindIsRead)
{
    const Description d = readDescription(parse(kFull), Reader::Runtime);
    ASSERT_EQ(d.elements.size(), 8);

    const auto skin = only<SkinPicElement>(d, 0);
    // Bounds list top, left, width and height in that order, matching the EdtTop, EdtLeft,
    // EdtWidth and EdtHeight keys.
    EXPECT_EQ(skin.bounds, (Bounds{1, 2, 300, 200}));
    EXPECT_EQ(skin.editName, QStringLiteral("FormImage"));
    EXPECT_EQ(skin.picture, QStringLiteral("/w/skin.bmp"));
    EXPECT_EQ(skin.transparentColor, clFuchsia);

    const auto pic = only<PictureElement>(d, 1);
    EXPECT_EQ(pic.bounds, (Bounds{11, 12, 13, 14}));
    EXPECT_EQ(pic.editName, QStringLiteral("Image2"));
    EXPECT_EQ(pic.picture, QStringLiteral("/w/logo.gif"));
    // The three Pic_Com flags are all 1 in kFull, yet they read as false; when absent, they
    // default to true.
    EXPECT_FALSE(pic.autoSize);
    EXPECT_FALSE(pic.stretch);
    EXPECT_FALSE(pic.transparent);
    EXPECT_EQ(d.elements[1].number(), 2);

    const auto text = only<StaticTextElement>(d, 2);
    EXPECT_EQ(text.bounds, (Bounds{21, 22, 23, 24}));
    EXPECT_EQ(text.caption, QStringLiteral("Hello there"));
    EXPECT_EQ(text.highlightColor, clYellow);
    // The stored Name DejaVu;Sans reads back as "DejaVu Sans".
    EXPECT_EQ(text.font, font(clRed, 12, "DejaVu Sans", fsBold));
    EXPECT_EQ(text.editName, QStringLiteral("StaticText1"));
    // StaticLbl_ComTransparent=1 also reads as false, while StaticLbl_ComStyle is kept as the
    // plain number 1.
    EXPECT_FALSE(text.transparent);
    EXPECT_EQ(text.style, 1);

    const auto ani = only<AniTextElement>(d, 3);
    EXPECT_EQ(ani.textFile, QStringLiteral("/w/AniText_20240102030405.txt"));
    EXPECT_EQ(ani.color, clAqua);
    EXPECT_EQ(ani.font, font(clBlue, 9, "Serif", fsItalic));
    // AniLbl_ComBorder=1 reads as true, but AniLbl_ComEnabled=1 and AniLbl_ComTrans=1 read as
    // false.
    EXPECT_TRUE(ani.singleBorder);
    EXPECT_FALSE(ani.enabled);
    EXPECT_EQ(ani.interval, 250);
    // AniLbl_ComAniStyle=2 gives RightToLeft.
    EXPECT_EQ(ani.direction, AniDirection::RightToLeft);
    EXPECT_FALSE(ani.transparent);
    EXPECT_EQ(ani.bounds, (Bounds{31, 32, 33, 34}));
    EXPECT_EQ(ani.editName, QStringLiteral("MoveText5"));
    // The number 5 comes from the caption MoveText5, not from the long digit suffix of the name.
    EXPECT_EQ(d.elements[3].number(), 5);
    EXPECT_EQ(d.elements[3].itemCaption, QStringLiteral("MoveText5"));

    const auto url = only<UrlTextElement>(d, 4);
    // Only top and left are checked, because the UrlText section in kFull has no width or height
    // keys.
    EXPECT_EQ(url.bounds.top, 41);
    EXPECT_EQ(url.bounds.left, 42);
    EXPECT_EQ(url.editName, QStringLiteral("RULText1"));
    EXPECT_EQ(url.caption, QStringLiteral("Visit us"));
    EXPECT_EQ(url.font, font(clGreen, 10, "Sans", fsUnderline));
    EXPECT_EQ(url.linkColor, clMaroon);
    EXPECT_EQ(url.hoverColor, clLime);
    EXPECT_EQ(url.url, QStringLiteral("http://example.org/"));

    const auto bevel = only<BevelElement>(d, 5);
    EXPECT_EQ(bevel.bounds, (Bounds{51, 52, 53, 54}));
    EXPECT_EQ(bevel.editName, QStringLiteral("Bevel1"));
    // Bevel_ComShape=6 gives TopLine, and Bevel_ComStyle=1 gives Raised.
    EXPECT_EQ(bevel.shape, BevelShape::TopLine);
    EXPECT_EQ(bevel.style, BevelStyle::Raised);

    const auto shape = only<ShapeElement>(d, 6);
    EXPECT_EQ(shape.bounds, (Bounds{61, 62, 63, 64}));
    EXPECT_EQ(shape.editName, QStringLiteral("Shape1"));
    // "$00123456" is read with its lowest byte as red, which gives rgbColor(0x56, 0x34, 0x12).
    EXPECT_EQ(shape.color, rgbColor(0x56, 0x34, 0x12));
    // Shape_ComBrushStyle 7 gives DiagCross, and Shape_ComShapeStyle 5 gives Circle.
    EXPECT_EQ(shape.brush, BrushStyle::DiagCross);
    EXPECT_EQ(shape.shape, ShapeStyle::Circle);

    const auto button = only<ButtonElement>(d, 7);
    EXPECT_EQ(button.bounds, (Bounds{71, 72, 73, 74}));
    EXPECT_EQ(button.editName, QStringLiteral("Button1"));
    EXPECT_EQ(button.caption, QStringLiteral("Close me"));
    // Button_ComClickEvent=1 gives ClickShowMessage.
    EXPECT_EQ(button.clickEvent, ClickShowMessage);
    EXPECT_EQ(button.clickMessage, QStringLiteral("Hi!"));
    EXPECT_EQ(button.clickMessageTitle, QStringLiteral("Saver"));
    // An empty Style field gives a style of 0, and a font text without the closing '|' is still
    // accepted.
    EXPECT_EQ(button.font, font(clNavy, 11, "Mono", 0));
    EXPECT_EQ(button.color, clBtnFace);
    // Button_ComHotTrack=1 reads as false; when absent, hot tracking is on.
    EXPECT_FALSE(button.hotTrack);
}

TEST_F(SettingsElements, AbsentKeysTakeTheRuntimeDefaults)
{
    // The index alone: every element section is missing.
    const QString indexOnly = QString::fromUtf8(kFull).section(QStringLiteral("[SkinPic_1]"), 0, 0);
    const Description d = readDescription(ini::IniFile::fromText(indexOnly),
                                          Reader::Runtime);
    ASSERT_EQ(d.elements.size(), 8);

    const auto skin = only<SkinPicElement>(d, 0);
    // A form picture with no size keys takes the 320 by 240 size of the window default.
    EXPECT_EQ(skin.bounds.width, 320);
    EXPECT_EQ(skin.bounds.height, 240);
    EXPECT_TRUE(skin.picture.isEmpty());
    EXPECT_EQ(skin.transparentColor, clBlack);

    const auto pic = only<PictureElement>(d, 1);
    // The other kinds default to all-zero bounds.
    EXPECT_EQ(pic.bounds, Bounds{});
    EXPECT_TRUE(pic.picture.isEmpty());
    EXPECT_TRUE(pic.autoSize);
    EXPECT_TRUE(pic.stretch);
    EXPECT_TRUE(pic.transparent);

    const auto text = only<StaticTextElement>(d, 2);
    EXPECT_TRUE(text.caption.isEmpty());
    // highlightColor and font are optionals that stay empty when their keys are absent.
    EXPECT_FALSE(text.highlightColor) << "required: no made-up colour";
    EXPECT_FALSE(text.font);
    EXPECT_TRUE(text.transparent);

    const auto ani = only<AniTextElement>(d, 3);
    EXPECT_TRUE(ani.textFile.isEmpty());
    EXPECT_FALSE(ani.color);
    EXPECT_FALSE(ani.font);
    EXPECT_FALSE(ani.singleBorder);
    EXPECT_TRUE(ani.enabled);
    // An absent interval is 100, and an absent direction is BtmToTop.
    EXPECT_EQ(ani.interval, 100);
    EXPECT_EQ(ani.direction, AniDirection::BtmToTop);
    EXPECT_TRUE(ani.transparent);
    EXPECT_FALSE(d.elements[3].number()) << "the number lives in AniLbl_EdtName";

    const auto url = only<UrlTextElement>(d, 4);
    EXPECT_TRUE(url.caption.isEmpty());
    EXPECT_FALSE(url.font);
    // The link and hover colours have fixed defaults, red and blue.
    EXPECT_EQ(url.linkColor, clRed);
    EXPECT_EQ(url.hoverColor, clBlue);
    EXPECT_TRUE(url.url.isEmpty());

    const auto bevel = only<BevelElement>(d, 5);
    // Box and Lowered are the bevel's defaults.
    EXPECT_EQ(bevel.shape, BevelShape::Box);
    EXPECT_EQ(bevel.style, BevelStyle::Lowered);

    const auto shape = only<ShapeElement>(d, 6);
    EXPECT_EQ(shape.color, clWhite);
    EXPECT_EQ(shape.brush, BrushStyle::Solid);
    EXPECT_EQ(shape.shape, ShapeStyle::Square);

    const auto button = only<ButtonElement>(d, 7);
    EXPECT_TRUE(button.caption.isEmpty());
    // ClickDoClose is the default when the key is absent; the button colour defaults to black, and
    // hot tracking to on.
    EXPECT_EQ(button.clickEvent, ClickDoClose);
    EXPECT_TRUE(button.clickMessage.isEmpty());
    EXPECT_TRUE(button.clickMessageTitle.isEmpty());
    EXPECT_FALSE(button.font);
    EXPECT_EQ(button.color, clBlack);
    EXPECT_TRUE(button.hotTrack);
}

TEST_F(SettingsElements, DesignerDefaultsDifferWhereTheyShould)
{
    // An empty file leaves every key of each element absent, so only the Designer defaults show.
    const ini::IniFile empty;
    const auto skin = readElement(empty, ElementKind::SkinPic, QStringLiteral("SkinPic_1"), Reader::Designer);
    // Under the Designer reader, the form picture's bounds stay zero instead of taking the runtime
    // 320 by 240.
    EXPECT_EQ(skin.bounds(), Bounds{}) << "the canvas sizes the form picture from its picture";
    const auto url = readElement(empty, ElementKind::UrlText, QStringLiteral("UrlText_1"), Reader::Designer);
    // The Designer fills an absent URL with build::MakerWebAddress, where the runtime default is
    // empty.
    EXPECT_EQ(url.as<UrlTextElement>()->url, build::MakerWebAddress);
    const auto shape = readElement(empty, ElementKind::Shape, QStringLiteral("Shape_1"), Reader::Designer);
    // The shape default is Square under both readers.
    EXPECT_EQ(shape.as<ShapeElement>()->shape, ShapeStyle::Square);
}

TEST_F(SettingsElements, DamagedValuesFallBackOrComeBackEmpty)
{
    const ini::IniFile file = parse("[StaticText_1]\r\n"
                                    "StaticLbl_ComColor=purplish\r\n"
                                    "StaticLbl_EdtFont=Color=clRed#Size=big#Name=Sans#Style=\r\n"
                                    "StaticLbl_EdtTop=12px\r\n"
                                    "[Bevel_1]\r\nBevel_ComShape=9\r\nBevel_ComStyle=-1\r\n"
                                    "[Shape_1]\r\nShape_ComBrushStyle=-3\r\nShape_ComShapeStyle=6\r\n"
                                    "Shape_EdtColor=#ff0000\r\n"
                                    "[AniText_1]\r\nAniLbl_ComAniStyle=4\r\nAniLbl_EdtFont=garbage\r\n"
                                    "[Button_1]\r\nButton_ComClickEvent=7\r\n");
    // An unknown colour name gives no highlight colour, a font with a non-numeric size gives no
    // font at all, and "12px" gives a top of 0.
    const auto text = readElement(file, ElementKind::StaticText, QStringLiteral("StaticText_1"), Reader::Runtime);
    EXPECT_FALSE(text.as<StaticTextElement>()->highlightColor);
    EXPECT_FALSE(text.as<StaticTextElement>()->font) << "half a font is no font";
    EXPECT_EQ(text.bounds().top, 0);

    const auto bevel = readElement(file, ElementKind::Bevel, QStringLiteral("Bevel_1"), Reader::Runtime);
    // Bevel_ComShape=9 is out of range and falls back to Box, while Bevel_ComStyle=-1 is nonzero
    // and so reads as Raised.
    EXPECT_EQ(bevel.as<BevelElement>()->shape, BevelShape::Box);
    EXPECT_EQ(bevel.as<BevelElement>()->style, BevelStyle::Raised) << "any value but 0 is raised";

    const auto shape = readElement(file, ElementKind::Shape, QStringLiteral("Shape_1"), Reader::Runtime);
    // Brush -3 and shape 6 are out of range and fall back to Solid and Square; "#ff0000" is not a
    // colour form the reader accepts, so the white default holds.
    EXPECT_EQ(shape.as<ShapeElement>()->brush, BrushStyle::Solid);
    EXPECT_EQ(shape.as<ShapeElement>()->shape, ShapeStyle::Square);
    EXPECT_EQ(shape.as<ShapeElement>()->color, clWhite);

    const auto ani = readElement(file, ElementKind::AniText, QStringLiteral("AniText_1"), Reader::Runtime);
    // AniLbl_ComAniStyle=4 falls back to BtmToTop, and text with no font fields gives no font.
    EXPECT_EQ(ani.as<AniTextElement>()->direction, AniDirection::BtmToTop);
    EXPECT_FALSE(ani.as<AniTextElement>()->font);

    const auto button = readElement(file, ElementKind::Button, QStringLiteral("Button_1"), Reader::Runtime);
    EXPECT_EQ(button.as<ButtonElement>()->clickEvent, 7) << "kept as read; the window ignores it";
}

// --- Side text --------------------------------------------------------------------------------

TEST(SettingsSideText, LinesOfTheTextFile)
{
    QTemporaryDir dir;
    // Lines split at CR LF or at a bare LF. A final line break adds no empty line, an empty middle
    // line is kept, a file holding one CR LF gives one empty line, and an empty file gives none.
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"first\r\nsecond\r\n", {QStringLiteral("first"), QStringLiteral("second")}},
        {"first\nsecond", {QStringLiteral("first"), QStringLiteral("second")}},
        {"one\r\n\r\nthree\r\n", {QStringLiteral("one"), QString(), QStringLiteral("three")}},
        {"\r\n", {QString()}},
        {"", {}},
        {"caf\xe9\r\n", {QStringLiteral("caf\u00e9")}}, // Windows-1252 from an old project
    };
    // Each case writes its bytes to a new file, t0.txt, t1.txt and so on, inside the temporary
    // directory.
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("t%1.txt").arg(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(readSideText(path), c.lines) << c.bytes.constData();
    }
    // A missing file and an empty path both give an empty list.
    EXPECT_TRUE(readSideText(dir.filePath(QStringLiteral("missing.txt"))).isEmpty());
    EXPECT_TRUE(readSideText(QString()).isEmpty());
}

// --- Writing --------------------------------------------------------------------------------

namespace {

// "key=value" lines of a section in file order.
QStringList sectionText(const ini::IniFile &file, const QString &name)
{
    QStringList lines;
    // keyNames returns keys in file order, so the list also checks the order in which writeElement
    // wrote them.
    for (const QString &k : file.keyNames(name))
        lines << k + u'=' + file.value(name, k);
    return lines;
}

// Fills a NewElement: left 100, top 102, font DejaVu Sans, a text size of 57 by 13, and the folder
// that AniText text files are put in.
NewElement madeAt(const char *name, int number)
{
    NewElement made;
    made.name = QLatin1String(name);
    made.number = number;
    made.left = 100;
    made.top = 102;
    made.font.name = QStringLiteral("DejaVu Sans");
    made.textWidth = 57;
    made.textHeight = 13;
    made.textFolder = QStringLiteral("/prog/Stuff/Res/");
    return made;
}

} // namespace

TEST(SettingsWriting, CreationDefaultsOfEveryKindInKeyOrder)
{
    // Spaces in the font name are written as ';'. The plain font has an empty style and no '|',
    // while the URL font has fsUnderline followed by '|'.
    const QString font = QStringLiteral("Color=clWindowText#Size=8#Name=DejaVu;Sans#Style=");
    const QString urlFont = QStringLiteral("Color=clBlue#Size=8#Name=DejaVu;Sans#Style=fsUnderline|");
    const QString web = build::MakerWebAddress;
    // Each case holds a kind, the element name, the number, the expected item caption, and every
    // key=value line in write order.
    const struct {
        ElementKind kind;
        const char *name;
        int number;
        QString caption;
        QStringList lines;
    } cases[] = {
        {ElementKind::SkinPic, "SkinPic_1", 1, QStringLiteral("FormImage"),
         {"FrmPic_EdtTop=102", "FrmPic_EdtLeft=100", "FrmPic_EdtWidth=128", "FrmPic_EdtHeight=95",
          "FrmPic_EdtName=FormImage", "FrmPic_EdtPic=", "FrmPic_ComColor=clWhite"}},
        {ElementKind::Picture, "Picture_3", 3, QStringLiteral("Image3"),
         {"Pic_EdtTop=102", "Pic_EdtLeft=100", "Pic_EdtWidth=105", "Pic_EdtHeight=105", "Pic_EdtName=Image3",
          "Pic_EdtPicture=", "Pic_ComAutosize=1", "Pic_ComStretch=0", "Pic_ComTrans=0"}},
        {ElementKind::StaticText, "StaticText_2", 2, QStringLiteral("StaticText2"),
         {"StaticLbl_EdtTop=102", "StaticLbl_EdtLeft=100", "StaticLbl_EdtWidth=57", "StaticLbl_EdtHeight=13",
          "StaticLbl_EdtCaption=StaticText2", "StaticLbl_ComColor=clBtnHighlight", "StaticLbl_EdtFont=" + font,
          "StaticLbl_EdtName=StaticText2", "StaticLbl_ComTransparent=0", "StaticLbl_ComStyle=0"}},
        {ElementKind::AniText, "AniText_20261215093000", 4, QStringLiteral("MoveText4"),
         {"AniLbl_EdtText=/prog/Stuff/Res/AniText_20261215093000.txt", "AniLbl_ComColor=clBtnFace",
          "AniLbl_EdtFont=" + font, "AniLbl_ComBorder=0", "AniLbl_ComEnabled=0", "AniLbl_EdtInterval=200",
          "AniLbl_ComAniStyle=0", "AniLbl_ComTrans=0", "AniLbl_EdtTop=102", "AniLbl_EdtLeft=100",
          "AniLbl_EdtWidth=180", "AniLbl_EdtHeight=100", "AniLbl_EdtName=MoveText4"}},
        {ElementKind::UrlText, "UrlText_1", 1, QStringLiteral("RULText1"),
         {"URLLbl_EdtTop=102", "URLLbl_EdtLeft=100", "URLLbl_EdtName=RULText1", "URLLbl_EdtCaption=" + web,
          "URLLbl_Font=" + urlFont, "URLLbl_ComLink=clRed", "URLLbl_ComHover=clBlue", "URLLbl_EdtUrl=" + web}},
        {ElementKind::Bevel, "Bevel_20", 20, QStringLiteral("Bevel20"),
         {"Bevel_EdtTop=102", "Bevel_EdtLeft=100", "Bevel_EdtWidth=50", "Bevel_EdtHeight=50", "Bevel_EdtName=Bevel20",
          "Bevel_ComShape=1", "Bevel_ComStyle=0"}},
        {ElementKind::Shape, "Shape_1", 1, QStringLiteral("Shape1"),
         {"Shape_EdtTop=102", "Shape_EdtLeft=100", "Shape_EdtWidth=65", "Shape_EdtHeight=65", "Shape_EdtName=Shape1",
          "Shape_EdtColor=clWhite", "Shape_ComBrushStyle=0", "Shape_ComShapeStyle=0"}},
        {ElementKind::Button, "Button_7", 7, QStringLiteral("Button7"),
         {"Button_EdtTop=102", "Button_EdtLeft=100", "Button_EdtWidth=75", "Button_EdtHeight=25",
          "Button_EdtName=Button7", "Button_EdtCaption=Button7", "Button_ComClickEvent=0",
          "Button_EdtClickMsg=This is a my Screen Saver!", "Button_EdtClickMsgTitle=Screen Saver",
          "Button_EdtFont=" + font, "Button_Color=clBtnFace", "Button_ComHotTrack=1"}},
    };
    // Top and left always come from madeAt (102 and 100). Widths and heights are fixed per kind,
    // except for StaticText, which takes the text size of 57 by 13. The item caption is the
    // caption prefix plus the number, so Button_7 gives Button7, while SkinPic's caption is just
    // FormImage. The AniText text path is the folder, then the element name, then .txt.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Element element = creationDefaults(c.kind, madeAt(c.name, c.number));
        EXPECT_EQ(element.name, QLatin1String(c.name));
        EXPECT_EQ(element.itemCaption, c.caption);
        ini::IniFile file;
        writeElement(file, element);
        // writeElement creates exactly one section, named after the element.
        EXPECT_EQ(file.sectionNames(), QStringList{QLatin1String(c.name)});
        EXPECT_EQ(sectionText(file, QLatin1String(c.name)), c.lines);
        QStringList keys;
        for (const QString &line : c.lines)
            keys << line.section(u'=', 0, 0);
        // elementKeys must list the same keys, in the same order, that writeElement uses.
        EXPECT_EQ(elementKeys(c.kind), keys);
    }
}

TEST(SettingsWriting, RewritingAnElementReplacesItsKeysInPlace)
{
    // The existing Bevel_1 section holds one key and is followed by another section.
    ini::IniFile file = ini::IniFile::fromText(QStringLiteral("[Bevel_1]\r\nBevel_ComStyle=1\r\n[After]\r\nx=1\r\n"));
    Element bevel = creationDefaults(ElementKind::Bevel, madeAt("Bevel_1", 1));
    writeElement(file, bevel);
    // The section keeps its place before [After]; it is not moved to the end.
    EXPECT_EQ(file.sectionNames(), (QStringList{QStringLiteral("Bevel_1"), QStringLiteral("After")}));
    // The key already present keeps its first position and takes the new value 0; the other six
    // are added, giving seven keys in all with no duplicates.
    EXPECT_EQ(sectionText(file, QStringLiteral("Bevel_1")).first(), QStringLiteral("Bevel_ComStyle=0"));
    EXPECT_EQ(file.keyNames(QStringLiteral("Bevel_1")).size(), 7);
}

TEST(SettingsWriting, IndexIsErasedBeforeItIsWritten)
{
    // The stale entry at index 2 lies beyond what the new one-entry list will cover.
    ini::IniFile file = ini::IniFile::fromText(
        QStringLiteral("[PictureText]\r\nNumber=3\r\nItemClass2=TShape\r\nItemName2=Shape_1\r\n"));
    writeIndex(file, {{QStringLiteral("TBevel"), QStringLiteral("Bevel_2"), QStringLiteral("Bevel2")}});
    // The old keys are gone; Number comes first, then each entry as ItemName, ItemClass and
    // ItemCaption.
    EXPECT_EQ(sectionText(file, section::PictureText),
              (QStringList{"Number=1", "ItemName0=Bevel_2", "ItemClass0=TBevel", "ItemCaption0=Bevel2"}));
    writeIndex(file, {});
    // An empty list still leaves a section that holds Number=0.
    EXPECT_EQ(sectionText(file, section::PictureText), QStringList{"Number=0"});
}

TEST(SettingsWriting, WholeDescriptionReadsBackAsWritten)
{
    // Every window value differs from its default.
    Description d;
    d.hasWindowSection = true;
    d.window.width = 400;
    d.window.height = 333;
    // rgbColor(1, 2, 3) is expected in the file as $00030201, blue byte first.
    d.window.color = rgbColor(1, 2, 3);
    d.window.frameStyle = 1;
    d.window.title = QStringLiteral("My saver");
    d.window.startPosition = QStringLiteral("3");
    d.window.randomMove = 1;
    d.window.speed = 2;
    d.window.iconPath = QStringLiteral("/icons/a.ico");
    const struct {
        ElementKind kind;
        const char *name;
    } made[] = {{ElementKind::SkinPic, "SkinPic_1"},  {ElementKind::Picture, "Picture_1"},
                {ElementKind::StaticText, "StaticText_1"}, {ElementKind::AniText, "AniText_20261215093000"},
                {ElementKind::UrlText, "UrlText_1"},  {ElementKind::Bevel, "Bevel_1"},
                {ElementKind::Shape, "Shape_1"},      {ElementKind::Button, "Button_1"}};
    // Each element starts from its creation defaults with number 1.
    for (const auto &m : made)
        d.elements.append(creationDefaults(m.kind, madeAt(m.name, 1)));
    // Values off every default, so a key written under a wrong name shows.
    auto &button = std::get<ButtonElement>(d.elements[7].data);
    button.clickEvent = ClickShowMessage;
    button.color = clNavy;
    std::get<ShapeElement>(d.elements[6].data).brush = BrushStyle::Cross;
    std::get<BevelElement>(d.elements[5].data).shape = BevelShape::Frame;
    std::get<AniTextElement>(d.elements[3].data).direction = AniDirection::TopToBtm;

    ini::IniFile file;
    writeDescription(file, d);
    // The written file goes to text and back, then is read with the Designer reader.
    const Description back = readDescription(ini::IniFile::fromText(file.toText()), Reader::Designer);
    ASSERT_TRUE(back.hasWindowSection);
    EXPECT_EQ(sectionText(file, section::PnlMain),
              (QStringList{"NoteMain_EdtWidth=400", "NoteMain_EdtHeight=333", "NoteMain_ColorBox=$00030201",
                           "NoteMain_ComStyle=1", "NoteMain_EdtName=My saver", "NoteMain_ComStart=3",
                           "NoteMain_ComRadcom=1", "NoteMain_ComAni=2", "NoteMain_LblIco=/icons/a.ico"}));
    EXPECT_EQ(back.window.width, 400);
    EXPECT_EQ(back.window.title, d.window.title);
    // The text "3" written for the start position reads back as LeftBottom.
    EXPECT_EQ(back.window.start(), StartPosition::LeftBottom);
    ASSERT_EQ(back.elements.size(), d.elements.size());
    for (qsizetype i = 0; i < d.elements.size(); ++i) {
        SCOPED_TRACE(d.elements.at(i).name.toStdString());
        EXPECT_EQ(back.elements.at(i).name, d.elements.at(i).name);
        EXPECT_EQ(back.elements.at(i).itemCaption, d.elements.at(i).itemCaption);
        // Comparing elementValues of the written and the read element shows any key whose value
        // did not survive the round trip.
        EXPECT_EQ(elementValues(back.elements.at(i)), elementValues(d.elements.at(i)));
    }
}
