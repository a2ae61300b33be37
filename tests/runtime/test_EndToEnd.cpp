// Built savers run for real on the test X display (GLIMMORA_TEST_DISPLAY):
// the full-screen show, a second start, the preview inside a host window, the
// XScreenSaver convention, damaged payloads and the settings dispatch. The
// scenarios share one screen and one pointer, so they run one after another
// in a single test.
#include "RuntimeFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace runtime_testing;

namespace {

class TestScreen {
public:
    TestScreen(const IsolatedFolders &folders)
        : m_display(qEnvironmentVariable("GLIMMORA_TEST_DISPLAY")),
          m_bin(qEnvironmentVariable("GLIMMORA_BIN_DIR")),
          m_root(folders.root())
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("DISPLAY", m_display);
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        m_env.insert("GLIMMORA_SYSTEM_DIR", folders.systemDir());
        m_env.insert("TMPDIR", folders.tempDir());
        m_env.insert("HOME", m_root + "home");
        m_env.insert("XDG_DATA_HOME", m_root + "home/.local/share");
        m_env.insert("XDG_CONFIG_HOME", m_root + "home/.config");
        m_env.insert("XDG_RUNTIME_DIR", m_root + "runtime");
        m_env.remove("XSCREENSAVER_WINDOW");
        QDir().mkpath(m_root + "runtime");
        // The XDG base directory rules want the runtime folder readable, writable and searchable
        // only by its owner; a wider mode makes Qt warn about it.
        QFile::setPermissions(m_root + "runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // SetUp skips the whole fixture unless a display name is set and both the saver and its test
    // host are built and executable.
    bool usable() const
    {
        return !m_display.isEmpty() && QFileInfo(m_bin + "/vespra").isExecutable()
               && QFileInfo(m_bin + "/vespra_testhost").isExecutable();
    }
    QString vespra() const { return m_bin + "/vespra"; }
    QProcessEnvironment env() const { return m_env; }

    // The test host writes the screen to shot.png. The stale file is removed first, so a grab that
    // fails or times out yields a null QImage rather than an old screenshot; callers check isNull
    // before reading pixels.
    QImage grab()
    {
        const QString file = m_root + "shot.png";
        QFile::remove(file);
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(m_bin + "/vespra_testhost", {"grab", file});
        p.waitForFinished(10000);
        QImage image(file);
        QFile::remove(file); // no screenshots stay behind
        return image;
    }

    // Polls the screen until `ok` holds; false after ~10 s.
    bool waitForScreen(const std::function<bool(const QImage &)> &ok, QImage *last = nullptr)
    {
        // Fifty tries with a 200 ms pause each, plus the time each grab takes, gives at least 10 s
        // before giving up.
        for (int i = 0; i < 50; ++i) {
            QImage shot = grab();
            if (!shot.isNull() && ok(shot)) {
                if (last)
                    *last = shot;
                return true;
            }
            QTest::qWait(200);
        }
        return false;
    }

    // A full-screen show ends on a pointer move, so tests park the pointer before starting a saver
    // and move it again to end one.
    void mouseTo(int x, int y)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start("xdotool", {"mousemove", QString::number(x), QString::number(y)});
        p.waitForFinished(5000);
    }

    // A green host window; answers its id.
    quint64 openHost(QProcess &host, QRect where)
    {
        host.setProcessEnvironment(m_env);
        host.start(m_bin + "/vespra_testhost", {"host", QString::number(where.x()), QString::number(where.y()),
                                                 QString::number(where.width()), QString::number(where.height())});
        // The host prints its window id as one decimal line. Zero is answered when no line arrives
        // within 10 s, and callers assert against that.
        if (!host.waitForReadyRead(10000))
            return 0;
        return host.readLine().trimmed().toULongLong();
    }

private:
    QString m_display, m_bin, m_root;
    QProcessEnvironment m_env;
};

QColor at(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)); }

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

// The rectangle is inclusive and only exact white counts, so antialiased text edges add nothing.
// For example, QRect(320, 256, 9, 9) checks 81 pixels.
int countWhite(const QImage &image, QRect r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += at(image, x, y) == QColor(Qt::white);
    return n;
}

// Keys are full paths of plain and hidden files directly in each folder, not in subfolders.
// Comparing two maps shows any file added, removed or touched.
QMap<QString, QDateTime> modificationTimes(const QStringList &folders)
{
    QMap<QString, QDateTime> times;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString f = it.next();
            times[f] = QFileInfo(f).lastModified();
        }
    }
    return times;
}

// kGreen is the colour the preview scenario waits for inside the host window before it takes its
// reference grab.
const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 200, 0);

} // namespace

class EndToEnd : public ::testing::Test {
protected:
    // stub holds the bytes of the built vespra executable, which each saver built below starts
    // from.
    void SetUp() override
    {
        if (!display.usable())
            GTEST_SKIP() << "needs GLIMMORA_TEST_DISPLAY and the built vespra";
        stub = ReadFile(display.vespra());
        QDir().mkpath(folders.root() + "src");
    }

    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = folders.root() + "src/" + name;
        WriteFile(path, bytes);
        return path;
    }

    // The saver is written as <title>.scr in the test root and gets vespra's permissions so it can
    // be executed. Its working folder is systemDir() + title, as the scenarios check.
    QString saverWith(const QString &title, const QString &movieName, const QByteArray &movie, const QString &project)
    {
        const QString saver = folders.root() + title + ".scr";
        const QStringList files{source(movieName, movie), source("config.dat", project.toUtf8())};
        EXPECT_TRUE(BuildSaver(saver, stub, files, QDateTime::currentDateTime()));
        QFile::setPermissions(saver, QFile::permissions(display.vespra()));
        return saver;
    }

    void start(QProcess &p, const QString &saver, const QStringList &args, const QProcessEnvironment &env)
    {
        p.setProcessEnvironment(env);
        p.start(saver, args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    // The state is checked first because QProcess::waitForFinished returns false for a process
    // that has already ended.
    static bool endsWithin(QProcess &p, int ms) { return p.state() == QProcess::NotRunning || p.waitForFinished(ms); }

    // folders must stay declared before display: members are built in declaration order, and
    // TestScreen reads folders' paths in its constructor.
    IsolatedFolders folders;
    TestScreen display{folders};
    QByteArray stub;
};

TEST_F(EndToEnd, SaversOnTheTestDisplay)
{
    // A 500 x 400 blue movie: the aspect of the 1280 x 1024 screen, so the
    // movie fills its area exactly.
    const QString showProject = Project({
        {"Media", {"Number=1", "Item0=C:\\Author\\Movies\\movie.swf", "ItemCaption0=HELLO WORLD"}},
        {"Options", {"B_RadioIndex=1", "B_ColorSoild=clRed", "F_ComFlashSize=5", "G_ComCaption=0",
                     "G_CheckLine=0", "G_CheckBoxSplash=0",
                     "G_LblCaptionFont=Color=clWhite#Size=20#Name=DejaVu;Sans#Style=fsBold|"}},
    });
    const QString saver = saverWith("Clouds", "movie.swf", SolidMovie({500, 400}, kBlue, 48), showProject);
    // The first show unpacks its payload here; the second start checks that nothing in it changes.
    const QString workDir = folders.systemDir() + "Clouds/";

    // ---- /s: background, movie area (50 % of the screen: 640 x 512 at 320, 256), caption
    {
        SCOPED_TRACE("full-screen show");
        display.mouseTo(640, 600);
        QProcess show;
        start(show, saver, {"/s"}, display.env());
        QImage shot;
        // The movie area is 640 x 512 at (320, 256), so it covers x 320..959 and y 256..767. The
        // checks (317, 253) and (962, 770) fall just outside it; (323, 400) and (956, 764) fall
        // just inside.
        const bool up = display.waitForScreen([](const QImage &s) {
            return at(s, 5, 5) == kRed && at(s, 640, 700) == kBlue;
        }, &shot);
        ASSERT_TRUE(up) << show.readAllStandardError().toStdString();
        EXPECT_EQ(at(shot, 1275, 1019), kRed);
        EXPECT_EQ(at(shot, 317, 253), kRed);
        EXPECT_EQ(at(shot, 962, 770), kRed);
        EXPECT_EQ(at(shot, 323, 400), kBlue);
        EXPECT_EQ(at(shot, 956, 764), kBlue);
        // Top left of the movie area: the caption's white text starts 10 pixels in.
        EXPECT_GT(countWhite(shot, QRect(330, 266, 250, 40)), 30);
        EXPECT_EQ(countWhite(shot, QRect(320, 256, 9, 9)), 0);
        EXPECT_EQ(countWhite(shot, QRect(320, 400, 640, 368)), 0);
        // The unpacked movie must have exactly the size of the payload it came from.
        EXPECT_EQ(QFileInfo(workDir + "movie.swf").size(), SolidMovie({500, 400}, kBlue, 48).size());

        display.mouseTo(700, 650);
        EXPECT_TRUE(endsWithin(show, 5000));
        EXPECT_EQ(show.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(show.exitCode(), 0);
    }

    // ---- a second start of the same build rewrites nothing; SIGTERM ends it cleanly
    {
        SCOPED_TRACE("second start");
        const auto before = modificationTimes({workDir, folders.tempDir()});
        // The first show must have left at least three files across the working and temporary
        // folders, or the comparison below would prove little.
        ASSERT_GE(before.size(), 3);
        // Waiting past a whole second lets a rewrite show as a new time even where modification
        // times are kept to whole seconds.
        QTest::qWait(1100); // a rewrite would show in the modification times
        QProcess show;
        // Started with no arguments at all, the saver still comes up full screen with its red
        // background.
        start(show, saver, {}, display.env());
        ASSERT_TRUE(display.waitForScreen([](const QImage &s) { return at(s, 5, 5) == kRed; }));
        EXPECT_EQ(modificationTimes({workDir, folders.tempDir()}), before);
        ::kill(show.processId(), SIGTERM);
        EXPECT_TRUE(endsWithin(show, 5000));
        EXPECT_EQ(show.exitCode(), 0);
    }

    // ---- XScreenSaver: -root with XSCREENSAVER_WINDOW draws inside that window only
    {
        SCOPED_TRACE("xscreensaver window");
        display.mouseTo(5, 5);
        const QRect where(500, 300, 400, 300);
        QProcess host;
        const quint64 id = display.openHost(host, where);
        ASSERT_NE(id, 0u);
        const QImage before = display.grab();
        QProcessEnvironment env = display.env();
        // The window id is passed in hexadecimal with a 0x prefix.
        env.insert("XSCREENSAVER_WINDOW", "0x" + QString::number(id, 16));
        QProcess show;
        start(show, saver, {"-root"}, env);
        QImage shot;
        // 50 % of the host: 200 x 150 in its middle.
        ASSERT_TRUE(display.waitForScreen([&](const QImage &s) {
            // The host covers (500, 300) to (899, 599); half of it is 200 x 150, centred at (600,
            // 375) to (799, 524). So (700, 450) is movie, while (502, 302), (897, 597) and (595,
            // 450) are background.
            return at(s, 502, 302) == kRed && at(s, 700, 450) == kBlue;
        }, &shot));
        EXPECT_EQ(at(shot, 897, 597), kRed);
        EXPECT_EQ(at(shot, 595, 450), kRed);
        // These points lie outside the host and must match the grab taken before the saver
        // started.
        for (QPoint p : {QPoint(495, 295), QPoint(905, 605), QPoint(5, 5), QPoint(1270, 1000)})
            EXPECT_EQ(at(shot, p.x(), p.y()), at(before, p.x(), p.y())) << p.x() << "," << p.y();
        ::kill(show.processId(), SIGTERM);
        EXPECT_TRUE(endsWithin(show, 5000));
        EXPECT_EQ(show.exitCode(), 0);
        host.closeWriteChannel();
        endsWithin(host, 5000);
    }

    // ---- /p <id>: the preview fills the host window and only it; it ends with its host
    {
        SCOPED_TRACE("preview");
        // The 400 x 300 movie goes into a 320 x 240 host at (100, 100), which covers x 100..419
        // and y 100..339. The corners (102, 102) and (417, 337) must turn blue, while (98, 98),
        // (422, 342), (260, 345) and (425, 220) outside must not change.
        const QString preview = saverWith("Small", "small.swf", SolidMovie({400, 300}, kBlue, 24),
                                          Project({{"Media", {"Number=1", "Item0=D:\\x\\small.swf"}}}));
        const QRect where(100, 100, 320, 240);
        QProcess host;
        const quint64 id = display.openHost(host, where);
        ASSERT_NE(id, 0u);
        // The reference grab waits until the host's own green fill is on the screen.
        ASSERT_TRUE(display.waitForScreen([&](const QImage &s) { return at(s, 260, 220) == kGreen; }));
        const QImage before = display.grab();
        QProcess p;
        start(p, preview, {"/p", QString::number(id)}, display.env());
        QImage shot;
        ASSERT_TRUE(display.waitForScreen([&](const QImage &s) {
            return at(s, 102, 102) == kBlue && at(s, 417, 337) == kBlue;
        }, &shot));
        EXPECT_EQ(at(shot, 260, 220), kBlue);
        for (QPoint p2 : {QPoint(98, 98), QPoint(422, 342), QPoint(260, 345), QPoint(425, 220)})
            EXPECT_EQ(at(shot, p2.x(), p2.y()), at(before, p2.x(), p2.y())) << p2.x() << "," << p2.y();
        host.closeWriteChannel();
        EXPECT_TRUE(endsWithin(host, 5000));
        // The preview process must end once its host has ended.
        EXPECT_TRUE(endsWithin(p, 5000));
    }

    // ---- /c reaches the settings window: the process stays up with a window
    {
        SCOPED_TRACE("settings dispatch");
        QProcess settings;
        start(settings, saver, {"/c"}, display.env());
        // Still running after 2.5 s is read as the settings window having been opened.
        EXPECT_FALSE(settings.waitForFinished(2500)) << settings.readAllStandardError().toStdString();
        ::kill(settings.processId(), SIGTERM);
        endsWithin(settings, 5000);
    }
}

// A project that claims two billion movies and songs: the saver still comes
// up at once with the one movie it has.
TEST_F(EndToEnd, CountBombInTheProjectStillShowsTheFirstMovieSoon)
{
    // 2147483647 is the largest qint32; the payload holds only one movie.
    const QString project = Project({
        {"Media", {"Number=2147483647", "Item0=C:\\Author\\bomb.swf", "ItemCaption0=x"}},
        {"Music", {"Number=2147483647"}},
        {"Options", {"B_RadioIndex=1", "B_ColorSoild=clRed", "F_ComFlashSize=5", "G_CheckCaption=0",
                     "G_CheckBoxSplash=0"}},
    });
    const QString saver = saverWith("Bomb", "bomb.swf", SolidMovie({500, 400}, kBlue, 48), project);
    display.mouseTo(640, 600);
    QProcess show;
    QElapsedTimer clock;
    clock.start();
    start(show, saver, {"/s"}, display.env());
    bool shown = false;
    // This test polls every 100 ms within a 5 s limit instead of using waitForScreen's 10 s,
    // because the point is how soon the movie appears.
    while (!shown && clock.elapsed() < 5000) {
        const QImage s = display.grab();
        shown = !s.isNull() && at(s, 5, 5) == kRed && at(s, 640, 700) == kBlue;
        if (!shown)
            QTest::qWait(100);
    }
    EXPECT_TRUE(shown) << "no movie within 5 s; " << show.readAllStandardError().toStdString();
    ::kill(show.processId(), SIGTERM);
    EXPECT_TRUE(endsWithin(show, 5000));
    // If SIGTERM did not end it, the saver is killed so it cannot hold the shared screen for later
    // tests.
    if (show.state() != QProcess::NotRunning) {
        show.kill();
        show.waitForFinished(5000);
    }
}

// This builds two header lines followed by a name and a size line for each entry; 5000 entries
// give 10002 lines.
QStringList manyEntries(int count)
{
    QStringList lines{"1", "20070303140509"};
    for (int i = 0; i < count; ++i)
        lines << "a.txt" << "0";
    return lines;
}

TEST_F(EndToEnd, DamagedPayloadsEndWithoutWritingOutsideTheWorkingFolder)
{
    const QByteArray data = "0123456789";
    const struct {
        const char *name;
        QStringList lines;
        qint32 length;
        bool truncate;
    } cases[] = {
        {"truncated", {"1", "20070303140509", "config.dat", "10"}, 0, true},
        {"length before the start", {"1", "20070303140509", "config.dat", "10"}, 0x7FFFFF00, false},
        {"bad size text", {"1", "20070303140509", "config.dat", "ten"}, 0, false},
        {"entry named with ../", {"1", "20070303140509", "../../config.dat", "10"}, 0, false},
        {"more entries than any saver has", manyEntries(5000), 0, false},
    };
    for (const auto &c : cases) {
        // Each case gets fresh folders and a TestScreen built on them, so files left by one case
        // cannot hide or cause a failure in another.
        IsolatedFolders isolated;
        TestScreen d(isolated);
        const QString saver = isolated.root() + "Broken.scr";
        WriteFile(saver, stub);
        ASSERT_TRUE(AppendRawIndex(saver, data, c.lines, c.length));
        if (c.truncate) {
            // Cut inside the index: the length now reads garbage.
            QFile f(saver);
            // Removing the last six bytes cuts into the appended index.
            ASSERT_TRUE(f.resize(f.size() - 6));
        }
        QFile::setPermissions(saver, QFile::permissions(display.vespra()));
        QProcess p;
        p.setProcessEnvironment(d.env());
        p.start(saver, {"/s"});
        ASSERT_TRUE(p.waitForStarted(5000)) << c.name;
        EXPECT_TRUE(p.waitForFinished(10000)) << c.name;
        EXPECT_NE(p.exitCode(), 0) << c.name;
        // Only the manyEntries case has more than 100 lines. Its 5000 entries are above the 4096
        // named in the expected message.
        if (c.lines.size() > 100) // refused by the index cap, and it says so
            EXPECT_TRUE(p.readAllStandardError().contains("more than 4096 files")) << c.name;
        // allFiles paths are compared relative to the isolated root. Only the saver itself and
        // files under home/ or runtime/ may exist afterwards.
        for (const QString &f : isolated.allFiles())
            EXPECT_TRUE(f == "Broken.scr" || f.startsWith("home/") || f.startsWith("runtime/")) << c.name << ": " << f.toStdString();
        if (p.state() != QProcess::NotRunning)
            p.kill();
    }
}
