// "Number" in a project is outside input: a shared project may claim two
// billion movies. Every reader of the maker holds the count to the keys the
// section has; the watchdog ends the test instead of letting it hang.
#include "MakerTestEnv.h"
#include "ProcessLimits.h"

#include "builder/SaverBuild.h"
#include "Messages.h"
#include "UnitMedia.h"
#include "UnitOption.h"
#include "UnitPreviewWindow.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Each reader below loads the same project, whose Media and Music sections each claim 2147483647
// entries while only Item0 is present, and must report a count near the one real key.
TEST(CountBombs, EveryReaderOfTheMakerStaysWithinTheKeys)
{
    TempHome home;
    platform::MessageRecorder messages;
    const QString movie = home.root() + QStringLiteral("/intro.swf");
    writeBytes(movie, plainMovie(2));
    const QString project = home.root() + QStringLiteral("/Bomb.qvp");
    // INT_MAX is used so that a reader that trusts Number and loops, allocates or sums over it
    // shows up as a hang, a huge size or an overflow.
    writeBytes(project, QStringLiteral("[General]\r\nTitle=Bomb\r\n"
                                       "[Media]\r\nNumber=2147483647\r\nItem0=%1\r\nItemCaption0=Intro\r\n"
                                       "[Music]\r\nNumber=2147483647\r\n"
                                       "[Options]\r\nF_CheckOcx=0\r\n")
                            .arg(movie)
                            .toUtf8());
    // Each case pairs the name that SCOPED_TRACE reports with a check that the loop below runs.
    const struct {
        const char *reader;
        std::function<void()> check;
    } cases[] = {
        {"payload list", [&] { EXPECT_LE(builder::SaverBuild::payloadFiles(project, {}).size(), 4); }},
        {"build progress", [&] {
             builder::BuildRequest request;
             request.projectPath = project;
             request.title = QStringLiteral("Bomb");
             request.outputPath = home.root() + QStringLiteral("/out/Bomb.scr");
             request.stubPath = movie;
             // The bounds start at the opposite extremes so that the first reported maximum
             // replaces both. A maximum taken straight from Number would push largest to about two
             // billion and fail the bound of 100.
             int smallest = INT_MAX, largest = INT_MIN;
             request.progress = [&](int, int maximum) {
                 smallest = std::min(smallest, maximum);
                 largest = std::max(largest, maximum);
             };
             builder::SaverBuild(request).buildStandard();
             EXPECT_GT(smallest, 0);
             EXPECT_LT(largest, 100);
         }},
        {"preview page", [&] {
             maker::TFrmPreviewWindow page;
             page.setProjectPath(project);
             page.StartPreviewCycle();
             // A preview cycle that followed Number would count far past 3.
             EXPECT_LE(page.CycleCount, 3);
             page.TimerCheck->stop();
         }},
        {"media page", [&] {
             maker::TFrmMedia page;
             page.LoadFromProject(project);
             EXPECT_LE(page.Count(), 3);
         }},
    };
    for (const auto &c : cases) {
        // Each failure message names the reader that produced it.
        SCOPED_TRACE(c.reader);
        // The watchdog is made afresh on each pass, so every reader gets its own limit.
        const Watchdog watchdog(60);
        c.check();
    }
}

} // namespace
