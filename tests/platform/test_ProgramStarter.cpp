// Detached program starts and the polite-end signals: both reach the program
// through the platform layer only, so both can be watched here.
#include "ProgramStarter.h"
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Waits for a file another process writes; the limit only guards against a hang.
bool appears(const QString &path)
{
    QDeadlineTimer limit(20000);
    while (!QFile::exists(path) && !limit.hasExpired())
        QThread::msleep(20);
    return QFile::exists(path);
}

} // namespace

TEST(ProgramStarter, InterceptorSeesEveryStartAndAnswersForIt)
{
    QStringList seen;
    const auto before = platform::setProgramStartInterceptor([&](const QString &program, const QStringList &args) {
        seen << program + u' ' + args.join(u',');
        return program != QLatin1String("/missing");
    });
    EXPECT_TRUE(platform::startDetached(QStringLiteral("/bin/true"), {QStringLiteral("/s"), QStringLiteral("a b")}));
    EXPECT_FALSE(platform::startDetached(QStringLiteral("/missing")));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("/bin/true /s,a b"), QStringLiteral("/missing ")}));

    // Installing another hands back this one; an empty one restores the system.
    const auto mine = platform::setProgramStartInterceptor(before);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine(QStringLiteral("/bin/true"), {}));
    EXPECT_EQ(seen.size(), 3);
}

TEST(ProgramStarter, WithoutInterceptorTheProgramRunsWithItsArguments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("ran"));
    ASSERT_TRUE(platform::startDetached(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"), QStringLiteral("echo \"$1\" > \"$2\""),
                                         QStringLiteral("sh"), QStringLiteral("two words"), marker}));
    ASSERT_TRUE(appears(marker));
    QFile file(marker);
    // The writer may still be closing the file: read until the line is whole.
    QDeadlineTimer limit(20000);
    QByteArray text;
    while (!text.endsWith('\n') && !limit.hasExpired()) {
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        text = file.readAll();
        file.close();
    }
    EXPECT_EQ(text, QByteArray("two words\n"));
    EXPECT_FALSE(platform::startDetached(dir.filePath(QStringLiteral("no-such-program"))));
}

TEST(TerminationSignals, EachPoliteSignalReachesTheHandlerOnTheEventLoop)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        int calls = 0;
        platform::onTerminationSignal([&] { ++calls; });
        ASSERT_EQ(::raise(sig), 0);
        // The handler itself never runs inside the signal, only from the loop.
        EXPECT_EQ(calls, 0) << sig;
        QDeadlineTimer limit(20000);
        while (calls == 0 && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(calls, 1) << sig;
    }
    platform::onTerminationSignal({});
}
