// Glimmora on a new user's machine: no GLIMMORA_HOME, a fresh
// XDG_DATA_HOME and no "Stuff/" beside the executable. The main window seeds
// the per-user program-data folder from the installed data (the build tree's
// share/glimmora, laid out like an installation): the transition list is
// filled, the folders the pages and the designer open hold pictures, and a
// config.ini the user changed is left as it is at the next start.
#include "Folders.h"
#include "InitialData.h"
#include "MainUnit.h"
#include "MakerTestEnv.h"
#include "Messages.h"
#include "PicShowList.h"
#include "RecentProjects.h"
#include "Share.h"
#include "StockArt.h"
#include "UnitOption.h"

#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test gets a fresh TempHome and a recorder for message boxes; the constructor body removes
// GLIMMORA_HOME so the main window falls back to the per-user folder.
class FirstRun : public ::testing::Test
{
protected:
    // Members are built before this body runs, so the unset comes after TempHome has set the
    // variable and sticks for the whole test.
    FirstRun()
    {
        // TempHome points XDG_DATA_HOME into its folder and sets
        // GLIMMORA_HOME, which a new user does not have.
        qunsetenv("GLIMMORA_HOME");
    }

    TempHome home;
    platform::MessageRecorder prompts{QMessageBox::Yes};

    // The trailing slash lets a folder name or file name be appended directly; the first test
    // asserts Share::GetAppPath() returns exactly this string.
    QString dataFolder() const { return home.root() + QStringLiteral("/home/.local/share/glimmora/"); }
    QStringList files(const QString &folder, const QString &pattern) const
    {
        // Only regular files matching the one wildcard, sorted by name; a folder that was never
        // seeded gives an empty list, so the count check fails instead of the test crashing.
        return QDir(dataFolder() + folder).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // A main window with a new project, so that every page exists.
    std::unique_ptr<maker::TFrmMain> start()
    {
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void; a failed New() is still reported.
        auto main = std::make_unique<maker::TFrmMain>();
        EXPECT_TRUE(main->New());
        return main;
    }
    QStringList effectList(maker::TFrmMain &main) const
    {
        QStringList names;
        // Without the options page there is nothing to read; the empty list then fails the size or
        // equality checks of the caller.
        if (!main.FrmOption())
            return names;
        // Texts are taken in display order, so position p here matches picshow position p.
        for (int i = 0; i < main.FrmOption()->CheckListBox1->count(); ++i)
            names << main.FrmOption()->CheckListBox1->item(i)->text();
        return names;
    }
};

// One seeded folder: its path below dataFolder(), a file wildcard, the fewest files it must hold,
// and a check called with the full path of each match.
struct FolderCase
{
    const char *folder;
    const char *pattern;
    int atLeast;
    std::function<void(const QString &path)> check;
};

TEST_F(FirstRun, TheTransitionListIsFilledAndTheFoldersHoldPictures)
{
    // Both are preconditions: without the per-user kind or the installed data there is nothing to
    // seed from, so the rest would fail for the wrong reason.
    ASSERT_EQ(platform::appFolderKind(), platform::AppFolderKind::PerUser);
    ASSERT_FALSE(platform::installedDataFolder().isEmpty()) << "no share/glimmora beside bin/: build glimmora_data";
    auto main = start();
    ASSERT_EQ(Share::GetAppPath(), dataFolder());

    const QStringList effects = effectList(*main);
    // One entry per picshow position, named as nameAtPosition gives it and ticked on a first run.
    ASSERT_EQ(effects.size(), picshow::ListLength);
    for (int p = 0; p < picshow::ListLength; ++p) {
        EXPECT_EQ(effects[p], picshow::nameAtPosition(p)) << "position " << p;
        EXPECT_EQ(main->FrmOption()->CheckListBox1->item(p)->checkState(), Qt::Checked);
    }

    // Returns a checker for one expected size; the ASSERT inside leaves only the inner lambda, so
    // a picture that fails to load skips its size check but the loop goes on.
    const auto loads = [](QSize size) {
        return [size](const QString &path) {
            const QImage image(path);
            ASSERT_FALSE(image.isNull()) << path.toStdString();
            EXPECT_EQ(image.size(), size) << path.toStdString();
        };
    };
    const QList<FolderCase> folders = {
        {"Stuff/Icons", "*.ico", 5, loads(QSize(32, 32))},
        {"Stuff/Image", "*.jpg", 4, loads(QSize(maker::stockart::PictureWidth, maker::stockart::PictureHeight))},
        {"Stuff/Mask", "*.jpg", 4, loads(QSize(320, 240))},
        {"Stuff/FormPic", "*.bmp", 3,
         [](const QString &path) {
             // The corners are cut away (pure white), the middle is not.
             const QImage skin(path);
             ASSERT_EQ(skin.size(), QSize(maker::stockart::SkinWidth, maker::stockart::SkinHeight));
             // Masking with 0xffffff drops the alpha byte, so only the colour is compared: the
             // top-left corner must be pure white and the centre must not be.
             EXPECT_EQ(skin.pixel(0, 0) & 0xffffff, 0xffffffu) << path.toStdString();
             EXPECT_NE(skin.pixel(skin.width() / 2, skin.height() / 2) & 0xffffff, 0xffffffu);
         }},
        {"Stuff/Res", "*.txt", 1,
         [](const QString &path) { EXPECT_FALSE(readBytes(path).trimmed().isEmpty()) << path.toStdString(); }},
    };
    // SCOPED_TRACE tags every failure inside the loop with the folder it came from.
    for (const FolderCase &c : folders) {
        SCOPED_TRACE(c.folder);
        const QStringList found = files(QLatin1String(c.folder), QLatin1String(c.pattern));
        // A minimum, not an exact count, so extra seeded pictures do not break the test.
        EXPECT_GE(found.size(), c.atLeast);
        for (const QString &name : found)
            c.check(dataFolder() + QLatin1String(c.folder) + u'/' + name);
    }
    // Help.html is seeded too, and the KrPanel key of config.ini holds the initial animated text.
    EXPECT_TRUE(exists(dataFolder() + QStringLiteral("Help.html")));
    EXPECT_EQ(Share::ReadConfig(QStringLiteral("Control"), QStringLiteral("KrPanel")),
              maker::initialdata::DefaultAnimatedText);
}

TEST_F(FirstRun, TheRecentListHoldsTenProjects)
{
    auto main = start();
    // Twelve adds against a list of RecentListSize entries: with ten, the newest P11 down to P2
    // remain in that order and P0 and P1 fall off.
    for (int i = 0; i < 12; ++i)
        maker::AddRecentProject(QStringLiteral("/projects/P%1.qvp").arg(i));
    const std::optional<QStringList> recent = maker::RecentMenuEntries();
    ASSERT_TRUE(recent.has_value());
    ASSERT_EQ(recent->size(), maker::initialdata::RecentListSize);
    EXPECT_EQ(recent->first(), QStringLiteral("/projects/P11.qvp"));
    EXPECT_EQ(recent->last(), QStringLiteral("/projects/P2.qvp"));
}

TEST_F(FirstRun, WhatTheUserChangedSurvivesTheNextStart)
{
    // The first start seeds the folder; reset destroys the window before the user's edits are
    // made.
    start().reset();
    const QString config = dataFolder() + QStringLiteral("config.ini");
    // Key 1 holds one name ending in ';' and keys 2 and 3 are emptied; after the restart the
    // effect list shows just "Mine".
    Share::WriteConfig(picshow::ConfigSection, picshow::configKey(1), QStringLiteral("Mine;"));
    Share::WriteConfig(picshow::ConfigSection, picshow::configKey(2), QString());
    Share::WriteConfig(picshow::ConfigSection, picshow::configKey(3), QString());
    Share::WriteConfig(QStringLiteral("Finished"), QStringLiteral("Number"), QStringLiteral("4"));
    // Snapshot taken after every write, so the restart must leave config.ini byte for byte as it
    // is.
    const QByteArray changedConfig = readBytes(config);
    const QString skin = dataFolder() + QStringLiteral("Stuff/FormPic/") + maker::stockart::formSkinNames().first() +
                         QStringLiteral(".bmp");
    // ASSERT because both files must have been seeded; removing a file that is not there would
    // prove nothing about reseeding.
    ASSERT_TRUE(QFile::remove(skin));
    const QString icon = dataFolder() + QStringLiteral("Stuff/Icons/Moonrise.ico");
    ASSERT_TRUE(QFile::remove(icon));
    // Replaces the seeded help with the user's own text, which the restart must not overwrite.
    writeBytes(dataFolder() + QStringLiteral("Help.html"), "my notes");

    // The second start finds the folder already there and must keep config, deletions and edits.
    auto main = start();
    EXPECT_EQ(readBytes(config), changedConfig);
    EXPECT_EQ(effectList(*main), QStringList{QStringLiteral("Mine")});
    EXPECT_FALSE(exists(skin)) << "a picture the user deleted stays deleted";
    EXPECT_FALSE(exists(icon)) << "so does an icon";
    EXPECT_EQ(readBytes(dataFolder() + QStringLiteral("Help.html")), QByteArray("my notes"));
}

} // namespace
