// IniFile: the INI (profile) text format that projects and config.ini use.
//
// Reading and writing follow the Windows profile rules, because projects
// travel between the maker and every built saver and must read the same in
// both:
//   - section and key names match without regard to letter case, and the
//     first occurrence of a section or of a key inside it counts;
//   - lines before the first section (the header comment) belong to nothing;
//   - a value is the rest of its line, blanks at both ends dropped and one
//     pair of enclosing quotes (double or single) removed; no escaping;
//   - writing replaces an existing key in place, adds a new key at the end of
//     its section and a new section at the end of the file; every line that
//     no write touches is kept as it was.
//
// Files are written UTF-8 without BOM with CR LF line ends, always through a
// temporary file that is renamed over the target. Reading accepts LF line
// ends and decodes a file that is not valid UTF-8 as Windows-1252.
//
// Load once, change many keys, save once: an IniFile is the batch form. The
// one-shot functions of Share (ReadIniString, WriteIniString, ...) sit on it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ini {

// --- Value texts --------------------------------------------------------------

// The value of a key line as the profile readers see it: blanks at both ends
// dropped, then one pair of matching enclosing quotes removed.
QString unquoteValue(const QString &raw);

// Integer text: optional sign and decimal digits, or "0x"/"0X" and up to eight
// hexadecimal digits (taken as a 32-bit pattern, so "0xFFFFFFFF" is -1).
// Anything else, overflow included, has no value.
std::optional<int> parseInt(const QString &text);
int toInt(const QString &text, int defaultValue);
// Boolean text: an integer as above, not 0 is yes; unreadable text gives the default.
bool toBool(const QString &text, bool defaultValue);
inline QString fromBool(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// List text: every entry followed by ";". Reading takes the text up to each
// ";" as one entry; whatever follows the last ";" is ignored.
QStringList splitList(const QString &text);
QString joinList(const QStringList &entries);
// The entries of a list that are integers (as parseInt); the others are skipped.
QList<int> splitIntList(const QString &text);
QString joinIntList(const QList<int> &entries);

// --- Text file codec ----------------------------------------------------------

// Decodes our text files: UTF-8 (a leading BOM dropped) when the bytes are
// valid UTF-8, Windows-1252 otherwise. wasUtf8 tells which one applied.
QString decodeText(const QByteArray &bytes, bool *wasUtf8 = nullptr);

// Writes bytes to path through a temporary file renamed over the target, so
// a crash or a full disk never leaves half a file. False when it failed.
bool writeFileAtomic(const QString &path, const QByteArray &bytes);

// --- The document ----------------------------------------------------------------

class IniFile
{
public:
    IniFile() = default;

    // Parses text (already decoded); lines may end in CR LF or LF.
    static IniFile fromText(const QString &text);
    static IniFile fromBytes(const QByteArray &bytes);

    // Replaces the content by the file at path. A missing or unreadable file
    // gives an empty document and false (readers then see every default).
    bool load(const QString &path);
    // Writes the whole document to path atomically and clears isModified.
    // False, and nothing changed, when it failed.
    bool save(const QString &path);

    // The document as it would be written: UTF-8, every line ended by CR LF.
    QByteArray toBytes() const;
    QString toText() const;

    // True once a set/remove/erase has changed a line since load, creation or the last save.
    bool isModified() const { return m_modified; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // The value (unquoted, trimmed) or nothing when section or key is absent.
    std::optional<QString> find(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;

    int intValue(const QString &section, const QString &key, int defaultValue) const;
    bool boolValue(const QString &section, const QString &key, bool defaultValue) const;
    QStringList listValue(const QString &section, const QString &key) const;
    QList<int> intListValue(const QString &section, const QString &key) const;

    // Section names (first occurrences, file order, spelled as in the file).
    QStringList sectionNames() const;
    // Key names of the first occurrence of a section (each key once, file order).
    QStringList keyNames(const QString &section) const;

    // Writes one key: replaced in place when present, otherwise added after
    // the last non-blank line of its section, or in a new section at the end
    // of the file. Line breaks in the value are turned into blanks, since
    // the format has no escaping and a raw break would start a new line.
    void setValue(const QString &section, const QString &key, const QString &value);
    void setInt(const QString &section, const QString &key, int value);
    void setBool(const QString &section, const QString &key, bool value);
    void setList(const QString &section, const QString &key, const QStringList &entries);
    void setIntList(const QString &section, const QString &key, const QList<int> &entries);

    // Removes the first occurrence of a key; false when it was absent.
    bool removeKey(const QString &section, const QString &key);
    // Removes the section (header and every line up to the next section).
    // False, and nothing changed, when it does not exist.
    bool eraseSection(const QString &section);

private:
    enum class Kind { Other, Section, Key };
    struct Line
    {
        QString text;
        Kind kind = Kind::Other;
        QString name;   // section or key name as spelled in the file (trimmed)
        QString folded; // name case-folded, for matching
        qsizetype valueStart = 0; // Key: index in text just after "="
    };

    static Line parseLine(const QString &text, bool insideSection);
    qsizetype findSection(const QString &folded) const;  // header index or -1
    qsizetype sectionEnd(qsizetype header) const;         // index after its last line
    qsizetype findKey(qsizetype header, const QString &folded) const;

    QList<Line> m_lines;
    bool m_modified = false;
};

} // namespace ini
