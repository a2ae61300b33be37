// The program data Glimmora ships: what a new user's program-data folder
// starts with. A build-time tool writes it into the build tree's
// share/glimmora (laid out as an installation), from where it is installed
// and seeded into each user's folder (SeedProgramFiles).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace maker::initialdata {

// config.ini: the recent-projects list holds this many entries ...
constexpr int RecentListSize = 10;
// ... and a new animated text panel starts with this text.
inline const QString DefaultAnimatedText = QStringLiteral("Welcome! Sit back and enjoy the show.");

// The text of the initial config.ini: the recent-list size, the names of
// the transition list and the animated text.
QByteArray InitialConfig();

// Text files of "Stuff/Res" (animated texts), by file name.
QStringList sampleTextNames();
QString sampleText(const QString &name);

// Writes the whole program data into folder: config.ini, Stuff/ (Icons,
// FormPic, Image, Mask, Res and the program's icon) and the help page.
// Files of the same names are replaced; other files are left alone. Returns
// the paths that could not be written.
QStringList WriteInitialData(const QString &folder);

// The program's icon for the desktop's icon theme: <n>x<n>/apps/glimmora.png
// and the project type's <n>x<n>/mimetypes/application-x-qvpproject.png
// below hicolorFolder, for every size of ThemeIconSizes.
inline const int ThemeIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
QStringList WriteThemeIcons(const QString &hicolorFolder);

} // namespace maker::initialdata
