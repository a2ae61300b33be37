/*
 * Project-file helpers: a new file holding only the header comment, a snapshot beside the project
 * that bytes are copied to and from, and typed values on top of the INI layer. Every write that
 * replaces a file goes through ini::writeFileAtomic, so a failure leaves the previous file whole.
 * ProjectDocument binds an IniFile to one path: the constructor and reload load it, save writes it
 * back only when something changed, and colour, font and list values convert between text and
 * their types over find and setValue.
 */
#include "ProjectDocument.h"
#include "ShowOptions.h"

#include <QFile>
#include <QFileInfo>

namespace project {

// --- New project ---------------------------------------------------------------

QByteArray headerComment()
{
    // Nine lines: a ";" rule of 59 characters, five "; Name: value" lines, a plain rule of 59 "=",
    // and two empty lines that leave a gap before the first section.
    const QString lines[] = {
        u';' + QString(58, u'='),
        QStringLiteral("; Software: ") + build::ProductName,
        QStringLiteral("; Version : ") + build::ProductVersion,
        QStringLiteral("; producer: ") + build::Producer,
        QStringLiteral("; Homepage: ") + build::HomePage,
        QStringLiteral("; HomeMail: ") + build::HomeMail,
        QString(59, u'='),
        QString(),
        QString(),
    };
    QByteArray out;
    for (const QString &line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

bool createNewProject(const QString &path)
{
    return ini::writeFileAtomic(path, headerComment());
}

// --- Snapshot ---------------------------------------------------------------------

QString snapshotPath(const QString &projectPath)
{
    return projectPath + SnapshotSuffix;
}

bool copyFileAtomic(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // readAll can stop short on a read error; checking error() keeps a partial read from being
    // written over the target.
    if (source.error() != QFileDevice::NoError)
        return false;
    return ini::writeFileAtomic(to, bytes);
}

bool commitSnapshot(const QString &projectPath)
{
    return copyFileAtomic(projectPath, snapshotPath(projectPath));
}

bool ensureSnapshotOnOpen(const QString &projectPath)
{
    const QString snapshot = snapshotPath(projectPath);
    // A dangling link counts as present too: it is not ours to replace.
    if (QFileInfo(snapshot).exists() || QFileInfo(snapshot).isSymLink())
        return false;
    return copyFileAtomic(projectPath, snapshot);
}

bool restoreSnapshot(const QString &projectPath)
{
    const QString snapshot = snapshotPath(projectPath);
    // The snapshot is deleted only once it is safely back in place; after a
    // failed copy it is the only saved state left.
    if (!copyFileAtomic(snapshot, projectPath))
        return false;
    // The removal is not checked; a snapshot that survives is kept as it is by the next
    // ensureSnapshotOnOpen.
    QFile::remove(snapshot);
    return true;
}

bool dropSnapshot(const QString &projectPath)
{
    const QString snapshot = snapshotPath(projectPath);
    QFile::remove(snapshot);
    // Judged by the file being gone, so a project that never had a snapshot also gives true.
    return !QFileInfo(snapshot).exists();
}

// --- Values --------------------------------------------------------------------

ProjectDocument::ProjectDocument(const QString &path)
    : m_path(path)
{
    // The load result is not kept: a missing or unreadable file leaves an empty document still
    // bound to path, so a later save creates it.
    load(path);
}

bool ProjectDocument::reload()
{
    return load(m_path);
}

bool ProjectDocument::save()
{
    // An unchanged document is not rewritten; this overload hides IniFile::save(path), which the
    // header's using declaration brings back.
    if (!isModified())
        return true;
    return ini::IniFile::save(m_path);
}

ShareFontUnit::TColor ProjectDocument::colorValue(const QString &section, const QString &key,
                                                  ShareFontUnit::TColor defaultValue) const
{
    const auto text = find(section, key);
    ShareFontUnit::TColor color = defaultValue;
    // Whatever TryTextToColor left in color on failure is discarded and the default returned
    // instead.
    if (!text || !ShareFontUnit::TryTextToColor(*text, color))
        return defaultValue;
    return color;
}

void ProjectDocument::setColor(const QString &section, const QString &key,
                               ShareFontUnit::TColor color)
{
    setValue(section, key, ShareFontUnit::ColorToText(color));
}

bool ProjectDocument::readFont(const QString &section, const QString &key,
                               ShareFontUnit::Font &font) const
{
    const auto text = find(section, key);
    if (!text || text->isEmpty())
        return false;
    // Read into a copy: the codec sets field after field and stops at a bad
    // one, and a half-applied font is worse than the one the caller had.
    ShareFontUnit::Font read = font;
    try {
        ShareFontUnit::TextToFont(*text, read);
    } catch (const ShareFontUnit::ConvertError &) {
        return false;
    }
    font = read;
    return true;
}

void ProjectDocument::setFont(const QString &section, const QString &key,
                              const ShareFontUnit::Font &font)
{
    setValue(section, key, ShareFontUnit::FontToText(font));
}

int listCount(const ini::IniFile &file, const QString &sectionName)
{
    const int number = file.intValue(sectionName, QStringLiteral("Number"), 0);
    if (number <= 0)
        return 0;
    // keyNames counts every key, "Number" included: Number=5 with Item0..Item2 present gives
    // min(5, 4) = 4; a zero, negative or unreadable Number gives 0.
    return int(qMin<qsizetype>(number, file.keyNames(sectionName).size()));
}

QList<MediaEntry> ProjectDocument::media() const
{
    return readMedia(*this);
}

void ProjectDocument::setMedia(const QList<MediaEntry> &entries)
{
    // Number goes first so that in a new section it precedes the items, which are then replaced in
    // place or appended after it.
    setInt(section::Media, QStringLiteral("Number"), int(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        setValue(section::Media, itemKey(int(i)), entries[i].path);
        setValue(section::Media, itemCaptionKey(int(i)), entries[i].caption);
    }
}

QStringList ProjectDocument::music() const
{
    QStringList paths;
    const int n = listCount(*this, section::Music);
    // A missing item reads as an empty string, so the list always has exactly listCount entries.
    for (int i = 0; i < n; ++i)
        paths.append(value(section::Music, QStringLiteral("Item") + QString::number(i)));
    return paths;
}

} // namespace project
