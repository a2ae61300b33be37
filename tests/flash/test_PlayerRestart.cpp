// The player's idle side: movies that can never change once shown, and
// starting a loaded movie over from the copy already read.
#include "Avm1Asm.h"
#include "Player.h"
#include "SwfBuilder.h"
#include "SwfParser.h"

#include <gtest/gtest.h>

using namespace avm1test;
using namespace flash;
using flash::testing::SwfBuilder;

namespace {

std::shared_ptr<const Movie> parsed(const QByteArray &bytes)
{
    ParseResult r = parseSwf(bytes);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.movie;
}

ShapeDef square(uint16_t id, Rgba color)
{
    return SwfBuilder::rectangle(id, {0, 400, 0, 400}, color);
}

// A sprite of `frames` frames, each showing the square (character 1).
SwfBuilder spriteOf(int frames)
{
    SwfBuilder s;
    s.place(1, 1).showFrame();
    for (int i = 1; i < frames; ++i)
        s.showFrame();
    return s;
}

Asm traceText(const char *text)
{
    Asm a;
    a.push({text}).trace();
    return a;
}

struct StillCase {
    const char *name;
    QByteArray movie;
    bool still;
};

std::vector<StillCase> stillCases()
{
    auto base = [] {
        SwfBuilder b(8, {0, 4000, 0, 4000});
        b.defineShape(square(1, {255, 0, 0, 255}));
        return b;
    };
    std::vector<StillCase> cases;
    cases.push_back({"one frame of shapes", base().place(1, 1).showFrame().bytes(), true});
    cases.push_back({"two frames", base().place(1, 1).showFrame().showFrame().bytes(), false});
    cases.push_back({"a frame script", base().place(1, 1).doAction(traceText("hi").bytes()).showFrame().bytes(), false});
    cases.push_back({"a clip of one frame", base().defineSprite(2, spriteOf(1)).place(2, 1).showFrame().bytes(), true});
    cases.push_back({"a clip of two frames", base().defineSprite(2, spriteOf(2)).place(2, 1).showFrame().bytes(), false});
    SwfBuilder scripted;
    scripted.place(1, 1).doAction(traceText("inner").bytes()).showFrame();
    cases.push_back({"a script inside a clip", base().defineSprite(2, scripted).place(2, 1).showFrame().bytes(), false});
    return cases;
}

} // namespace

// Only a movie that nothing could ever change counts as still, and only once
// its frame has been shown.
TEST(PlayerIdle, StillOnlyWhenNothingCouldChangeThePicture)
{
    for (const StillCase &c : stillCases()) {
        Player p;
        p.loadMovie(parsed(c.movie));
        EXPECT_FALSE(p.isStill()) << c.name << ": nothing shown yet";
        p.tick();
        EXPECT_EQ(p.isStill(), c.still) << c.name;
        p.unload();
        EXPECT_FALSE(p.isStill()) << c.name << ": unloaded";
    }
}

// A restart runs the movie from its first frame again, scripts and all, as a
// fresh load of the same file does; the frame on the target stays valid, so an
// unchanged first frame draws nothing.
TEST(PlayerIdle, RestartRunsTheMovieAgainAndRedrawsOnlyChanges)
{
    SwfBuilder b(8, {0, 4000, 0, 4000});
    b.defineShape(square(1, {255, 0, 0, 255}));
    b.place(1, 1).doAction(traceText("start").bytes()).showFrame();
    b.move(1, SwfBuilder::translate(0, 2400)).showFrame();
    Player p;
    p.loadMovie(parsed(b.bytes()));
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    const Matrix device = p.showAllMatrix(200, 200);
    p.tick();
    EXPECT_FALSE(p.renderChanges(target, device).isEmpty());
    p.tick(); // the square moves down
    EXPECT_EQ(p.currentFrame(), 2);
    EXPECT_FALSE(p.renderChanges(target, device).isEmpty());

    p.restart();
    EXPECT_EQ(p.currentFrame(), 0);
    p.tick();
    EXPECT_EQ(p.currentFrame(), 1);
    EXPECT_EQ(p.traceLines(), QStringList({QStringLiteral("start")})); // the old run's lines went with it
    const QRegion back = p.renderChanges(target, device);
    EXPECT_FALSE(back.isEmpty()); // the square goes back up
    QImage whole(200, 200, QImage::Format_ARGB32_Premultiplied);
    p.render(whole, device);
    EXPECT_TRUE(target == whole);

    p.restart();
    p.tick();
    EXPECT_TRUE(p.renderChanges(target, device).isEmpty()); // frame 1 again: nothing to draw
    EXPECT_TRUE(target == whole);
}
