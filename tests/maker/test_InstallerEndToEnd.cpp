// From a project to an installed saver and back: `glimmora --build-installer`
// makes the installer, which installs the saver for the user of a private
// home (unattended), makes it the XScreenSaver saver and adds its menu entry;
// the installed saver runs as a hack on the test display
// (GLIMMORA_TEST_DISPLAY); the uninstaller takes everything away again and
// gives ~/.xscreensaver back as it was.
#include "MakerTestEnv.h"
#include "Share.h"
#include "runtime/support/RuntimeFixtures.h"
#include "runtime/support/SaverDisplay.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using saver_display::SaverDisplay;
using saver_display::nearColor;
using saver_display::pixelAt;

namespace {

// The colour of the solid test movie; the screen check later expects it at a point inside the
// movie's area.
const QColor kBlue(0, 0, 255);

// exitCode stays -1 when the process timed out or did not end normally, so an ASSERT_EQ against 0
// fails in both cases; on a timeout out and err stay empty.
struct Outcome {
    int exitCode = -1;
    QString out, err;
};

// Standard input comes from the null device, so a program that asks a question reads end of file
// instead of waiting forever; after timeoutMs (two minutes by default) the process is killed and
// an empty Outcome is returned.
Outcome run(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    Outcome r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // A crash or a kill by signal counts as -1 rather than whatever exitCode() reports.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Files under `folder` whose name contains `part`.
QStringList filesNamed(const QString &folder, const QString &part)
{
    QStringList found;
    // QDir::Hidden lets dot-files match too, and the walk goes into every subfolder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the file name is matched, case-insensitively, so "Uninstall.sh" would match the
        // part "uninstall".
        if (QFileInfo(path).fileName().contains(part, Qt::CaseInsensitive))
            found << path;
    }
    return found;
}

TEST(InstallerEndToEnd, BuildInstallRunAndUninstall)
{
    if (QStandardPaths::findExecutable(QStringLiteral("makeself")).isEmpty())
        GTEST_SKIP() << "the installer build needs makeself";
    TempHome home;
    const QString bin = qEnvironmentVariable("GLIMMORA_BIN_DIR");
    // The .local/share folder of the private home, where the menu entry and the uninstaller are
    // looked for below.
    const QString data = home.root() + QStringLiteral("/home/.local/share/");
    const QString media = home.root() + QStringLiteral("/media/rain.swf");
    runtime_testing::WriteFile(media, runtime_testing::SolidMovie({500, 400}, kBlue, 24));
    const QString project = home.root() + QStringLiteral("/Rain.qvp");
    runtime_testing::WriteFile(project, runtime_testing::Project({
                                            {"General", {"Title=Rain Drops", "Version=v2.0"}},
                                            {"Media", {"Number=1", "Item0=" + media}},
                                            // A red background, the movie in the middle half, no splash.
                                            {"Options", {"B_RadioIndex=1", "B_ColorSoild=clRed", "F_ComFlashSize=5",
                                                         "G_ComCaption=0", "G_CheckLine=0", "G_CheckBoxSplash=0"}},
                                        }).toUtf8());
    const QString xscreensaver = home.root() + QStringLiteral("/home/.xscreensaver");
    // An existing XScreenSaver configuration with one other program in its list; after
    // uninstalling, the file must come back byte for byte, so every change the installer makes to
    // it has to be undone exactly.
    const QByteArray before = "timeout:\t0:10:00\nmode:\t\trandom\nselected:\t0\n"
                              "programs:\t\t\t\t\t\t\t\t\\\n  \"Matrix\"  xmatrix -root\t\t\t\t\t    \\n\\\n\n";
    writeBytes(xscreensaver, before);

    const QString out = home.root() + QStringLiteral("/installers");
    // The build prints the path of the installer it made on standard output.
    const Outcome build = run(bin + QStringLiteral("/glimmora"), {"--build-installer", project, "--out", out});
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    const QString installer = build.out.trimmed();
    // The installer is named from the project Title, "Rain Drops", plus "_Setup.run".
    EXPECT_EQ(installer, out + QStringLiteral("/Rain Drops_Setup.run"));
    ASSERT_TRUE(QFileInfo(installer).isExecutable());

    // Flags for an unattended run that opens no terminal window.
    const Outcome install = run(installer, {"--accept", "--nox11"});
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    // The saver is named from the Title with ".scr".
    const QString saver = Share::GetSystemPath() + QStringLiteral("Rain Drops.scr");
    ASSERT_TRUE(QFileInfo(saver).isExecutable()) << saver.toStdString();
    const QStringList entries = filesNamed(data + QStringLiteral("applications"), QStringLiteral(".desktop"));
    EXPECT_FALSE(entries.isEmpty()) << "a menu entry";
    EXPECT_TRUE(readBytes(xscreensaver).contains(QFile::encodeName(QFileInfo(saver).fileName())));
    EXPECT_TRUE(readBytes(xscreensaver).contains("xmatrix")) << "the user's other savers stay";

    // With no usable test display the drawing check is skipped; install and uninstall are still
    // checked.
    SaverDisplay screen(home.root() + QStringLiteral("/shots"));
    if (screen.usable()) {
        // The pointer stays still while the show is up.
        screen.mouseTo(640, 600);
        QProcess hack;
        hack.setProcessEnvironment(screen.env());
        hack.start(saver, {QStringLiteral("-root")});
        ASSERT_TRUE(hack.waitForStarted(5000));
        // The corner pixel must show the red background and (640, 700) the blue movie;
        // waitForScreen returns false if no shot meets both before it gives up.
        const bool shown = screen.waitForScreen([](const QImage &shot) {
            return nearColor(pixelAt(shot, {5, 5}), QColor(255, 0, 0)) && nearColor(pixelAt(shot, {640, 700}), kBlue);
        });
        // The hack is killed before its standard error is read, so the message holds everything it
        // wrote.
        hack.kill();
        hack.waitForFinished(5000);
        EXPECT_TRUE(shown) << "the installed saver draws its movie: "
                           << QString::fromLocal8Bit(hack.readAllStandardError()).toStdString();
    }

    // Exactly one uninstaller must be recorded for the saver; more or none fails with the list
    // printed.
    const QStringList uninstallers = filesNamed(data + QStringLiteral("glimmora/installed"), QStringLiteral("uninstall"));
    ASSERT_EQ(uninstallers.size(), 1) << uninstallers.join(u' ').toStdString();
    const Outcome uninstall = run(uninstallers.first(), {});
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.out.toStdString() << uninstall.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(saver));
    // The saver's own folder beside the .scr is removed as well.
    EXPECT_FALSE(QFileInfo::exists(Share::GetSystemPath() + QStringLiteral("Rain Drops")));
    // The entries found after installing are checked by path, since they cannot be found again
    // once removed.
    for (const QString &entry : entries)
        EXPECT_FALSE(QFileInfo::exists(entry)) << entry.toStdString();
    EXPECT_EQ(readBytes(xscreensaver), before);
}

} // namespace
