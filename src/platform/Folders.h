// Well-known folders. Every result ends with "/" (empty when the folder cannot
// be named). Each one can be redirected by an environment variable so that
// tests and portable runs never touch the user's real home.
#pragma once

#include <QString>

namespace platform {

// Where the program-data folder comes from.
enum class AppFolderKind {
    Environment,      // $GLIMMORA_HOME
    BesideExecutable, // a portable copy: the executable's folder holds "Stuff/"
    PerUser,          // $XDG_DATA_HOME/glimmora/, seeded from the installed data
};
AppFolderKind appFolderKind();

// Writable program-data folder (config.ini, Stuff/, ocx/, log/, help):
// $GLIMMORA_HOME; else the executable's folder when it holds "Stuff/";
// else $XDG_DATA_HOME/glimmora/ (created when missing). Seeding the per-user
// folder from installedDataFolder() is the program's own step at start.
QString appFolder();

// The program data an installation ships: <executable folder>/../share/glimmora/
// when it holds "Stuff/" (the build tree is laid out the same way); empty
// otherwise.
QString installedDataFolder();

// The user's documents folder, created when missing.
QString documentsFolder();

// Stand-in for the Windows system folder: $GLIMMORA_SYSTEM_DIR or
// $XDG_DATA_HOME/glimmora/system/ (created when missing).
QString systemFolder();

// Stand-in for the Windows folder: $GLIMMORA_WINDOWS_DIR or
// $XDG_DATA_HOME/glimmora/windows/ (created when missing).
QString windowsFolder();

// The temporary folder (QDir::tempPath() + "/").
QString tempFolder();

// $XDG_DATA_HOME, or ~/.local/share when unset or not absolute; no trailing "/".
QString xdgDataHome();

// $XDG_CONFIG_HOME, or ~/.config when unset or not absolute; no trailing "/".
QString xdgConfigHome();

// The running executable's folder, with trailing "/".
QString executableFolder();

} // namespace platform
