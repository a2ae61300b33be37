/*
 * Turns installer-script bytes into an InstallerDescription in two stages. ReadInstallerScript
 * reads the file; ParseScript decodes it, splits it into lines, and collects [Setup] "Key=Value"
 * pairs plus the entry lines of every other section, one list per section name with letter case
 * ignored. DescribeInstaller then looks up [Setup] keys and walks [Files], [Tasks], [Icons],
 * [Registry] and [Run] to fill in the description. Each stage stops at the first problem and
 * returns std::nullopt with a one-line message. When the caller passes a null error pointer, the
 * message goes to a local dummy string instead.
 */
#include "ScriptReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace installer {

namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves
// undefined map to the same C1 control as in Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// C0 controls, DEL and the C1 range 0x80..0x9F. Tab counts too, so ParseScript turns tabs into
// blanks before it applies this test.
bool isControl(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); }

QString lineError(int line, const QString &what)
{
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

// "Name: "quoted; value"; Name: plain value" -> fields. Two quotes inside a
// quoted value stand for one.
std::optional<QList<ScriptField>> parseEntryLine(const QString &text, QString *why)
{
    QList<ScriptField> fields;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (pos < n && (text[pos] == u' ' || text[pos] == u'\t'))
            ++pos;
    };
    while (true) {
        skipBlanks();
        if (pos >= n)
            break;
        // Both searches run to the end of the line. If a ";" comes before the next ":", that field
        // has no "Name:" part; "Source: a; Flags" fails on "Flags" this way.
        const qsizetype colon = text.indexOf(u':', pos);
        const qsizetype semicolon = text.indexOf(u';', pos);
        if (colon < 0 || (semicolon >= 0 && semicolon < colon)) {
            *why = QStringLiteral("a field without \"Name:\"");
            return std::nullopt;
        }
        ScriptField field;
        field.name = text.mid(pos, colon - pos).trimmed();
        if (field.name.isEmpty()) {
            *why = QStringLiteral("a field without a name");
            return std::nullopt;
        }
        // QChar::isLetterOrNumber also accepts non-ASCII letters and digits, not just ASCII ones.
        for (QChar c : field.name) {
            if (!c.isLetterOrNumber()) {
                *why = QStringLiteral("a field name with other characters than letters and digits");
                return std::nullopt;
            }
        }
        pos = colon + 1;
        skipBlanks();
        if (pos < n && text[pos] == u'"') {
            // The maker writes titles into quoted values as they are, without
            // doubling their quotes: a quote ends the value only where the
            // field's ";" or the line end follows it.
            ++pos;
            bool closed = false;
            while (pos < n) {
                // A doubled quote is checked first, so "" always yields one quote and never ends
                // the value. A single quote ends the value only if blanks and then ";" or the line
                // end follow it. For example, Name: "Say "Hi" now"; Flags: x gives the value Say
                // "Hi" now.
                if (text[pos] == u'"') {
                    if (pos + 1 < n && text[pos + 1] == u'"') {
                        field.value += u'"';
                        pos += 2;
                        continue;
                    }
                    qsizetype after = pos + 1;
                    while (after < n && (text[after] == u' ' || text[after] == u'\t'))
                        ++after;
                    if (after >= n || text[after] == u';') {
                        // pos now stands on the ";" or at the line end, and the check below steps
                        // over the ";".
                        pos = after;
                        closed = true;
                        break;
                    }
                }
                field.value += text[pos++];
            }
            if (!closed) {
                *why = QStringLiteral("a quoted value without its closing quote");
                return std::nullopt;
            }
        } else {
            // An unquoted value ends at the first ";" with no escaping, so it can never contain
            // ";".
            const qsizetype end = semicolon < 0 ? n : semicolon;
            field.value = text.mid(pos, end - pos).trimmed();
            pos = end;
        }
        if (pos < n)
            ++pos; // the ";"
        // The length is measured after doubled quotes have become single ones.
        if (field.value.size() > kMaxValueLength) {
            *why = QStringLiteral("a value longer than %1 characters").arg(kMaxValueLength);
            return std::nullopt;
        }
        fields << field;
        // The check runs after the append, so the line fails on its 33rd field.
        if (fields.size() > kMaxFieldsPerLine) {
            *why = QStringLiteral("more than %1 fields").arg(kMaxFieldsPerLine);
            return std::nullopt;
        }
    }
    return fields;
}

QString unquote(const QString &raw)
{
    // Only one pair of quotes is removed, and only when the trimmed text both starts and ends with
    // one. Inner quotes stay, and a lone quote is returned as it is.
    const QString t = raw.trimmed();
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        return t.mid(1, t.size() - 2);
    return t;
}

bool hasWildcard(const QString &path) { return path.contains(u'*') || path.contains(u'?'); }

// "{group}\Name" -> "Name" (after the last backslash) when the text starts with `prefix`.
std::optional<QString> linkName(const QString &name, const QString &prefix)
{
    // The prefix match ignores letter case. The result may be an empty string, and callers test
    // for that.
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    QString rest = name.mid(prefix.size());
    // "{cm:UninstallProgram,Title}" holds a comma and may hold backslashes of
    // its own; everything else names a link in (possibly) a sub-folder.
    static const QString uninstall = QStringLiteral("{cm:UninstallProgram,");
    // For example "{group}\{cm:UninstallProgram,Rain Drops}" gives "Uninstall Rain Drops".
    if (rest.startsWith(uninstall, Qt::CaseInsensitive) && rest.endsWith(u'}'))
        return QStringLiteral("Uninstall ") + rest.mid(uninstall.size(), rest.size() - uninstall.size() - 1).trimmed();
    // section(-1) keeps the text after the last backslash, so "{group}\Sub\Rain" gives "Rain".
    // Text without a backslash is kept whole.
    rest = rest.section(u'\\', -1).trimmed();
    return rest;
}

} // namespace

QString ScriptEntry::value(const QString &name) const
{
    // Returns the first match. An absent field and an empty value both give an empty string; use
    // has() to tell them apart.
    for (const ScriptField &f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.value;
    return QString();
}

bool ScriptEntry::has(const QString &name) const
{
    for (const ScriptField &f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString Script::setupValue(const QString &key) const
{
    for (const ScriptField &f : setup)
        if (f.name.compare(key, Qt::CaseInsensitive) == 0)
            return f.value;
    return QString();
}

bool Script::hasSetup(const QString &key) const
{
    for (const ScriptField &f : setup)
        if (f.name.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<ScriptEntry> Script::section(const QString &name) const
{
    QList<ScriptEntry> all;
    // ParseScript never stores two sections whose names differ only in case, so a parsed script
    // has at most one match here. A section that is missing gives an empty list.
    for (const auto &s : sections)
        if (s.first.compare(name, Qt::CaseInsensitive) == 0)
            all << s.second;
    return all;
}

QString DecodeScriptText(const QByteArray &bytes)
{
    // The decoder is stateless, so an incomplete sequence at the end of the data counts as an
    // error, and hasError() covers the whole input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // The byte-order mark is dropped only on this UTF-8 path.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QString latin;
    // Each byte becomes exactly one UTF-16 unit. Bytes below 0x80 and from 0xA0 up keep their
    // Latin-1 code point, and only 0x80..0x9F go through the table.
    latin.resize(bytes.size());
    QChar *d = latin.data();
    for (const char ch : bytes) {
        const uchar b = uchar(ch);
        *d++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return latin;
}

std::optional<Script> ParseScript(const QByteArray &bytes, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    // ReadInstallerScript hands over up to one byte more than this limit, so an oversized file is
    // caught here.
    if (bytes.size() > kMaxScriptBytes) {
        err = QStringLiteral("the script is larger than %1 KiB").arg(kMaxScriptBytes / 1024);
        return std::nullopt;
    }
    if (bytes.contains('\0')) {
        err = QStringLiteral("the script is not a text file (it holds NUL bytes)");
        return std::nullopt;
    }
    const QString text = DecodeScriptText(bytes);
    // The element after a final LF counts as a line too: "a\n" splits into two lines.
    QStringList lines = text.split(u'\n');
    if (lines.size() > kMaxScriptLines) {
        err = QStringLiteral("the script has more than %1 lines").arg(kMaxScriptLines);
        return std::nullopt;
    }

    Script script;
    QString current; // the section being read; empty before the first one
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        QString line = lines[i];
        // Only the CR of a CRLF pair is removed. A CR anywhere else fails the control-character
        // check below.
        if (line.endsWith(u'\r'))
            line.chop(1);
        for (QChar &c : line) {
            if (c == u'\t')
                c = u' ';
            else if (isControl(c)) {
                err = lineError(number, QStringLiteral("a control character"));
                return std::nullopt;
            }
        }
        const QString trimmed = line.trimmed();
        // Lines starting with ";" are comments.
        if (trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        if (trimmed.startsWith(u'[')) {
            // "[]" is too short to pass this check.
            if (!trimmed.endsWith(u']') || trimmed.size() < 3) {
                err = lineError(number, QStringLiteral("a damaged section header"));
                return std::nullopt;
            }
            current = trimmed.mid(1, trimmed.size() - 2).trimmed();
            inSection = true;
            // [Setup] is never added to sections. A repeated header reuses the list from the first
            // one, so entries under both headers join one list, kept under the first spelling of
            // the name.
            if (current.compare(QStringLiteral("Setup"), Qt::CaseInsensitive) != 0) {
                bool found = false;
                for (const auto &s : std::as_const(script.sections))
                    found = found || s.first.compare(current, Qt::CaseInsensitive) == 0;
                if (!found)
                    script.sections.append({current, {}});
            }
            continue;
        }
        // The flag, not the section name, says whether a header has been seen.
        if (!inSection) {
            err = lineError(number, QStringLiteral("text before the first section"));
            return std::nullopt;
        }
        if (current.compare(QStringLiteral("Setup"), Qt::CaseInsensitive) == 0) {
            const qsizetype eq = trimmed.indexOf(u'=');
            // Rejects lines without "=" and lines with an empty key, such as "=x". Repeated keys
            // are all kept, and setupValue returns the first one.
            if (eq <= 0) {
                err = lineError(number, QStringLiteral("a [Setup] line without \"Key=Value\""));
                return std::nullopt;
            }
            ScriptField field{trimmed.left(eq).trimmed(), unquote(trimmed.mid(eq + 1))};
            if (field.value.size() > kMaxValueLength) {
                err = lineError(number, QStringLiteral("a value longer than %1 characters").arg(kMaxValueLength));
                return std::nullopt;
            }
            script.setup << field;
            continue;
        }
        QString why;
        const auto fields = parseEntryLine(trimmed, &why);
        if (!fields) {
            err = lineError(number, why);
            return std::nullopt;
        }
        // The header code has already added this section, so the loop finds it.
        for (auto &s : script.sections) {
            if (s.first.compare(current, Qt::CaseInsensitive) == 0) {
                s.second.append(ScriptEntry{number, *fields});
                break;
            }
        }
    }
    return script;
}

QString SafeFileName(const QString &text, const QString &fallback)
{
    QString name;
    for (QChar c : text) {
        // For example "../x" becomes ".._x" here and "_x" once the leading dots are stripped.
        if (c == u'/' || c == u'\\')
            name += u'_';
        else if (!isControl(c))
            name += c;
    }
    name = name.trimmed();
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    // The limit counts UTF-16 units, not characters.
    if (name.size() > 100)
        name = name.left(100).trimmed();
    // A cut through a surrogate pair leaves half a character.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name.isEmpty() ? fallback : name;
}

QString ScriptPath(const QString &value, const QString &scriptDir)
{
    QString path = value.trimmed();
    path.replace(u'\\', u'/');
    // An empty value gives an empty path, which is how optional files such as LicenseFile stay
    // empty.
    if (path.isEmpty())
        return QString();
    // absoluteFilePath leaves absolute paths alone, and cleanPath collapses "..". For example
    // "..\out" with scriptDir "/home/p/script" gives "/home/p/out".
    return QDir::cleanPath(QDir(scriptDir).absoluteFilePath(path));
}

QString InstallerDescription::installerPath() const
{
    return QDir(outputDir).filePath(outputBaseName + QStringLiteral(".run"));
}

std::optional<InstallerDescription> DescribeInstaller(const Script &script, const QString &scriptDir, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    InstallerDescription d;

    d.appName = script.setupValue(QStringLiteral("AppName")).trimmed();
    if (d.appName.isEmpty()) {
        err = QStringLiteral("the script names no AppName in [Setup]");
        return std::nullopt;
    }
    if (d.appName.size() > 200) {
        err = QStringLiteral("the AppName is longer than 200 characters");
        return std::nullopt;
    }
    // If AppVerName is missing, the version text falls back to AppName; a missing group name does
    // the same below.
    d.versionText = script.setupValue(QStringLiteral("AppVerName")).trimmed();
    if (d.versionText.isEmpty())
        d.versionText = d.appName;
    d.publisher = script.setupValue(QStringLiteral("AppPublisher")).trimmed();
    d.publisherUrl = script.setupValue(QStringLiteral("AppPublisherURL")).trimmed();
    d.groupName = script.setupValue(QStringLiteral("DefaultGroupName")).trimmed();
    if (d.groupName.isEmpty())
        d.groupName = d.appName;

    const QString outputDir = script.setupValue(QStringLiteral("OutputDir"));
    // The raw value is tested because ScriptPath would return an empty path for it anyway.
    if (outputDir.trimmed().isEmpty()) {
        err = QStringLiteral("the script names no OutputDir in [Setup]");
        return std::nullopt;
    }
    d.outputDir = ScriptPath(outputDir, scriptDir);
    d.outputBaseName = SafeFileName(script.setupValue(QStringLiteral("OutputBaseFilename")), QStringLiteral("setup"));
    d.licenseFile = ScriptPath(script.setupValue(QStringLiteral("LicenseFile")), scriptDir);
    d.iconFile = ScriptPath(script.setupValue(QStringLiteral("SetupIconFile")), scriptDir);
    // An AppName made up only of dots, blanks or control characters gives "Screen Saver.scr".
    d.installName = SafeFileName(d.appName, QStringLiteral("Screen Saver")) + QStringLiteral(".scr");

    for (const ScriptEntry &e : script.section(QStringLiteral("Files"))) {
        const QString source = e.value(QStringLiteral("Source"));
        if (source.trimmed().isEmpty()) {
            err = lineError(e.line, QStringLiteral("a [Files] entry without Source"));
            return std::nullopt;
        }
        if (hasWildcard(source)) {
            err = lineError(e.line, QStringLiteral("wildcards in Source are not supported"));
            return std::nullopt;
        }
        const QString path = ScriptPath(source, scriptDir);
        // The ".scr" test ignores letter case and decides the saver's role. Other files are
        // compared by resolved path, so the licence file and repeated sources are not carried
        // twice.
        if (path.endsWith(QStringLiteral(".scr"), Qt::CaseInsensitive)) {
            if (!d.saverSource.isEmpty()) {
                err = lineError(e.line, QStringLiteral("a second saver; an installer carries one"));
                return std::nullopt;
            }
            d.saverSource = path;
        } else if (path != d.licenseFile && !d.extraFiles.contains(path)) {
            d.extraFiles << path;
            // The count is checked after the append, so the 65th file fails.
            if (d.extraFiles.size() > kMaxExtraFiles) {
                err = lineError(e.line, QStringLiteral("more than %1 files besides the saver").arg(kMaxExtraFiles));
                return std::nullopt;
            }
        }
    }
    if (d.saverSource.isEmpty()) {
        // This check runs after the whole loop, so the saver may be listed at any position in
        // [Files].
        err = QStringLiteral("the script installs no saver (a .scr file in [Files])");
        return std::nullopt;
    }

    // The desktop task: offered, ticked unless its flags say "unchecked".
    bool desktopTaskTicked = true;
    for (const ScriptEntry &e : script.section(QStringLiteral("Tasks"))) {
        // If several entries are named desktopicon, the last one decides. "unchecked" is matched
        // anywhere in Flags, ignoring case.
        if (e.value(QStringLiteral("Name")).compare(QStringLiteral("desktopicon"), Qt::CaseInsensitive) == 0)
            desktopTaskTicked = !e.value(QStringLiteral("Flags")).contains(QStringLiteral("unchecked"), Qt::CaseInsensitive);
    }

    for (const ScriptEntry &e : script.section(QStringLiteral("Icons"))) {
        const QString name = e.value(QStringLiteral("Name")).trimmed();
        const QString target = e.value(QStringLiteral("Filename")).trimmed();
        const bool uninstaller = target.compare(QStringLiteral("{uninstallexe}"), Qt::CaseInsensitive) == 0;
        const bool saver = target.endsWith(QStringLiteral(".scr"), Qt::CaseInsensitive);
        if (!uninstaller && !saver)
            continue; // links to other programs are not ours to make
        // A {group} link becomes a menu entry whether it points at the saver or the uninstaller. A
        // desktop link counts only for the saver, and a later desktop link replaces an earlier
        // one.
        if (const auto shown = linkName(name, QStringLiteral("{group}\\")); shown && !shown->isEmpty()) {
            d.menuEntries << MenuEntry{*shown, uninstaller};
        } else if (const auto desk = linkName(name, QStringLiteral("{userdesktop}\\")); desk && !desk->isEmpty() && saver) {
            d.desktopShortcut = true;
            d.desktopShortcutName = *desk;
            // A desktop link with a Tasks field follows the task's tick; one without is always
            // ticked.
            d.desktopShortcutDefault = e.has(QStringLiteral("Tasks")) ? desktopTaskTicked : true;
        }
    }

    for (const ScriptEntry &e : script.section(QStringLiteral("Registry"))) {
        // Any matching entry is enough, whatever its other fields hold.
        if (e.value(QStringLiteral("ValueName")).compare(QStringLiteral("SCRNSAVE.EXE"), Qt::CaseInsensitive) == 0)
            d.selectSaver = true;
    }
    for (const ScriptEntry &e : script.section(QStringLiteral("Run"))) {
        if (e.value(QStringLiteral("Parameters")).contains(QStringLiteral("InstallScreenSaver"), Qt::CaseInsensitive))
            d.offerSettings = true;
    }
    return d;
}

std::optional<InstallerDescription> ReadInstallerScript(const QString &scriptPath, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        // For example: cannot read the script /p/setup.iss: No such file or directory.
        err = QStringLiteral("cannot read the script %1: %2").arg(scriptPath, file.errorString());
        return std::nullopt;
    }
    // One byte more than allowed tells an oversized script without reading it all.
    const QByteArray bytes = file.read(kMaxScriptBytes + 1);
    const auto script = ParseScript(bytes, &err);
    if (!script)
        return std::nullopt;
    // Relative paths resolve against the script's own absolute folder, not the current working
    // directory.
    return DescribeInstaller(*script, QFileInfo(scriptPath).absolutePath(), &err);
}

} // namespace installer
