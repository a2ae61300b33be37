#include "ShareFontUnit.h"

#include <algorithm>

#include <QGuiApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStringList>

#include <array>
#include <limits>

namespace ShareFontUnit {

namespace {

struct ColorName {
    TColor value;
    const char *name;
};

// Order matters only for writing: the first name of a value wins (the table has
// no two names for one value today).
constexpr std::array<ColorName, 52> kColorNames = {{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
}};

bool isBlankOrControl(QChar c) { return c.unicode() >= 1 && c.unicode() <= 0x20; }

// Integer text as the project files have always been read: optional leading
// blanks, an optional sign, then decimal digits or "$"/"0x" and hex digits.
// Hex values may use all 32 bits (so "$FF000009" is a system colour); decimal
// values must fit a signed 32-bit integer.
bool parseInteger(const QString &text, qint32 &out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlankOrControl(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;
    quint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        value = value * (hex ? 16 : 10) + quint64(digit);
        if (value > 0xFFFFFFFFull)
            return false;
    }
    if (hex) {
        const quint32 bits = negative ? quint32(0u - quint32(value)) : quint32(value);
        out = static_cast<qint32>(bits);
        return true;
    }
    const qint64 signedValue = negative ? -qint64(value) : qint64(value);
    if (signedValue < std::numeric_limits<qint32>::min() || signedValue > std::numeric_limits<qint32>::max())
        return false;
    out = static_cast<qint32>(signedValue);
    return true;
}

// Splits a font text into its items the way the reader has always done it:
// "#" separates items, blanks and control characters end an item too, and an
// item that starts with a double quote runs to the closing quote ("" inside
// stands for one quote).
QStringList splitItems(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlankOrControl(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isBlankOrControl(text[i]) && text[i] != u'#' && text[i] != QChar(0))
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        skipBlanks();
        if (i < n && text[i] == u'#') {
            if (i + 1 == n)
                items << QString();
            ++i;
            skipBlanks();
        } else if (i < n && text[i] == QChar(0)) {
            break;
        }
    }
    return items;
}

// Value of the first item NAME=VALUE whose name matches (case-insensitive).
QString itemValue(const QStringList &items, QStringView name)
{
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(item).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return QString();
}

} // namespace

bool ColorToIdent(TColor color, QString &name)
{
    for (const ColorName &entry : kColorNames) {
        if (entry.value == color) {
            name = QString::fromLatin1(entry.name);
            return true;
        }
    }
    return false;
}

QString ColorToText(TColor color)
{
    QString name;
    if (ColorToIdent(color, name))
        return name;
    return QStringLiteral("$") + QStringLiteral("%1").arg(quint32(color), 8, 16, QChar(u'0')).toUpper();
}

bool TryTextToColor(const QString &text, TColor &color)
{
    for (const ColorName &entry : kColorNames) {
        if (text.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            color = entry.value;
            return true;
        }
    }
    return parseInteger(text, color);
}

TColor TextToColor(const QString &text)
{
    TColor color = 0;
    if (!TryTextToColor(text, color))
        throw ConvertError(QString("'" + text + "' is not a valid colour").toStdString());
    return color;
}

QString FontStyleToText(const Font &font)
{
    QString result;
    if (font.style & fsBold)
        result += QStringLiteral("fsBold|");
    if (font.style & fsItalic)
        result += QStringLiteral("fsItalic|");
    if (font.style & fsUnderline)
        result += QStringLiteral("fsUnderline|");
    if (font.style & fsStrikeOut)
        result += QStringLiteral("fsStrikeout|");
    return result;
}

QString FontToText(const Font &font)
{
    // A name with an item separator, a quote or a control character (only a
    // hand-made project has one) is written as a quoted item: written bare,
    // its tail would be read back as items of its own (a second style, say).
    QString name = QStringLiteral("Name=") + font.name;
    const bool quote = std::any_of(font.name.begin(), font.name.end(), [](QChar c) {
        return c == u'#' || c == u'"' || (c != u' ' && isBlankOrControl(c)) || c == QChar(0);
    });
    if (quote)
        name = u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
    QString text = QStringLiteral("Color=") + ColorToText(font.color) + QStringLiteral("#Size=")
        + QString::number(font.size) + u'#' + name + QStringLiteral("#Style=") + FontStyleToText(font);
    text.replace(u' ', u';');
    return text;
}

void TextToFontStyle(const QString &styles, Font &font)
{
    font.style = 0;
    QStringView rest(styles);
    qsizetype bar;
    while ((bar = rest.indexOf(u'|')) >= 0) {
        const QStringView token = rest.left(bar);
        if (token == u"fsBold")
            font.style |= fsBold;
        else if (token == u"fsItalic")
            font.style |= fsItalic;
        else if (token == u"fsUnderline")
            font.style |= fsUnderline;
        else if (token == u"fsStrikeout")
            font.style |= fsStrikeOut;
        rest = rest.mid(bar + 1);
    }
}

void TextToFont(const QString &text, Font &font)
{
    const QStringList items = splitItems(text);

    font.color = TextToColor(itemValue(items, u"Color"));

    const QString sizeText = itemValue(items, u"Size");
    qint32 size = 0;
    if (!parseInteger(sizeText, size))
        throw ConvertError(QString("'" + sizeText + "' is not a valid integer value").toStdString());
    font.size = size;

    font.name = itemValue(items, u"Name").replace(u';', u' ');

    TextToFontStyle(itemValue(items, u"Style"), font);
}

// Screen -----------------------------------------------------------------------

QColor ToQColor(TColor color)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return QColor();
    const quint32 bits = quint32(color);
    if ((bits & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (bits & 0xFFu) {
        case 0x00: return pal.color(QPalette::Button);            // scroll bar
        case 0x01: return pal.color(QPalette::Dark);              // desktop background
        case 0x02: return pal.color(QPalette::Highlight);         // active caption
        case 0x03: return pal.color(QPalette::Mid);               // inactive caption
        case 0x04: return pal.color(QPalette::Window);            // menu
        case 0x05: return pal.color(QPalette::Base);              // window
        case 0x06: return pal.color(QPalette::Shadow);            // window frame
        case 0x07: return pal.color(QPalette::WindowText);        // menu text
        case 0x08: return pal.color(QPalette::Text);              // window text
        case 0x09: return pal.color(QPalette::HighlightedText);   // caption text
        case 0x0A: return pal.color(QPalette::Window);            // active border
        case 0x0B: return pal.color(QPalette::Window);            // inactive border
        case 0x0C: return pal.color(QPalette::Mid);               // MDI workspace
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x0F: return pal.color(QPalette::Button);            // button face
        case 0x10: return pal.color(QPalette::Dark);              // button shadow
        case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x13: return pal.color(QPalette::Disabled, QPalette::WindowText);
        case 0x14: return pal.color(QPalette::Light);             // button highlight
        case 0x15: return pal.color(QPalette::Shadow);            // 3D dark shadow
        case 0x16: return pal.color(QPalette::Midlight);          // 3D light
        case 0x17: return pal.color(QPalette::ToolTipText);
        case 0x18: return pal.color(QPalette::ToolTipBase);
        case 0x1A: return pal.color(QPalette::Link);              // hot-tracked item
        case 0x1B: return pal.color(QPalette::Highlight);
        case 0x1C: return pal.color(QPalette::Mid);
        case 0x1D: return pal.color(QPalette::Highlight);         // menu highlight
        case 0x1E: return pal.color(QPalette::Window);            // menu bar
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

TColor FromQColor(const QColor &color)
{
    if (!color.isValid())
        return clDefault;
    return rgbColor(color.red(), color.green(), color.blue());
}

QFont ToQFont(const Font &font)
{
    QFont q;
    q.setFamily(font.name);
    // A negative size has always meant a height in pixels of the character cell;
    // at the 96 dpi the project texts were written for that is size * 96 / 72.
    // The size comes from a project file: it is held to what a screen can
    // show, and worked out in 64 bits so that no stored value can overflow.
    constexpr qint64 kMaxPixels = 0x7FFF;
    if (font.size > 0)
        q.setPointSize(int(qMin<qint64>(font.size, kMaxPixels * 72 / 96)));
    else if (font.size < 0)
        q.setPixelSize(int(qBound<qint64>(1, -qint64(font.size) * 96 / 72, kMaxPixels)));
    q.setBold(font.style & fsBold);
    q.setItalic(font.style & fsItalic);
    q.setUnderline(font.style & fsUnderline);
    q.setStrikeOut(font.style & fsStrikeOut);
    return q;
}

Font FromQFont(const QFont &qfont, const QColor &color)
{
    Font font;
    font.name = qfont.family();
    if (qfont.pointSize() > 0)
        font.size = qfont.pointSize();
    else if (qfont.pixelSize() > 0)
        font.size = -(qfont.pixelSize() * 72 / 96);
    font.style = 0;
    if (qfont.bold())
        font.style |= fsBold;
    if (qfont.italic())
        font.style |= fsItalic;
    if (qfont.underline())
        font.style |= fsUnderline;
    if (qfont.strikeOut())
        font.style |= fsStrikeOut;
    font.color = FromQColor(color);
    return font;
}

} // namespace ShareFontUnit
