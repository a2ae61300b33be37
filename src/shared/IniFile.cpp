/*
 * Reads, edits and writes INI-style profile text, keeping each line's own text so untouched lines
 * are written back as they were read. Loading decodes the bytes as UTF-8 or, failing that, as
 * Windows-1252, then splits them into lines and classifies each as a section header, a key or
 * other text. Lookups fold case and take the first matching section and the first matching key in
 * it. Setters rewrite or insert whole lines and set the modified flag. Saving joins the lines with
 * CRLF, encodes them as UTF-8 and writes through QSaveFile, so the file on disk is replaced whole
 * or not at all.
 */
#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace ini {

namespace {

// The blanks that the profile readers strip: the Windows ones (space, tab,
// the other ASCII white space) plus the old end-of-file mark Ctrl-Z. Not
// QString::trimmed(): that also strips non-breaking spaces, which a value
// written on Windows keeps.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f'
        || u == 0x1a;
}

// The result is a view into s; an empty or all-blank text gives an empty view.
QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Gives -1 for any character that is not a hex digit, which parseInt takes as a reason to reject
// the text.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves
// undefined map to the control character of the same number, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

// Builds one character per byte. Bytes outside 0x80..0x9F become the code point of the same
// number, as in Latin-1.
QString decodeCp1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *d++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

// Each CR and each LF becomes a space, so a value can never spill into a line of its own: "a\r\nb"
// gives "a  b".
QString singleLine(const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString s = text;
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

} // namespace

// --- Value texts --------------------------------------------------------------

QString unquoteValue(const QString &raw)
{
    // Strips outer blanks, then one pair of matching quotes, but keeps blanks inside them. "\" a
    // \"" gives " a ", while "\"a'" and a lone "\"" stay as they are.
    QStringView v = trimBlanks(raw);
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == u'"' || first == u'\'') && v.back() == first)
            v = v.mid(1, v.size() - 2);
    }
    return v.toString();
}

std::optional<int> parseInt(const QString &text)
{
    const QStringView s = text;
    // The hex form allows up to 8 digits and wraps into the signed range: "0xFFFFFFFF" gives -1.
    // "0x" alone falls through to the decimal path and fails on the "x". Leading blanks are not
    // accepted, so callers trim first.
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        if (s.size() - 2 > 8)
            return std::nullopt;
        quint32 v = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int d = hexDigit(s[i]);
            if (d < 0)
                return std::nullopt;
            v = (v << 4) | quint32(d);
        }
        return static_cast<int>(v);
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    // An empty text or a bare sign is no number.
    if (i == s.size())
        return std::nullopt;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        v = v * 10 + (u - u'0');
        // Checked on every digit, so v never grows past one digit beyond this bound. The bound
        // lets "-2147483648" through, while "+2147483648" passes here and is then rejected below.
        if (v > qint64(2147483648))
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > 2147483647)
        return std::nullopt;
    return static_cast<int>(v);
}

int toInt(const QString &text, int defaultValue)
{
    return parseInt(text).value_or(defaultValue);
}

// Any non-zero integer is true. Words such as "true" are not numbers and give the default.
bool toBool(const QString &text, bool defaultValue)
{
    const auto v = parseInt(text);
    return v ? *v != 0 : defaultValue;
}

// Only entries ended by ";" count, and text after the last ";" is dropped. "a;b;c" gives [a, b],
// "a;;" gives [a, ""], and an empty text gives no entries.
QStringList splitList(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype sep = text.indexOf(u';', start);
        if (sep < 0)
            break;
        out.append(text.mid(start, sep - start));
        start = sep + 1;
    }
    return out;
}

// Every entry gets its own terminator, so splitList gives the entries back as long as none
// contains ";".
QString joinList(const QStringList &entries)
{
    QString out;
    for (const QString &e : entries) {
        out += e;
        out += u';';
    }
    return out;
}

// Entries that are not integers are skipped: "1; x;3;" gives [1, 3].
QList<int> splitIntList(const QString &text)
{
    QList<int> out;
    for (const QString &e : splitList(text)) {
        if (const auto v = parseInt(trimBlanks(e).toString()))
            out.append(*v);
    }
    return out;
}

QString joinIntList(const QList<int> &entries)
{
    QString out;
    for (const int e : entries) {
        out += QString::number(e);
        out += u';';
    }
    return out;
}

// --- Text file codec ----------------------------------------------------------

QString decodeText(const QByteArray &bytes, bool *wasUtf8)
{
    QByteArrayView view = bytes;
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // The whole text is decoded in one call. If any sequence is invalid, the file is read as
    // Windows-1252 instead; plain ASCII passes as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) {
        if (wasUtf8)
            *wasUtf8 = true;
        return text;
    }
    if (wasUtf8)
        *wasUtf8 = false;
    return decodeCp1252(bytes);
}

bool writeFileAtomic(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered: a short write (a full disk) shows in write()'s result. A
    // buffered write only meets it in commit's flush, which takes a partial
    // write for success and would put a cut-off file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // cancelWriting drops the temporary file, and the existing file at path stays as it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// --- The document ----------------------------------------------------------------

IniFile::Line IniFile::parseLine(const QString &text, bool insideSection)
{
    // The line keeps its original text, which toText writes back for every line not rewritten.
    Line line;
    line.text = text;
    const QStringView t = trimBlanks(text);
    // A header needs "[" first and a "]" somewhere after it: "[a]x" names the section "a", while
    // "[" alone is no header.
    if (t.startsWith(u'[')) {
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = trimBlanks(t.mid(1, close - 1)).toString();
            line.folded = line.name.toCaseFolded();
            return line;
        }
    }
    // Comments are lines whose first non-blank character is ";". A line
    // without "=" is no key either; both are carried along untouched.
    if (!insideSection || t.startsWith(u';'))
        return line;
    // The "=" is found in the untrimmed text, so valueStart indexes the original line. For "  Key
    // = v" the name is "Key", and the value " v" is trimmed later by unquoteValue.
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return line;
    line.kind = Kind::Key;
    line.name = trimBlanks(QStringView(text).left(eq)).toString();
    line.folded = line.name.toCaseFolded();
    line.valueStart = eq + 1;
    return line;
}

// Lines end at LF, with one CR before it dropped; a lone CR does not end a line. The loop stops
// when start reaches the end, so "a\r\n" gives one line and an empty text gives none.
IniFile IniFile::fromText(const QString &text)
{
    IniFile f;
    bool inside = false;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype nl = text.indexOf(u'\n', start);
        const qsizetype next = nl < 0 ? n : nl + 1;
        if (nl < 0)
            nl = n;
        qsizetype end = nl;
        if (end > start && text[end - 1] == u'\r')
            --end;
        Line line = parseLine(text.mid(start, end - start), inside);
        if (line.kind == Kind::Section)
            inside = true;
        f.m_lines.append(std::move(line));
        start = next;
    }
    return f;
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    return fromText(decodeText(bytes));
}

bool IniFile::load(const QString &path)
{
    QFile file(path);
    // A failed load leaves an empty document, so later setters build the file from nothing.
    if (!file.open(QIODevice::ReadOnly)) {
        *this = IniFile();
        return false;
    }
    *this = fromBytes(file.readAll());
    return true;
}

bool IniFile::save(const QString &path)
{
    // The modified flag is cleared only once the new file is committed.
    if (!writeFileAtomic(path, toBytes()))
        return false;
    m_modified = false;
    return true;
}

// Every line, the last one included, ends with CRLF; the +2 per line covers it in the reservation.
QString IniFile::toText() const
{
    QString out;
    qsizetype size = 0;
    for (const Line &l : m_lines)
        size += l.text.size() + 2;
    out.reserve(size);
    for (const Line &l : m_lines) {
        out += l.text;
        out += QLatin1String("\r\n");
    }
    return out;
}

QByteArray IniFile::toBytes() const
{
    return toText().toUtf8();
}

// With duplicate headers only the first one is ever read or changed by the lookups.
qsizetype IniFile::findSection(const QString &folded) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && m_lines[i].folded == folded)
            return i;
    }
    return -1;
}

// Returns the index of the next header, or the line count, and this end is exclusive.
qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype header, const QString &folded) const
{
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Kind::Key && m_lines[i].folded == folded)
            return i;
    }
    return -1;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section.toCaseFolded()) >= 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return find(section, key).has_value();
}

std::optional<QString> IniFile::find(const QString &section, const QString &key) const
{
    const qsizetype header = findSection(section.toCaseFolded());
    if (header < 0)
        return std::nullopt;
    const qsizetype k = findKey(header, key.toCaseFolded());
    if (k < 0)
        return std::nullopt;
    const Line &l = m_lines[k];
    // The value is everything after the first "=", so "a=b=c" gives "b=c".
    return unquoteValue(l.text.mid(l.valueStart));
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    // A key that is present with an empty value gives the empty text, not the default.
    return find(section, key).value_or(defaultValue);
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    const auto v = find(section, key);
    // A key that is present but not numeric also gives the default.
    return v ? toInt(*v, defaultValue) : defaultValue;
}

bool IniFile::boolValue(const QString &section, const QString &key, bool defaultValue) const
{
    const auto v = find(section, key);
    return v ? toBool(*v, defaultValue) : defaultValue;
}

QStringList IniFile::listValue(const QString &section, const QString &key) const
{
    return splitList(value(section, key));
}

QList<int> IniFile::intListValue(const QString &section, const QString &key) const
{
    return splitIntList(value(section, key));
}

// Each section is listed once, under the spelling of its first header.
QStringList IniFile::sectionNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line &l : m_lines) {
        if (l.kind == Kind::Section && !seen.contains(l.folded)) {
            seen.insert(l.folded);
            names.append(l.name);
        }
    }
    return names;
}

QStringList IniFile::keyNames(const QString &section) const
{
    QStringList names;
    const qsizetype header = findSection(section.toCaseFolded());
    if (header < 0)
        return names;
    QSet<QString> seen;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line &l = m_lines[i];
        if (l.kind == Kind::Key && !seen.contains(l.folded)) {
            seen.insert(l.folded);
            names.append(l.name);
        }
    }
    return names;
}

// The value is folded to one line. The flag is set only when a line's text actually changes:
// setting 5 on "key = 5" rewrites it as "key=5", which counts as a change.
void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString v = singleLine(value);
    const qsizetype header = findSection(section.toCaseFolded());
    if (header < 0) {
        // A new section goes at the very end, after any blank lines there.
        const QString name = singleLine(section);
        m_lines.append(parseLine(u'[' + name + u']', true));
        m_lines.append(parseLine(singleLine(key) + u'=' + v, true));
        m_modified = true;
        return;
    }
    const qsizetype k = findKey(header, key.toCaseFolded());
    if (k >= 0) {
        // The key keeps its spelling from the file; only its value changes.
        Line &l = m_lines[k];
        const QString text = l.name + u'=' + v;
        if (l.text != text) {
            l = parseLine(text, true);
            m_modified = true;
        }
        return;
    }
    // After the section's last non-blank line, so the blank lines that
    // separate it from the next section stay below the new key.
    qsizetype at = sectionEnd(header);
    // The loop never moves above the line after the header. With [S], a=1, a blank line and [T],
    // sectionEnd is 3 and at becomes 2, so the new key goes in before the blank.
    while (at > header + 1 && trimBlanks(m_lines[at - 1].text).isEmpty())
        --at;
    m_lines.insert(at, parseLine(singleLine(key) + u'=' + v, true));
    m_modified = true;
}

void IniFile::setInt(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::setBool(const QString &section, const QString &key, bool value)
{
    setValue(section, key, fromBool(value));
}

void IniFile::setList(const QString &section, const QString &key, const QStringList &entries)
{
    setValue(section, key, joinList(entries));
}

void IniFile::setIntList(const QString &section, const QString &key, const QList<int> &entries)
{
    setValue(section, key, joinIntList(entries));
}

bool IniFile::removeKey(const QString &section, const QString &key)
{
    const qsizetype header = findSection(section.toCaseFolded());
    if (header < 0)
        return false;
    const qsizetype k = findKey(header, key.toCaseFolded());
    if (k < 0)
        return false;
    // Only the first matching line goes; a duplicate key further down the section then becomes the
    // one find returns.
    m_lines.removeAt(k);
    m_modified = true;
    return true;
}

bool IniFile::eraseSection(const QString &section)
{
    // Every occurrence goes: were only the first one erased, a forgotten
    // duplicate further down would take its place and bring old keys back
    // into a section that the caller is about to write anew.
    const QString folded = section.toCaseFolded();
    bool erased = false;
    // The search starts again from the top after each removal, because removing lines shifts the
    // indexes.
    for (qsizetype header = findSection(folded); header >= 0; header = findSection(folded)) {
        // Removes the header together with every line up to the next header.
        m_lines.remove(header, sectionEnd(header) - header);
        erased = true;
    }
    if (erased)
        m_modified = true;
    return erased;
}

} // namespace ini
