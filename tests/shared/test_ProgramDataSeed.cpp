// Seeding the user's program-data folder from the installed data: new files
// arrive, updates reach only files the user left as they were seeded, and
// config.ini only gains the keys it lacks.
#include "ProgramDataSeed.h"

#include "IniFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// installed and user both live under one temporary folder and end in '/', so relative names can be
// appended directly.
class Seeding : public ::testing::Test
{
public:
    QTemporaryDir dir;
    // These initializers read dir, so dir has to stay declared before them.
    QString installed = dir.path() + QStringLiteral("/share/glimmora/");
    QString user = dir.path() + QStringLiteral("/home/glimmora/");

    void install(const QString &relative, const QByteArray &bytes) { writeBytes(installed + relative, bytes); }
    QByteArray mine(const QString &relative) const { return readBytes(user + relative); }
    programdata::SeedResult seed() const { return programdata::Seed(installed, user); }
};

// Two files are copied; the empty Stuff/Res folder is created but not counted. The manifest
// records each seeded relative path, so a second run copies and updates nothing.
TEST_F(Seeding, AFreshFolderGetsEveryFileAndEveryFolder)
{
    install(QStringLiteral("Stuff/Icons/Moon.ico"), "moon");
    install(QStringLiteral("Help.html"), "<html>");
    QDir().mkpath(installed + QStringLiteral("Stuff/Res"));

    const programdata::SeedResult result = seed();
    EXPECT_EQ(result.copied, 2);
    EXPECT_TRUE(result.problems.isEmpty());
    EXPECT_EQ(mine(QStringLiteral("Stuff/Icons/Moon.ico")), QByteArray("moon"));
    EXPECT_EQ(mine(QStringLiteral("Help.html")), QByteArray("<html>"));
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("Stuff/Res")).isDir()) << "empty folders arrive too";
    EXPECT_TRUE(mine(programdata::ManifestName).contains("Stuff/Icons/Moon.ico"));

    // A second start finds nothing to do.
    const programdata::SeedResult again = seed();
    EXPECT_EQ(again.copied + again.updated, 0);
}

// What a later start does with one file, by what happened to it in between.
struct LaterCase
{
    const char *name;
    std::function<void(Seeding &)> between;
    QByteArray expected; // the user's file afterwards; empty: absent
    // updated is the expected update count of the second seed. An empty expected value means the
    // user's file must be absent.
    int updated;
};

// Each case starts from a wiped tree, seeds v1, applies its change and then seeds again. A file is
// replaced only while it still matches what was seeded: a file the user edited is kept, and a file
// the user deleted is not restored.
TEST_F(Seeding, ALaterStartReplacesOnlyWhatTheUserLeftAsSeeded)
{
    const QString file = QStringLiteral("Stuff/Image/Sky.jpg");
    const QList<LaterCase> cases = {
        {"unchanged, installed unchanged", [](Seeding &) {}, "v1", 0},
        {"unchanged, installed updated", [&](Seeding &s) { s.install(file, "v2"); }, "v2", 1},
        {"changed by the user, installed updated",
         [&](Seeding &s) {
             writeBytes(s.user + file, "mine");
             s.install(file, "v2");
         },
         "mine", 0},
        {"deleted by the user, installed updated",
         [&](Seeding &s) {
             QFile::remove(s.user + file);
             s.install(file, "v2");
         },
         QByteArray(), 0},
    };
    for (const LaterCase &c : cases) {
        SCOPED_TRACE(c.name);
        // removeRecursively also removes dir.path() itself, so it is created again before
        // installing.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        install(file, "v1");
        ASSERT_EQ(seed().copied, 1);
        c.between(*this);
        EXPECT_EQ(seed().updated, c.updated);
        EXPECT_EQ(QFileInfo::exists(user + file), !c.expected.isEmpty());
        EXPECT_EQ(mine(file), c.expected);
    }
}

// Files already in the user folder with no manifest to vouch for them count as the user's, even
// one with the same name as an installed file.
TEST_F(Seeding, TheUsersOwnFilesAndAnEarlierCopyWithoutManifestStayAsTheyAre)
{
    writeBytes(user + QStringLiteral("Stuff/Icons/Moon.ico"), "from an older copy");
    writeBytes(user + QStringLiteral("Stuff/Icons/Mine.ico"), "mine");
    install(QStringLiteral("Stuff/Icons/Moon.ico"), "moon");

    const programdata::SeedResult result = seed();
    EXPECT_EQ(result.copied + result.updated, 0);
    EXPECT_EQ(mine(QStringLiteral("Stuff/Icons/Moon.ico")), QByteArray("from an older copy"));
    EXPECT_EQ(mine(QStringLiteral("Stuff/Icons/Mine.ico")), QByteArray("mine"));
}

// Only FrmPicture/StyleName1 is missing, so exactly one key is added. Keys that exist keep the
// user's value, and a key with an empty value counts as present.
TEST_F(Seeding, ConfigIniOnlyGainsTheKeysItLacks)
{
    install(programdata::ConfigName,
            "[Finished]\r\nNumber=10\r\n[FrmPicture]\r\nStyleName1=Wipe;Fade;\r\n[Control]\r\nKrPanel=Hello\r\n");
    writeBytes(user + programdata::ConfigName, "[Finished]\r\nNumber=3\r\nItem0=/home/me/Rain.qvp\r\n"
                                             "[Control]\r\nKrPanel=\r\n");

    const programdata::SeedResult result = seed();
    EXPECT_EQ(result.configKeysAdded, 1);
    ini::IniFile config;
    ASSERT_TRUE(config.load(user + programdata::ConfigName));
    EXPECT_EQ(config.value(QStringLiteral("Finished"), QStringLiteral("Number")), QStringLiteral("3"));
    EXPECT_EQ(config.value(QStringLiteral("Finished"), QStringLiteral("Item0")), QStringLiteral("/home/me/Rain.qvp"));
    const std::optional<QString> greeting = config.find(QStringLiteral("Control"), QStringLiteral("KrPanel"));
    ASSERT_TRUE(greeting.has_value());
    EXPECT_TRUE(greeting->isEmpty()) << "an emptied value stays";
    EXPECT_EQ(config.value(QStringLiteral("FrmPicture"), QStringLiteral("StyleName1")), QStringLiteral("Wipe;Fade;"));

    // Without a config.ini of the user's, the installed one is copied whole.
    QFile::remove(user + programdata::ConfigName);
    QFile::remove(user + programdata::ManifestName);
    EXPECT_EQ(seed().copied, 1);
    EXPECT_EQ(mine(programdata::ConfigName), readBytes(installed + programdata::ConfigName));
}

// A linked file and a linked folder are skipped without a report. A file one byte over
// MaxFileBytes is skipped and reported, so only ok.txt is copied.
TEST_F(Seeding, LinksAndOversizedFilesOfTheInstalledTreeAreSkipped)
{
    const QString outside = dir.path() + QStringLiteral("/secret.txt");
    writeBytes(outside, "not program data");
    QDir().mkpath(installed + QStringLiteral("Stuff"));
    ASSERT_TRUE(QFile::link(outside, installed + QStringLiteral("Stuff/link.txt")));
    ASSERT_TRUE(QFile::link(dir.path(), installed + QStringLiteral("Stuff/linkdir")));
    {
        QFile big(installed + QStringLiteral("Stuff/big.bin"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(programdata::MaxFileBytes + 1));
    }
    install(QStringLiteral("Stuff/ok.txt"), "ok");

    const programdata::SeedResult result = seed();
    EXPECT_EQ(result.copied, 1);
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("Stuff/link.txt")));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("Stuff/linkdir")));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("Stuff/big.bin")));
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_TRUE(result.problems.first().contains(QStringLiteral("big.bin")));
}

// A manifest that cannot be read vouches for no file, so Help.html counts as the user's and keeps
// v1.
TEST_F(Seeding, ADamagedManifestCountsEveryExistingFileAsTheUsers)
{
    install(QStringLiteral("Help.html"), "v1");
    ASSERT_EQ(seed().copied, 1);
    writeBytes(user + programdata::ManifestName, "garbage\nno hash here\n");
    install(QStringLiteral("Help.html"), "v2");
    EXPECT_EQ(seed().updated, 0);
    EXPECT_EQ(mine(QStringLiteral("Help.html")), QByteArray("v1"));
}

// The third call names a user folder that resolves back to installed, since installed ends in
// glimmora/. No manifest may be written into the installed folder.
TEST_F(Seeding, NothingHappensForAnEmptyOrTheSameFolder)
{
    install(QStringLiteral("Help.html"), "v1");
    EXPECT_EQ(programdata::Seed(QString(), user).copied, 0);
    EXPECT_EQ(programdata::Seed(installed, QString()).copied, 0);
    EXPECT_EQ(programdata::Seed(installed, installed + QStringLiteral("../glimmora")).copied, 0);
    EXPECT_FALSE(QFileInfo::exists(installed + programdata::ManifestName));
}

} // namespace
