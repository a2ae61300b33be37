#include "Share.h"

#include "Clock.h"
#include "FileTypes.h"
#include "Messages.h"
#include "Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets an environment variable for the life of the object.
class EnvOverride {
public:
    EnvOverride(const char *name, const QString &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Folders ---------------------------------------------------------------------

TEST(AddBackslash, AddsOneSeparatorOnlyWhenMissing)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"/tmp", "/tmp/"}, {"/tmp/", "/tmp/"}, {"/", "/"}, {"C:\\", "C:\\"},
        {"C:\\Windows", "C:\\Windows/"}, {"relative", "relative/"}, {"a b", "a b/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Share::AddBackslash(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(Folders, FollowTheirEnvironmentOverridesWithTrailingSlash)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EnvOverride home("GLIMMORA_HOME", tmp.path() + "/home");
    EnvOverride system("GLIMMORA_SYSTEM_DIR", tmp.path() + "/sys/");
    EnvOverride windows("GLIMMORA_WINDOWS_DIR", tmp.path() + "/win");
    EXPECT_EQ(Share::GetAppPath(), tmp.path() + "/home/");
    EXPECT_EQ(Share::GetSystemPath(), tmp.path() + "/sys/");
    EXPECT_EQ(Share::GetWindowsPath(), tmp.path() + "/win/");
    EXPECT_TRUE(QFileInfo(tmp.path() + "/sys").isDir());
    EXPECT_TRUE(Share::GetTempFolderPath().endsWith(u'/'));
    EXPECT_EQ(Share::GetTempFolderPath(), QDir::tempPath() + "/");
}

TEST(MakeDir, CreatesOneLevelOnly)
{
    QTemporaryDir tmp;
    Share::MakeDir(tmp.path() + "/one");
    EXPECT_TRUE(QFileInfo(tmp.path() + "/one").isDir());
    Share::MakeDir(tmp.path() + "/missing/two");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/missing"));
    Share::MakeDir(tmp.path() + "/one"); // exists already: silent
    EXPECT_TRUE(QFileInfo(tmp.path() + "/one").isDir());
}

TEST(DeleteDir, ReportsWhetherTheTreeIsGone)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();

    EXPECT_FALSE(Share::DeleteDir(root + "/absent"));

    writeAll(root + "/tree/a/b/deep.txt", "x");
    writeAll(root + "/tree/.hidden", "x");
    EXPECT_TRUE(Share::DeleteDir(root + "/tree"));
    EXPECT_FALSE(QFileInfo::exists(root + "/tree"));

    writeAll(root + "/plain.txt", "x");
    EXPECT_FALSE(Share::DeleteDir(root + "/plain.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "/plain.txt"));

    writeAll(root + "/target/keep.txt", "x");
    ASSERT_TRUE(QFile::link(root + "/target", root + "/link"));
    EXPECT_TRUE(Share::DeleteDir(root + "/link/"));
    EXPECT_FALSE(QFileInfo(root + "/link").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(root + "/target/keep.txt"));
}

TEST(DeleteDir, FailsWhenSomethingCannotBeRemoved)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may remove anything";
    QTemporaryDir tmp;
    writeAll(tmp.path() + "/tree/locked/file.txt", "x");
    QFile::setPermissions(tmp.path() + "/tree/locked", QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(Share::DeleteDir(tmp.path() + "/tree"));
    QFile::setPermissions(tmp.path() + "/tree/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Messages --------------------------------------------------------------------

TEST(ShowMsg, KindsOneToThreeShowCaptionIconAndOk)
{
    platform::MessageRecorder recorder;
    for (int kind : {0, 4, -1, 100})
        Share::ShowMsg(kind, QStringLiteral("nothing"));
    EXPECT_TRUE(recorder.messages().empty());

    const struct {
        int kind;
        const char *caption;
        platform::MessageIcon icon;
    } cases[] = {
        {1, "Error", platform::MessageIcon::Error},
        {2, "Warning", platform::MessageIcon::Warning},
        {3, "Information", platform::MessageIcon::Information},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        recorder.clear();
        Share::ShowMsg(c.kind, QStringLiteral("text %1").arg(c.kind));
        ASSERT_EQ(recorder.messages().size(), 1u);
        const platform::MessageRequest &m = recorder.messages().front();
        EXPECT_EQ(m.caption, QLatin1String(c.caption));
        EXPECT_EQ(m.text, QStringLiteral("text %1").arg(c.kind));
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.buttons, int(QMessageBox::Ok));
    }
}

// Daily log -------------------------------------------------------------------

class WriteLogTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    EnvOverride home{"GLIMMORA_HOME", tmp.path()};
    QString logFile(const char *day) const { return tmp.path() + "/log/" + day + ".txt"; }
};

TEST_F(WriteLogTest, AppendsToTheFileOfTheDay)
{
    platform::FixedClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7)));
    Share::WriteLog(QStringLiteral("first"));
    clock.set(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)));
    Share::WriteLog(QStringLiteral("second"));
    EXPECT_EQ(readAll(logFile("20240301")), QByteArray("09:05:07    first\r\n23:59:59    second\r\n"));

    clock.set(QDateTime(QDate(2024, 3, 2), QTime(0, 0, 1)));
    Share::WriteLog(QStringLiteral("next day"));
    EXPECT_EQ(readAll(logFile("20240302")), QByteArray("00:00:01    next day\r\n"));
    EXPECT_EQ(readAll(logFile("20240301")), QByteArray("09:05:07    first\r\n23:59:59    second\r\n"));
}

TEST_F(WriteLogTest, KeepsEarlierLinesWhateverTheirLineEnds)
{
    writeAll(logFile("20241231"), "one\ntwo\r\n\r\nthree");
    platform::FixedClock clock(QDateTime(QDate(2024, 12, 31), QTime(13, 0, 0)));
    Share::WriteLog(QStringLiteral("four"));
    EXPECT_EQ(readAll(logFile("20241231")), QByteArray("one\r\ntwo\r\n\r\nthree\r\n13:00:00    four\r\n"));
}

// Processes -------------------------------------------------------------------

TEST(FindProcessIn, ExactAndSaverMatching)
{
    const std::vector<platform::ProcessEntry> list = {
        {10, QStringLiteral("bash")},      {11, QStringLiteral("demo.exe")},
        {12, QStringLiteral("DEMOS.SCR")}, {13, QStringLiteral("demoNew.scr")},
        {14, QStringLiteral("Demo.scr")},  {15, QStringLiteral("dem.scr")},
    };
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
    EXPECT_EQ(Share::FindProcessIn(twice, QStringLiteral("demo.scr"), false), 30);
}

TEST(FindProcess, FindsThisTestProgram)
{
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
    const QString saver = tmp.path() + "/zqxwNew.scr";
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), saver));
    QFile::setPermissions(saver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess process;
    process.start(saver, {QStringLiteral("600")});
    ASSERT_TRUE(process.waitForStarted());

    const qint64 pid = Share::FindProcess(QStringLiteral("zqxw.scr"), false);
    ASSERT_EQ(pid, process.processId());

    Share::KillProcess(pid);
    EXPECT_FALSE(platform::processRunning(pid));
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Share::FindProcess(QStringLiteral("zqxw.scr"), false), 0);
}

// File type -------------------------------------------------------------------

class RegisterFileTypeTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    EnvOverride data{"XDG_DATA_HOME", tmp.path() + "/data"};
    EnvOverride config{"XDG_CONFIG_HOME", tmp.path() + "/config"};
};

TEST_F(RegisterFileTypeTest, WritesMimePackageDesktopEntryAndDefault)
{
    Share::RegisterFileType(QStringLiteral(".qvp"), QStringLiteral("QVPProject"), QStringLiteral("Quorvex Glimmora"), 1,
                            QStringLiteral("/opt/My Apps/glimmora"));

    const QString xml = QString::fromUtf8(readAll(tmp.path() + "/data/mime/packages/glimmora-qvpproject.xml"));
    EXPECT_TRUE(xml.contains(QStringLiteral("type=\"application/x-qvpproject\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("pattern=\"*.qvp\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<comment>Quorvex Glimmora</comment>")));

    const QString desktop = QString::fromUtf8(readAll(tmp.path() + "/data/applications/glimmora-qvpproject.desktop"));
    EXPECT_TRUE(desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nExec=\"/opt/My Apps/glimmora\" %f\n"))) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nMimeType=application/x-qvpproject;\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nName=Quorvex Glimmora\n")));

    const QString defaults = QString::fromUtf8(readAll(tmp.path() + "/config/mimeapps.list"));
    EXPECT_TRUE(defaults.contains(QStringLiteral("application/x-qvpproject=glimmora-qvpproject.desktop;")));
}

TEST_F(RegisterFileTypeTest, EmptyClassNameFallsBackToAutoFile)
{
    Share::RegisterFileType(QStringLiteral(".abcd"), QString(), QStringLiteral("D"), 0, QStringLiteral("/bin/true"));
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/data/mime/packages/glimmora-abc_auto_file.xml"));
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/data/applications/glimmora-abc_auto_file.desktop"));
}

TEST_F(RegisterFileTypeTest, DoesNothingWithoutExtensionOrProgram)
{
    Share::RegisterFileType(QString(), QStringLiteral("X"), QStringLiteral("D"), 0, QStringLiteral("/bin/true"));
    Share::RegisterFileType(QStringLiteral(".x"), QStringLiteral("X"), QStringLiteral("D"), 0, QString());
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/data"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/config"));
}

// Files and media ---------------------------------------------------------------

TEST(FileSize, OfAnOpenableFileAndErrorOtherwise)
{
    QTemporaryDir tmp;
    writeAll(tmp.path() + "/f.bin", QByteArray(1234, 'x'));
    EXPECT_EQ(Share::FileSizeOf(tmp.path() + "/f.bin"), 1234);
    EXPECT_EQ(Share::FileSizeText(tmp.path() + "/f.bin"), QStringLiteral("1234"));
    writeAll(tmp.path() + "/empty", QByteArray());
    EXPECT_EQ(Share::FileSizeText(tmp.path() + "/empty"), QStringLiteral("0"));
    EXPECT_THROW(Share::FileSizeOf(tmp.path() + "/missing"), Share::FileError);
    EXPECT_THROW(Share::FileSizeText(tmp.path() + "/missing"), std::runtime_error);
}

TEST(GetMediaKind, ByExtensionIgnoringCase)
{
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

class ShowPictureFitTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QWidget box;
    QLabel *image = new QLabel(&box);

    void SetUp() override { box.resize(200, 100); }

    QString picture(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = tmp.path() + QStringLiteral("/p%1x%2.png").arg(w).arg(h);
        img.save(path);
        return path;
    }
};

TEST_F(ShowPictureFitTest, FitsAndCentresInTheBox)
{
    const struct {
        int w, h;
        QRect expected;
    } cases[] = {
        {50, 30, QRect(75, 35, 50, 30)},    // smaller: own size, centred
        {51, 31, QRect(74, 34, 51, 31)},    // odd remainders truncate
        {200, 100, QRect(0, 0, 200, 100)},  // exactly the box
        {400, 100, QRect(0, 25, 200, 50)},  // twice as wide, as high
        {100, 400, QRect(87, 0, 25, 100)},  // tall
        {300, 7, QRect(0, 48, 200, 4)},     // 7*200/300 = 4.67 truncated
        {250, 99, QRect(0, 10, 200, 79)},   // wider only
        {150, 101, QRect(26, 0, 148, 100)}, // higher only: 150*100/101 = 148.5
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Share::ShowPictureFit(picture(c.w, c.h), image, &box);
        EXPECT_EQ(image->geometry(), c.expected);
        EXPECT_EQ(image->pixmap().size(), c.expected.size());
    }
}

TEST_F(ShowPictureFitTest, UnreadableFileClearsTheImageAndThrows)
{
    Share::ShowPictureFit(picture(10, 10), image, &box);
    ASSERT_FALSE(image->pixmap().isNull());
    writeAll(tmp.path() + "/broken.png", "not a picture");
    EXPECT_THROW(Share::ShowPictureFit(tmp.path() + "/broken.png", image, &box), Share::FileError);
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_THROW(Share::ShowPictureFit(tmp.path() + "/missing.bmp", image, &box), Share::FileError);
}

TEST(MaskBlend, BlendsEachByteThroughTheMaskBlue)
{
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
    EXPECT_EQ(target.size(), QSize(4, 3));
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255)); // under the mask
    EXPECT_EQ(target.pixel(1, 2), qRgb(1, 2, 3));       // old target, outside the mask
    EXPECT_EQ(target.pixel(3, 0), qRgb(0, 0, 0));       // new area
}

TEST(SwapListItems, SwapsTextsAndSetsImageIndices)
{
    QTreeWidget list;
    list.setColumnCount(3);
    QImage red(4, 4, QImage::Format_RGB32), blue(4, 4, QImage::Format_RGB32), green(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    green.fill(Qt::green);
    const QList<QIcon> icons = {QIcon(QPixmap::fromImage(red)), QIcon(QPixmap::fromImage(blue)),
                                QIcon(QPixmap::fromImage(green))};
    list.setProperty(Share::ListImagesProperty, QVariant::fromValue(icons));
    for (const char *row : {"a", "b", "c"}) {
        auto *item = new QTreeWidgetItem(&list);
        for (int c = 0; c < 3; ++c)
            item->setText(c, QStringLiteral("%1%2").arg(QLatin1String(row)).arg(c));
    }

    Share::SwapListItems(&list, 0, 2, /*imageForB=*/1, /*imageForA=*/2);

    const QStringList expected[] = {{"c0", "c1", "c2"}, {"b0", "b1", "b2"}, {"a0", "a1", "a2"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(list.topLevelItem(r)->text(c), expected[r][c]) << r << "," << c;
    EXPECT_EQ(list.topLevelItem(0)->data(0, Qt::UserRole).toInt(), 2);
    EXPECT_EQ(list.topLevelItem(2)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(list.topLevelItem(0)->icon(0).pixmap(4, 4).toImage().pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(list.topLevelItem(2)->icon(0).pixmap(4, 4).toImage().pixel(1, 1), qRgb(0, 0, 255));
    EXPECT_FALSE(list.topLevelItem(1)->data(0, Qt::UserRole).isValid());

    // Rows that do not exist change nothing.
    Share::SwapListItems(&list, 0, 7, 0, 0);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("c0"));
}
