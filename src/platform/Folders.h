// Well-known folders. Every result ends with "/" (empty when the folder cannot
// be named). Each one can be redirected by an environment variable so that
// tests and portable runs never touch the user's real home.
#pragma once

#include <QString>

namespace platform {

// Writable program-data folder (config.ini, Stuff/, ocx/, log/, help):
// $GLIMMORA_HOME; else the executable's folder when it holds "Stuff/";
// else $XDG_DATA_HOME/glimmora/, seeded once from the installed data.
QString appFolder();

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
