// Start-up pieces: saver name and working folder, unpacking with the marker,
// damaged payloads, relocation of the project's paths and the form choice.
#include "IniFile.h"
#include "RuntimeFixtures.h"
#include "Share.h"
#include "Startup.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vespra;
using namespace runtime_testing;

TEST(SaverName, DisplayNamesLeadToOneFolder)
{
    const struct {
        const char *display;
        const char *name;
    } cases[] = {
        {"Clouds.scr", "Clouds"},
        {"Clouds", "Clouds"},
        {"Clouds.SCR", "Clouds"},
        {"/home/u/savers/Clouds.scr", "Clouds"},
        {"C:\\WINDOWS\\system32\\Clouds.scr", "Clouds"},
        {"D:Rain.scr", "Rain"},
        {"My Saver.scr", "My Saver"},
        // ".scr" anywhere drops the last four characters, whatever they are.
        {"old.scr.bak", "old.scr"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SaverName(QString::fromUtf8(c.display)), QString::fromUtf8(c.name)) << c.display;
}

TEST(FileNamePart, SplitsAtEitherSeparator)
{
    EXPECT_EQ(FileNamePart(QStringLiteral("D:\\Work\\intro.swf")), QStringLiteral("intro.swf"));
    EXPECT_EQ(FileNamePart(QStringLiteral("/home/a/intro.swf")), QStringLiteral("intro.swf"));
    EXPECT_EQ(FileNamePart(QStringLiteral("intro.swf")), QStringLiteral("intro.swf"));
    EXPECT_EQ(FileNamePart(QStringLiteral("C:\\mixed/dir\\x.txt")), QStringLiteral("x.txt"));
}

TEST(ChooseForm, TestsInOrder)
{
    const struct {
        const char *cmd;
        FormKind kind;
    } cases[] = {
        {"", FormKind::Show},          {"/s", FormKind::Show},
        {"-root", FormKind::Show},     {"whatever", FormKind::Show},
        {"/c", FormKind::Control},     {"/c:1234", FormKind::Control},
        {"/p", FormKind::Preview},     {"/p/c", FormKind::Control},
        {"x/py", FormKind::Preview},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChooseForm(QString::fromUtf8(c.cmd)), c.kind) << c.cmd;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PayloadLoaded = false;
        WorkDir.clear();
        stub = QByteArray("#!stub of the runtime\n") + QByteArray(64, 'x') + QByteArray(4, '\0');
        src = folders.root() + QStringLiteral("src/");
        QDir().mkpath(src);
    }

    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = src + name;
        WriteFile(path, bytes);
        return path;
    }

    QString config(const QString &text) { return source(QStringLiteral("config.dat"), text.toUtf8()); }

    // Builds <name>.scr with the files and runs the first two start-up steps.
    bool start(const QString &saver)
    {
        LocateWorkDir(saver);
        return ExtractPayload(WorkDir, saver);
    }

    IsolatedFolders folders;
    QByteArray stub;
    QString src;
};

TEST_F(StartupTest, WorkDirIsSystemFolderPlusName)
{
    LocateWorkDir(folders.root() + QStringLiteral("Clouds.scr"));
    EXPECT_EQ(WorkDir, folders.systemDir() + QStringLiteral("Clouds/"));
    EXPECT_TRUE(QFileInfo(WorkDir).isDir());
    LocateWorkDir(folders.root() + QStringLiteral("Clouds"));
    EXPECT_EQ(WorkDir, folders.systemDir() + QStringLiteral("Clouds/"));
}

TEST_F(StartupTest, UnpacksEveryEntryAndWritesTheMarker)
{
    const QByteArray movie = SolidMovie({100, 100}, Qt::blue, 3);
    const QString saver = folders.root() + QStringLiteral("Clouds.scr");
    ASSERT_TRUE(BuildSaver(saver, stub, {source("intro.swf", movie), source("empty.txt", {}), config("[Media]\r\n")}));

    ASSERT_TRUE(start(saver));
    EXPECT_TRUE(PayloadLoaded);
    EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), movie);
    EXPECT_TRUE(QFileInfo(WorkDir + "empty.txt").isFile());
    EXPECT_EQ(QFileInfo(WorkDir + "empty.txt").size(), 0);
    EXPECT_TRUE(QFileInfo::exists(WorkDir + "config.dat"));
    const QFileInfo marker(folders.tempDir() + "20070303140509");
    EXPECT_TRUE(marker.isFile());
    EXPECT_EQ(marker.size(), 0);
}

TEST_F(StartupTest, SecondStartOfTheSameBuildWritesNothing)
{
    const QString saver = folders.root() + QStringLiteral("Clouds.scr");
    ASSERT_TRUE(BuildSaver(saver, stub, {source("intro.swf", "movie"), config("[Media]\r\nNumber=1\r\nItem0=D:\\x\\intro.swf\r\n")}));
    ASSERT_TRUE(start(saver));
    RelocateConfig(WorkDir + "config.dat");
    // A changed file in the folder shows whether the second start unpacks again.
    WriteFile(WorkDir + "intro.swf", "changed by hand");
    const QDateTime configTime = QFileInfo(WorkDir + "config.dat").lastModified();
    const QByteArray configBytes = ReadFile(WorkDir + "config.dat");

    ASSERT_TRUE(start(saver));
    RelocateConfig(WorkDir + "config.dat");
    EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), QByteArray("changed by hand"));
    EXPECT_EQ(ReadFile(WorkDir + "config.dat"), configBytes);
    EXPECT_EQ(QFileInfo(WorkDir + "config.dat").lastModified(), configTime);
}

TEST_F(StartupTest, MarkerWithoutConfigOrAnotherNameUnpacksAgain)
{
    const QString clouds = folders.root() + QStringLiteral("Clouds.scr");
    ASSERT_TRUE(BuildSaver(clouds, stub, {source("intro.swf", "movie"), config("[Media]\r\n")}));
    ASSERT_TRUE(start(clouds));
    // The same file under another name: the marker exists, its folder has no project.
    const QString rain = folders.root() + QStringLiteral("Rain.scr");
    ASSERT_TRUE(QFile::copy(clouds, rain));
    ASSERT_TRUE(start(rain));
    EXPECT_EQ(WorkDir, folders.systemDir() + "Rain/");
    EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), QByteArray("movie"));

    // Deleting the marker makes the next start unpack again.
    WriteFile(WorkDir + "intro.swf", "stale");
    QFile::remove(folders.tempDir() + "20070303140509");
    ASSERT_TRUE(start(rain));
    EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), QByteArray("movie"));
}

TEST_F(StartupTest, ProjectableFormUnpacksNothing)
{
    const QString saver = folders.root() + QStringLiteral("Clouds.scr");
    WriteFile(saver, stub);
    ASSERT_TRUE(AppendRawIndex(saver, {}, {"0"}));
    ASSERT_TRUE(start(saver));
    EXPECT_FALSE(PayloadLoaded);
    EXPECT_EQ(QDir(WorkDir).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(folders.tempDir()).entryList(QDir::Files), QStringList());
}

TEST_F(StartupTest, DamagedPayloadsAreRefusedAndWriteNothing)
{
    const QByteArray data = "0123456789";
    struct Case {
        const char *name;
        QStringList lines;
        qint32 lengthOverride;
        QByteArray fileBytes; // empty: stub + data + index
    };
    const QList<Case> cases = {
        {"bare stub", {}, 0, QByteArray("stub") + QByteArray(4, '\0')},
        {"bad size text", {"1", "20070303140509", "a.txt", "1O"}, 0, {}},
        {"size before the start", {"1", "20070303140509", "a.txt", "99999999"}, 0, {}},
        {"length before the start", {"1", "20070303140509", "a.txt", "10"}, 0x7FFFFF00, {}},
        {"missing stamp", {"1"}, 0, {}},
        {"name with a folder", {"1", "20070303140509", "../evil.txt", "10"}, 0, {}},
        {"name with backslashes", {"1", "20070303140509", "..\\..\\evil.txt", "10"}, 0, {}},
        {"dot-dot name", {"1", "20070303140509", "..", "10"}, 0, {}},
        {"stamp that is a path", {"1", "../../evil", "a.txt", "10"}, 0, {}},
    };
    for (const Case &c : cases) {
        IsolatedFolders isolated;
        const QString saver = isolated.root() + QStringLiteral("Bad.scr");
        if (!c.fileBytes.isEmpty()) {
            WriteFile(saver, c.fileBytes);
        } else {
            WriteFile(saver, stub);
            ASSERT_TRUE(AppendRawIndex(saver, data, c.lines, c.lengthOverride)) << c.name;
        }
        LocateWorkDir(saver);
        EXPECT_FALSE(ExtractPayload(WorkDir, saver)) << c.name;
        EXPECT_EQ(isolated.allFiles(), QStringList{"Bad.scr"}) << c.name;
    }
}

TEST_F(StartupTest, SameNameTwiceKeepsTheOneListedFirst)
{
    const QString first = src + "a/intro.swf";
    const QString second = src + "b/intro.swf";
    WriteFile(first, "first");
    WriteFile(second, "second");
    const QString saver = folders.root() + QStringLiteral("Clouds.scr");
    ASSERT_TRUE(BuildSaver(saver, stub, {first, second, config("[Media]\r\n")}));
    ASSERT_TRUE(start(saver));
    EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), QByteArray("first"));
}

class RelocateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WorkDir = folders.systemDir() + QStringLiteral("Title/");
        QDir().mkpath(WorkDir);
        path = WorkDir + QStringLiteral("config.dat");
    }
    void TearDown() override { PayloadLoaded = false; }

    QString value(const QString &section, const QString &key) { return Share::ReadIniString(section, key, path); }

    IsolatedFolders folders;
    QString path;
};

const QString kProject = Project({
    {"Media", {"Number=2", "Item0=D:\\Work\\intro.swf", "ItemCaption0=Intro", "Item1=/home/a/b/end.swf",
               "Item2=D:\\Work\\left-over.swf"}},
    {"Music", {"Number=1", "Item0=C:\\Music\\song.mp3"}},
    {"Options", {"B_EdtPic=C:\\Pics\\wall.jpg"}},
    {"AniLbl1", {"AniLbl_EdtText=C:\\texts\\news.txt"}},
    {"FrmPic", {"FrmPic_EdtPic=C:\\skins\\frame.bmp"}},
    {"Pic1", {"Pic_EdtPicture=E:\\pics\\logo.png"}},
});

TEST_F(RelocateTest, StandAloneRewritesEveryCarriedPath)
{
    WriteFile(path, kProject.toUtf8());
    PayloadLoaded = true;
    RelocateConfig(path);
    EXPECT_EQ(value("Media", "Item0"), WorkDir + "intro.swf");
    EXPECT_EQ(value("Media", "Item1"), WorkDir + "end.swf");
    EXPECT_EQ(value("Media", "ItemCaption0"), "Intro");
    EXPECT_EQ(value("Media", "Item2"), "D:\\Work\\left-over.swf"); // above "Number": not read, not touched
    EXPECT_EQ(value("Music", "Item0"), WorkDir + "song.mp3");
    EXPECT_EQ(value("AniLbl1", "AniLbl_EdtText"), WorkDir + "news.txt");
    EXPECT_EQ(value("FrmPic", "FrmPic_EdtPic"), WorkDir + "frame.bmp");
    EXPECT_EQ(value("Pic1", "Pic_EdtPicture"), WorkDir + "logo.png");
    EXPECT_EQ(value("Options", "B_EdtPic"), "C:\\Pics\\wall.jpg"); // not carried, stays
    EXPECT_EQ(value("IsEdit", "Flag"), "1");
}

TEST_F(RelocateTest, ProjectableRewritesOnlyTheAnimatedText)
{
    WriteFile(path, kProject.toUtf8());
    PayloadLoaded = false;
    RelocateConfig(path);
    EXPECT_EQ(value("Media", "Item0"), "D:\\Work\\intro.swf");
    EXPECT_EQ(value("Music", "Item0"), "C:\\Music\\song.mp3");
    EXPECT_EQ(value("AniLbl1", "AniLbl_EdtText"), WorkDir + "news.txt");
    EXPECT_EQ(value("FrmPic", "FrmPic_EdtPic"), "C:\\skins\\frame.bmp");
    EXPECT_EQ(value("Pic1", "Pic_EdtPicture"), "E:\\pics\\logo.png");
    EXPECT_EQ(value("IsEdit", "Flag"), "1");
}

TEST_F(RelocateTest, MarkedFileIsLeftAlone)
{
    const QByteArray marked = (kProject + "[IsEdit]\r\nFlag=1\r\n").toUtf8();
    WriteFile(path, marked);
    PayloadLoaded = true;
    RelocateConfig(path);
    EXPECT_EQ(ReadFile(path), marked);
}

TEST_F(RelocateTest, RunsOnceEvenWhenTheWorkDirChangesLater)
{
    WriteFile(path, kProject.toUtf8());
    PayloadLoaded = true;
    RelocateConfig(path);
    const QString once = value("Media", "Item0");
    WorkDir = folders.systemDir() + QStringLiteral("Other/");
    RelocateConfig(path);
    EXPECT_EQ(value("Media", "Item0"), once);
}
