// Hostile movies of a few bytes each: every one loads, ticks and draws within
// a time and memory bound, and the player says what it stopped.
#include "Avm1Asm.h"
#include "Limits.h"
#include "Player.h"
#include "ShockwaveFlashObjects_TLB.h"
#include "SwfParser.h"
#include "SwfBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

using namespace flash;
using flash::testing::SwfBuilder;
using avm1test::Asm;
namespace op = avm1test::op;

namespace {

constexpr qint64 kBudget = 64LL * 1024 * 1024;
// The player's default: each guard must work where a real movie meets it.
constexpr int kTimeLimitMs = 2000;

// ---------------------------------------------------------------- movies

QByteArray selfPlacingSprite()
{
    SwfBuilder sprite(8);
    sprite.place(9, 1).place(1, 2, SwfBuilder::translate(40, 40)).showFrame();
    SwfBuilder b(8);
    b.defineShape(SwfBuilder::rectangle(9, {0, 400, 0, 400}, {200, 0, 0}))
        .defineSprite(1, sprite)
        .place(1, 1)
        .showFrame();
    return b.bytes();
}

QByteArray mutualSprites()
{
    SwfBuilder a(8), c(8);
    a.place(9, 1).place(3, 2).showFrame();
    c.place(9, 1).place(2, 2).showFrame();
    SwfBuilder b(8);
    b.defineShape(SwfBuilder::rectangle(9, {0, 400, 0, 400}, {0, 200, 0}))
        .defineSprite(2, a)
        .defineSprite(3, c)
        .place(2, 1)
        .showFrame();
    return b.bytes();
}

QByteArray oneScript(const Asm &code)
{
    SwfBuilder b(8);
    b.doAction(code.bytes()).showFrame();
    return b.bytes();
}

// i = 0; while (i < n) { body; i++ }
Asm &countedLoop(Asm &a, const char *var, int n, const std::function<void(Asm &)> &body)
{
    const QString top = QStringLiteral("top_%1").arg(QLatin1String(var));
    const QString end = QStringLiteral("end_%1").arg(QLatin1String(var));
    a.push({var, 0}).act(op::SetVariable).label(top);
    a.push({var}).act(op::GetVariable).push({n}).act(op::Less2).act(op::Not).ifTrue(end);
    body(a);
    a.push({var, var}).act(op::GetVariable).act(op::Increment).act(op::SetVariable);
    return a.jump(top).label(end);
}

QByteArray deepClipChain()
{
    // c = this; 20000 times: c = c.createEmptyMovieClip("c", 1)
    Asm a;
    a.push({"c", "this"}).act(op::GetVariable).act(op::SetVariable);
    countedLoop(a, "i", 20000, [](Asm &a) {
        a.push({"c", 1, "c", 2, "c"}).act(op::GetVariable);
        a.push({"createEmptyMovieClip"}).act(op::CallMethod).act(op::SetVariable);
    });
    return oneScript(a);
}

QByteArray tightJumpLoop()
{
    Asm a;
    a.label("top").jump("top");
    return oneScript(a);
}

QByteArray doublingString()
{
    // s = "x"; while (true) s = s + s;
    Asm a;
    a.push({"s", "x"}).act(op::SetVariable).label("top");
    a.push({"s", "s"}).act(op::GetVariable).push({"s"}).act(op::GetVariable).act(op::Add2);
    a.act(op::SetVariable).jump("top");
    return oneScript(a);
}

QByteArray intervalSwarm()
{
    // 300 times: setInterval(function () { 100000 empty turns }, 1)
    Asm busy;
    countedLoop(busy, "j", 100000, [](Asm &) {});
    Asm a;
    countedLoop(a, "n", 300, [&busy](Asm &a) {
        a.push({1}).defineFunction(QString(), {}, busy);
        a.push({2, "setInterval"}).act(op::CallFunction).act(op::Pop);
    });
    return oneScript(a);
}

QByteArray bitmapFlood()
{
    // a = []; while (true) a.push(new flash.display.BitmapData(2880, 2880));
    Asm a;
    a.push({"a", 0}).act(op::InitArray).act(op::SetVariable).label("top");
    a.push({2880, 2880, 2, "flash"}).act(op::GetVariable).push({"display"}).act(op::GetMember);
    a.push({"BitmapData"}).act(op::NewMethod);
    a.push({1, "a"}).act(op::GetVariable).push({"push"}).act(op::CallMethod).act(op::Pop);
    a.jump("top");
    return oneScript(a);
}

QByteArray bitmapChurn()
{
    // while (true) b = new flash.display.BitmapData(2880, 2880);  // garbage only
    Asm a;
    a.label("top").push({"b", 2880, 2880, 2, "flash"}).act(op::GetVariable);
    a.push({"display"}).act(op::GetMember).push({"BitmapData"}).act(op::NewMethod);
    a.act(op::SetVariable).jump("top");
    return oneScript(a);
}

QByteArray perlinNoiseStorm()
{
    // b = new flash.display.BitmapData(2880, 2880);
    // while (true) b.perlinNoise(100, 100, 32, 1, false, true);  // seconds a call
    Asm a;
    a.push({"b", 2880, 2880, 2, "flash"}).act(op::GetVariable).push({"display"}).act(op::GetMember);
    a.push({"BitmapData"}).act(op::NewMethod).act(op::SetVariable).label("top");
    a.push({true, false, 1, 32, 100, 100, 6, "b"}).act(op::GetVariable);
    a.push({"perlinNoise"}).act(op::CallMethod).act(op::Pop).jump("top");
    return oneScript(a);
}

QByteArray removeObjectFlood()
{
    // Four bytes a tag, a few kilobytes compressed; each one a frame command.
    SwfBuilder b(8);
    for (int i = 0; i < 4000000; ++i)
        b.removeObject(1);
    b.showFrame();
    return b.bytes(SwfBuilder::Zlib);
}

QByteArray labelFlood()
{
    SwfBuilder b(8);
    for (int i = 0; i < 1000000; ++i)
        b.frameLabel(QStringLiteral("L%1").arg(i));
    b.showFrame();
    return b.bytes(SwfBuilder::Zlib);
}

struct Hostile {
    const char *name;
    QByteArray (*make)();
    const char *reported; // found in the error or a problem
    bool ended;           // the movie itself is ended (hasError)
};

const Hostile kHostile[] = {
    {"SelfPlacingSprite", selfPlacingSprite, "places itself", false},
    {"MutualSprites", mutualSprites, "places itself", false},
    {"DeepClipChain", deepClipChain, "nesting deeper than", false},
    {"TightJumpLoop", tightJumpLoop, "script", false},
    {"DoublingString", doublingString, "more memory than allowed", true},
    {"IntervalSwarm", intervalSwarm, "ran longer than", false},
    {"BitmapFlood", bitmapFlood, "more memory than allowed", true},
    // Garbage is no overrun: the script meets the limit and ends, the movie goes on.
    {"BitmapChurn", bitmapChurn, "garbage was freed", false},
    {"PerlinNoiseStorm", perlinNoiseStorm, "ran longer than", false},
    {"RemoveObjectFlood", removeObjectFlood, "more memory than allowed", true},
    {"LabelFlood", labelFlood, "more memory than allowed", true},
};

// ---------------------------------------------------------------- measuring

qint64 statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::string(field).size()));
    return -1;
}

// Starts a new peak of the resident set; false where the system cannot.
bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}

QString writeMovie(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name) + QStringLiteral(".swf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

QString reports(const Player &p)
{
    return (QStringList{p.errorText()} + p.problems()).join(QLatin1Char('\n'));
}

class PlayerSafety : public ::testing::TestWithParam<Hostile> {};

} // namespace

TEST(MemoryBudget, KeepsTheWholeAsThePartsChange)
{
    MemoryBudget budget;
    budget.setLimit(1000);
    budget.set(MemoryBudget::Movie, 300);
    budget.charge(MemoryBudget::Scripts, 200, "script values");
    budget.set(MemoryBudget::Movie, 100); // a part shrinks
    budget.set(MemoryBudget::Sound, -5);  // nothing below zero
    EXPECT_EQ(budget.used(), 300);
    EXPECT_EQ(budget.left(), 700);
    EXPECT_EQ(budget.room(MemoryBudget::Scripts), 900);
    EXPECT_THROW(budget.charge(MemoryBudget::Display, 701, "bitmaps"), MemoryExceeded);
    EXPECT_EQ(budget.left(), -1);
    budget.reset();
    EXPECT_EQ(budget.used(), 0);
    EXPECT_EQ(budget.left(), 1000);
}

TEST_P(PlayerSafety, LoadsTicksAndDrawsWithinBoundsAndSaysWhatItStopped)
{
    const Hostile &h = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeMovie(dir, h.name, h.make());
    ASSERT_FALSE(path.isEmpty());

    const bool peakKnown = resetPeak();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    {
        Player p;
        p.setMemoryBudget(kBudget);
        p.setScriptTimeLimit(kTimeLimitMs);
        const bool loaded = p.loadFile(path);
        for (int i = 0; i < 5; ++i)
            p.tick();
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        p.render(image);

        EXPECT_EQ(p.hasError(), h.ended) << qPrintable(reports(p));
        EXPECT_EQ(loaded || p.hasError(), true);
        EXPECT_TRUE(reports(p).contains(QLatin1String(h.reported), Qt::CaseInsensitive))
            << qPrintable(reports(p));
        EXPECT_LE(p.memoryUsed(), p.memoryBudget());
        // Ended or not, the player keeps answering.
        p.tick();
        p.render(image);
        EXPECT_FALSE(image.isNull());
    }
    // Generous: each case needs well under a second of script time per tick.
    EXPECT_LT(clock.elapsed(), 60000);
    if (peakKnown && before > 0) {
        const qint64 grewKb = statusKb("VmHWM:") - before;
        EXPECT_LT(grewKb, 4 * kBudget / 1024) << "peak resident set grew by " << grewKb << " kB";
    }
}

// The saver's promise: a key or a mouse move ends the show within a second,
// whatever the movie does. The host's check interrupts any tick; an
// interrupted tick stops nothing for good.
TEST_P(PlayerSafety, AnInterruptEndsEveryTickWithinASecond)
{
    const Hostile &h = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeMovie(dir, h.name, h.make());
    Player p;
    p.setMemoryBudget(kBudget);
    QElapsedTimer tickClock;
    tickClock.start();
    p.setInterruptCheck([&tickClock] { return tickClock.elapsed() > 100; });
    p.loadFile(path);
    for (int i = 0; i < 3; ++i) {
        tickClock.start();
        p.tick();
        EXPECT_LT(tickClock.elapsed(), 1000) << "tick " << i;
    }
    EXPECT_TRUE(p.problems().filter(QStringLiteral("ran longer than")).isEmpty())
        << qPrintable(p.problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Hostile, PlayerSafety, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<Hostile> &info) {
                             return std::string(info.param.name);
                         });

// The maker plays a movie on one click in its open dialog: the control must
// survive each of these and say when a movie cannot be played.
TEST(PlayerSafetyWidget, ControlSurvivesAndReportsFailureOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Hostile &h : kHostile) {
        if (QLatin1String(h.name) != QLatin1String("SelfPlacingSprite") &&
            QLatin1String(h.name) != QLatin1String("BitmapFlood") &&
            QLatin1String(h.name) != QLatin1String("RemoveObjectFlood"))
            continue;
        SCOPED_TRACE(h.name);
        const QString path = writeMovie(dir, h.name, h.make());
        TShockwaveFlash w;
        w.resize(64, 48);
        w.player().setMemoryBudget(kBudget);
        w.player().setScriptTimeLimit(kTimeLimitMs);
        QStringList failed;
        QObject::connect(&w, &TShockwaveFlash::movieFailed,
                         [&failed](const QString &message) { failed.append(message); });
        w.setMovie(path);
        for (int i = 0; i < 4; ++i)
            w.advanceFrame();
        EXPECT_EQ(w.Failed(), h.ended);
        EXPECT_EQ(failed.count(), h.ended ? 1 : 0);
        if (h.ended) {
            EXPECT_EQ(failed.value(0), w.FailureText());
            EXPECT_TRUE(w.FailureText().contains(QLatin1String("memory")));
        }
        // A movie ended while playing still shows its background; one that
        // could not be loaded shows nothing of its own.
        EXPECT_EQ(w.frameImage().isNull(), !w.player().isLoaded());
        // A new movie starts clean.
        w.setMovie(writeMovie(dir, "Plain", oneScript(Asm().push({"fine"}).trace())));
        w.advanceFrame();
        EXPECT_FALSE(w.Failed());
        EXPECT_EQ(w.player().traceLines(), QStringList{QStringLiteral("fine")});
    }
}

// Scripts stop for good when a tick's scripts overrun; the host's interrupt
// only drops the rest of the tick it came in.
TEST(PlayerSafetyClock, InterruptDropsOneTickOverrunStopsScripts)
{
    // Both frames: trace("f"), then turn 50000 times (within the action limit).
    Asm a;
    a.push({"f"}).trace();
    countedLoop(a, "k", 50000, [](Asm &) {});
    SwfBuilder b(8);
    b.doAction(a.bytes()).showFrame().doAction(a.bytes()).showFrame();
    const ParseResult r = parseSwf(b.bytes());
    ASSERT_TRUE(r.ok);

    Player p;
    p.loadMovie(r.movie);
    int polls = 0;
    p.setInterruptCheck([&polls] { return ++polls == 1; });
    QElapsedTimer clock;
    clock.start();
    p.tick();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_GE(polls, 1);
    EXPECT_TRUE(p.problems().isEmpty()) << qPrintable(p.problems().join('\n'));
    p.tick();
    p.tick();
    EXPECT_EQ(p.traceLines().size(), 3); // every tick's script started again

    Player q;
    q.loadMovie(r.movie);
    q.setScriptTimeLimit(1);
    for (int i = 0; i < 4; ++i)
        q.tick();
    EXPECT_EQ(q.traceLines().size(), 1);
    EXPECT_TRUE(q.problems().join('\n').contains(QLatin1String("ran longer than 1 ms")));
    EXPECT_FALSE(q.hasError());
    EXPECT_EQ(q.currentFrame(), 2); // the timeline goes on (frames 1, 2, 1, 2)
}

// swfrender says what it stopped and fails on a movie it had to end.
TEST(PlayerSafetySwfrender, PrintsProblemsAndFailsOnAnEndedMovie)
{
    const QString bin = qEnvironmentVariable("GLIMMORA_BIN_DIR") + QStringLiteral("/swfrender");
    if (!QFile::exists(bin))
        GTEST_SKIP() << "swfrender not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QByteArray (*make)();
        int exitCode;
        const char *stderrHas;
    };
    for (const Case &c : {Case{selfPlacingSprite, 0, "places itself"},
                          Case{removeObjectFlood, 1, "more memory than allowed"},
                          Case{bitmapFlood, 4, "more memory than allowed"}}) {
        const QString movie = writeMovie(dir, "m", c.make());
        QProcess p;
        p.start(bin, {movie, "--frames", "3", "--memory", "64", "--out", dir.filePath("o.png")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << qPrintable(err);
        EXPECT_TRUE(err.contains(QLatin1String(c.stderrHas))) << qPrintable(err);
    }
}

// --bench draws every frame it runs and reports the time, writing no image.
TEST(PlayerSafetySwfrender, BenchPrintsFrameTimeAndWritesNothing)
{
    const QString bin = qEnvironmentVariable("GLIMMORA_BIN_DIR") + QStringLiteral("/swfrender");
    if (!QFile::exists(bin))
        GTEST_SKIP() << "swfrender not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SwfBuilder b(8, {0, 2000, 0, 1000});
    b.defineShape(SwfBuilder::rectangle(1, {0, 1000, 0, 1000}, {255, 0, 0, 255})).place(1, 1).showFrame();
    b.move(1, SwfBuilder::translate(500, 0)).showFrame();
    const QString movie = writeMovie(dir, "m", b.bytes());
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(bin, {movie, "--frames", "5", "--viewport", "320x160", "--quality", "medium", "--bench"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^5 frames, [0-9]+\\.[0-9]{2} ms per frame$")).match(out).hasMatch())
        << qPrintable(out);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(movie).fileName()});
}

// Loading a file of millions of tags asks the host's check as it goes.
TEST(PlayerSafetyClock, AnInterruptEndsALoad)
{
    const QByteArray flood = labelFlood();
    ParseLimits limits;
    int asked = 0;
    limits.interrupt = [&asked] { return ++asked == 3; };
    const ParseResult r = parseSwf(flood, limits);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("loading was interrupted"));
    EXPECT_EQ(asked, 3);
    limits.interrupt = [] { return false; };
    EXPECT_TRUE(parseSwf(flood, limits).ok) << "the same file loads when nothing interrupts";
}
