// Movies that load other movies: levels, load targets, MovieClipLoader,
// loadVariables, and the limits on what a movie may load.
#include "Avm1Asm.h"
#include "Player.h"
#include "SwfBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace flash;
using namespace flash::testing;
using namespace avm1test;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

// A movie of one frame: a square of character 1 at the top left (its side in
// pixels), then the script. Both movies use character 1, so a loaded movie
// drawn from the wrong dictionary shows the wrong colour.
QByteArray movieBytes(int version, int stagePx, Rgba color, int sidePx, const Asm &script)
{
    SwfBuilder b(version, Rect{0, stagePx * 20, 0, stagePx * 20}, 12);
    b.setBackgroundColor({255, 255, 255, 255});
    b.defineShape(SwfBuilder::rectangle(1, {0, sidePx * 20, 0, sidePx * 20}, color));
    b.place(1, 1);
    b.doAction(script.bytes());
    b.showFrame();
    return b.bytes();
}

class Levels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The child: a green 20-pixel square on a larger stage, tracing the path
    // it runs at and its movie's file name.
    void writeChild(const char *name = "child.swf")
    {
        Asm c;
        c.push({"this"}).act(op::GetVariable).trace();
        // trace(_url.split("/").pop())
        c.push({"/", 1, "_url"}).act(op::GetVariable).push({"split"}).act(op::CallMethod);
        c.push({0}).act(op::StackSwap).push({"pop"}).act(op::CallMethod).trace();
        write(QString::fromLatin1(name), movieBytes(8, 300, kGreen, 20, c));
    }
    // Runs the main movie (a red 40-pixel square on a 100-pixel stage).
    void run(const Asm &script, int ticks)
    {
        write(QStringLiteral("main.swf"), movieBytes(8, 100, kRed, 40, script));
        ASSERT_TRUE(player.loadFile(dir.filePath(QStringLiteral("main.swf"))));
        for (int i = 0; i < ticks; ++i)
            player.tick();
    }
    QRgb pixel(int x, int y)
    {
        QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
        player.render(img);
        return img.pixel(x, y) & 0xFFFFFF;
    }

    QTemporaryDir dir;
    Player player;
};

// holder = createEmptyMovieClip("holder", 5); holder._x = 50
Asm &holderAt50(Asm &a)
{
    a.push({5, "holder", 2, "this"}).act(op::GetVariable).push({"createEmptyMovieClip"})
        .act(op::CallMethod).act(op::Pop);
    a.push({"holder"}).act(op::GetVariable).push({"_x", 50}).act(op::SetMember);
    return a;
}

} // namespace

TEST_F(Levels, LoadedMoviesDrawFromTheirOwnDictionary)
{
    struct Case {
        const char *name;
        void (*load)(Asm &);
        const char *path; // where the child's script runs
        int x;            // where its square is drawn
    };
    const Case cases[] = {
        {"loadMovieNum", [](Asm &a) { a.push({"child.swf", "_level1"}).getUrl2(0); }, "_level1", 0},
        {"getURL into a level", [](Asm &a) { a.getUrl("child.swf", "_level3"); }, "_level3", 0},
        {"loadMovie into a clip",
         [](Asm &a) { holderAt50(a).push({"child.swf", "holder"}).getUrl2(0x40); }, "_level0.holder", 50},
        {"MovieClip.loadMovie",
         [](Asm &a) {
             holderAt50(a).push({"child.swf", 1, "holder"}).act(op::GetVariable).push({"loadMovie"})
                 .act(op::CallMethod).act(op::Pop);
         },
         "_level0.holder", 50},
    };
    writeChild();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Asm a;
        c.load(a);
        run(a, 2);
        EXPECT_EQ(player.traceLines(), QStringList({QString::fromLatin1(c.path), "child.swf"}));
        EXPECT_EQ(pixel(c.x + 10, 10), 0x00FF00u) << "the child's square";
        EXPECT_EQ(pixel(30, 30), 0xFF0000u) << "the main movie's square";
        EXPECT_EQ(player.stageRect().width(), 2000) << "the stage stays the first movie's";
    }
}

TEST_F(Levels, LoadedClipKeepsItsPlacementAndLosesItsVariables)
{
    writeChild();
    Asm a;
    holderAt50(a);
    a.push({"holder"}).act(op::GetVariable).push({"note", "kept?"}).act(op::SetMember);
    a.push({"child.swf", "holder"}).getUrl2(0x40);
    // On the next frames: the clip's name, position and (cleared) variable.
    Asm later;
    later.push({"holder"}).act(op::GetVariable).push({"_name"}).act(op::GetMember).trace();
    later.push({"holder"}).act(op::GetVariable).push({"_x"}).act(op::GetMember).trace();
    later.push({"holder"}).act(op::GetVariable).push({"note"}).act(op::GetMember).trace();
    a.push({"onEnterFrame"}).defineFunction("", {}, later).act(op::SetVariable);
    run(a, 3);
    const QStringList lines = player.traceLines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.mid(lines.size() - 3), QStringList({"holder", "50", "undefined"}));
}

TEST_F(Levels, MovieClipLoaderTellsItsListenersInOrder)
{
    writeChild();
    Asm a;
    a.push({0, "MovieClipLoader"}).act(op::NewObject).storeRegister(1).act(op::Pop);
    for (const char *event : {"onLoadStart", "onLoadProgress", "onLoadComplete", "onLoadInit", "onLoadError"}) {
        Asm body;
        body.push({event}).trace();
        if (QByteArray(event) == "onLoadError")
            body.push({"code"}).act(op::GetVariable).trace();
        a.push({reg(1), event}).defineFunction("", {"target", "code"}, body).act(op::SetMember);
    }
    // A movie into level 2, a missing file into level 4.
    a.push({2, "child.swf", 2, reg(1), "loadClip"}).act(op::CallMethod).act(op::Pop);
    a.push({4, "missing.swf", 2, reg(1), "loadClip"}).act(op::CallMethod).act(op::Pop);
    run(a, 3);
    EXPECT_EQ(player.traceLines(), QStringList({"onLoadStart", "onLoadProgress", "onLoadComplete",
                                                "onLoadError", "URLNotFound", "_level2", "child.swf",
                                                "onLoadInit"}));
}

// Calls f() from the main timeline's onEnterFrame at the given tick (1 = the first).
Asm &onFrame(Asm &a, int frame, const Asm &f)
{
    Asm body;
    body.push({"n", "n"}).act(op::GetVariable).act(op::Increment).act(op::SetVariable);
    body.push({"n"}).act(op::GetVariable).push({frame}).act(op::Equals2).act(op::Not).ifTrue("skip");
    body.push({0, "atFrame"}).act(op::CallFunction).act(op::Pop);
    body.label("skip");
    a.defineFunction("atFrame", {}, f);
    a.push({"n", 0}).act(op::SetVariable);
    a.push({"onEnterFrame"}).defineFunction("", {}, body).act(op::SetVariable);
    return a;
}

TEST_F(Levels, UnloadingAndReplacingLevels)
{
    writeChild();
    Asm unload;
    unload.push({"", "_level1"}).getUrl2(0);
    unload.push({"_level1"}).act(op::GetVariable).act(op::TypeOf).trace();
    Asm a;
    a.push({"child.swf", "_level1"}).getUrl2(0);
    onFrame(a, 3, unload);
    run(a, 2);
    EXPECT_EQ(pixel(10, 10), 0x00FF00u);
    player.tick();
    EXPECT_EQ(pixel(10, 10), 0xFF0000u) << "level 0 shows again";
    EXPECT_EQ(player.traceLines().last(), "undefined");

    // Into level 0: the child's timeline replaces the main one on the main
    // movie's stage.
    Asm replace;
    replace.push({"child.swf", "_level0"}).getUrl2(0);
    run(replace, 2);
    EXPECT_EQ(pixel(10, 10), 0x00FF00u);
    EXPECT_EQ(pixel(30, 30), 0xFFFFFFu);
    EXPECT_EQ(player.stageRect().width(), 2000);
    EXPECT_EQ(player.traceLines(), QStringList({"_level0", "child.swf"}));
}

TEST_F(Levels, VariablesAndSocketsArriveBetweenFrames)
{
    write(QStringLiteral("vars.txt"), "a=1&b=hello%20world");
    Asm a;
    holderAt50(a);
    Asm onData;
    onData.push({"this"}).act(op::GetVariable).push({"b"}).act(op::GetMember).trace();
    a.push({"holder"}).act(op::GetVariable).push({"onData"}).defineFunction("", {}, onData).act(op::SetMember);
    a.push({"vars.txt", "holder"}).getUrl2(0xC0);
    a.push({"vars.txt", "_level0"}).getUrl2(0x80);
    // No network: a socket reports a failed connection.
    Asm onConnect;
    onConnect.push({"connected "}).push({"ok"}).act(op::GetVariable).act(op::Add2).trace();
    a.push({0, "XMLSocket"}).act(op::NewObject).storeRegister(1).act(op::Pop);
    a.push({reg(1), "onConnect"}).defineFunction("", {"ok"}, onConnect).act(op::SetMember);
    a.push({1024, "localhost", 2, reg(1), "connect"}).act(op::CallMethod).act(op::Pop);
    Asm check;
    check.push({"a"}).act(op::GetVariable).trace();
    onFrame(a, 2, check);
    run(a, 2);
    EXPECT_EQ(player.traceLines(), QStringList({"connected false", "hello world", "1"}));
}

TEST_F(Levels, WhatAMovieMayLoadIsLimited)
{
    // A movie that loads itself into a clip of its own, over and over.
    Asm self;
    self.push({1, "c", 2, "this"}).act(op::GetVariable).push({"createEmptyMovieClip"}).act(op::CallMethod)
        .act(op::Pop);
    self.push({"self.swf", "c"}).getUrl2(0x40);
    write(QStringLiteral("self.swf"), movieBytes(8, 100, kGreen, 20, self));
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    writeChild("outside.swf");
    write(QStringLiteral("sub/main.swf"), movieBytes(8, 100, kRed, 40, Asm()));

    Asm a;
    a.push({"self.swf", "_level1"}).getUrl2(0);
    run(a, 120);
    EXPECT_FALSE(player.hasError());
    EXPECT_TRUE(player.problems().join('\n').contains("loaded movies")) << player.problems().join('\n').toStdString();

    // Only files beside the main movie.
    Asm escape;
    escape.push({"../outside.swf", "_level1"}).getUrl2(0);
    escape.push({dir.filePath("outside.swf"), "_level2"}).getUrl2(0);
    Asm check;
    check.push({"_level1"}).act(op::GetVariable).act(op::TypeOf).trace();
    check.push({"_level2"}).act(op::GetVariable).act(op::TypeOf).trace();
    onFrame(escape, 3, check);
    write(QStringLiteral("sub/main.swf"), movieBytes(8, 100, kRed, 40, escape));
    ASSERT_TRUE(player.loadFile(dir.filePath(QStringLiteral("sub/main.swf"))));
    for (int i = 0; i < 3; ++i)
        player.tick();
    EXPECT_EQ(player.traceLines(), QStringList({"undefined", "undefined"}));
}
