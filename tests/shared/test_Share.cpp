/*
 * Exercises the Share helpers by their visible effects: folder paths built from environment
 * overrides, one-level folder creation and recursive deletion, dated log files, process lookup and
 * killing, file-type registration under XDG folders, file sizes, media kinds by extension and
 * masked image blending. Tests that touch the disk work inside a QTemporaryDir, and ScopedEnv
 * points the helpers' folder variables there, so expected paths can be built from tmp.path().
 * platform::FixedClock pins the time WriteLog sees, which fixes both the log file name and each
 * line's stamp. The process tests read /proc and run a copy of /bin/sleep, so they need a Linux
 * host.
 */
#include "Share.h"

#include "Clock.h"
#include "FileTypes.h"
#include "Processes.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>


// Folders ---------------------------------------------------------------------

TEST(AddBackslash, AddsOneSeparatorOnlyWhenMissing)
{
    // Each input with its expected result. A trailing '/' or '\\' counts as present, so "C:\\" is
    // unchanged, but any separator that gets added is '/', as in "C:\\Windows/".
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"/", "/"}, {"C:\\", "C:\\"},
        {"C:\\Windows", "C:\\Windows/"}, {"relative", "relative/"}, {"a b", "a b/"},
    };
    for (const auto &c : cases) {
        // Tags any failure with the input string, so a failed row can be told apart inside the
        // loop.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Share::AddBackslash(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(Folders, FollowTheirEnvironmentOverridesWithTrailingSlash)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The home and windows overrides lack a trailing slash and the system one has it. Every getter
    // must still end in exactly one '/'.
    ScopedEnv home("GLIMMORA_HOME", tmp.path() + "/home");
    ScopedEnv system("GLIMMORA_SYSTEM_DIR", tmp.path() + "/sys/");
    ScopedEnv windows("GLIMMORA_WINDOWS_DIR", tmp.path() + "/win");
    EXPECT_EQ(Share::GetAppPath(), tmp.path() + "/home/");
    EXPECT_EQ(Share::GetSystemPath(), tmp.path() + "/sys/");
    EXPECT_EQ(Share::GetWindowsPath(), tmp.path() + "/win/");
    // Only the system folder is checked to exist afterwards, so GetSystemPath is expected to
    // create it.
    EXPECT_TRUE(QFileInfo(tmp.path() + "/sys").isDir());
    EXPECT_TRUE(Share::GetTempFolderPath().endsWith(u'/'));
    // The temp folder ignores these overrides and follows QDir::tempPath with '/' appended.
    EXPECT_EQ(Share::GetTempFolderPath(), QDir::tempPath() + "/");
}

TEST(MakeDir, CreatesOneLevelOnly)
{
    QTemporaryDir tmp;
    Share::MakeDir(tmp.path() + "/one");
    EXPECT_TRUE(QFileInfo(tmp.path() + "/one").isDir());
    // The parent "missing" does not exist, so nothing is created and the call must fail quietly
    // rather than throw.
    Share::MakeDir(tmp.path() + "/missing/two");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/missing"));
    Share::MakeDir(tmp.path() + "/one"); // exists already: silent
    EXPECT_TRUE(QFileInfo(tmp.path() + "/one").isDir());
}

TEST(DeleteDir, ReportsWhetherTheTreeIsGone)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();

    // A path that does not exist reports false.
    EXPECT_FALSE(Share::DeleteDir(root + "/absent"));

    writeBytes(root + "/tree/a/b/deep.txt", "x");
    // A dot-file must be removed too, or the tree would not count as gone.
    writeBytes(root + "/tree/.hidden", "x");
    EXPECT_TRUE(Share::DeleteDir(root + "/tree"));
    EXPECT_FALSE(QFileInfo::exists(root + "/tree"));

    writeBytes(root + "/plain.txt", "x");
    // A plain file is not a folder. The result is false and the file stays.
    EXPECT_FALSE(Share::DeleteDir(root + "/plain.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "/plain.txt"));

    writeBytes(root + "/target/keep.txt", "x");
    ASSERT_TRUE(QFile::link(root + "/target", root + "/link"));
    // The link is given with a trailing slash. The link itself goes, but the file in its target
    // survives, so deletion does not empty the folder behind the link.
    EXPECT_TRUE(Share::DeleteDir(root + "/link/"));
    EXPECT_FALSE(QFileInfo(root + "/link").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(root + "/target/keep.txt"));
}

TEST(DeleteDir, FailsWhenSomethingCannotBeRemoved)
{
    // Root ignores directory permissions, so the failure could not be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may remove anything";
    QTemporaryDir tmp;
    writeBytes(tmp.path() + "/tree/locked/file.txt", "x");
    // Without write permission on "locked", its file cannot be unlinked, so DeleteDir must report
    // false even if it removed other entries.
    QFile::setPermissions(tmp.path() + "/tree/locked", QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(Share::DeleteDir(tmp.path() + "/tree"));
    // Restores write permission so QTemporaryDir can remove the tree afterwards.
    QFile::setPermissions(tmp.path() + "/tree/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Daily log -------------------------------------------------------------------

class WriteLogTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Members are built in declaration order, so tmp already exists when its path is used here.
    ScopedEnv home{"GLIMMORA_HOME", tmp.path()};
    // Log files are named by day, e.g. 1 March 2024 gives "<home>/log/20240301.txt".
    QString logFile(const char *day) const { return tmp.path() + "/log/" + day + ".txt"; }
};

TEST_F(WriteLogTest, AppendsToTheFileOfTheDay)
{
    // Each line is the clock's time as HH:mm:ss, four blanks, the text and CRLF. Two writes on the
    // same day append to one file.
    platform::FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7)));
    Share::WriteLog(QStringLiteral("first"));
    clock.set(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    Share::WriteLog(QStringLiteral("second"));
    EXPECT_EQ(readBytes(logFile("20240301")), QByteArray("09:05:07    first\r\n23:59:59    second\r\n"));

    // One second after midnight opens the next day's file. The previous day's file must not
    // change.
    clock.set(QDateTime(QDate(2024, 3, 2), QTime(0, 0, 1)));
    Share::WriteLog(QStringLiteral("next day"));
    EXPECT_EQ(readBytes(logFile("20240302")), QByteArray("00:00:01    next day\r\n"));
    EXPECT_EQ(readBytes(logFile("20240301")), QByteArray("09:05:07    first\r\n23:59:59    second\r\n"));
}

TEST_F(WriteLogTest, KeepsEarlierLinesWhateverTheirLineEnds)
{
    // An existing file with LF, CRLF, an empty line and no final line end. After the append, every
    // line ends in CRLF, the empty line is kept, and "three" gains a line end before the new
    // entry.
    writeBytes(logFile("20241231"), "one\ntwo\r\n\r\nthree");
    platform::FixedClock clock(QDateTime(QDate(2024, 12, 31), QTime(13, 0, 0)));
    Share::WriteLog(QStringLiteral("four"));
    EXPECT_EQ(readBytes(logFile("20241231")), QByteArray("one\r\ntwo\r\n\r\nthree\r\n13:00:00    four\r\n"));
}

// Processes -------------------------------------------------------------------

TEST(FindProcessIn, ExactAndSaverMatching)
{
    // Processes in list order. Only the ".scr" entries can match loosely.
    const std::vector<platform::ProcessEntry> list = {
        {10, QStringLiteral("bash")},      {11, QStringLiteral("demo.exe")},
        {12, QStringLiteral("DEMOS.SCR")}, {13, QStringLiteral("demoNew.scr")},
        {14, QStringLiteral("Demo.scr")},  {15, QStringLiteral("dem.scr")},
    };
    // Exact lookups ignore case: "DEMO.SCR" finds "Demo.scr". Loose lookups fit a case-insensitive
    // match on the first four characters of a ".scr" name. "demoXYZ.scr" and "demo.scr" both take
    // "DEMOS.SCR", the first such entry. "dem.scr" compares "dem." and finds only "dem.scr".
    const struct {
        const char *name;
        bool exact;
        qint64 pid;
    } cases[] = {
        {"demo.scr", true, 14},   {"DEMO.SCR", true, 14},  {"bash", true, 10},
        {"demo", true, 0},        {"demo.scr", false, 12}, {"demoXYZ.scr", false, 12},
        {"dem.scr", false, 15},   {"other.scr", false, 0}, {"demo.exe", true, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.exact ? " exact" : " loose"));
        EXPECT_EQ(Share::FindProcessIn(list, QLatin1String(c.name), c.exact), c.pid);
    }

    // demo.exe has the right first letters but is no saver.
    const std::vector<platform::ProcessEntry> noSaver = {{20, QStringLiteral("demo.exe")}};
    EXPECT_EQ(Share::FindProcessIn(noSaver, QStringLiteral("demo.scr"), false), 0);
    // The first match in list order wins.
    const std::vector<platform::ProcessEntry> twice = {{30, QStringLiteral("demoNew.scr")}, {31, QStringLiteral("demo.scr")}};
    // The loose match on "demoNew.scr" comes first, so it wins over the later entry that matches
    // exactly.
    EXPECT_EQ(Share::FindProcessIn(twice, QStringLiteral("demo.scr"), false), 30);
}

TEST(FindProcess, FindsThisTestProgram)
{
    // The running binary's file name, read through the /proc link. Upper-casing it checks that
    // exact lookup ignores case.
    const QString self = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    ASSERT_FALSE(self.isEmpty());
    const qint64 found = Share::FindProcess(self.toUpper(), true);
    ASSERT_NE(found, 0);
    // Another copy of this program may run at the same time; whichever is
    // found must carry the name.
    EXPECT_EQ(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(found))).fileName(), self);
}

TEST(KillProcess, FindsAndEndsARunningSaver)
{
    QTemporaryDir tmp;
    // Under the loose rule, "zqxwNew.scr" shares its first four characters with "zqxw.scr". The
    // unusual prefix keeps other processes from matching.
    const QString saver = tmp.path() + "/zqxwNew.scr";
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), saver));
    // Makes the copied binary executable by its owner so QProcess can start it.
    QFile::setPermissions(saver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess process;
    process.start(saver, {QStringLiteral("600")});
    ASSERT_TRUE(process.waitForStarted());

    const qint64 pid = Share::FindProcess(QStringLiteral("zqxw.scr"), false);
    ASSERT_EQ(pid, process.processId());

    Share::KillProcess(pid);
    // The process must be gone as soon as KillProcess returns. QProcess reports CrashExit because
    // it was ended by a signal, not a normal exit.
    EXPECT_FALSE(platform::processRunning(pid));
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    // After the process has been reaped, the loose lookup finds nothing.
    EXPECT_EQ(Share::FindProcess(QStringLiteral("zqxw.scr"), false), 0);
}

// File type -------------------------------------------------------------------

class RegisterFileTypeTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // Redirects the XDG data and config folders into tmp, so registration never writes to the real
    // user profile.
    ScopedEnv data{"XDG_DATA_HOME", tmp.path() + "/data"};
    ScopedEnv config{"XDG_CONFIG_HOME", tmp.path() + "/config"};
};

TEST_F(RegisterFileTypeTest, WritesMimePackageDesktopEntryAndDefault)
{
    // The program path contains a blank, which the desktop entry's Exec line must quote.
    Share::RegisterFileType(QStringLiteral(".qvp"), QStringLiteral("QVPProject"), QStringLiteral("Quorvex Glimmora"), 1,
                            QStringLiteral("/opt/My Apps/glimmora"));

    // Files are named "glimmora-" plus the lower-cased class name, and the MIME type is
    // "application/x-" plus the same name.
    const QString xml = QString::fromUtf8(readBytes(tmp.path() + "/data/mime/packages/glimmora-qvpproject.xml"));
    EXPECT_TRUE(xml.contains(QStringLiteral("type=\"application/x-qvpproject\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("pattern=\"*.qvp\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<comment>Quorvex Glimmora</comment>")));

    const QString desktop = QString::fromUtf8(readBytes(tmp.path() + "/data/applications/glimmora-qvpproject.desktop"));
    EXPECT_TRUE(desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=\"/opt/My Apps/glimmora\" %f\n"))) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nMimeType=application/x-qvpproject;\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nName=Quorvex Glimmora\n")));

    const QString defaults = QString::fromUtf8(readBytes(tmp.path() + "/config/mimeapps.list"));
    // The default association goes to mimeapps.list under the config folder, naming the desktop
    // file.
    EXPECT_TRUE(defaults.contains(QStringLiteral("application/x-qvpproject=glimmora-qvpproject.desktop;")));
}

TEST_F(RegisterFileTypeTest, EmptyClassNameFallsBackToAutoFile)
{
    // With no class name, the name falls back to the first three letters after the dot plus
    // "_auto_file": ".abcd" gives "abc_auto_file".
    Share::RegisterFileType(QStringLiteral(".abcd"), QString(), QStringLiteral("D"), 0, QStringLiteral("/bin/true"));
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/data/mime/packages/glimmora-abc_auto_file.xml"));
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/data/applications/glimmora-abc_auto_file.desktop"));
}

TEST_F(RegisterFileTypeTest, DoesNothingWithoutExtensionOrProgram)
{
    Share::RegisterFileType(QString(), QStringLiteral("X"), QStringLiteral("D"), 0, QStringLiteral("/bin/true"));
    Share::RegisterFileType(QStringLiteral(".x"), QStringLiteral("X"), QStringLiteral("D"), 0, QString());
    // An empty extension or an empty program path returns before either folder is created.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/data"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/config"));
}

// Files and media ---------------------------------------------------------------

TEST(FileSize, OfAnOpenableFileAndErrorOtherwise)
{
    QTemporaryDir tmp;
    writeBytes(tmp.path() + "/f.bin", QByteArray(1234, 'x'));
    EXPECT_EQ(Share::FileSizeOf(tmp.path() + "/f.bin"), 1234);
    EXPECT_EQ(Share::FileSizeText(tmp.path() + "/f.bin"), QStringLiteral("1234"));
    writeBytes(tmp.path() + "/empty", QByteArray());
    EXPECT_EQ(Share::FileSizeText(tmp.path() + "/empty"), QStringLiteral("0"));
    // FileSizeOf raises Share::FileError for a missing file, and FileSizeText's failure must be
    // catchable as std::runtime_error.
    EXPECT_THROW(Share::FileSizeOf(tmp.path() + "/missing"), Share::FileError);
    EXPECT_THROW(Share::FileSizeText(tmp.path() + "/missing"), std::runtime_error);
}

TEST(GetMediaKind, ByExtensionIgnoringCase)
{
    // Only the extension after the file name's last dot counts, compared without case, with '/' or
    // '\\' folders before it. An unknown extension, no extension, a dot in a folder name or an
    // empty string all give "Image".
    const struct {
        const char *name;
        const char *kind;
    } cases[] = {
        {"a.gif", "Image"},   {"a.JPG", "Image"},       {"a.jpeg", "Image"},   {"a.bmp", "Image"},
        {"a.swf", "Flash"},   {"C:\\x\\A.SWF", "Flash"}, {"/x/y.Swf", "Flash"},
        {"a.avi", "Movie"},   {"a.asf", "Movie"},       {"a.mpg", "Movie"},    {"a.MPEG", "Movie"},
        {"a.wm", "Movie"},    {"a.WMV", "Movie"},       {"a.txt", "Image"},    {"noext", "Image"},
        {"dir.swf/file", "Image"}, {"a.swf.txt", "Image"}, {"a.wmvx", "Image"}, {"", "Image"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Share::GetMediaKind(QString::fromUtf8(c.name)), QLatin1String(c.kind));
    }
}

TEST(MaskBlend, BlendsEachByteThroughTheMaskBlue)
{
    // The mask pixel's blue byte m weights each channel as (m*source + (255-m)*target)/255, and
    // the mask's red and green are ignored.
    QImage source(3, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(200, 100, 50));
    source.setPixel(1, 0, qRgb(200, 100, 50));
    source.setPixel(2, 0, qRgb(200, 100, 50));
    QImage mask(3, 1, QImage::Format_RGB32);
    mask.setPixel(0, 0, qRgb(0, 0, 255));   // only blue counts: full source
    mask.setPixel(1, 0, qRgb(255, 255, 0)); // blue 0: target kept
    mask.setPixel(2, 0, qRgb(7, 7, 128));
    QImage target(3, 1, QImage::Format_RGB32);
    target.fill(qRgb(10, 20, 30));

    Share::MaskBlend(source, mask, target);
    // The blend leaves the target at 24 bits per pixel.
    EXPECT_EQ(target.depth(), 24);
    EXPECT_EQ(target.pixel(0, 0), qRgb(200, 100, 50));
    EXPECT_EQ(target.pixel(1, 0), qRgb(10, 20, 30));
    // (128*200 + 127*10)/255 = 105, (128*100 + 127*20)/255 = 60, (128*50 + 127*30)/255 = 40
    EXPECT_EQ(target.pixel(2, 0), qRgb(105, 60, 40));
}

TEST(MaskBlend, TargetTakesSourceSizeKeepingTheOverlap)
{
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(qRgb(255, 255, 255));
    QImage mask(1, 1, QImage::Format_RGB32);
    mask.fill(qRgb(255, 255, 255));
    QImage target(2, 5, QImage::Format_RGB32);
    target.fill(qRgb(1, 2, 3));

    Share::MaskBlend(source, mask, target);
    // The target is resized to the source's 4x3. Only the 1x1 mask area is blended. Pixel (1,2)
    // lay inside the old 2x5 target and keeps its colour, while (3,0) lay beyond the old width of
    // 2 and becomes black.
    EXPECT_EQ(target.size(), QSize(4, 3));
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255)); // under the mask
    EXPECT_EQ(target.pixel(1, 2), qRgb(1, 2, 3));       // old target, outside the mask
    EXPECT_EQ(target.pixel(3, 0), qRgb(0, 0, 0));       // new area
}
