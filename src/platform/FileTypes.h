// Registering a document type with the desktop (freedesktop shared-mime-info
// plus a .desktop entry that opens it), for the current user only.
#pragma once

#include <QString>

namespace platform {

struct FileTypeRegistration {
    QString extension;   // ".qvp"
    QString className;   // "QVPProject": names the MIME type and the .desktop file
    QString description; // MIME comment and application name
    QString programPath; // program that opens the documents
    QString iconPath;    // optional icon file for the entry
};

// MIME type used for a class name: "application/x-" + lower-case class name.
QString mimeTypeForClass(const QString &className);
// File names written (absolute), for callers and tests.
QString mimePackagePath(const QString &className);
QString desktopEntryPath(const QString &className);

// Writes <XDG_DATA_HOME>/mime/packages/glimmora-<class>.xml,
// <XDG_DATA_HOME>/applications/glimmora-<class>.desktop, makes that entry the
// default for the type in <XDG_CONFIG_HOME>/mimeapps.list, and runs
// update-mime-database / update-desktop-database when they are installed.
// Returns false when a file could not be written; callers may ignore it.
bool registerFileType(const FileTypeRegistration &registration);

// Quotes one argument for the Exec key of a .desktop entry.
QString desktopExecQuote(const QString &argument);

} // namespace platform
