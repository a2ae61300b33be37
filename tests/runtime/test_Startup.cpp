// Start-up pieces: saver name and working folder, unpacking with the marker,
// damaged payloads, planted links, relocation of the project's paths, count
// bombs and the form choice.
#include "IniFile.h"
#include "MainUnit.h"
#include "ProcessLimits.h"
#include "RuntimeFixtures.h"
#include "Share.h"
#include "Startup.h"
#include "UnitPreviewWindow.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace vespra;
using namespace runtime_testing;

// Each display form of a saver name must reduce to the same bare name: plain, upper-case
// extension, POSIX path, Windows path, drive-relative path, or a name with a space. That is how
// all of them share one working folder.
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
    // The raw display string is streamed into the failure message, so a failing row names itself.
    for (const auto &c : cases)
        EXPECT_EQ(SaverName(QString::fromUtf8(c.display)), QString::fromUtf8(c.name)) << c.display;
}

// Only the part after the last separator is kept, and either '/' or '\\' counts. For example
// "C:\\mixed/dir\\x.txt" splits at the final backslash and gives "x.txt". A name with no separator
// comes back unchanged.
TEST(FileNamePart, SplitsAtEitherSeparator)
{
    EXPECT_EQ(FileNamePart(QStringLiteral("D:\\Work\\intro.swf")), QStringLiteral("intro.swf"));
    EXPECT_EQ(FileNamePart(QStringLiteral("/home/a/intro.swf")), QStringLiteral("intro.swf"));
    EXPECT_EQ(FileNamePart(QStringLiteral("intro.swf")), QStringLiteral("intro.swf"));
    EXPECT_EQ(FileNamePart(QStringLiteral("C:\\mixed/dir\\x.txt")), QStringLiteral("x.txt"));
}

// The rows fix the order of the checks. "/p/c" gives Control although it contains "/p", so the
// "/c" check wins. "x/py" gives Preview, so a match inside a longer argument counts. Anything with
// neither, including the empty line, gives Show.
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

// PayloadLoaded and WorkDir are not members, so they outlive a test. SetUp clears both because
// start() both reads and sets them.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PayloadLoaded = false;
        WorkDir.clear();
        stub = QByteArray("#!stub of the runtime\n") + QByteArray(64, 'x') + QByteArray(4, '\0');
        // Sources are kept under root/src, which is why the file list in the unpacking test
        // includes the "src/..." entries.
        src = folders.root() + QStringLiteral("src/");
        QDir().mkpath(src);
    }

    // The path is returned so the call can sit directly in the file list handed to BuildSaver.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = src + name;
        WriteFile(path, bytes);
        return path;
    }

    // The project file is always named config.dat, the name the tests later read back from
    // WorkDir.
    QString config(const QString &text) { return source(QStringLiteral("config.dat"), text.toUtf8()); }

    // Builds <name>.scr with the files and runs the first two start-up steps.
    bool start(const QString &saver)
    {
        // The result of LocateWorkDir is ignored here. On a refusal WorkDir stays empty, and the
        // tests expect ExtractPayload to fail on that empty folder. LocateWorkDir must run first,
        // because ExtractPayload receives the WorkDir it sets.
        LocateWorkDir(saver);
        return ExtractPayload(WorkDir, saver);
    }

    IsolatedFolders folders;
    QByteArray stub;
    QString src;
};

// The folder is made as well as named. "Clouds" and "Clouds.scr" must give the same WorkDir, with
// a trailing slash.
TEST_F(StartupTest, WorkDirIsSystemFolderPlusName)
{
    ASSERT_TRUE(LocateWorkDir(folders.root() + QStringLiteral("Clouds.scr")));
    EXPECT_EQ(WorkDir, folders.systemDir() + QStringLiteral("Clouds/"));
    EXPECT_TRUE(QFileInfo(WorkDir).isDir());
    ASSERT_TRUE(LocateWorkDir(folders.root() + QStringLiteral("Clouds")));
    EXPECT_EQ(WorkDir, folders.systemDir() + QStringLiteral("Clouds/"));
}

// Names that would put the working folder on the system folder itself or its
// parent (the maker's own data) are refused before anything is made.
TEST_F(StartupTest, WorkingFolderAlwaysLiesStrictlyInsideTheSystemFolder)
{
    const struct {
        const char *file;
        const char *folder; // nullptr: refused
    } cases[] = {
        {"...scr", nullptr},  // ".." : the system folder's parent
        {".scr", nullptr},    // ""   : the system folder itself
        {"..scr", nullptr},   // "."
        {"....scr", nullptr}, // "..."
        {".SCR", nullptr},
        {"Rain.scr", "Rain"},
        {".Rain.scr", ".Rain"},
        {"a..scr", "a."},
    };
    // The root is the system folder's parent, the place a ".." name would reach. A file is planted
    // there, and the last check proves it was never overwritten.
    const QString parentMarker = folders.root() + QStringLiteral("parent-owned.txt");
    WriteFile(parentMarker, "the folder above the system folder");
    for (const auto &c : cases) {
        const QStringList before = folders.allFiles();
        const QString saver = folders.root() + QString::fromUtf8(c.file);
        WriteFile(saver, stub);
        // The index carries a count of 1, a stamp, the entry name and a size of "4", which matches
        // the four bytes of "data". Every row therefore has a valid payload, and only the saver's
        // name decides the outcome.
        ASSERT_TRUE(AppendRawIndex(saver, "data", {"1", "20070303140509", "config.dat", "4"}));
        const bool located = LocateWorkDir(saver);
        // A refused name must leave WorkDir empty, and extraction into it must fail. config.dat
        // must then appear neither in the system folder, where "" would land, nor in the root,
        // where ".." would land.
        if (!c.folder) {
            EXPECT_FALSE(located) << c.file;
            EXPECT_TRUE(WorkDir.isEmpty()) << c.file;
            EXPECT_FALSE(ExtractPayload(WorkDir, saver)) << c.file;
            EXPECT_FALSE(QFileInfo::exists(folders.systemDir() + "config.dat")) << c.file;
            EXPECT_FALSE(QFileInfo::exists(folders.root() + "config.dat")) << c.file;
        } else {
            ASSERT_TRUE(located) << c.file;
            EXPECT_EQ(WorkDir, folders.systemDir() + QString::fromUtf8(c.folder) + u'/') << c.file;
            // This checks that WorkDir sits one level inside the system folder. For "a..scr",
            // WorkDir is system/a./; chopping the slash and taking the absolute path gives system,
            // so "a." is kept as a real name and not collapsed.
            EXPECT_EQ(QFileInfo(WorkDir.chopped(1)).absolutePath() + u'/', folders.systemDir()) << c.file;
            EXPECT_TRUE(ExtractPayload(WorkDir, saver)) << c.file;
            EXPECT_EQ(ReadFile(WorkDir + "config.dat"), QByteArray("data")) << c.file;
        }
        QFile::remove(saver);
    }
    EXPECT_EQ(ReadFile(parentMarker), QByteArray("the folder above the system folder"));
}

TEST_F(StartupTest, UnpacksEveryEntryAndWritesTheMarker)
{
    const QByteArray movie = SolidMovie({100, 100}, Qt::blue, 3);
    const QString saver = folders.root() + QStringLiteral("Clouds.scr");
    // Three entries are built: a movie, a zero-length file and config.dat. The empty one checks
    // that an entry of size zero still produces a file.
    ASSERT_TRUE(BuildSaver(saver, stub, {source("intro.swf", movie), source("empty.txt", {}), config("[Media]\r\n")}));

    ASSERT_TRUE(start(saver));
    // PayloadLoaded turns true once entries were carried and unpacked. RelocateConfig later reads
    // it to choose which paths to rewrite.
    EXPECT_TRUE(PayloadLoaded);
    EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), movie);
    EXPECT_TRUE(QFileInfo(WorkDir + "empty.txt").isFile());
    EXPECT_EQ(QFileInfo(WorkDir + "empty.txt").size(), 0);
    EXPECT_TRUE(QFileInfo::exists(WorkDir + "config.dat"));
    // The marker lives in the working folder and names the build; nothing
    // else is left behind (no staging folder, nothing in the temporary folder).
    EXPECT_EQ(ReadFile(WorkDir + UnpackedMarkerName), QByteArray("20070303140509"));
    // The exact file list proves that nothing appears outside the working folder apart from the
    // sources and the saver. That includes the hidden marker ".unpacked".
    EXPECT_EQ(folders.allFiles(), (QStringList{"Clouds.scr", "src/config.dat", "src/empty.txt", "src/intro.swf",
                                               "system/Clouds/.unpacked", "system/Clouds/config.dat",
                                               "system/Clouds/empty.txt", "system/Clouds/intro.swf"}));
    // Listing directories, hidden ones included, shows no subfolder was left inside WorkDir.
    EXPECT_EQ(QDir(WorkDir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(StartupTest, SecondStartOfTheSameBuildWritesNothing)
{
    const QString saver = folders.root() + QStringLiteral("Clouds.scr");
    // The config lists one media item with a Windows path, so the first RelocateConfig has
    // something to rewrite and to flag.
    ASSERT_TRUE(BuildSaver(saver, stub, {source("intro.swf", "movie"), config("[Media]\r\nNumber=1\r\nItem0=D:\\x\\intro.swf\r\n")}));
    ASSERT_TRUE(start(saver));
    // RelocateConfig runs after each start, as at real start-up. After the first run the file
    // carries rewritten paths and the IsEdit flag, so the second run must not touch it.
    RelocateConfig(WorkDir + "config.dat");
    // A changed file in the folder shows whether the second start unpacks again.
    WriteFile(WorkDir + "intro.swf", "changed by hand");
    const QDateTime configTime = QFileInfo(WorkDir + "config.dat").lastModified();
    const QByteArray configBytes = ReadFile(WorkDir + "config.dat");

    ASSERT_TRUE(start(saver));
    RelocateConfig(WorkDir + "config.dat");
    EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), QByteArray("changed by hand"));
    EXPECT_EQ(ReadFile(WorkDir + "config.dat"), configBytes);
    // The modification time is compared as well as the bytes, so a rewrite with identical content
    // would still fail the test.
    EXPECT_EQ(QFileInfo(WorkDir + "config.dat").lastModified(), configTime);
}

TEST_F(StartupTest, MarkerWithoutConfigOrAnotherNameUnpacksAgain)
{
    const QString clouds = folders.root() + QStringLiteral("Clouds.scr");
    ASSERT_TRUE(BuildSaver(clouds, stub, {source("intro.swf", "movie"), config("[Media]\r\n")}));
    ASSERT_TRUE(start(clouds));
    // The same file under another name: the marker exists, its folder has no project.
    const QString rain = folders.root() + QStringLiteral("Rain.scr");
    // The copy has the same stamp, but its name leads to a fresh Rain/ folder. Extraction must
    // therefore happen again there.
    ASSERT_TRUE(QFile::copy(clouds, rain));
    ASSERT_TRUE(start(rain));
    EXPECT_EQ(WorkDir, folders.systemDir() + "Rain/");
    EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), QByteArray("movie"));

    // Deleting the marker, or a marker of another build, makes the next start unpack again.
    for (const QByteArray &marker : {QByteArray(), QByteArray("20070303140510")}) {
        // Writing "stale" before each start shows whether the entry was written again.
        WriteFile(WorkDir + "intro.swf", "stale");
        QFile::remove(WorkDir + UnpackedMarkerName);
        if (!marker.isEmpty())
            WriteFile(WorkDir + UnpackedMarkerName, marker);
        ASSERT_TRUE(start(rain));
        EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), QByteArray("movie"));
        // After the unpack the marker holds this build's stamp again, whatever it held before.
        EXPECT_EQ(ReadFile(WorkDir + UnpackedMarkerName), QByteArray("20070303140509"));
    }
}

TEST_F(StartupTest, ProjectableFormUnpacksNothing)
{
    const QString saver = folders.root() + QStringLiteral("Clouds.scr");
    WriteFile(saver, stub);
    // The index holds only a count of "0" and no data. Start-up succeeds, PayloadLoaded stays
    // false, and neither the working folder nor the temporary folder gets a file.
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
        // Only the "length before the start" row passes a non-zero override, near the top of
        // qint32's range. All other rows pass 0.
        qint32 lengthOverride;
        QByteArray fileBytes; // empty: stub + data + index
    };
    // "1O" ends in the letter O rather than a digit. 99999999 is far more than the ten data bytes.
    // The name and stamp rows each carry a path part.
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
        // Each row gets its own folders, so the file list afterwards can only be the saver itself.
        IsolatedFolders isolated;
        const QString saver = isolated.root() + QStringLiteral("Bad.scr");
        // Rows with raw bytes write the file as given, with no index appended.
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
    // Both sources share the file name intro.swf. Only that name reaches the working folder, so
    // they collide there, and the one listed first must win.
    const QString first = src + "a/intro.swf";
    const QString second = src + "b/intro.swf";
    WriteFile(first, "first");
    WriteFile(second, "second");
    const QString saver = folders.root() + QStringLiteral("Clouds.scr");
    ASSERT_TRUE(BuildSaver(saver, stub, {first, second, config("[Media]\r\n")}));
    ASSERT_TRUE(start(saver));
    EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), QByteArray("first"));
}

// WorkDir is set directly to system/Title/ instead of through LocateWorkDir. TearDown clears
// PayloadLoaded, since these tests set it.
class RelocateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WorkDir = folders.systemDir() + QStringLiteral("Title/");
        QDir().mkpath(WorkDir);
        path = WorkDir + QStringLiteral("config.dat");
    }
    void TearDown() override { PayloadLoaded = false; }

    // Values are read back through the same ini reader the program uses, from the file under test.
    QString value(const QString &section, const QString &key) { return Share::ReadIniString(section, key, path); }

    IsolatedFolders folders;
    QString path;
};

// Media claims Number=2, so only Item0 and Item1 are in range and Item2 lies past the count.
// Options holds a path of a key that is not rewritten. The remaining sections each hold one path
// key.
const QString kProject = Project({
    {"Media", {"Number=2", "Item0=D:\\Work\\intro.swf", "ItemCaption0=Intro", "Item1=/home/a/b/end.swf",
               "Item2=D:\\Work\\left-over.swf"}},
    {"Music", {"Number=1", "Item0=C:\\Music\\song.mp3"}},
    {"Options", {"B_EdtPic=C:\\Pics\\wall.jpg"}},
    {"AniLbl1", {"AniLbl_EdtText=C:\\texts\\news.txt"}},
    {"FrmPic", {"FrmPic_EdtPic=C:\\skins\\frame.bmp"}},
    {"Pic1", {"Pic_EdtPicture=E:\\pics\\logo.png"}},
});

// With PayloadLoaded true, each counted path becomes WorkDir plus its file-name part, in Windows
// or POSIX form. For example "/home/a/b/end.swf" becomes Title/end.swf, while captions keep their
// text.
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
    // The added IsEdit flag is what later calls check to leave the file alone.
    EXPECT_EQ(value("IsEdit", "Flag"), "1");
}

// With PayloadLoaded false, only the animated-text path is moved. Media, music, frame and picture
// paths keep their original values, and the flag is still written.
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
    // The flag is already present, so the file must stay byte for byte as written.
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
    // Moving WorkDir between calls would change every rewritten path. An unchanged value proves
    // the flag from the first call stopped the second.
    WorkDir = folders.systemDir() + QStringLiteral("Other/");
    RelocateConfig(path);
    EXPECT_EQ(value("Media", "Item0"), once);
}

// --- Tampering: links planted where the saver writes ---------------------------

class PlantedLinkTest : public StartupTest {
protected:
    // Victim files sit under root/victim, outside the working folder. Their content must never
    // change.
    QString victim(const QString &name, const QByteArray &bytes)
    {
        const QString path = folders.root() + QStringLiteral("victim/") + name;
        WriteFile(path, bytes);
        return path;
    }
    QString buildClouds()
    {
        const QString saver = folders.root() + QStringLiteral("Clouds.scr");
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_TRUE(BuildSaver(saver, stub, {source("intro.swf", "the movie"), config("[Media]\r\n")}));
        return saver;
    }
    // The expected folder is computed apart from the shared WorkDir. It can then be used before
    // LocateWorkDir runs and after it refuses.
    QString workDir() const { return folders.systemDir() + QStringLiteral("Clouds/"); }
};

// A link at an entry's name (or at the marker's) is replaced by the file; the
// file it points to is never written.
TEST_F(PlantedLinkTest, LinksInTheWorkingFolderAreReplacedNotFollowed)
{
    const struct {
        const char *linkName;
        QByteArray expected; // what the working folder holds under that name afterwards
    } cases[] = {
        {"config.dat", "[Media]\r\n"},
        {"intro.swf", "the movie"},
        {".unpacked", "20070303140509"},
    };
    // Each row rebuilds the saver and starts from an empty working folder holding one link. That
    // link may sit at an entry's name or at the marker's.
    for (const auto &c : cases) {
        const QString saver = buildClouds();
        QDir(workDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(workDir()));
        const QString target = victim(QString::fromUtf8(c.linkName), "private data");
        // On Unix, QFile::link makes a symbolic link at the second path pointing to the first.
        ASSERT_TRUE(QFile::link(target, workDir() + QString::fromUtf8(c.linkName)));

        ASSERT_TRUE(start(saver)) << c.linkName;
        EXPECT_EQ(ReadFile(target), QByteArray("private data")) << c.linkName;
        const QFileInfo placed(workDir() + QString::fromUtf8(c.linkName));
        EXPECT_FALSE(placed.isSymLink()) << c.linkName;
        // A regular file with the entry's bytes, or the stamp for the marker, must now sit where
        // the link was.
        EXPECT_EQ(ReadFile(placed.filePath()), c.expected) << c.linkName;
    }
}

// The working folder itself must be a real folder of this user: a link to
// another folder, a file, or a folder of someone else stops the start-up.
TEST_F(PlantedLinkTest, WorkingFolderThatIsNotOursIsRefused)
{
    const QString saver = buildClouds();
    const QString elsewhere = folders.root() + QStringLiteral("elsewhere/");
    QDir().mkpath(elsewhere);
    const struct {
        const char *what;
        std::function<bool()> plant;
    } cases[] = {
        {"link to a folder", [&] { return QFile::link(elsewhere.chopped(1), workDir().chopped(1)); }},
        {"plain file", [&] { return WriteFile(workDir().chopped(1), "a file"); }},
        {"someone else's folder", [&] {
             // This hands the folder to other user and group ids. It needs the right to change
             // ownership; otherwise plant() returns false and the row stops at the ASSERT.
             return QDir().mkpath(workDir()) && ::chown(QFile::encodeName(workDir()).constData(), 65534, 65534) == 0;
         }},
    };
    for (const auto &c : cases) {
        // Removing the name as a file, then the folder, clears whichever of the three forms the
        // previous row planted.
        QFile::remove(workDir().chopped(1));
        QDir(workDir()).removeRecursively();
        ASSERT_TRUE(c.plant()) << c.what;
        EXPECT_FALSE(LocateWorkDir(saver)) << c.what;
        EXPECT_TRUE(WorkDir.isEmpty()) << c.what;
        EXPECT_FALSE(ExtractPayload(WorkDir, saver)) << c.what;
        // The folder a link pointed to must stay empty, hidden files included.
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.what;
    }
}

TEST_F(PlantedLinkTest, WorkingFolderIsPrivate)
{
    const QString saver = buildClouds();
    // A new folder is made private; an older one of ours is narrowed.
    for (const bool older : {false, true}) {
        QDir(workDir()).removeRecursively();
        if (older) {
            ASSERT_TRUE(QDir().mkpath(workDir()));
            // In Qt's layout, 0x7777 sets every read, write and execute bit for owner, user, group
            // and others, so the older folder starts wide open.
            ASSERT_TRUE(QFile::setPermissions(workDir(), QFileDevice::Permissions(0x7777)));
        }
        ASSERT_TRUE(start(saver)) << older;
        // Owner, group and others (the "user" bits only repeat the owner's here).
        const int modes = int(QFileInfo(workDir()).permissions()) & 0x7077;
        EXPECT_EQ(modes, int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) << older;
    }
}

// --- The marker: written last, only after every entry -------------------------

// Extraction that stops half way (here: a folder in the way of an entry)
// leaves no marker, so the next start unpacks again instead of trusting a
// folder with files missing.
TEST_F(StartupTest, FailedExtractionLeavesNoMarkerAndTheNextStartUnpacks)
{
    const QString saver = folders.root() + QStringLiteral("Clouds.scr");
    ASSERT_TRUE(BuildSaver(saver, stub, {source("intro.swf", "the movie"), config("[Media]\r\n")}));
    const QString work = folders.systemDir() + QStringLiteral("Clouds/");
    // A folder named intro.swf stands where the entry must be written, so that entry cannot be
    // created.
    ASSERT_TRUE(QDir().mkpath(work + "intro.swf"));

    EXPECT_FALSE(start(saver));
    EXPECT_FALSE(QFileInfo::exists(work + UnpackedMarkerName));
    // The temporary folder must be empty, hidden entries included, even after the failure.
    EXPECT_EQ(QDir(folders.tempDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // Once the obstacle is gone, the same saver must unpack fully and write the marker.
    ASSERT_TRUE(QDir(work + "intro.swf").removeRecursively());
    ASSERT_TRUE(start(saver));
    EXPECT_EQ(ReadFile(work + "intro.swf"), QByteArray("the movie"));
    EXPECT_EQ(ReadFile(work + UnpackedMarkerName), QByteArray("20070303140509"));
}

// The same on a full disk: the file size limit makes every write past it
// fail. A small entry is written in one short write, which a buffered file
// met only at its flush and took for success (a cut-off movie, marked done).
TEST_F(StartupTest, FullDiskLeavesNoMarkerAndTheNextStartUnpacks)
{
    const struct {
        qint64 movieBytes;
        rlim_t limit;
    } cases[] = {{300 * 1024, 64 * 1024}, {10 * 1024, 4 * 1024}};
    for (const auto &c : cases) {
        IsolatedFolders isolated;
        const QByteArray movie(c.movieBytes, 'm');
        const QString saver = isolated.root() + QStringLiteral("Clouds.scr");
        ASSERT_TRUE(BuildSaver(saver, stub, {source("intro.swf", movie), config("[Media]\r\n")}));
        {
            // The limit lives in its own block, so it is lifted at the closing brace before the
            // retry.
            const FileSizeLimit full(c.limit);
            EXPECT_FALSE(start(saver)) << c.movieBytes;
        }
        // WorkDir is the one set by the failed start. Neither the marker nor a cut-off movie may
        // remain there.
        EXPECT_FALSE(QFileInfo::exists(WorkDir + UnpackedMarkerName)) << c.movieBytes;
        EXPECT_FALSE(QFileInfo::exists(WorkDir + "intro.swf")) << c.movieBytes;
        ASSERT_TRUE(start(saver));
        EXPECT_EQ(ReadFile(WorkDir + "intro.swf"), movie) << c.movieBytes;
        EXPECT_EQ(ReadFile(WorkDir + UnpackedMarkerName), QByteArray("20070303140509"));
    }
}

// --- Counts: a project may claim any "Number" -----------------------------------

// Every reader of a numbered list holds the count to the keys the section
// has. Before, "Number=2147483647" looped two billion times (inserting a key
// each time in RelocateConfig); the watchdog ends the test instead of hanging.
TEST_F(RelocateTest, CountBombsCostNothingInAnyReader)
{
    // Both sections claim the largest qint32 count, but hold only a few keys.
    const QString bomb = Project({
        {"Media", {"Number=2147483647", "Item0=D:\\Work\\intro.swf", "ItemCaption0=Intro"}},
        {"Music", {"Number=2147483647", "Item0=C:\\Music\\song.mp3"}},
    });
    const struct {
        const char *reader;
        std::function<void()> check;
    } cases[] = {
        {"RelocateConfig", [&] {
             PayloadLoaded = true;
             RelocateConfig(path);
             EXPECT_EQ(value("Media", "Item0"), WorkDir + "intro.swf");
             EXPECT_EQ(value("Music", "Item0"), WorkDir + "song.mp3");
             // No Item1 key may appear, and the file must stay under 1000 bytes. Together these
             // show the loop added no keys up to the claimed count.
             EXPECT_FALSE(Share::ReadIniString("Media", "Item1", path).size());
             EXPECT_LT(ReadFile(path).size(), 1000);
         }},
        {"show options", [&] {
             const ShowSetup setup = ReadShowSetup(path);
             // Media has three keys (Number, Item0, ItemCaption0), so at most three items can be
             // read.
             ASSERT_LE(setup.media.size(), 3);
             EXPECT_EQ(setup.media.value(0).path, "D:\\Work\\intro.swf");
             EXPECT_EQ(setup.media.value(0).caption, "Intro");
         }},
        {"preview", [&] {
             TFrmPreviewWindow preview(path);
             EXPECT_LE(preview.MediaList().size(), 3);
         }},
    };
    for (const auto &c : cases) {
        // The bomb file is written again for each row, because the RelocateConfig row rewrites it.
        WriteFile(path, (bomb + "[Options]\r\nG_CheckBoxSplash=0\r\n").toUtf8());
        // The watchdog is made inside the loop, so each reader gets its own limit, and it ends
        // with that row.
        const Watchdog watchdog(60);
        c.check();
    }
}
