// A real saver (the built vespra with a payload) through the whole path: the
// maker's script, mkinstaller, the installer run unattended under a private
// HOME, the saver started from its ~/.xscreensaver entry on the test display
// (GLIMMORA_TEST_DISPLAY), and the uninstaller.
#include "InstallerRuns.h"
#include "MakerScript.h"
#include "RuntimeFixtures.h"
#include "SaverDisplay.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

using namespace installer_testing;
using saver_display::SaverDisplay;
using saver_display::nearColor;
using saver_display::pixelAt;

namespace {

// The expected screen colours. kRed is the background that the project's Options select, and kBlue
// is the colour of the movie the test writes.
const QColor kBlue(0, 0, 255), kRed(255, 0, 0);

// The user's settings before the installation: random mode and a single program. The installer
// must rewrite this file, and the uninstaller must put it back byte for byte.
const QByteArray kUserXScreenSaver = "timeout:\t0:10:00\n"
                                     "mode:\t\trandom\n"
                                     "selected:\t0\n"
                                     "programs:\t\t\t\t\t\t\t      \\\n"
                                     "\t\t\"Bouncing\"  bouncer -root\t\t\t\t    \\n\n"
                                     "\n"
                                     "lock:\t\tFalse\n";

// The state is checked first because QProcess::waitForFinished returns false for a process that
// has already finished. Without this check, a saver that quit at once would count as one that did
// not end.
bool endsWithin(QProcess &p, int ms)
{
    return p.state() == QProcess::NotRunning || p.waitForFinished(ms);
}

TEST(InstallerEndToEnd, InstallsRunsAndRemovesABuiltSaver)
{
    InstallerRuns runs;
    // Every path below comes from runs, so nothing else runs unless it set up its private folders.
    ASSERT_TRUE(runs.valid());
    SaverDisplay screen(runs.root() + QStringLiteral("shots"));
    const QString vespra = runs.bin() + QStringLiteral("/vespra");
    // The test is skipped, not failed, when the display or any of the tools is missing. The built
    // programs come from the build, and makeself and the X utilities come from the system.
    if (!screen.usable() || !QFileInfo(vespra).isExecutable() || !QFileInfo(runs.mkinstaller()).isExecutable()
        || !InstallerRuns::haveMakeself())
        GTEST_SKIP() << "needs GLIMMORA_TEST_DISPLAY, the X utilities, makeself and the built vespra and mkinstaller";

    // The maker's side: the built saver, a licence, a small wizard picture beside the script.
    const QString title = QStringLiteral("Rain Drops");
    const QString source = runs.root() + QStringLiteral("src/");
    // A movie with the screen's aspect fills its area exactly; no caption, no splash.
    ASSERT_TRUE(runtime_testing::WriteFile(source + QStringLiteral("movie.swf"),
                                           runtime_testing::SolidMovie({500, 400}, kBlue, 48)));
    // The Media section names one item and the Options select a red background. The test checks
    // for that red at a screen corner later.
    ASSERT_TRUE(runtime_testing::WriteFile(
        source + QStringLiteral("config.dat"),
        runtime_testing::Project({{"Media", {"Number=1", "Item0=D:\\x\\movie.swf"}},
                                  {"Options", {"B_RadioIndex=1", "B_ColorSoild=clRed", "F_ComFlashSize=5", "G_ComCaption=0",
                                               "G_CheckLine=0", "G_CheckBoxSplash=0"}}})
            .toUtf8()));
    // This is the path the script's first Source line names when MakerScript is given runs.maker()
    // as its home.
    const QString built = runs.maker() + QStringLiteral("/Documents/QVP Project/SCR/") + title + QStringLiteral(".scr");
    QDir().mkpath(QFileInfo(built).absolutePath());
    ASSERT_TRUE(runtime_testing::BuildSaver(built, runtime_testing::ReadFile(vespra),
                                            {source + QStringLiteral("movie.swf"), source + QStringLiteral("config.dat")}));
    // The copy takes vespra's permission bits, so the saver written by BuildSaver is executable
    // like the program it was built from. The installed copy is checked for that below.
    QFile::setPermissions(built, QFile::permissions(vespra));
    ASSERT_TRUE(WriteBytes(runs.maker() + QStringLiteral("/licence.txt"), "Free to share.\r\n"));
    const QString script = runs.maker() + QStringLiteral("/setup/setup.iss");
    // The licence is on and the icon off, because no icon file is written here and the script
    // would otherwise name a missing file.
    ASSERT_TRUE(WriteBytes(script, MakerScript({title, true, false, runs.maker()})));
    QImage small(55, 55, QImage::Format_RGB32);
    small.fill(Qt::red);
    // The picture sits beside the script under the name the installer looks for. After the
    // installation it is compared with images/small.bmp in the installed folder.
    ASSERT_TRUE(small.save(runs.maker() + QStringLiteral("/setup/WizModernSmallImage.bmp")));

    const Ran made = runs.mkinstallerOn(script);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // mkinstaller prints the installer's path followed by a newline; trimmed removes the newline.
    const QString installer = made.out.trimmed();
    EXPECT_EQ(installer, runs.maker() + QStringLiteral("/Documents/QVP Project/EXE/Rain Drops_Setup.run"));

    // The user's side.
    ASSERT_TRUE(WriteBytes(runs.xscreensaver(), kUserXScreenSaver));
    const Ran installed = runs.install(installer);
    ASSERT_EQ(installed.exitCode, 0) << installed.all().toStdString();

    const QString saver = runs.systemDir() + QStringLiteral("/Rain Drops.scr");
    ASSERT_TRUE(QFileInfo(saver).isExecutable());
    // Comparing the installed saver with the built one, byte for byte, shows that the payload
    // BuildSaver added survived packing and unpacking.
    EXPECT_EQ(ReadBytes(saver), ReadBytes(built)); // payload and all
    const QString menu = runs.applications() + QStringLiteral("/glimmora-saver-rain-drops.desktop");
    // The menu entry's Exec holds exactly one argument, the installed saver's path, so the space
    // in "Rain Drops" stays within a single argument.
    EXPECT_EQ(ExecArguments(DesktopValue(ReadBytes(menu), QStringLiteral("Exec"))), QStringList{saver});
    EXPECT_TRUE(QFileInfo::exists(runs.applications() + QStringLiteral("/glimmora-saver-rain-drops-uninstall.desktop")));
    EXPECT_EQ(ReadBytes(runs.installedDir(title) + QStringLiteral("/images/small.bmp")),
              ReadBytes(runs.maker() + QStringLiteral("/setup/WizModernSmallImage.bmp")));
    const QByteArray xs = ReadBytes(runs.xscreensaver());
    // Random mode with Bouncing at index 0 becomes mode one with selected 1, which is the new
    // entry added after Bouncing. The lock setting must survive the rewrite.
    EXPECT_TRUE(xs.contains("mode:\t\tone\nselected:\t1\n")) << xs.constData();
    EXPECT_TRUE(xs.contains("lock:\t\tFalse\n")) << xs.constData();
    const QString command = XScreenSaverCommandOf(xs, title);
    ASSERT_TRUE(command.endsWith(QStringLiteral(" -root"))) << xs.constData();

    // XScreenSaver's way of starting it: the entry's command through /bin/sh.
    QProcessEnvironment env = runs.userEnv();
    // DISPLAY points at the test display, and QT_QPA_PLATFORM selects Qt's X11 backend regardless
    // of the session the tests run in.
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("GLIMMORA_TEST_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    screen.mouseTo(640, 600); // the pointer stays still while the show is up
    QProcess show;
    show.setProcessEnvironment(env);
    // Using exec makes the shell replace itself with the saver, so processId is the saver's own id
    // and the SIGTERM below reaches the saver itself.
    show.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec ") + command});
    ASSERT_TRUE(show.waitForStarted(10000));
    // Red background, the blue movie in the middle half of the screen.
    const bool drawn = screen.waitForScreen([](const QImage &shot) {
        // The corner pixel must show the red background and the pixel at (640, 700) the blue
        // movie. The screenshot is taken repeatedly until both match or waitForScreen gives up.
        return nearColor(pixelAt(shot, {5, 5}), kRed) && nearColor(pixelAt(shot, {640, 700}), kBlue);
    });
    ::kill(pid_t(show.processId()), SIGTERM);
    EXPECT_TRUE(endsWithin(show, 5000));
    if (show.state() != QProcess::NotRunning) {
        show.kill();
        show.waitForFinished(2000);
    }
    EXPECT_TRUE(drawn) << QString::fromUtf8(show.readAllStandardError()).toStdString();
    // It ran from its installed place: its working folder lies beside it.
    EXPECT_TRUE(QFileInfo(runs.systemDir() + QStringLiteral("/Rain Drops")).isDir())
        << InstallerRuns::tree(runs.systemDir()).join(u'\n').toStdString();

    const Ran removed = runs.uninstall(title);
    EXPECT_EQ(removed.exitCode, 0) << removed.all().toStdString();
    // The uninstaller must restore the user's file exactly, including the mode and the selected
    // index.
    EXPECT_EQ(ReadBytes(runs.xscreensaver()), kUserXScreenSaver);
    EXPECT_FALSE(QFileInfo::exists(saver));
    EXPECT_FALSE(QFileInfo::exists(runs.systemDir() + QStringLiteral("/Rain Drops")));
    EXPECT_FALSE(QFileInfo::exists(runs.installedDir(title)));
    // Both .desktop entries must be gone, leaving the applications folder empty.
    EXPECT_EQ(InstallerRuns::tree(runs.applications()), QStringList());
}

} // namespace
