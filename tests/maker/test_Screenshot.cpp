// End to end on a real X display: the glimmora program starts, shows its
// splash, makes Project1.qvp and shows the main window on the Information page.
// Runs only where the test script provides a display (GLIMMORA_TEST_DISPLAY).
#include "MakerTestEnv.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

QImage grabScreen(const QString &display, const QString &file)
{
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    import.setProcessEnvironment(env);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    if (!import.waitForFinished(30000) || import.exitCode() != 0)
        return {};
    return QImage(file);
}

bool near(QRgb pixel, QColor expected, int tolerance = 24)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

TEST(Screenshot, ProgramStartsWithANewProjectOnTheInformationPage)
{
    const QString display = qEnvironmentVariable("GLIMMORA_TEST_DISPLAY");
    if (display.isEmpty())
        GTEST_SKIP() << "no X display for the screenshot test";
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        GTEST_SKIP() << "ImageMagick's import is not installed";
    const QString program = qEnvironmentVariable("GLIMMORA_BIN_DIR") + QStringLiteral("/glimmora");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    TempHome home;
    QProcess glimmora;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    glimmora.setProcessEnvironment(env);
    glimmora.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    glimmora.start(program, {});
    ASSERT_TRUE(glimmora.waitForStarted());

    // The window is centred on the screen; find it from the screen size.
    const QString shot = home.root() + QStringLiteral("/screen.png");
    QImage screen;
    QPoint origin;
    auto at = [&](int x, int y) { return screen.pixel(origin + QPoint(x, y)); };
    const QString project1 = home.projectFolder() + QStringLiteral("Project1.qvp");
    const bool ready = QTest::qWaitFor(
        [&] {
            if (!QFileInfo::exists(project1))
                return false;
            screen = grabScreen(display, shot);
            if (screen.isNull())
                return false;
            origin = QPoint((screen.width() - 800) / 2, (screen.height() - 560) / 2);
            // The splash sits over the window's middle until it goes.
            return near(at(795, 500), QColor(0xd9, 0xdc, 0xe4));
        },
        30000);
    glimmora.terminate();
    glimmora.waitForFinished(5000);
    if (glimmora.state() != QProcess::NotRunning)
        glimmora.kill();
    ASSERT_TRUE(ready) << "the Information page never showed; last screen in " << shot.toStdString();
    screen.save(QDir::tempPath() + QStringLiteral("/glimmora-maker-screenshot.png"));

    const QRgb title = at(400, 14);
    EXPECT_GT(qBlue(title), qRed(title)) << "indigo title bar";
    EXPECT_LT(qGreen(title), 120);
    EXPECT_TRUE(near(at(100, 480), Qt::white)) << "white left column";
    const QRgb bottom = at(120, 540);
    EXPECT_LT(qRed(bottom) + qGreen(bottom) + qBlue(bottom), 3 * 90) << "dark bottom bar";
    // The arrow points at page 1: the amber arrow lies beside the first button.
    int arrowY = -1;
    for (int y = 88; y < 560 && arrowY < 0; ++y)
        if (const QRgb p = at(10, y); qRed(p) > 200 && qBlue(p) < 140 && qGreen(p) > 90)
            arrowY = y;
    EXPECT_GE(arrowY, 88 + 100 - 4);
    EXPECT_LE(arrowY, 88 + 100 + 22);
}

} // namespace
