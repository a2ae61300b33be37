// Savers whose movies misbehave, run for real on the test X display: the
// person at the screen must always be able to end the show, and a movie the
// player gives up on must not take the show down with it.
#include "SaverOnDisplay.h"
#include "SwfBuilder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace runtime_testing;
using saver_display::SaverDisplay;

namespace {

const QColor kRed(255, 0, 0), kGreen(0, 255, 0);

QColor at(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)); }

// A blue stage whose frames are full of scripts that jump to themselves. Each
// runs until the player ends it, so a frame's scripts together hold the main
// thread until the player's deadline for a frame stops them.
QByteArray NeverYieldingMovie()
{
    using flash::testing::SwfBuilder;
    const flash::Rect stage{0, 500 * 20, 0, 400 * 20};
    SwfBuilder b(6, stage, 24);
    b.setBackgroundColor({0, 0, 255, 255});
    b.defineShape(SwfBuilder::rectangle(1, stage, {0, 0, 255, 255}));
    b.place(1, 1);
    for (int i = 0; i < 3; ++i) {
        for (int block = 0; block < 1000; ++block)
            b.doAction(QByteArray("\x99\x02\x00\xfb\xff", 5)); // jump -5: to this same action
        b.showFrame();
    }
    return b.bytes();
}

class SaverSafety : public SaverOnDisplay {
protected:
    void SetUp() override
    {
        SaverOnDisplay::SetUp();
        screen.mouseTo(640, 600);
    }
    void TearDown() override
    {
        SaverOnDisplay::TearDown();
        screen.run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("space")});
    }

    // Red background, the movies in the middle half of the screen, no splash.
    QString saverOf(const QString &title, const QList<QPair<QString, QByteArray>> &movies)
    {
        QStringList items{QStringLiteral("Number=%1").arg(movies.size())};
        for (int i = 0; i < movies.size(); ++i)
            items << QStringLiteral("Item%1=C:\\Author\\%2").arg(i).arg(movies[i].first);
        return buildSaver(title, movies,
                          Project({{"Media", items},
                                   {"Options", {"B_RadioIndex=1", "B_ColorSoild=clRed", "F_ComFlashSize=5",
                                                "G_CheckCaption=0", "G_CheckBoxSplash=0"}}}));
    }
};

} // namespace

// The show is up and its movie is stuck in a script; the input arrives while
// the main thread is busy and still ends the show within one second.
TEST_F(SaverSafety, AMovieThatNeverYieldsIsDismissedWithinOneSecond)
{
    struct Case {
        const char *name;
        QStringList input; // xdotool arguments
    };
    const Case cases[] = {
        {"mouse move", {QStringLiteral("mousemove"), QStringLiteral("700"), QStringLiteral("650")}},
        {"key press", {QStringLiteral("keydown"), QStringLiteral("space")}},
    };
    const QString path = saverOf(QStringLiteral("Busy"), {{QStringLiteral("busy.swf"), NeverYieldingMovie()}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screen.mouseTo(640, 600);
        start(path, {QStringLiteral("/s")});
        // The window is there before the movie's first tick, which then holds
        // the main thread for as long as the player lets a frame's scripts run.
        ASSERT_EQ(screen.waitForWindows(saver.processId(), 1).size(), 1)
            << saver.readAllStandardError().toStdString();
        QTest::qWait(300);
        ASSERT_EQ(saver.state(), QProcess::Running);
        QElapsedTimer clock;
        clock.start();
        screen.run(QStringLiteral("xdotool"), c.input);
        const bool ended = saver.waitForFinished(1000);
        const qint64 took = clock.elapsed();
        screen.run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("space")});
        EXPECT_TRUE(ended) << "still running after " << took << " ms";
        EXPECT_LE(took, 1000);
        if (!ended) {
            saver.kill();
            saver.waitForFinished(5000);
        }
    }
}

// A movie the player cannot play hands over to the next one at once (not after
// the four seconds a finished movie waits), and the show keeps running.
TEST_F(SaverSafety, AMovieThePlayerGivesUpOnHandsOverAtOnce)
{
    const QString path = saverOf(QStringLiteral("Mixed"),
                                 {{QStringLiteral("bad.swf"), QByteArray("FWS\x06\x40\x00\x00\x00", 8)},
                                  {QStringLiteral("good.swf"), SolidMovie({500, 400}, kGreen, 48, false)}});
    QElapsedTimer clock;
    clock.start();
    start(path, {QStringLiteral("/s")});
    ASSERT_TRUE(screen.waitForScreen([](const QImage &s) { return at(s, 5, 5) == kRed && at(s, 640, 512) == kGreen; }))
        << saver.readAllStandardError().toStdString();
    EXPECT_LT(clock.elapsed(), 3500);
    EXPECT_EQ(saver.state(), QProcess::Running);
}
