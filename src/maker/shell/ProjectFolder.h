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

// Seeds the program-data folder (GetAppPath) with what the maker ships and
// that is missing: the stock saver icons in "Stuff/Icons", the program's icon
// "Stuff/glimmora.png" and the help page "Help.html".
void SeedProgramFiles();

// Path of the program's icon picture in the program-data folder.
QString ProgramIconPath();

} // namespace maker
