// The project folder's icon and tip, and the files seeded into the program folder.
#include "Artwork.h"
#include "MakerTestEnv.h"
#include "ProjectFolder.h"

#include <QImage>
#include <gtest/gtest.h>

// Only the parent Docs folder is made beforehand. The first call writes a .directory entry that
// points to the program's Stuff/glimmora.png and sets the tip text. A second call finds an
// existing entry and leaves it byte for byte.
TEST(ProjectFolder, GetsItsIconAndTipOnceAndKeepsAnExistingDescription)
{
    TempHome home;
    const QString folder = home.root() + QStringLiteral("/Docs/QVP Project/");
    QDir().mkpath(home.root() + QStringLiteral("/Docs"));
    maker::CustomizeProjectFolder(folder);
    const QString info = folder + QStringLiteral(".directory");
    EXPECT_EQ(QString::fromUtf8(readBytes(info)),
              QStringLiteral("[Desktop Entry]\r\nIcon=") + home.appFolder() +
                  QStringLiteral("Stuff/glimmora.png\r\nComment=Quorvex Glimmora\r\n"));

    // An entry written by the user counts as existing and must survive a later call unchanged.
    writeBytes(info, "[Desktop Entry]\r\nIcon=mine\r\n");
    maker::CustomizeProjectFolder(folder);
    EXPECT_EQ(readBytes(info), QByteArray("[Desktop Entry]\r\nIcon=mine\r\n"));
}

// An icon already in the program's icon folder keeps its bytes. Every other stock icon is written
// as a 32 by 32 image that QImage can read, and the program icon and Help.html are seeded as well.
TEST(ProjectFolder, SeedsStockIconsThatLoadAndLeavesTheAuthorsFilesAlone)
{
    TempHome home;
    const QString icons = home.appFolder() + QStringLiteral("Stuff/Icons/");
    writeBytes(icons + QStringLiteral("Moonrise.ico"), "mine");
    maker::SeedProgramFiles();
    EXPECT_EQ(readBytes(icons + QStringLiteral("Moonrise.ico")), QByteArray("mine"));
    for (const QString &name : maker::artwork::stockIconNames()) {
        // Moonrise is skipped because its bytes are the user's four letters and not an image.
        if (name == QLatin1String("Moonrise"))
            continue;
        const QImage icon(icons + name + QStringLiteral(".ico"));
        EXPECT_EQ(icon.size(), QSize(32, 32)) << name.toStdString();
    }
    EXPECT_FALSE(QImage(maker::ProgramIconPath()).isNull());
    EXPECT_TRUE(exists(home.appFolder() + QStringLiteral("Help.html")));
}
