// ProjectDocument: the ".qvp" project file that the maker edits and every
// built saver plays (as its copy "config.dat").
//
// A project is an INI file (see IniFile.h for the reading and writing rules)
// whose sections each belong to one page of the maker. This unit adds what
// is particular to projects: the header comment of a new project, colour,
// font and play-list values, and the snapshot that lies beside an open
// project and holds it as it was last saved.
#pragma once

#include "BuildSettings.h"
#include "IniFile.h"
#include "ShareFontUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace project {

inline const QString FileExtension = QStringLiteral(".qvp");
inline const QString SnapshotSuffix = QStringLiteral(".tmp");

namespace section {
inline const QString General = QStringLiteral("General");
inline const QString Media = QStringLiteral("Media");
inline const QString Music = QStringLiteral("Music");
inline const QString Options = QStringLiteral("Options");
inline const QString Preview = QStringLiteral("Preview");
inline const QString PictureText = QStringLiteral("PictureText");
inline const QString PnlMain = QStringLiteral("PnlMain");
inline const QString Install = QStringLiteral("Install");
inline const QString IsEdit = QStringLiteral("IsEdit");
} // namespace section

// What the General page shows for a key that the section lacks.
namespace general_default {
inline const QString Icon = QStringLiteral("Default");
inline const QString Title = build::ProductName;
// Left empty on purpose: a made-up author name would end up in installers
// of authors who never noticed the field.
inline const QString Author = QString();
inline const QString Version = QStringLiteral("v1.00");
inline const QString WebSite = build::MakerWebAddress;
inline const QString Copyright = build::MakerWebAddress;
inline const QString Description = build::ProductName;
} // namespace general_default

// Placeholder texts of the "Install" section: the installer's built-in pictures.
namespace install_default {
inline const QString Icon = QStringLiteral("Default ICON");
inline const QString LeftImage = QStringLiteral("Default Left Image");
inline const QString HeaderImage = QStringLiteral("Default Header Image");
} // namespace install_default

// --- New project ---------------------------------------------------------------

// The nine lines (CR LF ended) that open a new project, before any section.
QByteArray headerComment();
// Writes path afresh with only the header comment, replacing any file there.
bool createNewProject(const QString &path);

// --- Snapshot ---------------------------------------------------------------------
// The snapshot is a byte copy of the project as last saved; declining to save
// copies it back. Every copy that overwrites a file goes through a temporary
// file and a rename, so a failed copy leaves the old file whole. All return
// false on failure; the shell ignores failures, as copies fail silently.

// The project path with ".tmp" appended ("Rain.qvp" -> "Rain.qvp.tmp").
QString snapshotPath(const QString &projectPath);
// After every save: the project is copied over its snapshot.
bool commitSnapshot(const QString &projectPath);
// On open: the project is copied to its snapshot only when none exists, so
// a snapshot left by a run that did not end normally keeps that run's
// changes unsaved. True when a snapshot was made.
bool ensureSnapshotOnOpen(const QString &projectPath);
// Declined save prompt or unexpected error: the snapshot is copied over the
// project and then deleted. When there is no snapshot, or the copy fails,
// project and snapshot stay as they are and the result is false.
bool restoreSnapshot(const QString &projectPath);
// Closing the project: the snapshot is deleted. True when it no longer exists.
bool dropSnapshot(const QString &projectPath);

// Byte copy of from over to (atomic replace). False when from cannot be read
// or to cannot be written.
bool copyFileAtomic(const QString &from, const QString &to);

// --- Values --------------------------------------------------------------------

// How many entries the numbered list of a section has: its "Number", held to
// the number of keys the section has (a list cannot have more entries), so a
// damaged or hostile "Number=2147483647" costs nothing. Every reader of a
// count goes through it.
int listCount(const ini::IniFile &file, const QString &sectionName);

struct MediaEntry
{
    QString path;
    QString caption;
    bool operator==(const MediaEntry &) const = default;
};

class ProjectDocument : public ini::IniFile
{
public:
    ProjectDocument() = default;
    // Loads path; a missing file gives an empty document bound to path.
    explicit ProjectDocument(const QString &path);

    const QString &path() const { return m_path; }
    bool reload();
    using ini::IniFile::save;
    // Writes the document back to its path when it was changed. True when
    // nothing needed writing or the write succeeded.
    bool save();

    // Colour text: a table name in any letter case or a number; a missing or
    // unreadable value gives the default.
    ShareFontUnit::TColor colorValue(const QString &section, const QString &key,
                                     ShareFontUnit::TColor defaultValue) const;
    void setColor(const QString &section, const QString &key, ShareFontUnit::TColor color);

    // Font text: sets font from the key and returns true; a missing or
    // unreadable value leaves font exactly as it was and returns false.
    bool readFont(const QString &section, const QString &key, ShareFontUnit::Font &font) const;
    void setFont(const QString &section, const QString &key, const ShareFontUnit::Font &font);

    // The play list: exactly the entries below "Number"; keys with higher
    // numbers, left from a longer list, are not read.
    QList<MediaEntry> media() const;
    // Writes "Number" and then each entry's "Item"/"ItemCaption" in order.
    // Surplus keys of an earlier, longer list stay in the file unread.
    void setMedia(const QList<MediaEntry> &entries);
    // Paths of the "Music" section (same numbering, no captions).
    QStringList music() const;

private:
    QString m_path;
};

} // namespace project
