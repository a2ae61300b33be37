// ShareFontUnit: colours and fonts as the one-line texts kept in project files.
//
// Colour text: a name such as "clBlack" for the colours of the name table,
// otherwise "$" and eight upper-case hexadecimal digits of the 32-bit value.
// Font text:   "Color=<colour>#Size=<points>#Name=<face>#Style=<tokens>" with
// every blank turned into ";", e.g.
//              "Color=clBlack#Size=8#Name=MS;Sans;Serif#Style=fsBold|fsItalic|".
//
// The codec itself is plain data (Qt Core); the QFont/QColor helpers at the end
// are for widgets that show such a font.
#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>

class QColor;
class QFont;

namespace ShareFontUnit {

// A colour as the project stores it: red in the low byte, then green, then blue;
// a high byte of FF marks a system colour whose index is in the low byte.
using TColor = qint32;

constexpr TColor makeSystemColor(int index) { return static_cast<TColor>(0xFF000000u | quint32(index)); }

constexpr TColor clBlack = 0x00000000;
constexpr TColor clMaroon = 0x00000080;
constexpr TColor clGreen = 0x00008000;
constexpr TColor clOlive = 0x00008080;
constexpr TColor clNavy = 0x00800000;
constexpr TColor clPurple = 0x00800080;
constexpr TColor clTeal = 0x00808000;
constexpr TColor clGray = 0x00808080;
constexpr TColor clSilver = 0x00C0C0C0;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clLime = 0x0000FF00;
constexpr TColor clYellow = 0x0000FFFF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clFuchsia = 0x00FF00FF;
constexpr TColor clAqua = 0x00FFFF00;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clMoneyGreen = 0x00C0DCC0;
constexpr TColor clSkyBlue = 0x00F0CAA6;
constexpr TColor clCream = 0x00F0FBFF;
constexpr TColor clMedGray = 0x00A4A0A0;

constexpr TColor clScrollBar = makeSystemColor(0x00);
constexpr TColor clBackground = makeSystemColor(0x01);
constexpr TColor clActiveCaption = makeSystemColor(0x02);
constexpr TColor clInactiveCaption = makeSystemColor(0x03);
constexpr TColor clMenu = makeSystemColor(0x04);
constexpr TColor clWindow = makeSystemColor(0x05);
constexpr TColor clWindowFrame = makeSystemColor(0x06);
constexpr TColor clMenuText = makeSystemColor(0x07);
constexpr TColor clWindowText = makeSystemColor(0x08);
constexpr TColor clCaptionText = makeSystemColor(0x09);
constexpr TColor clActiveBorder = makeSystemColor(0x0A);
constexpr TColor clInactiveBorder = makeSystemColor(0x0B);
constexpr TColor clAppWorkSpace = makeSystemColor(0x0C);
constexpr TColor clHighlight = makeSystemColor(0x0D);
constexpr TColor clHighlightText = makeSystemColor(0x0E);
constexpr TColor clBtnFace = makeSystemColor(0x0F);
constexpr TColor clBtnShadow = makeSystemColor(0x10);
constexpr TColor clGrayText = makeSystemColor(0x11);
constexpr TColor clBtnText = makeSystemColor(0x12);
constexpr TColor clInactiveCaptionText = makeSystemColor(0x13);
constexpr TColor clBtnHighlight = makeSystemColor(0x14);
constexpr TColor cl3DDkShadow = makeSystemColor(0x15);
constexpr TColor cl3DLight = makeSystemColor(0x16);
constexpr TColor clInfoText = makeSystemColor(0x17);
constexpr TColor clInfoBk = makeSystemColor(0x18);
constexpr TColor clHotLight = makeSystemColor(0x1A);
constexpr TColor clGradientActiveCaption = makeSystemColor(0x1B);
constexpr TColor clGradientInactiveCaption = makeSystemColor(0x1C);
constexpr TColor clMenuHighlight = makeSystemColor(0x1D);
constexpr TColor clMenuBar = makeSystemColor(0x1E);

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// Builds a TColor from its red, green and blue parts.
constexpr TColor rgbColor(int r, int g, int b)
{
    return static_cast<TColor>((quint32(r) & 0xFF) | ((quint32(g) & 0xFF) << 8) | ((quint32(b) & 0xFF) << 16));
}

// Raised when a colour or size text cannot be read.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Font style set: any combination of the four flags.
enum FontStyle : unsigned {
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8,
};
using TFontStyles = unsigned;

// The fields of a font that travel in a font text, plus the one that does not
// (charset): reading a font text leaves it as it was.
struct Font {
    TColor color = clWindowText;
    int size = 8;               // points; negative values are kept as they are
    QString name = QStringLiteral("MS Sans Serif");
    TFontStyles style = 0;
    int charset = 1;            // not stored in font texts

    bool operator==(const Font &) const = default;
};

// Colour text --------------------------------------------------------------
// Name from the table when the value has one, else "$" + 8 upper-case hex digits.
QString ColorToText(TColor color);
// A table name in any case, else a decimal or "$"-hexadecimal integer;
// throws ConvertError otherwise.
TColor TextToColor(const QString &text);
// Non-throwing forms: return false when the text is no colour / the value has no name.
bool TryTextToColor(const QString &text, TColor &color);
bool ColorToIdent(TColor color, QString &name);

// Font text ----------------------------------------------------------------
QString FontToText(const Font &font);
QString FontStyleToText(const Font &font);
// Sets colour, size, name and style in that order; throws ConvertError on a bad
// Color or Size value, leaving the fields set before the failing one changed.
void TextToFont(const QString &text, Font &font);
void TextToFontStyle(const QString &styles, Font &font);

// Screen --------------------------------------------------------------------
// Colour to show on screen: RGB colours as they are, system colours from the
// application palette, clNone as transparent, clDefault as an invalid QColor
// (meaning "leave the widget's own colour").
QColor ToQColor(TColor color);
// RGB of a QColor (alpha dropped); an invalid QColor gives clDefault.
TColor FromQColor(const QColor &color);
// QFont with the face, size and styles (colour is not part of a QFont).
QFont ToQFont(const Font &font);
// Font from a QFont plus a text colour.
Font FromQFont(const QFont &qfont, const QColor &color);

} // namespace ShareFontUnit
