/*
 * Checks where the program's folders lie: the defaults under XDG_DATA_HOME, which exist once they
 * are looked up; the three override variables, which are reduced to a single trailing slash; the
 * fallback when XDG_DATA_HOME is relative; and the temp folder. SetUp clears the overrides and
 * points XDG_DATA_HOME at a fresh temporary folder, so each test starts from the defaults.
 */
#include "Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FoldersTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    void SetUp() override
    {
        for (const char *name : {"GLIMMORA_HOME", "GLIMMORA_SYSTEM_DIR", "GLIMMORA_WINDOWS_DIR"})
            qunsetenv(name);
        qputenv("XDG_DATA_HOME", tmp.path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }
};

} // namespace

TEST_F(FoldersTest, DefaultsLieUnderXdgDataHomeAndExist)
{
    EXPECT_EQ(platform::systemFolder(), tmp.path() + "/glimmora/system/");
    EXPECT_EQ(platform::windowsFolder(), tmp.path() + "/glimmora/windows/");
    // Looking up the folders creates them.
    EXPECT_TRUE(QFileInfo(tmp.path() + "/glimmora/system").isDir());
    EXPECT_TRUE(QFileInfo(tmp.path() + "/glimmora/windows").isDir());

    // The build tree may hold Stuff/ beside the test program (portable run).
    const QString exeDir = platform::executableFolder();
    // A Stuff folder beside the executable sets where the app folder lies, so the test accepts
    // either outcome.
    if (QFileInfo(exeDir + "Stuff").isDir()) {
        EXPECT_EQ(platform::appFolder(), exeDir);
        EXPECT_EQ(platform::appFolderKind(), platform::AppFolderKind::BesideExecutable);
    } else {
        EXPECT_EQ(platform::appFolder(), tmp.path() + "/glimmora/");
        EXPECT_EQ(platform::appFolderKind(), platform::AppFolderKind::PerUser);
        EXPECT_TRUE(QFileInfo(tmp.path() + "/glimmora").isDir());
    }
}

TEST_F(FoldersTest, OverridesWinAndEndWithSlash)
{
    // "/h//" becomes "/h/", "/s" gains a slash and "/w/" stays as it is.
    qputenv("GLIMMORA_HOME", (tmp.path() + "/h//").toLocal8Bit());
    qputenv("GLIMMORA_SYSTEM_DIR", (tmp.path() + "/s").toLocal8Bit());
    qputenv("GLIMMORA_WINDOWS_DIR", (tmp.path() + "/w/").toLocal8Bit());
    EXPECT_EQ(platform::appFolder(), tmp.path() + "/h/");
    EXPECT_EQ(platform::appFolderKind(), platform::AppFolderKind::Environment);
    EXPECT_EQ(platform::systemFolder(), tmp.path() + "/s/");
    EXPECT_EQ(platform::windowsFolder(), tmp.path() + "/w/");
    // Cleared here as well, because TearDown unsets only XDG_DATA_HOME.
    for (const char *name : {"GLIMMORA_HOME", "GLIMMORA_SYSTEM_DIR", "GLIMMORA_WINDOWS_DIR"})
        qunsetenv(name);
}

TEST_F(FoldersTest, RelativeXdgDataHomeIsIgnored)
{
    // A relative value does not count, so the default ~/.local/share is used instead.
    qputenv("XDG_DATA_HOME", "relative/dir");
    EXPECT_EQ(platform::xdgDataHome(), QDir::homePath() + "/.local/share");
}

TEST(TempFolder, IsQtTempPathWithSlash)
{
    // The folder is QDir::tempPath with a slash added.
    EXPECT_EQ(platform::tempFolder(), QDir::tempPath() + "/");
}
