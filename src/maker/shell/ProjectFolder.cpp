#include "ProjectFolder.h"

#include "Artwork.h"
#include "BuildSettings.h"
#include "Folders.h"
#include "IniFile.h"
#include "ProgramDataSeed.h"
#include "Share.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace maker {

QString ProgramIconPath()
{
    return Share::GetAppPath() + QStringLiteral("Stuff/glimmora.png");
}

void CustomizeProjectFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    Share::MakeDir(folder);
    const QString info = Share::AddBackslash(folder) + FolderInfoFile;
    if (QFileInfo::exists(info))
        return;
    // The desktop's counterpart of a folder icon and info tip; the file's
    // leading dot already hides it, so nothing needs marking afterwards.
    const QString text = QStringLiteral("[Desktop Entry]\r\n") + QStringLiteral("Icon=") + ProgramIconPath() +
                         QStringLiteral("\r\nComment=") + build::ProductName + QStringLiteral("\r\n");
    ini::writeFileAtomic(info, text.toUtf8());
}

namespace {

const char HelpPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Glimmora help</title>
<style>body{font-family:sans-serif;max-width:46em;margin:2em auto;color:#1b1f4b}
h1{color:#3a2f8f}li{margin:.3em 0}</style></head><body>
<h1>Glimmora</h1>
<p>Glimmora turns your Flash movies into screen savers. Walk through the pages on the left:</p>
<ol>
<li><b>Information</b>: the saver's icon, title, author, version, web site, copyright and description.</li>
<li><b>Load Flash</b>: the movies, pictures and videos the saver plays, with their captions.</li>
<li><b>Set Options</b>: play order, captions, what ends the saver, splash, background and movie size.</li>
<li><b>Preview Window</b>: what the small preview of the screen-saver settings shows.</li>
<li><b>Settings Window</b>: design the saver's own settings dialog.</li>
<li><b>Installer Settings</b>: the look of the installer.</li>
<li><b>Build Output</b>: build the saver, its installer, or try it on this computer.</li>
</ol>
<p>Projects are kept in the folder "QVP Project" of your documents folder. Save with the
<b>Project</b> menu; recently saved projects are listed under <b>Repent</b>.</p>
</body></html>
)";

} // namespace

QByteArray HelpPageText() { return QByteArray(HelpPage); }

void SeedFromInstalledData()
{
    // A folder set by GLIMMORA_HOME and a portable copy are the user's own
    // choice: they are filled by the drawing step alone.
    if (platform::appFolderKind() != platform::AppFolderKind::PerUser)
        return;
    const QString app = Share::GetAppPath();
    const programdata::SeedResult seeded = programdata::Seed(platform::installedDataFolder(), app);
    for (const QString &problem : seeded.problems)
        Share::WriteLog(QStringLiteral("Program data: ") + problem);
}

void SeedProgramFiles()
{
    SeedFromInstalledData();
    const QString app = Share::GetAppPath();
    if (app.isEmpty())
        return;
    artwork::seedStockIcons(app + QStringLiteral("Stuff/Icons"));
    if (!QFileInfo::exists(ProgramIconPath()))
        artwork::appIcon(128).save(ProgramIconPath(), "PNG");
    const QString help = app + QStringLiteral("Help.html");
    if (!QFileInfo::exists(help))
        ini::writeFileAtomic(help, HelpPageText());
}

} // namespace maker
