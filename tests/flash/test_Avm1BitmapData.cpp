// flash.display.BitmapData as scripts see it (argument rules, status results,
// colours read back from premultiplied storage) and flash.geom.Rectangle.
#include "Avm1Asm.h"
#include "BitmapData.h"
#include "Player.h"
#include "SwfBuilder.h"

#include <gtest/gtest.h>

using namespace flash;
using namespace avm1test;

namespace {

// Pushes new flash.<package>.<name>(args...) (arguments in script order).
Asm &construct(Asm &a, const char *package, const char *name, const std::vector<PushItem> &args)
{
    // Arguments go on the stack last first, so the first script argument lies just under the
    // count, which is the order NewMethod pops them in after the name and the object.
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        a.push({*it});
    // GetVariable reads the global flash object and GetMember takes the package from it, leaving
    // the count and then flash.<package> on the stack.
    a.push({int(args.size()), "flash"}).act(op::GetVariable).push({package}).act(op::GetMember);
    // NewMethod pops the class name, the package object, the count and the arguments, and leaves
    // the constructed result on the stack.
    return a.push({name}).act(op::NewMethod);
}

// trace(reg1.name(args...))
Asm &traceCall(Asm &a, const char *name, const std::vector<PushItem> &args)
{
    // The arguments use the same last-first order as construct, because CallMethod pops them the
    // same way.
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        a.push({*it});
    // Calls the method on whatever register 1 holds, so each caller must store its object there
    // first; the returned value is traced as it comes back.
    return a.push({int(args.size()), reg(1), name}).act(op::CallMethod).trace();
}

// Runs the script once: a one-frame movie of the given SWF version, one tick to play its frame,
// then the trace output in order. The version changes the BitmapData size limits; 8 is used unless
// a test asks otherwise.
QStringList traces(const Asm &a, uint8_t version = 8)
{
    Player p;
    p.loadMovie(flash::testing::scriptMovie(a.bytes(), version, Rect{0, 2000, 0, 2000}));
    p.tick();
    return p.traceLines();
}

// Fills through bitmap::fillRect, so the fill is stored the same way the script methods store
// colours; transparent decides whether a target keeps its own alpha, as the merge and copyChannel
// cases show.
BitmapSurface surface(int w, int h, uint32_t argb, bool transparent = true)
{
    BitmapSurface s;
    s.transparent = transparent;
    s.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    bitmap::fillRect(s, s.image.rect(), argb);
    return s;
}

} // namespace

TEST(Avm1BitmapData, TranslucentColoursReadBackAsStored)
{
    // Stored premultiplied with rounding; read back divided, halves down.
    const struct {
        uint32_t written, read;
    } cases[] = {
        {0xAABBCCDDu, 0xAABBCCDCu}, {0x12345678u, 0x12395571u}, {0xFF123456u, 0xFF123456u},
        {0x00FFFFFFu, 0x00000000u}, {0x01FFFFFFu, 0x01FFFFFFu}, {0x80808080u, 0x807F7F7Fu},
    };
    // For 0xAABBCCDD, blue 221 under alpha 170 is stored as 147 (221*170/255 = 147.3). It reads
    // back as 147*255/170 = 220.5, which goes down to 220, 0xDC. Alpha 0 loses the colour; alpha
    // 0xFF keeps it exact.
    for (const auto &c : cases) {
        BitmapSurface s = surface(1, 1, 0);
        bitmap::setPixel32(s, 0, 0, c.written);
        EXPECT_EQ(bitmap::getPixel32(s, 0, 0), c.read) << std::hex << c.written;
        // The bare premultiply and unpremultiply functions must give the same values, so they
        // round exactly as the surface path does.
        EXPECT_EQ(bitmap::unpremultiply(bitmap::premultiply(c.written)), c.read) << std::hex << c.written;
    }
}

TEST(Avm1BitmapData, ConstructorSizeLimitsFollowTheMovieVersion)
{
    // At version 8 a side may be at most 2880, and at version 10 at most 8191. Even so, 4096 by
    // 4096 is refused for its total pixel count. One argument, or a zero, negative or null size,
    // makes nothing.
    const struct {
        uint8_t version;
        std::vector<PushItem> args;
        const char *width; // of the result; undefined when nothing was made
    } cases[] = {
        {8, {5}, "undefined"},
        {8, {5, 6}, "5"},
        {8, {0, 6}, "undefined"},
        {8, {-1, 6}, "undefined"},
        {8, {null(), 6}, "undefined"},
        {8, {2880, 1}, "2880"},
        {8, {2881, 1}, "undefined"},
        {10, {2881, 1}, "2881"},
        {10, {8191, 1}, "8191"},
        {10, {8192, 1}, "undefined"},
        {10, {4096, 4096}, "undefined"}, // more pixels than allowed in all
    };
    for (const auto &c : cases) {
        Asm a;
        // Reads width from the result: a failed construction traces undefined, and a made one
        // traces its width.
        construct(a, "display", "BitmapData", c.args).push({"width"}).act(op::GetMember).trace();
        EXPECT_EQ(traces(a, c.version), QStringList{c.width}) << int(c.version) << " " << c.args.size();
    }
}

TEST(Avm1BitmapData, GivenArgumentsCountEvenWhenUndefined)
{
    // Arguments given as undefined differ from missing ones. With two arguments the bitmap is
    // transparent white (-1 is 0xFFFFFFFF as a signed int). An explicit undefined flag makes it
    // opaque, and an explicit undefined fill makes it 0.
    const struct {
        std::vector<PushItem> args;
        const char *pixel; // getPixel32(0, 0)
    } cases[] = {
        {{1, 1}, "-1"},                           // transparent white
        {{1, 1, undef(), 0x80FF0000u * 1.0}, "-65536"}, // opaque: alpha dropped
        {{1, 1, true, undef()}, "0"},             // transparent, filled with 0
        {{1, 1, false, 0x123456}, "-15584170"},   // 0xFF123456
        {{1, 1, true, 0x80FF0000u * 1.0}, "-2130771968"}, // 0x80FF0000 survives storage
    };
    for (const auto &c : cases) {
        Asm a;
        // Keeps the bitmap in register 1 for traceCall and drops the copy left on the stack.
        construct(a, "display", "BitmapData", c.args).storeRegister(1).act(op::Pop);
        traceCall(a, "getPixel32", {0, 0});
        EXPECT_EQ(traces(a), QStringList{c.pixel}) << c.args.size();
    }
}

TEST(Avm1BitmapData, PixelMethodsReportWhatTheyDid)
{
    Asm a;
    construct(a, "display", "BitmapData", {3, 3, false, 0x0000FF}).storeRegister(1).act(op::Pop);
    traceCall(a, "getPixel", {1});               // too few arguments
    traceCall(a, "setPixel", {1, 1});            // too few arguments
    traceCall(a, "setPixel", {1, 1, 0xFF0000});  // done
    traceCall(a, "getPixel", {null(), 1});       // null reads as 0
    traceCall(a, "getPixel", {9, 1});            // outside
    traceCall(a, "floodFill", {0, 0, 0x0000FF}); // already that colour
    traceCall(a, "floodFill", {0, 0, 0x00FF00}); // fills all but the red pixel
    traceCall(a, "getPixel", {2, 2});
    traceCall(a, "getPixel", {1, 1});
    traceCall(a, "floodFill", {-1, 0, 0});       // outside
    traceCall(a, "dispose", {});
    traceCall(a, "getPixel", {0, 0});
    traceCall(a, "setPixel", {0, 0, 0});
    // In call order, each call with too few arguments gives -1. Then setPixel returns 0, null
    // reads as x 0, and a pixel outside reads 0. floodFill gives 0 when nothing changes and 1 when
    // it fills. Next come the green and red pixels, 0 outside again, undefined from dispose, and
    // -1 from both pixel methods on the disposed bitmap.
    EXPECT_EQ(traces(a), (QStringList{"-1", "-1", "0", "255", "0", "0", "1", "65280", "16711680", "0",
                                      "undefined", "-1", "-1"}));
}

TEST(Avm1BitmapData, ColorBoundsCompareStoredValuesUnderTheMask)
{
    // Under mask 0x00FF0000 both set pixels match red, so the bounds run from (1,1) to (3,2), a
    // 3x2 rectangle. Under 0x00FFFFFF only (1,1) matches. An absent colour gives an empty
    // rectangle, and a zero mask makes every pixel match.
    BitmapSurface s = surface(5, 4, 0xFF000000u);
    bitmap::setPixel32(s, 1, 1, 0xFFFF0000u);
    bitmap::setPixel32(s, 3, 2, 0xFFFF0080u);
    const struct {
        uint32_t mask, color;
        bool find;
        QRect bounds;
    } cases[] = {
        {0x00FF0000u, 0x00FF0000u, true, QRect(1, 1, 3, 2)},
        {0x00FFFFFFu, 0x00FF0000u, true, QRect(1, 1, 1, 1)},
        {0x00FFFFFFu, 0x00000000u, false, QRect(1, 1, 3, 2)},
        {0x00FFFFFFu, 0x0000FF00u, true, QRect(0, 0, 0, 0)},
        {0x00000000u, 0x00FF0000u, true, QRect(0, 0, 5, 4)}, // both sides masked to nothing
    };
    for (const auto &c : cases)
        EXPECT_EQ(bitmap::colorBounds(s, c.mask, c.color, c.find), c.bounds) << std::hex << c.mask << " " << c.color;
}

TEST(Avm1BitmapData, CompareMarksColourAndAlphaDifferences)
{
    // Each channel is a minus b, wrapped to a byte: red 0x33 - 0x66 gives 0xCD, blue 0x99 - 0x66
    // gives 0x33, equal green gives 0, and an equal pixel stays 0. When only alpha differs, the
    // colour is white and alpha holds the difference, 0xFF - 0xFE = 1.
    BitmapSurface a = surface(3, 1, 0xFF336699u), b = surface(3, 1, 0xFF336699u), out;
    EXPECT_FALSE(bitmap::compare(a, b, out));
    bitmap::setPixel32(b, 1, 0, 0xFF666666u); // colours differ: a - b per channel, wrapped
    bitmap::setPixel32(b, 2, 0, 0xFE336699u); // only alpha differs
    ASSERT_TRUE(bitmap::compare(a, b, out));
    EXPECT_EQ(bitmap::getPixel32(out, 0, 0), 0u);
    EXPECT_EQ(bitmap::getPixel32(out, 1, 0), 0xFFCD0033u);
    EXPECT_EQ(bitmap::getPixel32(out, 2, 0), 0x01FFFFFFu);

    // From a script, compare returns -3 when the widths differ, -4 when the heights differ, and -2
    // when the argument is no bitmap.
    Asm s;
    construct(s, "display", "BitmapData", {2, 2}).storeRegister(1).act(op::Pop);
    construct(s, "display", "BitmapData", {3, 2}).storeRegister(2).act(op::Pop);
    construct(s, "display", "BitmapData", {2, 3}).storeRegister(3).act(op::Pop);
    traceCall(s, "compare", {reg(2)});
    traceCall(s, "compare", {reg(3)});
    traceCall(s, "compare", {5});
    EXPECT_EQ(traces(s), (QStringList{"-3", "-4", "-2"}));
}

TEST(Avm1BitmapData, ThresholdTestsTheMaskedSourceAgainstTheMaskedValue)
{
    using T = bitmap::Threshold;
    // Both the pixel and the value are ANDed with the mask, so under 0xFF000000 the value
    // 0xFFF00000 becomes 0xFF000000, which only the first source pixel equals. Comparisons are
    // unsigned, so alpha 0x80 is above 0x10. Passing pixels get 0xFF00FF00. Failing ones keep 0
    // unless copySource copies the source pixel.
    const struct {
        T::Test test;
        uint32_t value, mask;
        bool copySource;
        int passed;
        uint32_t first, second; // the target's pixels afterwards
    } cases[] = {
        {T::Equal, 0xFF102030u, 0xFFFFFFFFu, false, 1, 0xFF00FF00u, 0},
        {T::NotEqual, 0xFF102030u, 0xFFFFFFFFu, false, 1, 0, 0xFF00FF00u},
        {T::Equal, 0xFF102030u, 0xFFFFFFFFu, true, 1, 0xFF00FF00u, 0x80FF0000u}, // the other copied
        {T::Equal, 0xFFF00000u, 0xFF000000u, false, 1, 0xFF00FF00u, 0},          // the value is masked too
        {T::Greater, 0x10000000u, 0xFF000000u, false, 2, 0xFF00FF00u, 0xFF00FF00u}, // unsigned
        {T::Less, 0xFF000000u, 0xFF000000u, false, 1, 0, 0xFF00FF00u},
        {T::LessOrEqual, 0x80000000u, 0xFF000000u, false, 1, 0, 0xFF00FF00u},
        {T::GreaterOrEqual, 0x80000000u, 0xFF000000u, false, 2, 0xFF00FF00u, 0xFF00FF00u},
    };
    BitmapSurface src = surface(2, 1, 0xFF102030u);
    bitmap::setPixel32(src, 1, 0, 0x80FF0000u);
    for (const auto &c : cases) {
        BitmapSurface dst = surface(2, 1, 0);
        T t;
        t.test = c.test;
        t.value = c.value;
        t.mask = c.mask;
        t.color = 0xFF00FF00u;
        t.copySource = c.copySource;
        // threshold returns how many pixels passed.
        EXPECT_EQ(bitmap::threshold(dst, src, src.image.rect(), QPoint(), t), c.passed) << c.test << std::hex << " " << c.value;
        EXPECT_EQ(bitmap::getPixel32(dst, 0, 0), c.first) << c.test << std::hex << " " << c.value;
        EXPECT_EQ(bitmap::getPixel32(dst, 1, 0), c.second) << c.test << std::hex << " " << c.value;
    }
}

TEST(Avm1BitmapData, ThresholdNeedsAKnownOperation)
{
    // Of these operations only "==" makes the 2x2 source at 0xFF000000 pass, in all 4 pixels,
    // which turn 0xFFFF0000 (-65536). Undefined, 0, "equals" and "=" give 0, and ">" gives 0
    // because no pixel exceeds the value. A call without the threshold value gives -1.
    Asm a;
    construct(a, "display", "BitmapData", {2, 2, true, 0}).storeRegister(1).act(op::Pop);
    construct(a, "display", "BitmapData", {2, 2, true, 0xFF000000u * 1.0}).storeRegister(2).act(op::Pop);
    construct(a, "geom", "Rectangle", {0, 0, 2, 2}).storeRegister(3).act(op::Pop);
    for (PushItem operation : std::vector<PushItem>{undef(), 0, "equals", "=", "==", ">"})
        traceCall(a, "threshold", {reg(2), reg(3), undef(), operation, 0xFF000000u * 1.0, 0xFFFF0000u * 1.0});
    traceCall(a, "getPixel32", {1, 1});
    traceCall(a, "threshold", {reg(2), reg(3), undef(), "=="}); // too few arguments
    EXPECT_EQ(traces(a), (QStringList{"0", "0", "0", "0", "4", "0", "-65536", "-1"}));
}

TEST(Avm1BitmapData, MergeMovesEachChannelTowardsTheSource)
{
    // Each channel becomes (source*m + target*(256-m))/256. Red gives (0x34*32 + 0xBB*224)/256 =
    // 170.1, so 0xAA; blue gives (0x78 + 0xDD)/2 = 170.5, also 0xAA; alpha at 256 takes the
    // source's 0xFF.
    const struct {
        bool targetTransparent;
        uint32_t source;
        int multipliers[4];
        uint32_t result;
    } cases[] = {
        {false, 0xFF345678u, {32, 64, 128, 256}, 0xFFAAAEAAu},
        {true, 0xFF345678u, {32, 64, 128, 256}, 0xFFAAAEAAu},
        {true, 0xFF345678u, {0, 256, -5, 0}, 0xAABB55DCu},     // below 0 is none; kept at the target's alpha
        {false, 0x12345678u, {32, 64, 128, 256}, 0xFFAAAEA7u}, // an opaque target stays opaque
    };
    for (const auto &c : cases) {
        BitmapSurface dst = surface(1, 1, 0xAABBCCDDu, c.targetTransparent);
        // The opaque target is given full alpha over the same colours, so its result can match the
        // transparent case.
        if (!c.targetTransparent)
            bitmap::fillRect(dst, dst.image.rect(), 0xFFBBCCDDu);
        // In the third case green becomes 0x56, but stored under the target's alpha 0xAA it reads
        // back 0x55, and blue reads back 0xDC. A source with alpha 0x12 reads as 0x12395571 before
        // merging, so blue gives (0x71 + 0xDD)/2 = 0xA7.
        const BitmapSurface src = surface(1, 1, c.source);
        bitmap::merge(dst, src, src.image.rect(), QPoint(), c.multipliers);
        EXPECT_EQ(bitmap::getPixel32(dst, 0, 0), c.result) << std::hex << c.source << " " << c.multipliers[0];
    }
}

TEST(Avm1BitmapData, MergeReportsTheArgumentThatStoppedIt)
{
    // Each call traces the code of the argument that stopped it: -1 for too few, -2 for no source
    // bitmap, -3 for a disposed source and -4 for no rectangle. The completed call also returns
    // -1.
    Asm a;
    construct(a, "display", "BitmapData", {1, 1, true, 0x80808080u * 1.0}).storeRegister(1).act(op::Pop);
    construct(a, "display", "BitmapData", {1, 1, true, 0x40FFFFFFu * 1.0}).storeRegister(2).act(op::Pop);
    construct(a, "geom", "Rectangle", {0, 0, 1, 1}).storeRegister(3).act(op::Pop);
    // Register 0 holds a bitmap disposed at once, for the disposed-source case.
    construct(a, "display", "BitmapData", {1, 1}).storeRegister(0).act(op::Pop);
    a.push({0, reg(0), "dispose"}).act(op::CallMethod).act(op::Pop);
    traceCall(a, "merge", {reg(2), reg(3), undef(), 0, 0});                 // too few
    traceCall(a, "merge", {null(), reg(3), undef(), 0, 0, 0});              // no bitmap
    traceCall(a, "merge", {reg(0), reg(3), undef(), 0, 0, 0});              // disposed
    traceCall(a, "merge", {reg(2), "rect", undef(), 0, 0, 0});             // no rectangle
    traceCall(a, "merge", {reg(2), reg(3), undef(), 0, 0, 0});              // done: alpha taken whole
    // With no alpha multiplier, the source's alpha 0x40 replaces the target's. The colour
    // multipliers of 0 keep the target's channels, which 0x80 reads back as 0x7F from
    // premultiplied storage.
    traceCall(a, "getPixel32", {0, 0});
    EXPECT_EQ(traces(a), (QStringList{"-1", "-2", "-3", "-4", "-1", QString::number(int32_t(0x407F7F7F))}));
}

TEST(Avm1BitmapData, CopyChannelMovesOneChannel)
{
    // For the source 0xFF345678, green 0x56 copied into blue gives 0xFFBBCC56, and alpha 0xFF
    // copied into green gives 0xFFBBFFDD. A transparent target takes blue 0x78 as its alpha.
    const struct {
        bool targetTransparent;
        unsigned from, to;
        uint32_t result;
    } cases[] = {
        {false, 2, 4, 0xFFBBCC56u},
        {false, 8, 2, 0xFFBBFFDDu},
        {false, 3, 1, 0xFF00CCDDu}, // no single channel: zeros
        {false, 2, 3, 0xFFBBCCDDu}, // no single target channel: nothing changes
        {false, 4, 8, 0xFFBBCCDDu}, // an opaque target keeps its alpha
        {true, 4, 8, 0x78BBCCDDu},
    };
    const BitmapSurface src = surface(1, 1, 0xFF345678u);
    for (const auto &c : cases) {
        BitmapSurface dst = surface(1, 1, 0xFFBBCCDDu, c.targetTransparent);
        bitmap::copyChannel(dst, src, src.image.rect(), QPoint(), c.from, c.to);
        EXPECT_EQ(bitmap::getPixel32(dst, 0, 0), c.result) << c.from << " " << c.to;
    }
    // From a script, too few arguments give -1, a rectangle argument that is not one gives -4, and
    // a non-bitmap source gives -2. A completed red-to-red copy also returns -1 and changes only
    // the 1x1 rectangle, so (0,0) reads 0x340000 and (1,0) stays 0.
    Asm a;
    construct(a, "display", "BitmapData", {2, 2, false, 0}).storeRegister(1).act(op::Pop);
    construct(a, "display", "BitmapData", {2, 2, false, 0x345678}).storeRegister(2).act(op::Pop);
    traceCall(a, "copyChannel", {reg(2), 5, undef(), 1});
    traceCall(a, "copyChannel", {reg(2), 5, undef(), 1, 1});
    traceCall(a, "copyChannel", {5, 5, undef(), 1, 1});
    construct(a, "geom", "Rectangle", {0, 0, 1, 1}).storeRegister(3).act(op::Pop);
    traceCall(a, "copyChannel", {reg(2), reg(3), undef(), 1, 1});
    traceCall(a, "getPixel", {0, 0});
    traceCall(a, "getPixel", {1, 0});
    EXPECT_EQ(traces(a), (QStringList{"-1", "-4", "-2", "-1", QString::number(0x340000), "0"}));
}

TEST(Avm1BitmapData, HitTestComparesAlphaWhereTheBitmapsOverlap)
{
    // a sits at (1,1) with alpha 170 and b has alpha 18; a hit needs a shared pixel where each
    // alpha reaches its threshold. At (4,0) b starts past a's last column, 3. At (-1,-1) b shares
    // only (1,1), where 18 meets a threshold of 18.
    const BitmapSurface a = surface(3, 3, 0xAA000000u), b = surface(3, 3, 0x12000000u);
    const struct {
        QPoint bAt;
        int aThreshold, bThreshold;
        bool hit;
    } cases[] = {
        {QPoint(0, 0), 100, 1, true}, {QPoint(0, 0), 100, 100, false}, {QPoint(0, 0), 171, 1, false},
        {QPoint(4, 0), 0, 0, false},  // side by side: no overlap
        {QPoint(-1, -1), -1, 18, true}, // one corner pixel shared
    };
    for (const auto &c : cases)
        EXPECT_EQ(bitmap::bitmapsHit(a, QPoint(1, 1), c.aThreshold, b, c.bAt, c.bThreshold), c.hit)
            << c.bAt.x() << " " << c.aThreshold << " " << c.bThreshold;
    // QRect(2,2,5,5) overlaps the 3x3 bitmap only at (2,2), whose alpha 170 passes 170 but not
    // 171. A rectangle wholly outside finds nothing, even at 0.
    EXPECT_TRUE(bitmap::anyAlphaAtLeast(a, QRect(2, 2, 5, 5), 170));
    EXPECT_FALSE(bitmap::anyAlphaAtLeast(a, QRect(2, 2, 5, 5), 171));
    EXPECT_FALSE(bitmap::anyAlphaAtLeast(a, QRect(-1, -1, 1, 1), 0));
}

TEST(Avm1Rectangle, EdgesAndTestsReadMembersAsNumbers)
{
    // A missing height shows as undefined and makes the rectangle empty. contains puts the right
    // edge, x + width = 1 + 3 = 4, outside. intersects with no argument is false.
    const struct {
        std::vector<PushItem> args; // of the constructor
        const char *method;         // called with callArgs; a member when callArgs is empty and no call
        std::vector<PushItem> callArgs;
        const char *traced;
    } cases[] = {
        {{}, "toString", {}, "(x=0, y=0, w=0, h=0)"},
        {{1, 2, 3}, "toString", {}, "(x=1, y=2, w=3, h=undefined)"},
        {{1, 2, 3, 4}, "isEmpty", {}, "false"},
        {{1, 2, 3}, "isEmpty", {}, "true"},
        {{1, 2, 3, 4}, "contains", {1, 2}, "true"},
        {{1, 2, 3, 4}, "contains", {4, 2}, "false"},  // right edge is outside
        {{1, 2, 3, 4}, "contains", {2}, "undefined"}, // NaN compares to neither
        {{1, 2, 3, 4}, "intersects", {}, "false"},
    };
    for (const auto &c : cases) {
        Asm a;
        construct(a, "geom", "Rectangle", c.args).storeRegister(1).act(op::Pop);
        traceCall(a, c.method, c.callArgs);
        EXPECT_EQ(traces(a), QStringList{c.traced}) << c.method << " " << c.args.size();
    }
}

TEST(Avm1Rectangle, MovingAnEdgeKeepsTheOpposite)
{
    // Setting top to 0 keeps bottom at 3 + 7 = 10, so height becomes 10. Setting right to 2 keeps
    // left at 1, so width becomes 1. A non-number left is stored as given and width becomes NaN,
    // which bottomRight carries into its x.
    Asm a;
    construct(a, "geom", "Rectangle", {1, 3, 5, 7}).storeRegister(1).act(op::Pop);
    a.push({reg(1), "top", 0}).act(op::SetMember);
    traceCall(a, "toString", {});
    a.push({reg(1), "right", 2}).act(op::SetMember);
    traceCall(a, "toString", {});
    a.push({reg(1), "left", "a"}).act(op::SetMember); // no number: the width is lost
    traceCall(a, "toString", {});
    a.push({reg(1), "bottomRight"}).act(op::GetMember).trace();
    construct(a, "geom", "Rectangle", {0, 0, 2, 2}).storeRegister(2).act(op::Pop);
    // Register 1 is replaced, so the calls below run on (1,1,4,4). Its overlap with (0,0,2,2) is
    // the unit square at (1,1), and the union spans (0,0) to (5,5).
    construct(a, "geom", "Rectangle", {1, 1, 4, 4}).storeRegister(1).act(op::Pop);
    traceCall(a, "intersection", {reg(2)});
    traceCall(a, "union", {reg(2)});
    traceCall(a, "union", {}); // NaN spreads
    EXPECT_EQ(traces(a), (QStringList{"(x=1, y=0, w=5, h=10)", "(x=1, y=0, w=1, h=10)", "(x=a, y=0, w=NaN, h=10)",
                                      "(x=NaN, y=10)", "(x=1, y=1, w=1, h=1)", "(x=0, y=0, w=5, h=5)",
                                      "(x=NaN, y=NaN, w=NaN, h=NaN)"}));
}
