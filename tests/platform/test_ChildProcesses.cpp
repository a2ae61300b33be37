// Programs run to their end and children that run beside us.
#include "ChildProcesses.h"
#include "Processes.h"

#include <QDir>

#include <gtest/gtest.h>

// sh -c takes "sh" as $0 and "two words" as $1. The program gets no input, so read yields an empty
// line; stderr comes back apart from stdout. The 0.3 s sleep keeps the program running long enough
// for the wait callback to be called.
TEST(RunProgram, HandsBackBothOutputsAndGivesNoInput)
{
    int waits = 0;
    const platform::ProgramRun run = platform::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("read line; echo \"in:$line:$1\"; echo oops >&2; sleep 0.3"),
         QStringLiteral("sh"), QStringLiteral("two words")},
        60000, [&] { ++waits; });
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, QByteArray("in::two words\n"));
    EXPECT_EQ(run.errors, QByteArray("oops\n"));
    EXPECT_GT(waits, 0) << "the caller is called back while the program runs";
}

TEST(RunProgram, AProgramPastItsTimeIsStoppedAndOneThatCannotStartSaysSo)
{
    // A 200 ms limit on a 60 s sleep.
    const platform::ProgramRun slow = platform::runProgram(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, 200);
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timedOut);

    // A program that cannot start reports neither a start nor a timeout.
    const platform::ProgramRun missing = platform::runProgram(QStringLiteral("/nonexistent/compiler"), {}, 1000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.timedOut);
}

TEST(RunProgram, TellsHowItEndedAndRunsInTheFolderGiven)
{
    const QString folder = QDir::tempPath();
    // pwd -P prints the physical path, so it is compared with the canonical form of the temp
    // folder, whose path may go through links.
    const platform::ProgramRun failed = platform::runProgram(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("pwd -P; exit 3")}, 60000, {}, folder);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_FALSE(failed.crashed);
    EXPECT_EQ(QString::fromLocal8Bit(failed.output.trimmed()), QDir(folder).canonicalPath());

    const platform::ProgramRun killed =
        platform::runProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, 60000);
    EXPECT_TRUE(killed.crashed);
    EXPECT_EQ(killed.exitCode, -1);

    const platform::ProgramRun slow = platform::runProgram(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, 200);
    EXPECT_FALSE(slow.crashed) << "a program we stopped for its time did not crash";
}

TEST(ChildProgram, RunsUntilStoppedAndAnotherStartReplacesIt)
{
    platform::ChildProgram child;
    EXPECT_EQ(child.runningPid(), 0);
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    const qint64 first = child.runningPid();
    ASSERT_GT(first, 0);
    EXPECT_TRUE(platform::processRunning(first));

    // Starting again stops the child that is running.
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    const qint64 second = child.runningPid();
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    // The earlier child is given up to 5 s to end rather than checked once.
    EXPECT_TRUE(platform::waitForProcessEnd(first, 5000)) << "the earlier child is stopped";

    // After stop, the pid reads 0 again.
    child.stop(5000);
    EXPECT_EQ(child.runningPid(), 0);
    EXPECT_FALSE(platform::processRunning(second));
}
