// The program's own files in the user's space: the project folder in the
// documents folder, and the stock files of the program-data folder.
#pragma once

#include <QString>

namespace maker {

// Makes the project folder and, once, gives it the program's icon and tip:
// a freedesktop ".directory" file (Icon=, Comment=) that file managers read.
// A folder that already has one is left as it is.
void CustomizeProjectFolder(const QString &folder);

// The name of the folder's description file and of the program icon beside it.
inline const QString FolderInfoFile = QStringLiteral(".directory");

// Seeds the program-data folder (GetAppPath) at start. The per-user folder
// is brought up to date from the installed program data (see
// programdata::Seed: new files arrive, nothing the user changed or deleted
// comes back, config.ini only gains missing keys; what was skipped goes to
// the daily log). Any other folder (GLIMMORA_HOME, a portable copy, or no
// installed data) gets whatever is missing of the stock saver icons in
// "Stuff/Icons", the program's icon "Stuff/glimmora.png" and the help page
// "Help.html", drawn or written in place.
void SeedProgramFiles();

// The first step of SeedProgramFiles alone: the per-user folder brought up to
// date from the installed program data. Needs no GUI. False when there was
// nothing to seed from (not the per-user folder, or no installed data).
bool SeedFromInstalledData();

// The help page as the program carries it.
QByteArray HelpPageText();

// Path of the program's icon picture in the program-data folder.
QString ProgramIconPath();

} // namespace maker
