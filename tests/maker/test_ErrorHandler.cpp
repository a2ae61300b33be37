// The handler of unexpected errors, run in a child process since it ends the
// process it runs in.
#include "ErrorHandler.h"
#include "MakerTestEnv.h"
#include "Messages.h"
#include "ProjectDocument.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class ErrorHandler : public ::testing::Test
{
protected:
    TempHome home;
    QString project = home.root() + QStringLiteral("/Rain.qvp");
    QString marker = home.root() + QStringLiteral("/reporter.txt");
    platform::MessageRecorder boxes;

    void SetUp() override
    {
        writeBytes(project, "[General]\r\nTitle=unsaved\r\n");
        writeBytes(project + QStringLiteral(".tmp"), "[General]\r\nTitle=saved\r\n");
        // A crash reporter that notes the argument it got.
        const QString reporter = home.appFolder() + QStringLiteral("bug");
        writeBytes(reporter, ("#!/bin/sh\nprintf '%s' \"$1\" > '" + marker + "'\n").toUtf8());
        QFile::setPermissions(reporter, QFile::permissions(reporter) | QFileDevice::ExeOwner);
        maker::SetErrorProjectPath(project);
    }

    void expectAftermath(const QString &logged)
    {
        EXPECT_EQ(readBytes(project), QByteArray("[General]\r\nTitle=saved\r\n")) << "the snapshot is put back";
        EXPECT_FALSE(exists(project + QStringLiteral(".tmp")));
        const QString log = QString::fromUtf8(readBytes(home.appFolder() + QStringLiteral("log/") +
                                                        QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                                        QStringLiteral(".txt")));
        EXPECT_TRUE(log.contains(QStringLiteral("    ") + logged)) << log.toStdString();
        // The reporter runs on its own and may finish after the handler.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !readBytes(marker).isEmpty(); }));
        EXPECT_EQ(readBytes(marker), QByteArray("Quorvex Glimmorav1.00"));
    }
};

TEST_F(ErrorHandler, ExceptionFromAnEventHandlerEndsTheProgramAfterRestoringTheProject)
{
    EXPECT_EXIT(maker::GuardedDelivery([]() -> bool { throw std::runtime_error("broken handler"); }),
                ::testing::ExitedWithCode(maker::UnexpectedErrorExitCode),
                "The procedure carried out the illegal operation, will soon close\\.");
    expectAftermath(QStringLiteral("broken handler"));
}

// Inside a signal handler almost nothing is safe: no message box, no log, no
// new process. The handler puts the project back and records the signal,
// which then ends the process; the next start tells the author.
TEST_F(ErrorHandler, FatalSignalIsRecordedAndToldByTheNextStart)
{
    for (const int sig : {SIGSEGV, SIGABRT}) {
        EXPECT_EXIT(
            {
                maker::InstallFatalSignalHandlers();
                std::raise(sig);
            },
            ::testing::KilledBySignal(sig), "");
        EXPECT_TRUE(boxes.messages().empty());
        EXPECT_TRUE(exists(maker::FatalSignalRecordPath())) << sig;

        EXPECT_TRUE(maker::ReportEarlierFatalSignal()) << sig;
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].text, maker::EarlierFatalSignalText);
        expectAftermath(sig == SIGSEGV ? QStringLiteral("Fatal signal 11 (SIGSEGV)")
                                       : QStringLiteral("Fatal signal 6 (SIGABRT)"));
        // Told once only.
        EXPECT_FALSE(exists(maker::FatalSignalRecordPath()));
        EXPECT_FALSE(maker::ReportEarlierFatalSignal());
        boxes.clear();
        QFile::remove(marker);
        SetUp();
    }
}

TEST_F(ErrorHandler, NormalDeliveryPassesTheResultThrough)
{
    EXPECT_TRUE(maker::GuardedDelivery([] { return true; }));
    EXPECT_FALSE(maker::GuardedDelivery([] { return false; }));
    EXPECT_EQ(readBytes(project), QByteArray("[General]\r\nTitle=unsaved\r\n"));
}

} // namespace
