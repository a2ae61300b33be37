/*
 * Checks the process helpers against real processes forked from this test program. A snapshot must
 * be sorted by pid and must name this process by its executable file name. A forked child that
 * exits at once stays a zombie until waitpid, and it must already count as ended. A child killed
 * by terminateProcess must show SIGKILL, and waiting on a live child must give up at its bound.
 */
#include "Processes.h"

#include <QCoreApplication>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(Processes, SnapshotListsThisProcessByExecutableName)
{
    const auto list = platform::listProcesses();
    ASSERT_FALSE(list.empty());
    // A strict less-than also rules out a pid listed twice.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LT(list[i - 1].pid, list[i].pid);
    const qint64 self = QCoreApplication::applicationPid();
    const auto it = std::find_if(list.begin(), list.end(), [&](const platform::ProcessEntry &e) { return e.pid == self; });
    ASSERT_NE(it, list.end());
    // exeName holds the file name only, without its folder.
    EXPECT_EQ(it->exeName, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_TRUE(platform::processRunning(self));
}

TEST(Processes, AZombieCountsAsEnded)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child exits at once and is not reaped until the waitpid below.
    if (child == 0)
        ::_exit(0);
    // Not reaped yet: the child stays a zombie until waitpid below.
    EXPECT_TRUE(platform::waitForProcessEnd(child, 5000));
    EXPECT_FALSE(platform::processRunning(child));
    int status = 0;
    // Reaping here also shows the zombie was still there while the helpers reported it ended.
    EXPECT_EQ(::waitpid(child, &status, 0), child);
}

TEST(Processes, TerminateStopsAChild)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sleeps until a signal arrives, so only terminateProcess can end it.
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_TRUE(platform::terminateProcess(child));
    EXPECT_TRUE(platform::waitForProcessEnd(child, 5000));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    // terminateProcess ends the child with SIGKILL, which pause() cannot catch.
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // Pid 0 is never reported as a running process.
    EXPECT_FALSE(platform::processRunning(0));
}

TEST(Processes, WaitingEndsAtItsBoundAndFindsProcessesByTheirFile)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    EXPECT_FALSE(platform::waitForProcessEnd(child, 50)) << "a running process is waited for 50 ms only";
    // This very test program runs from its file; the child was forked from it.
    const auto running = platform::processesRunningFile(QCoreApplication::applicationFilePath());
    EXPECT_NE(std::find(running.begin(), running.end(), qint64(::getpid())), running.end());
    // The forked child runs from the same executable file as its parent, so it is listed too.
    EXPECT_NE(std::find(running.begin(), running.end(), qint64(child)), running.end());
    EXPECT_TRUE(platform::processesRunningFile(QStringLiteral("/no/such/file")).empty());
    // Stops and reaps the paused child so the test leaves no process behind.
    platform::terminateProcess(child);
    int status = 0;
    ::waitpid(child, &status, 0);
}
