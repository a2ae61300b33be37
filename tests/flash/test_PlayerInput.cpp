// The pointer and keys as a host forwards them: button states and their
// condition actions, clip handlers, Mouse listeners, dragging, _xmouse.
#include "Avm1Asm.h"
#include "Player.h"
#include "SwfBuilder.h"
#include "SwfParser.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace flash;
using flash::testing::SwfBuilder;
using avm1test::Asm;
namespace op = avm1test::op;

namespace {

const Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// Assembles a script that traces the given text, so every handler reports by name.
QByteArray traceCode(const char *text)
{
    Asm a;
    a.traceValue({text});
    return a.bytes();
}

// A 300 x 200 stage. Button 10 at (50, 50) draws a 100-pixel square, red up,
// green over, blue down, but is hit only in its top-left 50 pixels. Each
// button condition traces its name. Clip "c" at (200, 50) is a 50-pixel red
// square with onClipEvent actions for press, release and mouseDown.
SwfBuilder buttonMovie(const QByteArray &rootScript = {})
{
    // Stage bounds are in twips: 6000 x 4000 is the 300 x 200 pixel stage that pixel() renders.
    SwfBuilder b(8, Rect{0, 6000, 0, 4000});
    b.setBackgroundColor(kWhite);
    // 2000 twips is 100 pixels; shape 4 is half that and serves as the hit area and the clip's
    // square.
    b.defineShape(SwfBuilder::rectangle(1, {0, 2000, 0, 2000}, kRed));
    b.defineShape(SwfBuilder::rectangle(2, {0, 2000, 0, 2000}, kGreen));
    b.defineShape(SwfBuilder::rectangle(3, {0, 2000, 0, 2000}, kBlue));
    b.defineShape(SwfBuilder::rectangle(4, {0, 1000, 0, 1000}, kRed));
    ButtonDef button;
    button.version = 2;
    auto record = [](uint16_t id, bool up, bool over, bool down, bool hit) {
        ButtonRecord r;
        r.characterId = id;
        // Depth equals the character id, so the state records never collide on depth.
        r.depth = id;
        r.stateUp = up, r.stateOver = over, r.stateDown = down, r.stateHitTest = hit;
        return r;
    };
    button.records = {record(1, true, false, false, false), record(2, false, true, false, false),
                      record(3, false, false, true, false), record(4, false, false, false, true)};
    // The low bits are pointer conditions; bits 9 and up carry a key code, so 65 << 9 fires on key
    // 65 ('A').
    const std::pair<uint16_t, const char *> conditions[] = {
        {0x01, "rollOver"}, {0x02, "rollOut"}, {0x04, "press"}, {0x08, "release"},
        {0x10, "dragOut"}, {0x20, "dragOver"}, {0x40, "releaseOutside"}, {uint16_t(65 << 9), "key A"}};
    for (const auto &[bits, name] : conditions)
        button.actions.push_back(ButtonCondAction{bits, traceCode(name)});
    b.defineButton2(10, button);
    SwfBuilder sprite(8);
    sprite.place(4, 1).showFrame();
    b.defineSprite(20, sprite);
    b.place(10, 1, SwfBuilder::translate(1000, 1000));
    PlaceObject clip;
    clip.version = 2;
    clip.depth = 2;
    clip.characterId = 20;
    clip.name = QStringLiteral("c");
    // 4000 and 1000 twips put the clip at (200, 50) pixels, beside the button.
    clip.matrix = SwfBuilder::translate(4000, 1000);
    clip.clipActions = {ClipAction{0x400, 0, traceCode("c press")}, ClipAction{0x800, 0, traceCode("c release")},
                        ClipAction{0x10, 0, traceCode("c mouseDown")}};
    b.placeObject(clip);
    Asm stop;
    // Stop keeps the timeline on its single frame.
    stop.act(op::Stop);
    b.doAction(stop.bytes());
    if (!rootScript.isEmpty())
        b.doAction(rootScript);
    b.showFrame();
    return b;
}

// Loads the movie and runs one tick, so the first frame's objects and scripts exist before any
// input is sent.
struct Session {
    Player player;
    explicit Session(const SwfBuilder &b)
    {
        ParseResult r = parseSwf(b.bytes());
        EXPECT_TRUE(r.ok);
        player.loadMovie(r.movie);
        player.tick();
        // Those traces are kept apart, so take() later returns only lines caused by input.
        firstFrame = player.takeTraceLines();
    }
    QStringList firstFrame; // what the first frame's scripts traced
    QStringList take() { return player.takeTraceLines(); }
    // Renders the whole stage into an image of its size and drops alpha from the sampled pixel.
    Rgba pixel(int x, int y)
    {
        QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
        player.render(img);
        const QRgb c = img.pixel(x, y);
        return Rgba{uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
    }
};

} // namespace

TEST(PlayerInput, ButtonStatesFollowThePointerOverItsHitArea)
{
    Session run(buttonMovie());
    struct Step { char what; double x, y; QStringList traces; Rgba shown; };
    // 'm' moves, 'd' presses, 'u' releases. The square at (120, 120) is
    // drawn but outside the hit area, so it never counts as over.
    const Step steps[] = {
        {'m', 120, 120, {}, kRed},
        {'m', 60, 60, {"rollOver"}, kGreen},
        {'d', 60, 60, {"press", "c mouseDown"}, kBlue},
        {'m', 120, 120, {"dragOut"}, kGreen},
        {'m', 70, 70, {"dragOver"}, kBlue},
        {'u', 70, 70, {"release"}, kGreen},
        {'m', 10, 10, {"rollOut"}, kRed},
        {'m', 60, 60, {"rollOver"}, kGreen},
        {'d', 60, 60, {"press", "c mouseDown"}, kBlue},
        {'m', 10, 10, {"dragOut"}, kGreen},
        {'u', 10, 10, {"releaseOutside"}, kRed},
    };
    // Each step sends one event, then checks both the traces and the drawn state.
    for (const Step &s : steps) {
        if (s.what == 'm')
            run.player.mouseMove(s.x, s.y);
        else if (s.what == 'd')
            run.player.mouseDown();
        else
            run.player.mouseUp();
        QStringList got = run.take();
        // Button and clip handlers fire for the same press, so both lists are sorted before
        // comparing.
        got.sort();
        QStringList expected = s.traces;
        expected.sort();
        EXPECT_EQ(got, expected) << s.what << " at " << s.x << "," << s.y;
        // (100, 100) lies in the drawn square but outside its hit area, so it shows the state
        // without affecting it.
        EXPECT_EQ(run.pixel(100, 100), s.shown) << s.what << " at " << s.x << "," << s.y;
    }
}

TEST(PlayerInput, ClipsWithPointerHandlersActAsButtons)
{
    Session run(buttonMovie());
    run.player.mouseMove(220, 70);
    run.player.mouseDown();
    // Unsorted here: the clip's mouseDown handler traces before its press handler.
    EXPECT_EQ(run.take(), (QStringList{"c mouseDown", "c press"}));
    run.player.mouseUp();
    EXPECT_EQ(run.take(), (QStringList{"c release"}));
    // The square spans x 200 to 250, so x 280 misses it and only the mouseDown handler runs.
    run.player.mouseMove(280, 70); // beside the square: nothing is pressed
    run.player.mouseDown();
    EXPECT_EQ(run.take(), (QStringList{"c mouseDown"}));
}

TEST(PlayerInput, KeysReachButtonConditionsAndKeyState)
{
    // Key.addListener({onKeyDown: function () { trace(Key.isDown(65)); trace(Key.getCode()); }})
    Asm handler;
    // Arguments are pushed last-first, then their count, then the object: Key.isDown(65).
    handler.push({65, 1, "Key"}).act(op::GetVariable).push({"isDown"}).act(op::CallMethod).trace();
    handler.push({0, "Key"}).act(op::GetVariable).push({"getCode"}).act(op::CallMethod).trace();
    Asm script;
    script.push({"onKeyDown"}).defineFunction("", {}, handler).push({1}).act(op::InitObject);
    script.push({1, "Key"}).act(op::GetVariable).push({"addListener"}).act(op::CallMethod).act(op::Pop);
    Session run(buttonMovie(script.bytes()));
    // One key event reaches both the button's key A condition and the listener.
    run.player.keyDown(65, 'A');
    QStringList got = run.take();
    got.sort();
    EXPECT_EQ(got, (QStringList{"65", "key A", "true"}));
    run.player.keyUp(65, 'A');
    run.player.keyDown(66, 'B');
    // After keyUp(65), isDown(65) is false; the button has no condition for key B, so only the
    // listener traces.
    EXPECT_EQ(run.take(), (QStringList{"false", "66"}));
}

TEST(PlayerInput, MouseListenersMousePositionAndDragging)
{
    Asm script;
    // Mouse.addListener({onMouseUp: function () { trace(c._xmouse); trace(c._x); }});
    Asm onUp;
    onUp.push({"c"}).act(op::GetVariable).push({"_xmouse"}).act(op::GetMember).trace();
    onUp.push({"c"}).act(op::GetVariable).push({"_x"}).act(op::GetMember).trace();
    script.push({"onMouseUp"}).defineFunction("", {}, onUp).push({1}).act(op::InitObject);
    script.push({1, "Mouse"}).act(op::GetVariable).push({"addListener"}).act(op::CallMethod).act(op::Pop);
    // c.startDrag(false, 0, 0, 240, 150)
    script.push({150, 240, 0, 0, false, 5, "c"}).act(op::GetVariable).push({"startDrag"}).act(op::CallMethod).act(op::Pop);
    Session run(buttonMovie(script.bytes()));
    // The drag began with the pointer at (0, 0): the clip keeps its offset
    // of 200 pixels to it...
    run.player.mouseMove(20, 60);
    run.player.mouseUp();
    // The pointer at x 20 puts the clip at 20 + 200 = 220, and c._xmouse is 20 - 220 = -200.
    EXPECT_EQ(run.take(), (QStringList{"-200", "220"}));
    run.player.mouseMove(100, 60); // ...and stays inside its bounds
    run.player.mouseUp();
    // x 100 would give 300, clamped to the right bound 240; _xmouse is then 100 - 240 = -140.
    EXPECT_EQ(run.take(), (QStringList{"-140", "240"}));
}

TEST(PlayerInput, HitTestTellsShapesFromBoundsAndGetBoundsMeasuresOnTheStage)
{
    // c (a 50-pixel square at (200, 50)) turned by 45 degrees: (170, 55) is
    // inside its box on the stage but outside the square itself.
    Asm script;
    script.push({"c"}).act(op::GetVariable).push({"_rotation", 45}).act(op::SetMember);
    // Each row calls c.hitTest(x, y, shape); with shape false only the rotated clip's box on the
    // stage is tested.
    for (const auto &[x, y, shape] : {std::tuple{170, 55, false}, {170, 55, true}, {200, 85, true}, {300, 85, false}}) {
        script.push({shape, y, x, 3, "c"}).act(op::GetVariable).push({"hitTest"}).act(op::CallMethod).trace();
    }
    // getBounds(_root) with one argument; the result is kept in register 0 so its four sides can
    // be read.
    script.push({"_root"}).act(op::GetVariable).push({1, "c"}).act(op::GetVariable).push({"getBounds"});
    script.act(op::CallMethod).storeRegister(0).act(op::Pop);
    for (const char *side : {"xMin", "xMax", "yMin", "yMax"})
        script.push({avm1test::reg(0), side}).act(op::GetMember).trace();
    Session run(buttonMovie(script.bytes()));
    const QStringList got = run.firstFrame;
    // Four hitTest results followed by four bounds values.
    ASSERT_EQ(got.size(), 8) << got.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(got.mid(0, 4), (QStringList{"true", "false", "true", "false"}));
    // Turning the 50-pixel square 45 degrees about its corner at (200, 50) spans 35.36 pixels
    // either side of x 200 and a diagonal of 70.71 pixels downward.
    const double expected[] = {200 - 35.36, 200 + 35.36, 50, 50 + 70.71};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[4 + i].toDouble(), expected[i], 0.1) << i;
}
