// Timeline and display-list semantics on hand-made movies.
#include "Avm1Asm.h"
#include "DisplayList.h"
#include "MovieClip.h"
#include "Player.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace flash;

namespace {

// A movie built in code: shapes 1..9 are squares, other characters added by tests.
struct MovieFixture {
    // Held through a shared pointer so tests can keep editing the same Movie after building
    // frames; every test finishes its edits before calling Player::loadMovie.
    std::shared_ptr<Movie> movie = std::make_shared<Movie>();

    MovieFixture()
    {
        movie->version = 8;
        movie->frameSize = Rect{0, 2000, 0, 2000};
        // Shapes 1 to 9 all use the same 200-unit square bounds, so a test can place any of them.
        // Sprites and text fields are registered later under ids 20 and up.
        for (uint16_t id = 1; id <= 9; ++id) {
            auto c = std::make_shared<CharacterDef>();
            c->kind = CharacterDef::Shape;
            c->id = id;
            c->shape = std::make_shared<ShapeDef>();
            c->shape->id = id;
            c->shape->bounds = Rect{0, 200, 0, 200};
            movie->dictionary[id] = c;
        }
    }
    // Builds a version-2 PlaceObject. When move is true and id is nullopt, it modifies the object
    // already at that depth. When move is true and an id is given, it replaces that object's
    // character. The matrix is always set, with only tx changed from the default, so a test that
    // wants a placement without a matrix must reset it.
    static FrameCommand place(uint16_t depth, std::optional<uint16_t> id, double tx = 0, bool move = false)
    {
        FrameCommand c;
        c.kind = FrameCommand::Place;
        c.place.version = 2;
        c.place.depth = depth;
        c.place.characterId = id;
        c.place.isMove = move;
        Matrix m;
        m.tx = tx;
        c.place.matrix = m;
        return c;
    }
    // Removes by depth alone; whatever sits at that depth goes.
    static FrameCommand remove(uint16_t depth)
    {
        FrameCommand c;
        c.kind = FrameCommand::Remove;
        c.remove.depth = depth;
        return c;
    }
    // Returns a DoAction whose bytecode pushes text as one string, traces it and ends, following
    // the existing comment below.
    static FrameCommand trace(const QByteArray &text)
    {
        // push text; trace; end
        QByteArray code;
        code.append(char(0x96));
        // The two-byte length covers the type byte before the text and the zero after it. For
        // "root 1" (6 bytes), len is 8, written low byte first.
        const int len = text.size() + 2;
        code.append(char(len & 0xFF)).append(char(len >> 8)).append(char(0)).append(text).append(char(0));
        code.append(char(0x26)).append(char(0));
        FrameCommand c;
        c.kind = FrameCommand::DoAction;
        c.action.code = code;
        return c;
    }
    // The sprite's header frame count is taken from the frames given, so it matches them.
    // OnlyAProperlyClosedSpriteWrapsRound overrides it afterwards to test a header that disagrees.
    void sprite(uint16_t id, std::vector<Frame> frames)
    {
        auto c = std::make_shared<CharacterDef>();
        c->kind = CharacterDef::Sprite;
        c->id = id;
        c->sprite = std::make_shared<SpriteDef>();
        c->sprite->frameCount = uint16_t(frames.size());
        c->sprite->frames = std::move(frames);
        movie->dictionary[id] = c;
    }
    // Sets the root timeline and keeps frameCount equal to the number of frames. Tests that push
    // commands into movie->frames afterwards do not change the count.
    void frames(std::vector<Frame> f)
    {
        movie->frames = std::move(f);
        movie->frameCount = uint16_t(movie->frames.size());
    }
};

// Moves the commands into the Frame. Labels attach to this frame and are what gotoLabel and
// label-based Call look up.
Frame frame(std::vector<FrameCommand> commands, std::vector<QString> labels = {})
{
    Frame f;
    f.commands.assign(std::make_move_iterator(commands.begin()), std::make_move_iterator(commands.end()));
    f.labels = std::move(labels);
    return f;
}

// Lists child depths in the order childMap iterates them. The expectations below are written in
// ascending depth order.
std::vector<int> depths(const MovieClip &clip)
{
    std::vector<int> out;
    for (const auto &[d, c] : *clip.childMap())
        out.push_back(d);
    return out;
}

} // namespace

// Frame 1 places shape 1 at depth 1 (tx 100) and shape 2 at depth 2. Frame 2 moves depth 1 to tx
// 300. Frame 3 swaps in shape 3 at depth 1 with no matrix. Frame 4 removes depth 2.
TEST(Timeline, PlaceMoveReplaceRemoveFollowTheFrames)
{
    MovieFixture f;
    // move=true with a character id makes this a replacement, not a fresh placement.
    FrameCommand replace = MovieFixture::place(1, 3, 0, true);
    replace.place.matrix.reset(); // a replacement without a matrix keeps the old one
    f.frames({frame({MovieFixture::place(1, 1, 100), MovieFixture::place(2, 2)}),
              frame({MovieFixture::place(1, std::nullopt, 300, true)}), frame({replace}),
              frame({MovieFixture::remove(2)})});
    Player p;
    p.loadMovie(f.movie);
    // No frame has been shown before the first tick; frame numbers are 1-based after that.
    EXPECT_EQ(p.currentFrame(), 0);

    p.tick();
    ASSERT_EQ(depths(*p.root()), (std::vector<int>{1, 2}));
    DisplayObject *first = p.root()->childAtDepth(1);
    EXPECT_EQ(first->characterId(), 1);
    EXPECT_EQ(first->matrix.tx, 100);

    p.tick();
    // The same pointer at depth 1 shows that the move changed the existing object rather than
    // making a new one.
    EXPECT_EQ(p.root()->childAtDepth(1), first) << "a move keeps the object";
    EXPECT_EQ(first->matrix.tx, 300);

    p.tick();
    EXPECT_EQ(p.root()->childAtDepth(1), first) << "a shape replaced by a shape keeps the object";
    EXPECT_EQ(first->characterId(), 3);
    EXPECT_EQ(first->matrix.tx, 300);

    // After the fourth tick the root is on its last frame, and the test ends before any wrap.
    p.tick();
    EXPECT_EQ(depths(*p.root()), (std::vector<int>{1}));
    EXPECT_EQ(p.currentFrame(), 4);
}

// Sprite 20 places depth 1, then depth 2, then removes depth 1. The root places one instance in
// frame 1 and a second one in frame 4.
TEST(Timeline, NestedSpritesAdvanceWithTheRoot)
{
    MovieFixture f;
    f.sprite(20, {frame({MovieFixture::place(1, 1)}), frame({MovieFixture::place(2, 2)}),
                  frame({MovieFixture::remove(1)})});
    f.frames({frame({MovieFixture::place(5, 20)}), frame({}), frame({}), frame({})});
    // Index 3 is the root's fourth frame. The count was already set to 4 by frames(), so pushing a
    // command changes no count.
    f.movie->frames[3].commands.push_back(MovieFixture::place(6, 20)); // a second instance later
    Player p;
    p.loadMovie(f.movie);
    p.tick();
    auto *clip = dynamic_cast<MovieClip *>(p.root()->childAtDepth(5));
    ASSERT_NE(clip, nullptr);
    // The clip runs its frame 1 in the same tick that places it, instead of waiting for the next
    // tick.
    EXPECT_EQ(clip->currentFrame(), 1) << "a placed sprite shows its first frame at once";
    EXPECT_EQ(depths(*clip), (std::vector<int>{1}));
    p.tick();
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(depths(*clip), (std::vector<int>{1, 2}));
    p.tick();
    EXPECT_EQ(depths(*clip), (std::vector<int>{2}));
    // On the fourth tick the 3-frame sprite wraps to frame 1. Depth 2, placed in its frame 2, is
    // gone again. The new instance at depth 6 starts at its own frame 1 in that same tick.
    p.tick();
    EXPECT_EQ(clip->currentFrame(), 1) << "sprites loop";
    EXPECT_EQ(depths(*clip), (std::vector<int>{1}));
    auto *second = dynamic_cast<MovieClip *>(p.root()->childAtDepth(6));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->currentFrame(), 1);
}

// Sprite 20 has five empty frames, so its playhead reaches 4 without wrapping. The root places it
// at tx 0, moves it to tx 500, places shape 2 at depth 2, then idles.
TEST(Timeline, BackwardGotoKeepsSurvivorsAndDropsLaterObjects)
{
    MovieFixture f;
    f.sprite(20, {frame({}), frame({}), frame({}), frame({}), frame({})});
    f.frames({frame({MovieFixture::place(1, 20, 0)}),
              frame({MovieFixture::place(1, std::nullopt, 500, true)}),
              frame({MovieFixture::place(2, 2)}), frame({})});
    Player p;
    p.loadMovie(f.movie);
    for (int i = 0; i < 4; ++i)
        p.tick();
    auto *clip = dynamic_cast<MovieClip *>(p.root()->childAtDepth(1));
    ASSERT_NE(clip, nullptr);
    // Identity after the rewind is checked by instanceId, not by pointer.
    const uint64_t id = clip->instanceId();
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_EQ(clip->matrix.tx, 500);

    // Going back to frame 1 keeps objects that frame 1 already had. It removes later ones and
    // reapplies frame 1's placement, which sets tx back to 0. The sprite's own playhead is left at
    // 4.
    p.gotoFrame(1);
    EXPECT_EQ(p.currentFrame(), 1);
    ASSERT_EQ(depths(*p.root()), (std::vector<int>{1})) << "placed after frame 1: gone";
    auto *after = p.root()->childAtDepth(1);
    EXPECT_EQ(after->instanceId(), id) << "the sprite lives through the rewind";
    EXPECT_EQ(static_cast<MovieClip *>(after)->currentFrame(), 4) << "and keeps its own playhead";
    EXPECT_EQ(after->matrix.tx, 0) << "its placement is replayed";
    EXPECT_FALSE(p.isPlaying()) << "the control's goto holds the playhead";

    // A forward goto applies each skipped frame in turn. The move to tx 500 and shape 2 at depth 2
    // both come back.
    p.gotoFrame(3); // forward: frames 2 and 3 are applied
    EXPECT_EQ(depths(*p.root()), (std::vector<int>{1, 2}));
    EXPECT_EQ(p.root()->childAtDepth(1)->matrix.tx, 500);
}

// The label "Loop" sits on the second frame, so a match lands on frame 2.
TEST(Timeline, GotoLabelIgnoresCaseAndUnknownLabelsFail)
{
    MovieFixture f;
    f.frames({frame({}), frame({}, {QStringLiteral("Loop")}), frame({})});
    Player p;
    p.loadMovie(f.movie);
    p.tick();
    // "LOOP" matches the stored "Loop", so label lookup ignores case.
    EXPECT_TRUE(p.root()->gotoLabel(QStringLiteral("LOOP"), false));
    EXPECT_EQ(p.currentFrame(), 2);
    // An unknown label returns false and leaves the playhead on frame 2.
    EXPECT_FALSE(p.root()->gotoLabel(QStringLiteral("nowhere"), false));
    EXPECT_EQ(p.currentFrame(), 2);
}

// Over five ticks on three frames, a looping root shows 1 2 3 1 2 and is still playing. A
// non-looping one holds on 3 and is no longer playing.
TEST(Timeline, LoopDecidesWhatTheRootDoesAtItsEnd)
{
    struct Case { bool loop; std::vector<int> frames; bool playingAtEnd; };
    for (const Case &c : {Case{true, {1, 2, 3, 1, 2}, true}, Case{false, {1, 2, 3, 3, 3}, false}}) {
        MovieFixture f;
        f.frames({frame({}), frame({}), frame({})});
        Player p;
        // The loop setting is applied before the movie is loaded.
        p.setLoop(c.loop);
        p.loadMovie(f.movie);
        std::vector<int> seen;
        for (int i = 0; i < 5; ++i) {
            p.tick();
            seen.push_back(p.currentFrame());
        }
        EXPECT_EQ(seen, c.frames) << "loop " << c.loop;
        EXPECT_EQ(p.isPlaying(), c.playingAtEnd);
    }
}

TEST(Timeline, OnlyAProperlyClosedSpriteWrapsRound)
{
    // A sprite wraps round after its stored frames only when its tags closed
    // with an End tag and its last frame with a ShowFrame; its header's frame
    // count does not hold it back.
    struct Case {
        const char *name;
        bool endTagSeen;
        bool lastFrameComplete;
        uint16_t declaredFrames;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {"closed", true, true, 2, {1, 2, 1, 2}},
        {"header promises more", true, true, 5, {1, 2, 1, 2}},
        {"no End tag", false, true, 2, {1, 2, 2, 2}},
        {"last frame without ShowFrame", true, false, 2, {1, 2, 2, 2}},
    };
    // Case "no End tag" shows 1 2 2 2: the sprite stops on its last stored frame instead of going
    // back to 1.
    for (const Case &c : cases) {
        MovieFixture f;
        f.sprite(20, {frame({}), frame({})});
        // character() hands back a const definition. The cast lets the test edit it before the
        // Player sees the movie.
        auto &sprite = const_cast<SpriteDef &>(*f.movie->character(20)->sprite);
        sprite.endTagSeen = c.endTagSeen;
        // complete marks whether the last stored frame ended with a ShowFrame.
        sprite.frames.back().complete = c.lastFrameComplete;
        // Case "header promises more" declares 5 frames but stores 2, and it still wraps after 2.
        sprite.frameCount = c.declaredFrames;
        f.frames({frame({MovieFixture::place(1, 20)})});
        Player p;
        p.loadMovie(f.movie);
        std::vector<int> seen;
        for (int i = 0; i < 4; ++i) {
            p.tick();
            auto *clip = dynamic_cast<MovieClip *>(p.root()->childAtDepth(1));
            ASSERT_NE(clip, nullptr) << c.name;
            seen.push_back(clip->currentFrame());
        }
        EXPECT_EQ(seen, c.frames) << c.name;
    }
}

// Two frames and four ticks. Without the End tag the root stays on frame 2 rather than wrapping.
TEST(Timeline, RootWithoutEndTagStopsAtItsLastFrame)
{
    MovieFixture f;
    f.frames({frame({}), frame({})});
    f.movie->endTagSeen = false;
    Player p;
    p.loadMovie(f.movie);
    for (int i = 0; i < 4; ++i)
        p.tick();
    EXPECT_EQ(p.currentFrame(), 2);
}

// definedInFrame = 2 makes shape 3 unknown until the root has reached frame 2.
TEST(Timeline, PlacementAheadOfTheDefiningFrameFindsNothingUntilThatFrameIsReached)
{
    MovieFixture f;
    // Shape 3 is defined in frame 2; frame 1 places it, and so does frame 3.
    const_cast<CharacterDef &>(*f.movie->character(3)).definedInFrame = 2;
    f.frames({frame({MovieFixture::place(1, 3)}), frame({}), frame({MovieFixture::place(2, 3)})});
    Player p;
    p.loadMovie(f.movie);
    // Tick 1: frame 1 looks up shape 3 before its defining frame, and nothing is placed.
    p.tick();
    EXPECT_EQ(p.root()->childAtDepth(1), nullptr) << "not defined yet";
    p.tick();
    p.tick();
    EXPECT_NE(p.root()->childAtDepth(2), nullptr) << "defined by now";
    // This root wraps without any setLoop call, so a newly built Player loops by default.
    p.tick(); // wraps round to frame 1: the definition is known from now on
    EXPECT_EQ(p.currentFrame(), 1);
    EXPECT_NE(p.root()->childAtDepth(1), nullptr);
}

// Tick 1 traces "root 1" and then "child 1": the sprite placed after that script runs its first
// frame within the same tick. Tick 2 traces "child 2" before "root 2".
TEST(Timeline, FrameScriptsRunAfterTheFrameIsBuiltAndTraceIsCollected)
{
    MovieFixture f;
    f.sprite(20, {frame({MovieFixture::trace("child 1")}), frame({MovieFixture::trace("child 2")})});
    f.frames({frame({MovieFixture::trace("root 1"), MovieFixture::place(1, 20)}),
              frame({MovieFixture::trace("root 2")})});
    Player p;
    p.loadMovie(f.movie);
    p.tick();
    p.tick();
    EXPECT_EQ(p.traceLines(), (QStringList{"root 1", "child 1", "child 2", "root 2"}))
        << "child placed in a frame runs after the scripts before it; later, children run first";
}

// With as3 set, DoAction bytes are not run, but placement and frame advance still happen.
TEST(Timeline, MovieFlaggedAs3StillPlaysButRunsNoScripts)
{
    MovieFixture f;
    f.movie->as3 = true;
    f.frames({frame({MovieFixture::trace("never"), MovieFixture::place(1, 1)}), frame({})});
    Player p;
    p.loadMovie(f.movie);
    p.tick();
    p.tick();
    EXPECT_TRUE(p.traceLines().isEmpty());
    EXPECT_EQ(p.currentFrame(), 2);
    EXPECT_NE(p.root()->childAtDepth(1), nullptr);
}

// How many clips deep the first child at depth 1 goes below the root.
int nesting(const MovieClip &root)
{
    // Counts each object reached down the depth-1 chain, including a final non-clip child. For
    // example, root→clip→shape gives 2.
    int n = 0;
    for (const DisplayObject *o = root.childAtDepth(1); o; ++n) {
        const auto *clip = dynamic_cast<const MovieClip *>(o);
        o = clip ? clip->childAtDepth(1) : nullptr;
    }
    return n;
}

// Placing a sprite inside itself, or inside its own descendant, stops instead of recursing. A long
// chain of distinct sprites is cut at kMaxDisplayNesting - 1 levels below the root.
TEST(Timeline, SpritesThatPlaceTheirAncestorsAreNotNestedWithoutEnd)
{
    struct Case {
        const char *name;
        std::vector<std::pair<uint16_t, uint16_t>> sprites; // sprite id, the sprite it places
        int nesting;
    };
    std::vector<std::pair<uint16_t, uint16_t>> chain;
    // Builds 2000 pairs, 100→101 up to 2099→2100. The last id placed, 2100, is never defined.
    for (uint16_t id = 100; id < 2100; ++id)
        chain.push_back({id, uint16_t(id + 1)});
    // A sprite that places itself yields nesting 1: only the root's instance exists. Sprites 20
    // and 21 placing each other yield 2.
    const Case cases[] = {
        {"a sprite that places itself", {{20, 20}}, 1},
        {"two sprites that place each other", {{20, 21}, {21, 20}}, 2},
        {"a chain of 2000 different sprites", chain, kMaxDisplayNesting - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MovieFixture f;
        for (const auto &[id, placed] : c.sprites)
            f.sprite(id, {frame({MovieFixture::place(1, placed)}), frame({})});
        // The root places the first sprite of each case at depth 1.
        f.frames({frame({MovieFixture::place(1, c.sprites.front().first)}), frame({})});
        Player p;
        p.loadMovie(f.movie);
        // The image is never inspected. Rendering on each tick makes the drawing pass walk the
        // nested tree as well.
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 3; ++i) {
            p.tick();
            p.render(image);
        }
        EXPECT_EQ(nesting(*p.root()), c.nesting);
    }
}

// The mask at depth 2 has clipDepth 4, so it covers depths 3 and 4. Depth 1 is drawn before it and
// depth 5 after it.
TEST(DisplayList, ClipLayersBracketTheDepthsTheyMask)
{
    MovieFixture f;
    FrameCommand mask = MovieFixture::place(2, 2);
    // clipDepth turns the shape placed at depth 2 into a mask rather than an ordinary drawing.
    mask.place.clipDepth = 4;
    f.frames({frame({MovieFixture::place(1, 1), mask, MovieFixture::place(3, 3),
                     MovieFixture::place(4, 4), MovieFixture::place(5, 5)})});
    Player p;
    p.loadMovie(f.movie);
    p.tick();
    const RenderList list = p.renderList();
    std::vector<std::pair<int, int>> seen; // kind, shape id
    // Commands that carry no shape are recorded with id 0.
    for (const RenderCommand &c : list.commands)
        seen.emplace_back(c.kind, c.shape ? c.shape->id : 0);
    using R = RenderCommand;
    // The mask shape 2 appears twice: once between PushMask and ActivateMask, and again between
    // DeactivateMask and PopMask.
    const std::vector<std::pair<int, int>> expected{
        {R::DrawShape, 1}, {R::PushMask, 0}, {R::DrawShape, 2}, {R::ActivateMask, 0},
        {R::DrawShape, 3}, {R::DrawShape, 4}, {R::DeactivateMask, 0}, {R::DrawShape, 2},
        {R::PopMask, 0}, {R::DrawShape, 5}};
    EXPECT_EQ(seen, expected);
}

TEST(DisplayList, TransformsComposeAndBlendModesGetALayer)
{
    MovieFixture f;
    FrameCommand inner = MovieFixture::place(1, 1, 40);
    // The fourth multiplier is the one read back as aMul below.
    inner.place.colorTransform = ColorTransform{1, 1, 1, 0.5, 0, 0, 0, 0};
    f.sprite(20, {frame({inner})});
    // The blend mode on the sprite's placement is what makes a PushLayer/PopLayer pair surround
    // its contents.
    FrameCommand outer = MovieFixture::place(1, 20, 100);
    outer.place.blendMode = BlendMode::Multiply;
    outer.place.colorTransform = ColorTransform{1, 1, 1, 0.5, 0, 0, 0, 0};
    f.frames({frame({outer})});
    Player p;
    p.loadMovie(f.movie);
    p.tick();
    const RenderList list = p.renderList();
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_EQ(list.commands[0].kind, RenderCommand::PushLayer);
    EXPECT_EQ(list.commands[0].blendMode, BlendMode::Multiply);
    EXPECT_EQ(list.commands[1].kind, RenderCommand::DrawShape);
    // The translations add: 100 from the sprite plus 40 from the shape gives 140.
    EXPECT_DOUBLE_EQ(list.commands[1].matrix.tx, 140);
    // The layer fades as a whole; what is inside is drawn without its alpha.
    EXPECT_DOUBLE_EQ(list.commands[0].colorTransform.aMul, 0.5);
    // The drawn shape keeps only its own 0.5, not 0.25; the sprite's 0.5 goes on the layer.
    EXPECT_DOUBLE_EQ(list.commands[1].colorTransform.aMul, 0.5);
    EXPECT_EQ(list.commands[2].kind, RenderCommand::PopLayer);
}

// Two instances, "a" and "b", of one text character. Scripts restyle "a" alone, and "b" must still
// draw from the character's own definition.
TEST(DisplayList, ScriptsChangeTheLookOfOneTextField)
{
    MovieFixture f;
    auto c = std::make_shared<CharacterDef>();
    c->kind = CharacterDef::EditText;
    c->id = 30;
    c->editText = std::make_shared<EditTextDef>();
    c->editText->border = c->editText->background = true;
    f.movie->dictionary[30] = c;
    // Both placements use character 30; "b" sits at depth 2 with tx 500.
    FrameCommand first = MovieFixture::place(1, 30), second = MovieFixture::place(2, 30, 500);
    first.place.name = QStringLiteral("a");
    second.place.name = QStringLiteral("b");
    avm1test::Asm script;
    // Each line gets _root's "a", pushes a property name and value, and stores it with SetMember.
    // The last two lines read a property back and trace it.
    script.push({"a"}).act(avm1test::op::GetVariable).push({"border", false}).act(avm1test::op::SetMember);
    script.push({"a"}).act(avm1test::op::GetVariable).push({"backgroundColor", 0xFF8000}).act(avm1test::op::SetMember);
    script.push({"a"}).act(avm1test::op::GetVariable).push({"textColor", 0x0000FF}).act(avm1test::op::SetMember);
    script.push({"a"}).act(avm1test::op::GetVariable).push({"backgroundColor"}).act(avm1test::op::GetMember).trace();
    script.push({"a"}).act(avm1test::op::GetVariable).push({"border"}).act(avm1test::op::GetMember).trace();
    FrameCommand code;
    code.kind = FrameCommand::DoAction;
    code.action.code = script.bytes();
    f.frames({frame({first, second, code})});
    Player p;
    p.loadMovie(f.movie);
    p.tick();
    // backgroundColor reads back as the number that was set, in decimal; border reads back as
    // false.
    EXPECT_EQ(p.traceLines(), (QStringList{QString::number(0xFF8000), "false"}));

    // Render commands come in depth order, so "a" is drawn first.
    std::vector<const EditTextDef *> drawn;
    for (const RenderCommand &cmd : p.renderList().commands)
        if (cmd.kind == RenderCommand::DrawEditText)
            drawn.push_back(cmd.editText);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FALSE(drawn[0]->border);
    EXPECT_TRUE(drawn[0]->background);
    // 0xFF8000 splits into r 0xFF, g 0x80 and b 0x00.
    EXPECT_EQ(drawn[0]->backgroundColor.r, 0xFF);
    EXPECT_EQ(drawn[0]->backgroundColor.g, 0x80);
    ASSERT_TRUE(drawn[0]->color);
    EXPECT_EQ(drawn[0]->color->b, 0xFF);
    // Same pointer as the character's definition: the untouched instance shares it rather than
    // holding its own copy.
    EXPECT_EQ(drawn[1], c->editText.get()) << "the other instance keeps the character's look";
}

namespace {

// Wraps assembled bytecode in a DoAction frame command.
FrameCommand actions(const avm1test::Asm &code)
{
    FrameCommand c;
    c.kind = FrameCommand::DoAction;
    c.action.code = code.bytes();
    return c;
}

// Runs frame 1 of a three-frame root holding code, its frames 2 and 3 labelled.
QStringList runInThreeFrames(const avm1test::Asm &code)
{
    // Frame 1 runs the code and then Stop, and only one tick is taken. Any "in two" or "in three"
    // trace therefore comes from the code reaching those frames itself.
    MovieFixture f;
    avm1test::Asm stop;
    stop.act(avm1test::op::Stop);
    avm1test::Asm two, three;
    two.traceValue({"in two"});
    three.traceValue({"in three"});
    f.frames({frame({actions(code), actions(stop)}), frame({actions(two)}, {"two"}),
              frame({actions(three)}, {"three"})});
    Player p;
    p.loadMovie(f.movie);
    p.tick();
    return p.traceLines();
}

} // namespace

// Loaded cases trace "a" and "b". Skipped cases trace only "b". A payload frame of 2 is the third
// frame and exists; 3 and 1000 lie beyond a three-frame root.
TEST(Timeline, WaitForFrameSkipsItsActionsOnlyForAFrameTheMovieDoesNotHave)
{
    namespace op = avm1test::op;
    // WaitForFrame names a 0-based frame in its payload, WaitForFrame2 takes a
    // frame (1-based number or label) from the stack; both skip two actions
    // here (the push and trace of "a"), counted by actions, not bytes.
    struct Case { bool stack; avm1test::PushItem frame; bool loaded; };
    // Through the stack, 3 and "three" name the last frame, and the string "3" counts as frame 3.
    // 4 and "9" name frames the root does not have.
    const Case cases[] = {
        {false, 2, true}, {false, 3, false}, {false, 1000, false},
        {true, 3, true}, {true, 4, false}, {true, "three", true}, {true, "3", true}, {true, "9", false},
    };
    for (const Case &c : cases) {
        avm1test::Asm code;
        if (c.stack) {
            // The one-byte payload is the number of actions to skip, here 2.
            code.push({c.frame}).act(op::WaitForFrame2, QByteArray(1, char(2)));
        } else {
            QByteArray payload;
            // Payload: the 0-based frame as a 16-bit little-endian number, then the skip count.
            // For example, 1000 is written as 0xE8, 0x03.
            payload.append(char(c.frame.i & 0xFF)).append(char(c.frame.i >> 8)).append(char(2));
            code.act(op::WaitForFrame, payload);
        }
        code.traceValue({"a"}).traceValue({"b"});
        const QStringList expected = c.loaded ? QStringList{"a", "b"} : QStringList{"b"};
        // Each case sets only one of frame.i and frame.s, so both are printed to identify it.
        EXPECT_EQ(runInThreeFrames(code), expected) << "stack " << c.stack << " frame " << c.frame.i
                                                    << c.frame.s.toStdString();
    }
}

TEST(Timeline, CallRunsTheScriptsOfAFrameNamedByNumberOrLabel)
{
    avm1test::Asm code;
    // Call by label "two" runs frame 2's script, and by number 3 runs frame 3's script. The
    // playhead does not move; the Stop that follows keeps it on 1.
    code.push({"two"}).act(avm1test::op::Call, QByteArray()).push({3}).act(avm1test::op::Call, QByteArray());
    // An unknown label runs nothing and produces no trace line.
    code.push({"nothere"}).act(avm1test::op::Call, QByteArray());
    EXPECT_EQ(runInThreeFrames(code), (QStringList{"in two", "in three"}));
}

// "outer" (sprite 21) holds "inner" (sprite 20). Each has an unload handler that traces its own
// _name.
TEST(Timeline, RemovedClipsRunTheirUnloadEventsChildrenFirstOnThemselves)
{
    MovieFixture f;
    avm1test::Asm name;
    // _name is read as a variable, so each handler sees the clip it is attached to.
    name.push({"_name"}).act(avm1test::op::GetVariable).trace();
    auto named = [&](uint16_t depth, uint16_t id, const char *instance) {
        FrameCommand c = MovieFixture::place(depth, id);
        c.place.name = QString::fromLatin1(instance);
        c.place.clipActions = {ClipAction{0x04, 0, name.bytes()}}; // onClipEvent(unload)
        return c;
    };
    f.sprite(20, {frame({MovieFixture::place(1, 1)})});
    f.sprite(21, {frame({named(1, 20, "inner")})});
    // Frame 2 removes "outer", which takes "inner" with it.
    f.frames({frame({named(1, 21, "outer")}), frame({MovieFixture::remove(1)}), frame({})});
    Player p;
    p.loadMovie(f.movie);
    // Placing the clips fires no unload handlers.
    p.tick();
    EXPECT_TRUE(p.traceLines().isEmpty());
    p.tick();
    // The child's handler runs before its parent's handler.
    EXPECT_EQ(p.traceLines(), (QStringList{"inner", "outer"}));
}
