/*
 * Helpers for the text index at the end of a saver or pack. Reading side: an exact positioned read
 * of the index bytes, a split into lines, a UTF-8 decode with a Windows-1252 fallback, bare file
 * names, and strict sizes. Writing side: the same lines joined with CR LF. Entry bytes are copied
 * between devices in bounded chunks.
 */
#include "IndexText.h"

#include <QIODevice>
#include <QStringDecoder>

#include <array>

namespace IndexText {

QList<QByteArray> splitLines(QByteArrayView text)
{
    // Everything from the first zero byte on is dropped before splitting, so "ab\0c\n" yields just
    // "ab".
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text = text.first(zero);

    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.append(text.sliced(start, i - start).toByteArray());
            ++i;
            // A CR directly followed by LF counts as one terminator, so "a\r\n\r\nb" gives "a", ""
            // and "b" rather than an extra empty line per pair.
            if (c == '\r' && i < text.size() && text[i] == '\n')
                ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // Only a non-empty tail after the last terminator becomes a line, so "a\n" gives one line and
    // an empty text gives none.
    if (start < text.size())
        lines.append(text.sliced(start).toByteArray());
    return lines;
}

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five undefined
// positions map to the C1 control of the same number, as Windows itself does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString decodeLine(QByteArrayView line)
{
    // Stateless: each call decodes its line on its own, with no partial sequence carried over from
    // an earlier line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    if (!utf8.hasError())
        return text;

    text.clear();
    text.reserve(line.size());
    for (char ch : line) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes below 0x80 and from 0xA0 up keep their value as the code point; only 0x80 to 0x9F
        // go through the table.
        text.append(b >= 0x80 && b <= 0x9F ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

QByteArray joinLines(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines) {
        text += line.toUtf8();
        text += "\r\n";
    }
    return text;
}

QString bareFileName(const QString &name)
{
    // lastIndexOf gives -1 when a separator is absent, so cut + 1 is 0 and the whole name is kept;
    // "a\\b/c.exe" gives "c.exe".
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const QString bare = name.mid(cut + 1);
    if (bare == u"." || bare == u"..")
        return {};
    return bare;
}

qint64 parseDecimal(QByteArrayView text, qint64 limit)
{
    if (text.isEmpty())
        return -1;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        // The check after each digit stops at the first digit past the limit, so "2147483648"
        // against the qint32 maximum fails on its tenth digit.
        if (value > limit)
            return -1;
    }
    return value;
}

bool readAt(QIODevice &device, qint64 offset, qint64 count, QByteArray &out)
{
    out.clear();
    if (offset < 0 || count < 0 || !device.seek(offset))
        return false;
    out.resize(count);
    qint64 done = 0;
    while (done < count) {
        const qint64 n = device.read(out.data() + done, count - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool copyRange(QIODevice &from, qint64 offset, qint64 count, QIODevice &to)
{
    if (offset < 0 || count < 0 || !from.seek(offset))
        return false;
    // The buffer is never larger than count, so a zero count allocates nothing, reads nothing and
    // returns true.
    QByteArray buffer(static_cast<qsizetype>(std::min(count, kCopyChunk)), Qt::Uninitialized);
    qint64 left = count;
    while (left > 0) {
        const qint64 want = std::min(left, kCopyChunk);
        const qint64 got = from.read(buffer.data(), want);
        if (got <= 0)
            return false;
        if (to.write(buffer.constData(), got) != got)
            return false;
        left -= got;
    }
    return true;
}

} // namespace IndexText
