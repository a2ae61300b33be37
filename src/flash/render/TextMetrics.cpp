/*
 * Finds the font an edit text field is set in, maps device font names to system families, and
 * measures the field's text in twips. editTextFont is used first, and its result picks one of two
 * measures: outline advances from the movie's font, or Qt metrics of a device font at the field's
 * size, which are then scaled back to twips. measureEditText splits the text into paragraphs at
 * '\r' and lets breakParagraph wrap each one at spaces. It then folds the line widths and line
 * count into one TextLines.
 */
#include "TextMetrics.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace flash {

// The order is: the tag's font id, then an export named fontClass, then any dictionary font with
// that name. A tag font id that resolves to no font gives nullptr straight away, with no fallback
// by name.
const FontDef *editTextFont(const Movie *movie, const EditTextDef &et)
{
    if (!movie)
        return nullptr;
    if (et.fontId) {
        const CharacterDef *ch = movie->character(*et.fontId);
        return ch && ch->font ? ch->font.get() : nullptr;
    }
    if (et.fontClass.isEmpty())
        return nullptr;
    auto exported = movie->exports.find(et.fontClass);
    if (exported != movie->exports.end()) {
        const CharacterDef *ch = movie->character(exported->second);
        if (ch && ch->font)
            return ch->font.get();
    }
    const FontDef *named = nullptr;
    // The first font with glyphs wins outright. The first one without glyphs is kept only for when
    // none has them. "First" follows the dictionary's iteration order.
    for (const auto &[id, ch] : movie->dictionary) {
        if (!ch || !ch->font || ch->font->name != et.fontClass)
            continue;
        if (!ch->font->glyphs.empty())
            return ch->font.get();
        if (!named)
            named = ch->font.get();
    }
    return named;
}

QString deviceFontFamily(const QString &name)
{
    // The device font aliases.
    if (name == QLatin1String("_sans"))
        return QStringLiteral("Sans Serif");
    if (name == QLatin1String("_serif"))
        return QStringLiteral("Serif");
    if (name == QLatin1String("_typewriter"))
        return QStringLiteral("Monospace");
    // Any other non-empty name passes through unchanged as a system family name.
    return name.isEmpty() ? QStringLiteral("Sans Serif") : name;
}

namespace {

// Breaks one paragraph at spaces to fit `room` (twips); returns the width of
// each line. Without wrapping the paragraph is one line.
std::vector<double> breakParagraph(const QString &para, const std::function<double(QChar)> &advance,
                                   double room, bool wrap)
{
    std::vector<double> lines;
    double x = 0, widthAtBreak = 0, afterBreak = 0;
    bool hasBreak = false;
    for (QChar ch : para) {
        const double adv = advance(ch);
        const bool space = ch.isSpace();
        // A break happens only when a non-space glyph overflows and a space has been seen since
        // the last break. So a word wider than the room stays whole on its own line. For example,
        // with room 100 and each glyph 30, "ab cd" gives lines of 60 and 60.
        if (wrap && !space && x + adv > room && hasBreak) {
            lines.push_back(widthAtBreak);
            // The carried word keeps its width: x becomes how far it already reaches past the
            // space.
            x -= afterBreak;
            hasBreak = false;
        }
        if (space) {
            widthAtBreak = x; // a line ends before the space that breaks it
            afterBreak = x + adv;
            hasBreak = true;
        }
        x += adv;
    }
    lines.push_back(x);
    return lines;
}

} // namespace

TextLines measureEditText(const Movie *movie, const EditTextDef &et, const QString &text)
{
    const FontDef *font = editTextFont(movie, et);
    const bool outlines = font && et.useOutlines && !font->glyphs.empty() && font->emSquare > 0;
    double ascent = 0, descent = 0;
    std::function<double(QChar)> advance;
    std::unordered_map<uint32_t, uint32_t> glyphOf;
    QFont qf;
    if (outlines) {
        // Font units to twips. For example, a 240-twip field in a 1024-unit em gives about 0.234.
        const double scale = et.fontHeight / font->emSquare;
        for (size_t i = 0; i < font->codes.size(); ++i)
            glyphOf.emplace(font->codes[i], uint32_t(i));
        ascent = font->ascent > 0 ? font->ascent * scale : et.fontHeight * 0.8;
        descent = font->descent > 0 ? font->descent * scale : et.fontHeight * 0.2;
        advance = [&, scale](QChar ch) -> double {
            auto it = glyphOf.find(ch.unicode());
            if (it != glyphOf.end() && it->second < font->advances.size())
                return std::trunc(double(uint16_t(font->advances[it->second])) * scale);
            return ch.isSpace() ? et.fontHeight * 0.3 : 0;
        };
    } else {
        // Device text is measured in pixels of a font at the field's size.
        qf = QFont(deviceFontFamily(font ? font->name : et.fontClass));
        // fontHeight is in twips, 20 to a pixel. For example, 240 twips makes a 12 px font, and
        // every metric is multiplied by 20 back into twips.
        qf.setPixelSize(std::max(1, int(std::lround(et.fontHeight / 20.0))));
        const QFontMetricsF fm(qf);
        ascent = fm.ascent() * 20;
        descent = fm.descent() * 20;
        advance = [fm](QChar ch) { return fm.horizontalAdvance(ch) * 20; };
    }
    const double room = et.bounds.width() - 80 - et.leftMargin - et.rightMargin;
    TextLines out;
    out.lineHeight = ascent + descent + et.leading;
    out.count = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\r'));
    // A negative indent reaches into the left margin, never past it.
    const double indent = std::max(et.indent, -int(et.leftMargin));
    for (const QString &para : paragraphs) {
        const std::vector<double> lines = breakParagraph(para, advance, room - indent, et.wordWrap);
        for (size_t i = 0; i < lines.size(); ++i)
            out.width = std::max(out.width, lines[i] + (i == 0 ? indent : 0));
        out.count += int(lines.size());
    }
    // Empty text still counts as one line, but its width and height are forced to 0 below.
    out.count = std::max(out.count, 1);
    // For example, 3 lines with ascent plus descent of 300 and leading 40 give 900 + 80 = 980
    // twips. There is no leading after the last line.
    out.height = out.count * (ascent + descent) + (out.count - 1) * double(et.leading);
    if (text.isEmpty())
        out.width = out.height = 0;
    return out;
}

} // namespace flash
