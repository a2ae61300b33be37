// The input watchdog on the test X display (GLIMMORA_TEST_DISPLAY): what it
// reports for real pointer, button and key input, that the rule decides, and
// that it ends a process whose main thread is stuck.
#include "InputWatchdog.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <unistd.h>

using platform::InputWatchdog;
using platform::WatchedInput;

namespace {

QString testDisplay() { return qEnvironmentVariable("GLIMMORA_TEST_DISPLAY"); }

void xdotool(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), testDisplay());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    p.waitForFinished(5000);
}

bool waitFor(const InputWatchdog &watchdog, int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (watchdog.exitRequested())
            return true;
        QThread::msleep(10);
    }
    return watchdog.exitRequested();
}

class Watchdog : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testDisplay().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs GLIMMORA_TEST_DISPLAY and xdotool";
        qputenv("DISPLAY", testDisplay().toLocal8Bit());
        // The server resets (pointer to the middle) whenever its last client
        // leaves; a watchdog that never fires keeps one connection open.
        ASSERT_TRUE(m_keeper.running() || m_keeper.start());
        xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")});
    }
    void TearDown() override
    {
        for (const char *key : {"space", "Alt_L", "F10"})
            xdotool({QStringLiteral("keyup"), QString::fromLatin1(key)});
        for (const char *button : {"1", "3"})
            xdotool({QStringLiteral("mouseup"), QString::fromLatin1(button)});
    }

private:
    InputWatchdog m_keeper{[](const WatchedInput &) { return false; }};
};

} // namespace

TEST_F(Watchdog, ReportsWhatHappenedAndRaisesTheFlagOnlyWhenTheRuleSaysSo)
{
    struct Case {
        const char *name;
        QStringList input;
        WatchedInput::Kind kind;
        int detail; // the button or the key the input must arrive as
    };
    const Case cases[] = {
        {"move", {"mousemove", "140", "120"}, WatchedInput::Move, 0},
        {"left button", {"mousedown", "1"}, WatchedInput::ButtonDown, Qt::LeftButton},
        {"right button", {"mousedown", "3"}, WatchedInput::ButtonDown, Qt::RightButton},
        {"plain key", {"keydown", "space"}, WatchedInput::KeyDown, Qt::Key_unknown},
        {"alt key", {"keydown", "Alt_L"}, WatchedInput::KeyDown, Qt::Key_Alt},
        {"F10", {"keydown", "F10"}, WatchedInput::KeyDown, Qt::Key_F10},
    };
    for (const Case &c : cases) {
        for (const bool accept : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (accept ? " accepted" : " refused"));
            SetUp();
            std::mutex lock;
            std::vector<WatchedInput> seen;
            InputWatchdog watchdog([&](const WatchedInput &input) {
                std::lock_guard guard(lock);
                seen.push_back(input);
                return accept && input.kind == c.kind;
            }, 500, false);
            ASSERT_TRUE(watchdog.start());
            QThread::msleep(100);
            xdotool(c.input);
            EXPECT_EQ(waitFor(watchdog, 600), accept);
            watchdog.stop();
            TearDown();
            std::lock_guard guard(lock);
            const auto it = std::find_if(seen.begin(), seen.end(), [&](const WatchedInput &i) { return i.kind == c.kind; });
            ASSERT_NE(it, seen.end());
            EXPECT_EQ(it->startPointer, QPoint(100, 100));
            if (c.kind == WatchedInput::Move)
                EXPECT_EQ(it->pointer, QPoint(140, 120));
            if (c.kind == WatchedInput::ButtonDown)
                EXPECT_EQ(int(it->button), c.detail);
            if (c.kind == WatchedInput::KeyDown)
                EXPECT_EQ(it->key, c.detail);
            // Input held from before is no news: nothing but the one input arrived.
            EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](const WatchedInput &i) { return i.kind == c.kind; }));
        }
    }
}

TEST_F(Watchdog, EndsAProcessWhoseMainThreadIsStuck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InputWatchdog watchdog([](const WatchedInput &input) { return input.kind == WatchedInput::Move; }, 300);
            if (!watchdog.start())
                _exit(3);
            QThread::msleep(100);
            xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")});
            QThread::sleep(10); // the stuck main thread; only the watchdog can end the process now
            _exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}
