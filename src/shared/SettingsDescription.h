// SettingsDescription: the settings window that the author designs, as the
// project file keeps it.
//
// Layout inside the project (an INI file, see IniFile.h):
//   [PictureText]  the index: "Number", then "ItemClass<k>", "ItemName<k>",
//                  "ItemCaption<k>" for k = 0..Number-1, bottom-most first;
//   [PnlMain]      the window itself (size, colour, frame, title, start
//                  position, random movement, speed, icon);
//   [<name>]       one section per element, named by the element ("Button_3",
//                  "AniText_20240101120000", ...), keys prefixed per kind.
//
// This unit is plain data: it reads the sections into structs, one per
// element kind, and applies the defaults that each reader (the designer's
// canvas load or the saver's settings window) uses for an absent key. It
// never creates a widget. Values that the designer always writes and that
// have no sensible default (the "required" colours and fonts) come back as
// empty optionals when they are missing or unreadable, so each caller
// decides how calm to be about a damaged file.
//
// The structs keep one field per key so that a writer can later put every
// key back under the same names (the key constants below are the names).
#pragma once

#include "IniFile.h"
#include "ShareFontUnit.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace description {

using ShareFontUnit::TColor;

// --- Element kinds ------------------------------------------------------------

// In the order of the designer's list images 1..8; the variant below follows it.
enum class ElementKind { SkinPic, Picture, StaticText, AniText, UrlText, Bevel, Shape, Button };
inline constexpr int KindCount = 8;
// Numbered kinds hold at most this many elements; there is one form picture.
inline constexpr int MaxElementsPerKind = 20;

struct KindInfo
{
    ElementKind kind;
    QString kindName;      // the element name's part before "_": "SkinPic"
    QString itemClass;     // "T" + kindName: "TSkinPic"
    QString captionPrefix; // display caption without its number: "Image", "MoveText"
    int limit;             // 1 for the form picture, else 20
    QString keyPrefix;     // "FrmPic_", "Pic_", ...
    int listImage;         // row image in the designer's element list (0 is the window)
};

const KindInfo &kindInfo(ElementKind kind);
// The eight kinds in list-image order.
const QList<KindInfo> &allKinds();
// Exact, case-sensitive match against the eight ItemClass values.
std::optional<ElementKind> kindFromItemClass(const QString &itemClass);
// The kind named by an element name's text before its first "_" (exact case).
std::optional<ElementKind> kindFromElementName(const QString &elementName);
// "T" + the text before the first "_" of the name (what the index stores).
QString itemClassOfName(const QString &elementName);
// The element number: the decimal text after the first "_" of the name, or,
// for an animated text (whose name carries its creation time), the display
// caption stored in "AniLbl_EdtName" from its ninth character on. Nothing
// when that text is not a decimal number.
std::optional<int> elementNumber(ElementKind kind, const QString &elementName, const QString &editName);

// --- Names of sections and keys ---------------------------------------------------

namespace section {
inline const QString PictureText = QStringLiteral("PictureText");
inline const QString PnlMain = QStringLiteral("PnlMain");
} // namespace section

namespace key {
// PictureText
inline const QString Number = QStringLiteral("Number");
inline const QString ItemClass = QStringLiteral("ItemClass");     // + k
inline const QString ItemName = QStringLiteral("ItemName");       // + k
inline const QString ItemCaption = QStringLiteral("ItemCaption"); // + k
// PnlMain
inline const QString WinWidth = QStringLiteral("NoteMain_EdtWidth");
inline const QString WinHeight = QStringLiteral("NoteMain_EdtHeight");
inline const QString WinColor = QStringLiteral("NoteMain_ColorBox");
inline const QString WinStyle = QStringLiteral("NoteMain_ComStyle");
inline const QString WinTitle = QStringLiteral("NoteMain_EdtName");
inline const QString WinStart = QStringLiteral("NoteMain_ComStart");
inline const QString WinRandom = QStringLiteral("NoteMain_ComRadcom");
inline const QString WinSpeed = QStringLiteral("NoteMain_ComAni");
inline const QString WinIcon = QStringLiteral("NoteMain_LblIco");
// SkinPic
inline const QString FrmPicTop = QStringLiteral("FrmPic_EdtTop");
inline const QString FrmPicLeft = QStringLiteral("FrmPic_EdtLeft");
inline const QString FrmPicWidth = QStringLiteral("FrmPic_EdtWidth");
inline const QString FrmPicHeight = QStringLiteral("FrmPic_EdtHeight");
inline const QString FrmPicName = QStringLiteral("FrmPic_EdtName");
inline const QString FrmPicPicture = QStringLiteral("FrmPic_EdtPic");
inline const QString FrmPicColor = QStringLiteral("FrmPic_ComColor");
// Picture
inline const QString PicTop = QStringLiteral("Pic_EdtTop");
inline const QString PicLeft = QStringLiteral("Pic_EdtLeft");
inline const QString PicWidth = QStringLiteral("Pic_EdtWidth");
inline const QString PicHeight = QStringLiteral("Pic_EdtHeight");
inline const QString PicName = QStringLiteral("Pic_EdtName");
inline const QString PicPicture = QStringLiteral("Pic_EdtPicture");
inline const QString PicAutosize = QStringLiteral("Pic_ComAutosize");
inline const QString PicStretch = QStringLiteral("Pic_ComStretch");
inline const QString PicTrans = QStringLiteral("Pic_ComTrans");
// StaticText
inline const QString StaticTop = QStringLiteral("StaticLbl_EdtTop");
inline const QString StaticLeft = QStringLiteral("StaticLbl_EdtLeft");
inline const QString StaticWidth = QStringLiteral("StaticLbl_EdtWidth");
inline const QString StaticHeight = QStringLiteral("StaticLbl_EdtHeight");
inline const QString StaticCaption = QStringLiteral("StaticLbl_EdtCaption");
inline const QString StaticColor = QStringLiteral("StaticLbl_ComColor");
inline const QString StaticFont = QStringLiteral("StaticLbl_EdtFont");
inline const QString StaticName = QStringLiteral("StaticLbl_EdtName");
inline const QString StaticTransparent = QStringLiteral("StaticLbl_ComTransparent");
inline const QString StaticStyle = QStringLiteral("StaticLbl_ComStyle");
// AniText
inline const QString AniText = QStringLiteral("AniLbl_EdtText");
inline const QString AniColor = QStringLiteral("AniLbl_ComColor");
inline const QString AniFont = QStringLiteral("AniLbl_EdtFont");
inline const QString AniBorder = QStringLiteral("AniLbl_ComBorder");
inline const QString AniEnabled = QStringLiteral("AniLbl_ComEnabled");
inline const QString AniInterval = QStringLiteral("AniLbl_EdtInterval");
inline const QString AniStyle = QStringLiteral("AniLbl_ComAniStyle");
inline const QString AniTrans = QStringLiteral("AniLbl_ComTrans");
inline const QString AniTop = QStringLiteral("AniLbl_EdtTop");
inline const QString AniLeft = QStringLiteral("AniLbl_EdtLeft");
inline const QString AniWidth = QStringLiteral("AniLbl_EdtWidth");
inline const QString AniHeight = QStringLiteral("AniLbl_EdtHeight");
inline const QString AniName = QStringLiteral("AniLbl_EdtName");
// UrlText
inline const QString UrlTop = QStringLiteral("URLLbl_EdtTop");
inline const QString UrlLeft = QStringLiteral("URLLbl_EdtLeft");
inline const QString UrlName = QStringLiteral("URLLbl_EdtName");
inline const QString UrlCaption = QStringLiteral("URLLbl_EdtCaption");
inline const QString UrlFont = QStringLiteral("URLLbl_Font");
inline const QString UrlLinkColor = QStringLiteral("URLLbl_ComLink");
inline const QString UrlHoverColor = QStringLiteral("URLLbl_ComHover");
inline const QString UrlAddress = QStringLiteral("URLLbl_EdtUrl");
// Bevel
inline const QString BevelTop = QStringLiteral("Bevel_EdtTop");
inline const QString BevelLeft = QStringLiteral("Bevel_EdtLeft");
inline const QString BevelWidth = QStringLiteral("Bevel_EdtWidth");
inline const QString BevelHeight = QStringLiteral("Bevel_EdtHeight");
inline const QString BevelName = QStringLiteral("Bevel_EdtName");
inline const QString BevelShape = QStringLiteral("Bevel_ComShape");
inline const QString BevelStyle = QStringLiteral("Bevel_ComStyle");
// Shape
inline const QString ShapeTop = QStringLiteral("Shape_EdtTop");
inline const QString ShapeLeft = QStringLiteral("Shape_EdtLeft");
inline const QString ShapeWidth = QStringLiteral("Shape_EdtWidth");
inline const QString ShapeHeight = QStringLiteral("Shape_EdtHeight");
inline const QString ShapeName = QStringLiteral("Shape_EdtName");
inline const QString ShapeColor = QStringLiteral("Shape_EdtColor");
inline const QString ShapeBrushStyle = QStringLiteral("Shape_ComBrushStyle");
inline const QString ShapeShapeStyle = QStringLiteral("Shape_ComShapeStyle");
// Button
inline const QString ButtonTop = QStringLiteral("Button_EdtTop");
inline const QString ButtonLeft = QStringLiteral("Button_EdtLeft");
inline const QString ButtonWidth = QStringLiteral("Button_EdtWidth");
inline const QString ButtonHeight = QStringLiteral("Button_EdtHeight");
inline const QString ButtonName = QStringLiteral("Button_EdtName");
inline const QString ButtonCaption = QStringLiteral("Button_EdtCaption");
inline const QString ButtonClickEvent = QStringLiteral("Button_ComClickEvent");
inline const QString ButtonClickMsg = QStringLiteral("Button_EdtClickMsg");
inline const QString ButtonClickMsgTitle = QStringLiteral("Button_EdtClickMsgTitle");
inline const QString ButtonFont = QStringLiteral("Button_EdtFont");
inline const QString ButtonColor = QStringLiteral("Button_Color");
inline const QString ButtonHotTrack = QStringLiteral("Button_ComHotTrack");
} // namespace key

// --- Who reads ---------------------------------------------------------------------

// The designer's canvas load and the saver's settings window fall back to
// different values for a few absent keys (the form picture's size, a link's
// address).
enum class Reader { Designer, Runtime };

// --- Window -------------------------------------------------------------------------

// "NoteMain_ComStart" entries.
enum class StartPosition { Center = 0, LeftTop = 1, RightTop = 2, LeftBottom = 3, RightBottom = 4 };
// "NoteMain_ComAni" entries.
enum class MoveSpeed { Standard = 0, Rapidness = 1, Slow = 2 };

struct WindowDescription
{
    int width = 320;                      // whole window, frame included
    int height = 240;
    TColor color = ShareFontUnit::clWhite; // content area
    int frameStyle = 0;                   // 0 "Dialog" (frame shown), 1 "None"
    QString title;
    // Read as text: only "0" to "4" name a start position, anything else
    // keeps the window where it was created.
    QString startPosition = QStringLiteral("0");
    int randomMove = 0;                   // 0 "True": the window wanders
    int speed = 0;                        // MoveSpeed index, stored as read
    QString iconPath;                     // empty: no icon

    bool showsFrame() const { return frameStyle != 1; }
    bool movesAtRandom() const { return randomMove == 0; }
    std::optional<StartPosition> start() const;
};

// --- Elements ----------------------------------------------------------------------

struct Bounds
{
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Bounds &) const = default;
};

// Stored lists, in the order of their entries.
enum class BevelShape { BottomLine, Box, Frame, LeftLine, RightLine, Spacer, TopLine };
enum class BevelStyle { Lowered, Raised };
enum class BrushStyle { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };
enum class ShapeStyle { Rectangle, Square, RoundRect, RoundSquare, Ellipse, Circle };
enum class AniDirection { BtmToTop, LeftToRight, RightToLeft, TopToBtm };
// "Button_ComClickEvent": 0 closes the window, 1 shows a message; other
// values are kept as read and do nothing.
inline constexpr int ClickDoClose = 0;
inline constexpr int ClickShowMessage = 1;
// What a new button's "ShowMessage" shows until the author changes it.
inline const QString DefaultClickMessage = QStringLiteral("This is a my Screen Saver!");
inline const QString DefaultClickTitle = QStringLiteral("Screen Saver");

// The two-entry "True"/"False" lists store 0 for true.
inline bool listBool(int index) { return index == 0; }
inline int listIndexOf(bool value) { return value ? 0 : 1; }

struct SkinPicElement
{
    Bounds bounds;            // top/left unused at run time; size used for non-bitmap pictures
    QString editName;         // "FormImage"
    QString picture;          // empty: the element is skipped
    TColor transparentColor = ShareFontUnit::clBlack;
};

struct PictureElement
{
    Bounds bounds;
    QString editName;
    QString picture;          // empty: the element is skipped
    bool autoSize = true;
    bool stretch = true;
    bool transparent = true;
};

struct StaticTextElement
{
    Bounds bounds;
    QString caption;
    std::optional<TColor> highlightColor;        // required
    std::optional<ShareFontUnit::Font> font;     // required
    QString editName;
    bool transparent = true;
    int style = 0;            // 0 "Raised", 1 "Normal"
};

struct AniTextElement
{
    QString textFile;         // side file, one line per text line
    std::optional<TColor> color;                 // required
    std::optional<ShareFontUnit::Font> font;     // required
    bool singleBorder = false;
    bool enabled = true;
    int interval = 100;
    AniDirection direction = AniDirection::BtmToTop;
    bool transparent = true;
    Bounds bounds;
    QString editName;         // "MoveText" + number
};

struct UrlTextElement
{
    Bounds bounds;            // only top and left; the label sizes itself
    QString editName;
    QString caption;
    std::optional<ShareFontUnit::Font> font;     // required
    TColor linkColor = ShareFontUnit::clRed;
    TColor hoverColor = ShareFontUnit::clBlue;
    QString url;
};

struct BevelElement
{
    Bounds bounds;
    QString editName;
    BevelShape shape = BevelShape::Box;
    BevelStyle style = BevelStyle::Lowered;
};

struct ShapeElement
{
    Bounds bounds;
    QString editName;
    TColor color = ShareFontUnit::clWhite;
    BrushStyle brush = BrushStyle::Solid;
    ShapeStyle shape = ShapeStyle::Square;
};

struct ButtonElement
{
    Bounds bounds;
    QString editName;
    QString caption;
    int clickEvent = ClickDoClose;
    QString clickMessage;
    QString clickMessageTitle;
    std::optional<ShareFontUnit::Font> font;     // required
    TColor color = ShareFontUnit::clBlack;
    bool hotTrack = true;
};

// Alternatives in ElementKind order, so the index of the variant is the kind.
using ElementData = std::variant<SkinPicElement, PictureElement, StaticTextElement, AniTextElement,
                                 UrlTextElement, BevelElement, ShapeElement, ButtonElement>;

struct Element
{
    QString name;             // section name, also "ItemName<k>"
    QString itemCaption;      // "ItemCaption<k>" of the index
    ElementData data;

    ElementKind kind() const { return static_cast<ElementKind>(data.index()); }
    Bounds bounds() const;
    QString editName() const;
    std::optional<int> number() const { return elementNumber(kind(), name, editName()); }
    template <class T> const T *as() const { return std::get_if<T>(&data); }
};

// --- Index and whole description -------------------------------------------------------

struct IndexEntry
{
    QString itemClass;
    QString itemName;
    QString itemCaption;
    bool operator==(const IndexEntry &) const = default;
};

struct Description
{
    bool hasWindowSection = false; // the designer leaves its canvas alone without one
    WindowDescription window;
    QList<Element> elements;       // bottom-most first
};

// The index entries in stacking order: "Number" entries, cut short at the
// first entry whose class is empty.
QList<IndexEntry> readIndex(const ini::IniFile &file);
WindowDescription readWindow(const ini::IniFile &file, Reader reader);
// One element's section read with the defaults of `reader`.
Element readElement(const ini::IniFile &file, ElementKind kind, const QString &name, Reader reader);
// Window and elements; index entries of an unknown class are skipped.
Description readDescription(const ini::IniFile &file, Reader reader);
// The same from a file; a missing file gives the defaults and no elements.
Description readDescription(const QString &path, Reader reader);

// --- Writing (the designer) -------------------------------------------------------------

// One element's section as written: every key of its kind in the documented
// order, each with its value text. Required colours and fonts that are
// missing come out as empty texts.
using SectionValues = QList<QPair<QString, QString>>;
SectionValues elementValues(const Element &element);
// The keys of a kind in the order the designer writes them.
QStringList elementKeys(ElementKind kind);
// Writes every key of the element into its section (existing keys are
// replaced where they stand, new ones added at the section's end).
void writeElement(ini::IniFile &file, const Element &element);
// The nine keys of "PnlMain", in their documented order.
void writeWindow(ini::IniFile &file, const WindowDescription &window);
// The index: "PictureText" erased, then "Number" and, per entry k,
// "ItemName<k>", "ItemClass<k>" and "ItemCaption<k>".
void writeIndex(ini::IniFile &file, const QList<IndexEntry> &entries);
// Index, window and every element section, elements bottom-most first.
void writeDescription(ini::IniFile &file, const Description &description);

// What a new element needs to know of where it is made.
struct NewElement
{
    QString name;                 // its section name ("Picture_3", "AniText_20261215093000")
    int number = 1;               // the number its caption carries
    int left = 0;                 // the click position on the content area
    int top = 0;
    ShareFontUnit::Font font;     // the canvas window's font
    int textWidth = 0;            // a static text's extent in that font
    int textHeight = 0;
    QString textFolder;           // where animated texts keep their side files, "/" ended
};
// The values an element of the kind has when it is first placed.
Element creationDefaults(ElementKind kind, const NewElement &made);

// The text of an animated-text element: the lines of its side file (UTF-8,
// or Windows-1252 when not valid UTF-8; CR LF or LF). A missing or unreadable
// file has no lines; a final line break does not add an empty line.
QStringList readSideText(const QString &path);

} // namespace description
