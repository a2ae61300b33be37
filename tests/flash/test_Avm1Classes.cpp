// ActionScript 2 classes linked to symbols: Object.registerClass in #initclip
// blocks, and clips of the symbol made instances of the class whether the
// timeline places them or scripts attach or duplicate them.
#include "Avm1Asm.h"
#include "MovieClip.h"
#include "Player.h"
#include "SwfBuilder.h"
#include "SwfParser.h"

#include <gtest/gtest.h>

using namespace avm1test;
using namespace flash;
using flash::testing::SwfBuilder;

namespace {

constexpr uint16_t kWidget = 2; // the class-linked symbol, exported as "Widget"
constexpr uint32_t kEventInitialize = 0x200;
constexpr uint32_t kEventConstruct = 0x40000;

// this.<name>
Asm &thisMember(Asm &a, const char *name)
{
    return a.push({"this"}).act(op::GetVariable).push({name}).act(op::GetMember);
}

// trace(text + this.<name>)
Asm traceWith(const char *text, const char *member)
{
    Asm a;
    a.push({text});
    thisMember(a, member).act(op::Add2).trace();
    return a;
}

// The #initclip block of Widget:
//   _global.Base = function () { trace("base " + this._name); };
//   Base extends MovieClip;
//   Base.prototype.hello = function () { return "hello"; };
//   _global.Widget = function () { super(); trace("ctor " + this._name + " " + this.given);
//                                  this.kind = "widget"; };
//   Widget extends Base;
//   Widget.prototype.onLoad = function () { trace("onLoad " + this.kind); };
//   trace("registered " + Object.registerClass(linkageName, Widget));
// linkageName is the name the class is registered under.
QByteArray widgetClass(const char *linkageName = "Widget")
{
    Asm base = traceWith("base ", "_name");
    Asm hello;
    hello.push({"hello"}).act(op::Return);
    Asm ctor;
    ctor.push({0, "super"}).act(op::GetVariable).push({undef()}).act(op::CallMethod).act(op::Pop);
    ctor.push({"ctor "});
    thisMember(ctor, "_name").act(op::Add2).push({" "}).act(op::Add2);
    thisMember(ctor, "given").act(op::Add2).trace();
    ctor.push({"this"}).act(op::GetVariable).push({"kind", "widget"}).act(op::SetMember);
    Asm onLoad = traceWith("onLoad ", "kind");

    Asm a;
    a.push({"_global"}).act(op::GetVariable).push({"Base"}).defineFunction("", {}, base).act(op::SetMember);
    a.push({"Base"}).act(op::GetVariable).push({"MovieClip"}).act(op::GetVariable).act(op::Extends);
    a.push({"Base"}).act(op::GetVariable).push({"prototype"}).act(op::GetMember);
    a.push({"hello"}).defineFunction("", {}, hello).act(op::SetMember);
    a.push({"_global"}).act(op::GetVariable).push({"Widget"}).defineFunction("", {}, ctor).act(op::SetMember);
    a.push({"Widget"}).act(op::GetVariable).push({"Base"}).act(op::GetVariable).act(op::Extends);
    a.push({"Widget"}).act(op::GetVariable).push({"prototype"}).act(op::GetMember);
    a.push({"onLoad"}).defineFunction("", {}, onLoad).act(op::SetMember);
    a.push({"registered "});
    a.push({"Widget"}).act(op::GetVariable).push({linkageName, 2, "Object"}).act(op::GetVariable);
    a.push({"registerClass"}).act(op::CallMethod).act(op::Add2).trace();
    return a.bytes();
}

// Widget's one frame: trace("frame " + this.kind).
SwfBuilder widgetSprite(int version = 8)
{
    SwfBuilder s(version);
    s.doAction(traceWith("frame ", "kind").bytes()).showFrame();
    return s;
}

// The trace lines after `ticks` ticks, joined by " | " so that failures read well.
std::string play(const SwfBuilder &b, int ticks)
{
    ParseResult r = parseSwf(b.bytes());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    Player p;
    p.loadMovie(r.movie);
    for (int i = 0; i < ticks; ++i)
        p.tick();
    return p.traceLines().join(QStringLiteral(" | ")).toStdString();
}

std::string lines(const QStringList &l)
{
    return l.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

TEST(Avm1Classes, TimelineInstanceIsConstructedAfterInitActionsAndBeforeFrameScripts)
{
    // The placement comes before the #initclip block in the frame, as
    // component movies have it; its construct event sets a parameter, as the
    // component inspector writes them.
    Asm param;
    param.push({"given", "param"}).act(op::SetVariable);
    param.push({"event "}).push({0, "this"}).act(op::GetVariable).push({"hello"}).act(op::CallMethod).act(op::Add2).trace();
    PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = kWidget;
    place.name = QStringLiteral("w");
    place.clipActions.push_back(ClipAction{kEventConstruct, 0, param.bytes()});

    Asm root;
    root.push({"root "}).push({"w"}).act(op::GetVariable).push({"kind"}).act(op::GetMember).act(op::Add2);
    root.push({" "}).act(op::Add2);
    root.push({"w"}).act(op::GetVariable).push({"Widget"}).act(op::GetVariable).act(op::InstanceOf).act(op::Add2);
    root.trace();

    SwfBuilder b(8);
    b.defineSprite(kWidget, widgetSprite())
        .exportAssets({{QStringLiteral("Widget"), kWidget}})
        .placeObject(place)
        .doInitAction(kWidget, widgetClass())
        .doAction(root.bytes())
        .showFrame();
    EXPECT_EQ(play(b, 2), lines({"registered true", "event hello", "base w", "ctor w param",
                                       "frame widget", "onLoad widget", "root widget true"}));
}

TEST(Avm1Classes, AttachMovieConstructsAtOnceWithTheInitObject)
{
    // _root.attachMovie("Widget", "a", 5, {given: "init"}); trace("attached " + a.kind);
    Asm root;
    root.push({"given", "init", 1}).act(op::InitObject);
    root.push({5, "a", "Widget", 4, "_root"}).act(op::GetVariable).push({"attachMovie"}).act(op::CallMethod).act(op::Pop);
    root.push({"attached "}).push({"a"}).act(op::GetVariable).push({"kind"}).act(op::GetMember).act(op::Add2).trace();
    // a.duplicateMovieClip("b", 6); the copy is a Widget too.
    root.push({6, "b", 2, "a"}).act(op::GetVariable).push({"duplicateMovieClip"}).act(op::CallMethod).act(op::Pop);

    SwfBuilder b(8);
    b.defineSprite(kWidget, widgetSprite())
        .exportAssets({{QStringLiteral("Widget"), kWidget}})
        .doInitAction(kWidget, widgetClass())
        .doAction(root.bytes())
        .showFrame();
    EXPECT_EQ(play(b, 1), lines({"registered true", "base a", "ctor a init", "attached widget",
                                       "base b", "ctor b undefined", "frame widget", "onLoad widget",
                                       "frame widget", "onLoad widget"}));
}

TEST(Avm1Classes, RegisterClassNeedsANameAndNullUnbinds)
{
    // trace(Object.registerClass("Widget")); trace(Object.registerClass("Widget", null));
    // _root.attachMovie("Widget", "a", 5); trace(a.kind + " " + typeof a.hello);
    Asm root;
    root.push({"Widget", 1, "Object"}).act(op::GetVariable).push({"registerClass"}).act(op::CallMethod).trace();
    root.push({null(), "Widget", 2, "Object"}).act(op::GetVariable).push({"registerClass"}).act(op::CallMethod).trace();
    root.push({5, "a", "Widget", 3, "_root"}).act(op::GetVariable).push({"attachMovie"}).act(op::CallMethod).act(op::Pop);
    root.push({"a"}).act(op::GetVariable).push({"kind"}).act(op::GetMember).push({" "}).act(op::Add2);
    root.push({"a"}).act(op::GetVariable).push({"hello"}).act(op::GetMember).act(op::TypeOf).act(op::Add2).trace();

    SwfBuilder b(8);
    b.defineSprite(kWidget, widgetSprite())
        .exportAssets({{QStringLiteral("Widget"), kWidget}})
        .doInitAction(kWidget, widgetClass())
        .doAction(root.bytes())
        .showFrame();
    EXPECT_EQ(play(b, 1), lines({"registered true", "false", "true", "undefined undefined",
                                       "frame undefined"}));
}

TEST(Avm1Classes, LinkageNamesMatchByTheCaseRulesOfTheMovie)
{
    // Object.registerClass(name, Widget); _root.attachMovie("Widget", "a", 5);
    // trace("kind " + a.kind), for the symbol exported as "Widget".
    struct Case {
        int version;
        const char *name;
        const char *kind;
    } cases[] = {
        {6, "WIDGET", "widget"},    // names ignore case up to SWF 6
        {8, "WIDGET", "undefined"}, // and match exactly from SWF 7 on
        {8, "Widget", "widget"},
    };
    for (const Case &c : cases) {
        Asm root;
        root.push({5, "a", "Widget", 3, "_root"}).act(op::GetVariable).push({"attachMovie"}).act(op::CallMethod).act(op::Pop);
        root.push({"kind "}).push({"a"}).act(op::GetVariable).push({"kind"}).act(op::GetMember).act(op::Add2).trace();
        SwfBuilder b(c.version);
        b.defineSprite(kWidget, widgetSprite(c.version))
            .exportAssets({{QStringLiteral("Widget"), kWidget}})
            .doInitAction(kWidget, widgetClass(c.name))
            .doAction(root.bytes())
            .showFrame();
        const std::string all = play(b, 1);
        EXPECT_NE(all.find(std::string("kind ") + c.kind + " |"), std::string::npos)
            << c.version << " " << c.name << ": " << all;
    }
}

TEST(Avm1Classes, InitActionsRunOnceBeforeTheFrameScriptsOfTheirFrame)
{
    Asm init;
    init.traceValue({"init 3"});
    Asm root1, root2;
    root1.traceValue({"root 1"});
    root2.traceValue({"root 2"});
    SwfBuilder empty(8);
    empty.showFrame();

    SwfBuilder b(8);
    b.defineSprite(3, empty)
        .doAction(root1.bytes())
        .doInitAction(3, init.bytes()) // a sprite never placed is initialised all the same
        .showFrame()
        .doAction(root2.bytes())
        .showFrame();
    EXPECT_EQ(play(b, 3), lines({"init 3", "root 1", "root 2", "root 1"}));
}
