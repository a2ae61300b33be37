/*
 * Registers a document type with the desktop for the current user. registerFileType checks the
 * required fields, derives the MIME type, then writes the shared-mime-info package, writes the
 * .desktop entry, sets the default in mimeapps.list and finally runs the cache tools it can find.
 * Every file goes through writeFile, so each one is replaced whole or not at all. The file names,
 * the desktop id and the MIME type all come from the class name, so changing how any one of them
 * is built breaks the link between the others.
 */
#include "FileTypes.h"

#include "Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace platform {

namespace {

// For "QVPProject" this gives "glimmora-qvpproject". The same id names the package file, the
// .desktop file and the desktop id written to mimeapps.list, so all three stay in step.
QString classId(const QString &className)
{
    return QStringLiteral("glimmora-") + className.toLower();
}

// Escapes for a string value of a desktop key file.
QString keyFileEscape(const QString &value)
{
    // Only the backslash and the three control characters are escaped; for example a value holding
    // a backslash gets two of them.
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // A failure of mkpath is not checked here; opening the file then fails instead.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it over the path on commit, so a failed
    // write leaves the old file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    // commit() also reports a write() that failed, which is why the write's own result is not
    // checked.
    return file.commit();
}

QByteArray mimePackage(const QString &mimeType, const QString &description, const QString &extension)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("mime-info"));
    // Only the root element is placed in the shared-mime-info namespace; the child elements
    // inherit it.
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), mimeType);
    w.writeTextElement(QStringLiteral("comment"), description);
    w.writeEmptyElement(QStringLiteral("glob"));
    // Globs match without regard to case unless told otherwise, as ".QVP" does
    // on the system the documents come from.
    w.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*") + extension.toLower());
    // Closes mime-type and then mime-info; the empty glob element needs no end call of its own.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// Name falls back to the class name when there is no description.
QByteArray desktopEntry(const FileTypeRegistration &r, const QString &mimeType)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + keyFileEscape(r.description.isEmpty() ? r.className : r.description) + u'\n';
    // The order matters. The path is quoted for Exec first, and then the whole value is escaped
    // for the key file, which doubles each backslash again. For example, /opt/a b/prog becomes
    // Exec="/opt/a b/prog" %f.
    text += QStringLiteral("Exec=") + keyFileEscape(desktopExecQuote(r.programPath) + QStringLiteral(" %f")) + u'\n';
    if (!r.iconPath.isEmpty())
        text += QStringLiteral("Icon=") + keyFileEscape(r.iconPath) + u'\n';
    text += QStringLiteral("MimeType=") + mimeType + QStringLiteral(";\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    return text.toUtf8();
}

// Makes desktopId the default application for mimeType in mimeapps.list,
// keeping every other line of the file as it is.
bool setDefaultApplication(const QString &mimeType, const QString &desktopId)
{
    // When the file cannot be read, it counts as empty, and a new file is written.
    const QString path = xdgConfigHome() + QStringLiteral("/mimeapps.list");
    QStringList lines;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        lines = QString::fromUtf8(in.readAll()).split(u'\n');
        in.close();
        // Splitting text that ends in "\n" leaves an empty last item; it is dropped here because
        // the join below adds the newline back.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    const QString section = QStringLiteral("[Default Applications]");
    const QString entry = mimeType + u'=' + desktopId + u';';
    qsizetype sectionAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == section) {
            sectionAt = i;
            break;
        }
    }
    // When the section is missing, a blank separator line is added after any non-blank last line.
    // An empty file becomes "[Default Applications]" followed by the entry.
    if (sectionAt < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << section << entry;
    } else {
        qsizetype end = sectionAt + 1;
        bool replaced = false;
        // The scan stops at the next line starting with "[", which is the next section. Every line
        // with the same key is replaced, so duplicate keys all get the new value.
        for (; end < lines.size() && !lines[end].trimmed().startsWith(u'['); ++end) {
            const QString line = lines[end].trimmed();
            const qsizetype eq = line.indexOf(u'=');
            // eq > 0 skips lines that start with "=". Keys are compared after trimming, with case
            // kept.
            if (eq > 0 && line.left(eq).trimmed() == mimeType) {
                lines[end] = entry;
                replaced = true;
            }
        }
        if (!replaced) {
            // After the section's last non-empty line.
            qsizetype at = end;
            // With the section at 0, "a=b;" at 1, "" at 2 and "[Added Associations]" at 3, end is
            // 3 and at backs up to 2. The entry then goes after "a=b;", and the blank line before
            // the next section is kept.
            while (at > sectionAt + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    return writeFile(path, (lines.join(u'\n') + u'\n').toUtf8());
}

void runIfPresent(const QString &program, const QString &argument)
{
    // findExecutable searches PATH; when the tool is not installed, the call does nothing.
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(exe, {argument});
    // The caches only speed up look-ups; a tool that hangs is left behind.
    if (process.waitForStarted(5000) && !process.waitForFinished(30000))
        process.kill();
    process.waitForFinished(1000);
}

} // namespace

// For example, "QVPProject" gives "application/x-qvpproject".
QString mimeTypeForClass(const QString &className)
{
    return QStringLiteral("application/x-") + className.toLower();
}

QString mimePackagePath(const QString &className)
{
    return xdgDataHome() + QStringLiteral("/mime/packages/") + classId(className) + QStringLiteral(".xml");
}

QString desktopEntryPath(const QString &className)
{
    return xdgDataHome() + QStringLiteral("/applications/") + classId(className) + QStringLiteral(".desktop");
}

// For example, a"b%c becomes "a\"b%%c". The % signs are doubled after quoting, because the quoting
// step never adds one.
QString desktopExecQuote(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // A percent sign would start a field code.
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

bool registerFileType(const FileTypeRegistration &r)
{
    // Description and icon are optional; these three fields are not.
    if (r.extension.isEmpty() || r.programPath.isEmpty() || r.className.isEmpty())
        return false;
    const QString mimeType = mimeTypeForClass(r.className);
    // "qvp" and ".qvp" both become ".qvp".
    const QString extension = r.extension.startsWith(u'.') ? r.extension : u'.' + r.extension;

    bool ok = writeFile(mimePackagePath(r.className), mimePackage(mimeType, r.description, extension));
    // The call comes before "&& ok", so every step runs even after an earlier one failed. The
    // result is false if any step failed.
    ok = writeFile(desktopEntryPath(r.className), desktopEntry(r, mimeType)) && ok;
    ok = setDefaultApplication(mimeType, classId(r.className) + QStringLiteral(".desktop")) && ok;

    // The tools run whatever ok is; their outcome is not part of the result.
    runIfPresent(QStringLiteral("update-mime-database"), xdgDataHome() + QStringLiteral("/mime"));
    runIfPresent(QStringLiteral("update-desktop-database"), xdgDataHome() + QStringLiteral("/applications"));
    return ok;
}

} // namespace platform
