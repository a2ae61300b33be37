/*
 * Turns a text field's HTML into plain text in one left-to-right pass. Tags are skipped whole, and
 * only line-break tags and paragraph or list-item closing tags leave a '\r'. Entities are decoded
 * from a small named table or from numeric codes. White space is either kept, with line ends made
 * into '\r', or condensed. plainOfHtml calls tagName on each tag body and entityText on each short
 * '&...;' run.
 */
#include "HtmlText.h"

#include <utility>

namespace flash {

namespace {

// The character an entity (without & and ;) names; a null QChar when unknown.
QString entityText(const QString &name)
{
    static const std::pair<const char *, char16_t> named[] = {
        {"lt", u'<'}, {"gt", u'>'}, {"amp", u'&'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u'\u00A0'}};
    // Named entities match without regard to case, so "&AMP;" decodes like "&amp;".
    for (const auto &[n, c] : named)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return QString(QChar(c));
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "#x41" or "#X41" is read as hex and "#65" as decimal, and both give 'A'. A code of 0, a
        // code above 0x10FFFF, or digits that fail to parse leave the entity undecoded.
        const uint code = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF)
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
    }
    return QString();
}

// The lower-case name of a tag's body ("/p", "br"...).
QString tagName(const QString &body)
{
    int end = 0;
    // The name ends at the first space or '>', so "p align='left'" gives "p". The trailing '/' of
    // a self-closing "br/" is dropped below.
    while (end < body.size() && !body[end].isSpace() && body[end] != QLatin1Char('>'))
        ++end;
    QString name = body.left(end).toLower();
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return name;
}

} // namespace

QString plainOfHtml(const QString &html, bool condenseWhite)
{
    QString out;
    bool trailingFromClose = false; // the last closed paragraph's mark, which the end takes back
    for (int i = 0; i < html.size();) {
        const QChar c = html[i];
        if (c == QLatin1Char('<')) {
            // The body handed to tagName excludes both brackets. A '>' inside an attribute value
            // ends the tag early.
            const int close = html.indexOf(QLatin1Char('>'), i + 1);
            if (close < 0)
                break; // an unfinished tag ends the text
            const QString name = tagName(html.mid(i + 1, close - i - 1));
            if (name == QLatin1String("br") || name == QLatin1String("sbr")) {
                out += QLatin1Char('\r');
                trailingFromClose = false;
            } else if (name == QLatin1String("/p") || name == QLatin1String("/li")) {
                out += QLatin1Char('\r');
                trailingFromClose = true;
            }
            i = close + 1;
            continue;
        }
        // Any text character after a closing tag, even an undecoded '&' or white space, means that
        // tag's paragraph mark no longer ends the text.
        trailingFromClose = false;
        if (c == QLatin1Char('&')) {
            const int semi = html.indexOf(QLatin1Char(';'), i + 1);
            // The ';' must come within 10 characters of the '&'. Otherwise, or for an unknown
            // name, the '&' is copied as it is and the scan moves on one character.
            const QString decoded = semi > i && semi - i <= 10 ? entityText(html.mid(i + 1, semi - i - 1)) : QString();
            if (!decoded.isEmpty()) {
                out += decoded;
                i = semi + 1;
                continue;
            }
        }
        if (condenseWhite && c.isSpace()) {
            // A space is added only after text that doesn't already end in a space or paragraph
            // mark. So leading white space vanishes and "a \n\t b" becomes "a b".
            if (!out.isEmpty() && out.back() != QLatin1Char(' ') && out.back() != QLatin1Char('\r'))
                out += QLatin1Char(' ');
            ++i;
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // \r\n is one line end
            out += QLatin1Char('\r');
            i += (c == QLatin1Char('\r') && i + 1 < html.size() && html[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            continue;
        }
        out += c;
        ++i;
    }
    // "<p>a</p><p>b</p>" builds "a\rb\r", and the last mark is taken back to give "a\rb". Tags
    // other than breaks and closes don't clear the flag.
    if (trailingFromClose)
        out.chop(1);
    return out;
}

} // namespace flash
