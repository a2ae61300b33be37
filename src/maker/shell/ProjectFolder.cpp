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

// The help page is a resource of this library; a static library's resources
// must be registered by hand.
static void initHelpResource() { Q_INIT_RESOURCE(help); }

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

QByteArray HelpPageText()
{
    initHelpResource();
    QFile page(QStringLiteral(":/help/Help.html"));
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

bool SeedFromInstalledData()
{
    // A folder set by GLIMMORA_HOME and a portable copy are the user's own
    // choice: they are filled by the drawing step alone.
    if (platform::appFolderKind() != platform::AppFolderKind::PerUser)
        return false;
    const QString installed = platform::installedDataFolder();
    if (installed.isEmpty())
        return false;
    const programdata::SeedResult seeded = programdata::Seed(installed, Share::GetAppPath());
    for (const QString &problem : seeded.problems)
        Share::WriteLog(QStringLiteral("Program data: ") + problem);
    return true;
}

void SeedProgramFiles()
{
    // The installed data holds everything the drawing step would make; what
    // the user deleted from a seeded folder must stay deleted.
    if (SeedFromInstalledData())
        return;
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
