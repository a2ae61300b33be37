// Scripts that change what the stage shows: the drawing methods, BitmapData
// with attachBitmap, Color, and pictures loaded beside the movie.
#include "Avm1Asm.h"
#include "BitmapData.h"
#include "Player.h"
#include "SwfBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace flash;
using namespace avm1test;

namespace {

// Calls target.name(args...) (target a variable, "" for the timeline itself) and drops the result.
Asm &callOn(Asm &a, const char *target, const char *name, std::vector<PushItem> args)
{
    // Arguments are pushed last to first, so the first argument ends up nearest the top of the
    // stack, where CallMethod takes it from after the count.
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        a.push({*it});
    // CallMethod pops the argument count before the arguments, so the count must come after all of
    // them.
    a.push({int(args.size())});
    // An empty target string selects the timeline the script runs on (`this`). Any other string is
    // looked up as a variable naming the clip.
    if (*target) {
        a.push({target}).act(op::GetVariable);
    } else {
        a.push({"this"}).act(op::GetVariable);
    }
    // The method's return value is popped, so each call leaves the stack as it found it and calls
    // can follow one another freely.
    a.push({name}).act(op::CallMethod).act(op::Pop);
    return a;
}

// A 100 x 100 pixel movie, white, running one frame of the given script.
QImage runScript(const Asm &script, Player &p, int ticks = 1)
{
    // The stage rectangle is in twips, at 20 per pixel, so 0..2000 on each axis gives the 100 x
    // 100 pixel stage that the image below matches.
    auto movie = flash::testing::scriptMovie(script.bytes(), 8, Rect{0, 2000, 0, 2000});
    // With a white background, any pixel no script drew on reads 0xFFFFFF through at(), which the
    // checks use as "nothing here".
    movie->backgroundColor = Rgba{255, 255, 255, 255};
    // Loading replaces whatever movie the player held, so calling runScript again on the same
    // Player starts the script afresh rather than adding to the last run.
    p.loadMovie(movie);
    for (int i = 0; i < ticks; ++i)
        p.tick();
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    p.render(img);
    return img;
}

// The alpha byte is masked off, so the checks compare only the RGB that landed on the opaque
// stage.
QRgb at(const QImage &img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

} // namespace

TEST(Avm1Drawing, FillsCloseAndLinesDrawAboveTheirFill)
{
    // The line is 4 pixels wide and blue at full alpha; the fill is red. The shape covers 10..90
    // on both axes, with the left edge closed only by endFill.
    Asm a;
    callOn(a, "", "lineStyle", {4, 0x0000FF, 100});
    callOn(a, "", "beginFill", {0xFF0000, 100});
    callOn(a, "", "moveTo", {10, 10});
    callOn(a, "", "lineTo", {90, 10});
    callOn(a, "", "lineTo", {90, 90});
    callOn(a, "", "lineTo", {10, 90}); // no lineTo back: endFill closes the fill, not the line
    callOn(a, "", "endFill", {});
    Player p;
    const QImage img = runScript(a, p);
    // At (50,50) the point is far from every edge, so only the fill colours it.
    EXPECT_EQ(at(img, 50, 50), 0xFF0000u) << "inside the fill";
    EXPECT_EQ(at(img, 50, 10), 0x0000FFu) << "the line lies above the fill";
    EXPECT_EQ(at(img, 10, 50), 0xFF0000u) << "the closing edge belongs to the fill only";
    // (5,5) lies outside both the fill and the half-width of the line.
    EXPECT_EQ(at(img, 5, 5), 0xFFFFFFu);
}

TEST(Avm1Drawing, DrawingLiesBelowChildrenAndClearRemovesIt)
{
    // The timeline draws a red square 0..80. Its child kid, made at depth 1, draws a green one
    // 20..60. Neither shape is ended with endFill, yet both are expected to show.
    Asm a;
    // A child clip with a green square above the timeline's red one.
    a.push({1, "kid", 2}).push({"this"}).act(op::GetVariable).push({"createEmptyMovieClip"})
        .act(op::CallMethod).act(op::Pop);
    callOn(a, "kid", "beginFill", {0x00FF00});
    callOn(a, "kid", "moveTo", {20, 20});
    callOn(a, "kid", "lineTo", {60, 20});
    callOn(a, "kid", "lineTo", {60, 60});
    callOn(a, "kid", "lineTo", {20, 60});
    callOn(a, "", "beginFill", {0xFF0000});
    callOn(a, "", "moveTo", {0, 0});
    callOn(a, "", "lineTo", {80, 0});
    callOn(a, "", "lineTo", {80, 80});
    callOn(a, "", "lineTo", {0, 80});
    Player p;
    // The first run has no clear, so at (40,40) kid's green covers the timeline's red, and at
    // (70,70) only the red reaches.
    QImage img = runScript(a, p);
    EXPECT_EQ(at(img, 40, 40), 0x00FF00u);
    EXPECT_EQ(at(img, 70, 70), 0xFF0000u);

    // The clear call is appended to the same script, so the second run replays all the drawing and
    // then wipes only kid's graphics.
    callOn(a, "kid", "clear", {});
    img = runScript(a, p);
    EXPECT_EQ(at(img, 40, 40), 0xFF0000u) << "the child's drawing is gone";
}

TEST(Avm1Drawing, GradientArgumentsThatMakeNoGradientChangeNothing)
{
    // colours, alphas and ratios in registers; each case fills one 20-pixel column.
    struct Case { const char *type; std::vector<PushItem> ratios; int extra; bool fills; };
    // Only the first case is a valid gradient. Every other case breaks one rule, and a fill that
    // is rejected must leave the square unpainted, so its centre stays white.
    const Case cases[] = {
        {"linear", {0, 255}, 0, true},
        {"LINEAR", {0, 255}, 0, false},     // names are case-sensitive
        {"linear", {-1, 255}, 0, false},    // stops outside 0..255
        {"linear", {0, 256}, 0, false},
        {"linear", {0}, 0, false},          // fewer ratios than colours
        {"linear", {0, 255}, 4, false},     // more than eight arguments
    };
    for (const Case &c : cases) {
        Asm a;
        // Both colour stops are the same green, so a gradient that is accepted paints solid green
        // whatever its matrix. Register 1 holds the colours for the call below.
        a.push({0x00FF00, 0x00FF00, 2}).act(op::InitArray).storeRegister(1).act(op::Pop);
        a.push({100, 100, 2}).act(op::InitArray).storeRegister(2).act(op::Pop);
        for (auto it = c.ratios.rbegin(); it != c.ratios.rend(); ++it)
            a.push({*it});
        // The ratios array takes as many entries as the case lists. With {0}, one ratio faces two
        // colours.
        a.push({int(c.ratios.size())}).act(op::InitArray).storeRegister(3).act(op::Pop);
        // The extra values are pushed first, so they become the last arguments, after the eight
        // the method knows.
        for (int i = 0; i < c.extra; ++i)
            a.push({"x"});
        // These become the 8th, 7th and 6th arguments: focal point 0, interpolation "RGB", spread
        // "pad".
        a.push({0, "RGB", "pad"});
        // The matrix object, argument 5, is built from six name/value pairs and the pair count 6.
        a.push({"a", 1, "b", 0, "c", 0, "d", 1, "tx", 0, "ty", 0, 6}).act(op::InitObject);
        // The stack then gets ratios, alphas, colours and type, as arguments 4 down to 1, and the
        // count 8 + extra. For the last case that count is 12.
        a.push({reg(3), reg(2), reg(1), c.type, 8 + c.extra}).push({"this"}).act(op::GetVariable)
            .push({"beginGradientFill"}).act(op::CallMethod).act(op::Pop);
        // The square 0..50 has no endFill. The check at its centre (25,25) relies on an open fill
        // still rendering.
        callOn(a, "", "moveTo", {0, 0});
        callOn(a, "", "lineTo", {50, 0});
        callOn(a, "", "lineTo", {50, 50});
        callOn(a, "", "lineTo", {0, 50});
        Player p;
        const QImage img = runScript(a, p);
        EXPECT_EQ(at(img, 25, 25), c.fills ? 0x00FF00u : 0xFFFFFFu)
            << c.type << " with " << c.ratios.size() << " ratios, " << c.extra << " extra";
    }
}

TEST(Avm1BitmapData, FillSetAndReadPixels)
{
    BitmapSurface s;
    s.image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    // Zero fills the image with transparent black, so any pixel fillRect misses reads 0.
    s.image.fill(0);
    bitmap::fillRect(s, QRect(1, 1, 10, 10), 0x80FF0000u); // clipped to the bitmap
    // (0,0) lies outside the rectangle that starts at (1,1), so it keeps the zero fill.
    EXPECT_EQ(bitmap::getPixel32(s, 0, 0), 0u);
    // (3,3) is inside the clipped rectangle, and the half alpha 0x80 comes back unchanged.
    EXPECT_EQ(bitmap::getPixel32(s, 3, 3) >> 24, 0x80u);
    // Red is stored premultiplied by alpha 0x80 and divided back out on reading, so a tolerance of
    // 2 allows for the rounding.
    EXPECT_NEAR(double((bitmap::getPixel32(s, 3, 3) >> 16) & 0xFF), 255, 2);

    BitmapSurface opaque;
    opaque.transparent = false;
    opaque.image = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
    bitmap::fillRect(opaque, opaque.image.rect(), 0x00123456u);
    EXPECT_EQ(bitmap::getPixel32(opaque, 1, 1), 0xFF123456u) << "opaque bitmaps ignore alpha";
    bitmap::setPixel32(opaque, 5, 5, 0xFFFFFFFFu); // outside: ignored
    // A read outside the bitmap gives 0, which shows the out-of-range write above left nothing
    // behind.
    EXPECT_EQ(bitmap::getPixel32(opaque, 5, 5), 0u);
}

TEST(Avm1BitmapData, CopyPixelsClipsAndMergesAlpha)
{
    BitmapSurface src, dst;
    src.image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    dst.image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    // The source is blue at half alpha (0x80) and the target is opaque red, so a merge gives a
    // colour that neither plain copy could.
    bitmap::fillRect(src, src.image.rect(), 0x800000FFu);
    bitmap::fillRect(dst, dst.image.rect(), 0xFFFF0000u);

    // plain gets its own copy of dst's pixels, so the unmerged copy here and the merged one below
    // each start from the same opaque red.
    BitmapSurface plain = dst;
    plain.image = dst.image.copy();
    // The 4 x 4 source lands at (2,2), so only its top-left 2 x 2 fits. mergeAlpha is false, so
    // pixels are replaced rather than blended.
    bitmap::copyPixels(plain, src, QRect(0, 0, 4, 4), QPoint(2, 2), nullptr, {}, false);
    EXPECT_EQ(bitmap::getPixel32(plain, 1, 1), 0xFFFF0000u) << "outside the target area";
    EXPECT_EQ(bitmap::getPixel32(plain, 3, 3) >> 24, 0x80u) << "copied as it is";

    // With mergeAlpha true, the half-blue is blended over opaque red. Red becomes 255 * (255 -
    // 128) / 255 = 127 and blue becomes 255 * 128 / 255 = 128, while alpha stays 0xFF.
    bitmap::copyPixels(dst, src, QRect(0, 0, 4, 4), QPoint(0, 0), nullptr, {}, true);
    const uint32_t merged = bitmap::getPixel32(dst, 0, 0);
    EXPECT_EQ(merged >> 24, 0xFFu);
    EXPECT_NEAR(double((merged >> 16) & 0xFF), 127, 2);
    EXPECT_NEAR(double(merged & 0xFF), 128, 2);
}

TEST(Avm1BitmapData, CopyPixelsThroughAnAlphaBitmap)
{
    BitmapSurface src, alpha, dst;
    // The source is opaque blue, so any alpha in the result must come from the alpha bitmap.
    src.transparent = false;
    src.image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    alpha.image = QImage(2, 4, QImage::Format_ARGB32_Premultiplied); // narrower than the copy
    dst.image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    bitmap::fillRect(src, src.image.rect(), 0xFF0000FFu);
    bitmap::fillRect(alpha, alpha.image.rect(), 0x80000000u);
    bitmap::fillRect(dst, dst.image.rect(), 0xFFFF0000u);

    // The alpha bitmap lines up with the source at (0,0). Only columns 0..1 have an alpha pixel,
    // so columns 2..3 are expected to stay untouched.
    bitmap::copyPixels(dst, src, QRect(0, 0, 4, 4), QPoint(0, 0), &alpha, QPoint(0, 0), false);
    const uint32_t covered = bitmap::getPixel32(dst, 1, 1);
    EXPECT_EQ(covered >> 24, 0x80u) << "the alpha bitmap's alpha, copied without merging";
    // Blue reads back near 255 because the half alpha is divided back out of the premultiplied
    // value.
    EXPECT_NEAR(double(covered & 0xFF), 255, 2);
    EXPECT_EQ(bitmap::getPixel32(dst, 3, 1), 0xFFFF0000u) << "no alpha pixel there: left as it was";

    // An opaque target always takes the source blended over it.
    BitmapSurface opaque;
    opaque.transparent = false;
    opaque.image = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
    bitmap::fillRect(opaque, opaque.image.rect(), 0xFFFF0000u);
    BitmapSurface half;
    half.image = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
    bitmap::fillRect(half, half.image.rect(), 0x800000FFu);
    bitmap::copyPixels(opaque, half, QRect(0, 0, 2, 2), QPoint(0, 0), nullptr, {}, false);
    // The target is not transparent, so the half-alpha blue is blended over the red even without
    // mergeAlpha. This gives the same 127 red and 128 blue worked out for the merge above.
    const uint32_t blended = bitmap::getPixel32(opaque, 0, 0);
    EXPECT_EQ(blended >> 24, 0xFFu);
    EXPECT_NEAR(double((blended >> 16) & 0xFF), 127, 2);
    EXPECT_NEAR(double(blended & 0xFF), 128, 2);
}

TEST(Avm1BitmapData, PerlinNoiseTakesHostileNumbers)
{
    // Scripts pass any numbers: offsets that are no numbers give flat noise,
    // and 32 stitched octaves of a tiny base size double their periods past
    // what an int holds (the sanitized run checks that nothing overflows).
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        double base;
        bool stitch;
        QPointF offset;
        bool flat;
    };
    const Case cases[] = {
        {"offsets not a number", 8, false, QPointF(nan, nan), true},
        {"infinite offsets", 8, true, QPointF(inf, -inf), true},
        {"huge offsets", 8, false, QPointF(1e300, -1e300), true},
        {"tiny base, stitched", 1e-300, true, QPointF(), false},
        {"small base, stitched", 0.5, true, QPointF(), false},
        {"base not a number, stitched", nan, true, QPointF(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BitmapSurface s;
        s.image = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
        s.image.fill(0);
        bitmap::PerlinNoise p;
        // The same base period is used on both axes. The base is the value under test in the last
        // three cases.
        p.baseX = p.baseY = c.base;
        p.octaves = 32;
        p.stitch = c.stitch;
        p.fractal = true;
        // There is one offset per octave, all 32 the same, so the first three cases push every
        // octave off the usual number range.
        p.offsets.assign(32, c.offset);
        bitmap::perlinNoise(s, p);
        const QRgb first = s.image.pixel(0, 0);
        // flat stays true only if all 64 pixels of the 8 x 8 bitmap equal pixel (0,0).
        bool flat = true;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                flat &= s.image.pixel(x, y) == first;
        // Only the cases marked flat are checked. The others pass if perlinNoise returns at all.
        if (c.flat)
            EXPECT_TRUE(flat);
    }
}

TEST(Avm1BitmapData, PerlinNoiseFollowsSeedChannelsAndGrayscale)
{
    // Each surface starts as transparent black, so anything that differs came from perlinNoise.
    auto make = [](int w, int h) {
        BitmapSurface s;
        s.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        s.image.fill(0);
        return s;
    };
    bitmap::PerlinNoise p;
    p.baseX = p.baseY = 8;
    p.octaves = 3;
    p.fractal = true;
    BitmapSurface a = make(16, 16), b = make(16, 16), c = make(16, 16);
    p.seed = 0; // seeds below one count from one: 0 is 1, -5 is 6
    bitmap::perlinNoise(a, p);
    p.seed = 1;
    bitmap::perlinNoise(b, p);
    p.seed = 2;
    bitmap::perlinNoise(c, p);
    // Seeds 0 and 1 must give identical noise, because 0 counts as 1. Seed 2 must give different
    // noise.
    EXPECT_EQ(a.image, b.image);
    EXPECT_NE(b.image, c.image);

    struct Case {
        unsigned channels;
        bool grayscale;
    };
    // The channels value is a bitmask: 1 is red alone, 7 is red, green and blue, and 15 adds 8,
    // which the checks below treat as alpha. The seed is still 2 from above.
    for (const Case &k : {Case{1, false}, Case{7, true}, Case{15, true}}) {
        BitmapSurface s = make(16, 16);
        p.channels = k.channels;
        p.grayscale = k.grayscale;
        bitmap::perlinNoise(s, p);
        bool varies = false;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The stored 32-bit word is read straight from the scan line rather than through
                // pixel().
                const QRgb v = reinterpret_cast<const QRgb *>(s.image.constScanLine(y))[x];
                // varies becomes true once any pixel's red differs from the red of (0,0), which
                // shows the noise is not constant.
                varies |= qRed(v) != qRed(reinterpret_cast<const QRgb *>(s.image.constScanLine(0))[0]);
                if (k.grayscale) {
                    EXPECT_TRUE(qRed(v) == qGreen(v) && qGreen(v) == qBlue(v)) << k.channels;
                } else {
                    // With channels 1 only red is written, so green and blue keep the 0 they
                    // started with.
                    EXPECT_EQ(qGreen(v) | qBlue(v), 0) << "channels left out stay empty";
                }
                // The alpha checks run for 1 and 7, which lack bit 8. For 15, alpha is noise too
                // and is not checked.
                if (!(k.channels & 8))
                    EXPECT_EQ(qAlpha(v), 255) << "no alpha channel: opaque";
            }
        }
        EXPECT_TRUE(varies) << k.channels;
    }

    // With no frequency the fractal sum is zero everywhere: the middle value.
    BitmapSurface flat = make(4, 4);
    // A base of 0 gives no frequency. channels is set back to 7 with colour, so the check sees
    // three equal middle values.
    p.baseX = p.baseY = 0;
    p.channels = 7;
    p.grayscale = false;
    bitmap::perlinNoise(flat, p);
    // Each colour channel gets 0x7F, the middle of 0..255, and alpha is 0xFF because bit 8 is not
    // in channels 7.
    EXPECT_EQ(bitmap::getPixel32(flat, 3, 2), 0xFF7F7F7Fu);
}

TEST(Avm1BitmapData, PixelDissolveCarriesOnFromTheSeedItReturns)
{
    BitmapSurface src, dst;
    src.image = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
    dst.image = QImage(10, 10, QImage::Format_ARGB32_Premultiplied);
    // The source is opaque green and the target opaque red, so changed() counts the pixels
    // dissolve has copied so far.
    bitmap::fillRect(src, src.image.rect(), 0xFF00FF00u);
    bitmap::fillRect(dst, dst.image.rect(), 0xFFFF0000u);
    auto changed = [&] {
        int n = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                n += bitmap::getPixel32(dst, x, y) == 0xFF00FF00u;
        return n;
    };
    // The first pixel is always taken, then numPixels others, each once.
    const int32_t next = bitmap::pixelDissolve(dst, src, QRect(0, 0, 10, 10), {}, 7, 30, 0);
    EXPECT_EQ(changed(), 31);
    EXPECT_EQ(bitmap::getPixel32(dst, 0, 0), 0xFF00FF00u);
    bitmap::pixelDissolve(dst, src, QRect(0, 0, 10, 10), {}, next, 30, 0);
    // The count rises from 31 to 61, so the second run reaches pixels that the first one left red.
    EXPECT_EQ(changed(), 61) << "the returned seed goes on with pixels not yet taken";
    // 1000 is more than the 100 pixels in the area, so every pixel turns green whatever the seed.
    bitmap::pixelDissolve(dst, src, QRect(0, 0, 10, 10), {}, 3, 1000, 0);
    EXPECT_EQ(changed(), 100);

    // A bitmap dissolving into itself is painted with the fill colour.
    bitmap::pixelDissolve(dst, dst, QRect(2, 2, 4, 4), QPoint(2, 2), 1, 100, 0xFF0000FFu);
    EXPECT_EQ(bitmap::getPixel32(dst, 3, 3), 0xFF0000FFu);
    // (1,1) lies outside the area from (2,2), so it keeps the green from the full dissolve above.
    EXPECT_EQ(bitmap::getPixel32(dst, 1, 1), 0xFF00FF00u);
}

TEST(Avm1BitmapData, NoiseColoursBrighterThanTheirAlphaShowClamped)
{
    // perlinNoise stores its channels without premultiplying, as the player
    // does; over white such pixels must come out white in those channels,
    // not wrapped round to dark.
    bitmap::PerlinNoise p;
    // These settings match the perlinNoise call in the script below: bases 10, 2 octaves, seed 5,
    // fractal, channels 15. That way ref shows which stored pixels the script's bitmap holds.
    p.baseX = p.baseY = 10;
    p.octaves = 2;
    p.seed = 5;
    p.fractal = true;
    p.channels = 15;
    BitmapSurface ref;
    ref.image = QImage(40, 40, QImage::Format_ARGB32_Premultiplied);
    bitmap::perlinNoise(ref, p);

    Asm a;
    // This builds new flash.display.BitmapData(40, 40, true, 0), a transparent bitmap, and keeps
    // it in register 1.
    a.push({0, true, 40, 40, 4, "flash"}).act(op::GetVariable).push({"display"}).act(op::GetMember)
        .push({"BitmapData"}).act(op::NewMethod).storeRegister(1).act(op::Pop);
    // Read from the top of the stack down, this is perlinNoise(10, 10, 2, 5, false, true, 15,
    // false): bases, octaves, seed, stitch, fractal, channels and grayscale.
    a.push({false, 15, true, false, 5, 2, 10, 10, 8, reg(1), "perlinNoise"}).act(op::CallMethod).act(op::Pop);
    // attachBitmap(bitmap, 1) shows the bitmap at depth 1 of the timeline, over the white stage.
    a.push({1, reg(1), 2, "this"}).act(op::GetVariable).push({"attachBitmap"}).act(op::CallMethod).act(op::Pop);
    Player pl;
    const QImage img = runScript(a, pl);
    int brighter = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QRgb raw = reinterpret_cast<const QRgb *>(ref.image.constScanLine(y))[x];
            // Only pixels whose stored red exceeds their alpha are checked. A premultiplied value
            // could not hold such a pixel, so these are the ones that could wrap when drawn.
            if (qRed(raw) > qAlpha(raw)) {
                ++brighter;
                EXPECT_EQ(qRed(img.pixel(x, y)), 255) << x << "," << y;
            }
        }
    }
    // At least one such pixel must exist, or the loop above would have checked nothing.
    EXPECT_GT(brighter, 0);
}

TEST(Avm1BitmapData, ScriptBitmapShowsThroughAttachBitmap)
{
    Asm a;
    // var b = new flash.display.BitmapData(30, 20, false, 0x0000FF); b.setPixel(0, 0, 0xFF0000)
    a.push({0x0000FF, false, 20, 30, 4, "flash"}).act(op::GetVariable).push({"display"})
        .act(op::GetMember).push({"BitmapData"}).act(op::NewMethod).storeRegister(1).act(op::Pop);
    // setPixel(0, 0, 0xFF0000) makes the top-left pixel red on the blue bitmap.
    a.push({0xFF0000, 0, 0, 3, reg(1), "setPixel"}).act(op::CallMethod).act(op::Pop);
    a.push({"w"}).push({reg(1), "width"}).act(op::GetMember).act(op::SetVariable);
    // attachBitmap(b, 5) places the bitmap at depth 5 at the stage origin.
    a.push({5, reg(1), 2, "this"}).act(op::GetVariable).push({"attachBitmap"}).act(op::CallMethod)
        .act(op::Pop);
    Player p;
    const QImage img = runScript(a, p);
    EXPECT_EQ(at(img, 0, 0), 0xFF0000u);
    EXPECT_EQ(at(img, 15, 10), 0x0000FFu);
    // x 40 lies past the bitmap's 30-pixel width, so the white stage shows there.
    EXPECT_EQ(at(img, 40, 10), 0xFFFFFFu);
    // Nothing is traced at all, so reading width and attaching the bitmap produced no trace
    // output.
    EXPECT_EQ(p.traceLines().size(), 0);
}

TEST(Avm1Color, SetRgbTintsAndSetTransformWrapsLikeFixedPoint)
{
    Asm a;
    callOn(a, "", "beginFill", {0x808080});
    callOn(a, "", "moveTo", {0, 0});
    callOn(a, "", "lineTo", {100, 0});
    callOn(a, "", "lineTo", {100, 100});
    callOn(a, "", "lineTo", {0, 100});
    // new Color(this) ties the colour object, kept in register 1, to the timeline that holds the
    // grey square.
    a.push({"this"}).act(op::GetVariable).push({1, "Color"}).act(op::NewObject).storeRegister(1)
        .act(op::Pop);
    a.push({0x00FF00, 1, reg(1), "setRGB"}).act(op::CallMethod).act(op::Pop);
    // getRGB returns the colour set above as a number: 0x00FF00 is 65280.
    a.push({0, reg(1), "getRGB"}).act(op::CallMethod).trace();
    // Offsets wrap at 16 bits, multipliers are 8.8 fixed point.
    a.push({"rb", 65546, "ra", 12.3, 2}).act(op::InitObject).push({1, reg(1), "setTransform"})
        .act(op::CallMethod).act(op::Pop);
    a.push({0, reg(1), "getTransform"}).act(op::CallMethod).storeRegister(2).act(op::Pop);
    a.push({reg(2), "rb"}).act(op::GetMember).trace();
    a.push({reg(2), "ra"}).act(op::GetMember).trace();
    Player p;
    runScript(a, p);
    EXPECT_EQ(p.traceLines(), (QStringList{"65280", "10", "12.109375"}));
}

TEST(Avm1TextFormat, NewTextFormatWaitsForNewTextAndPixelsRoundHalfToEven)
{
    Asm a;
    // var t = this.createTextField("t", 1, 0, 0, 80, 20);
    a.push({20, 80, 0, 0, 1, "t", 6, "this"}).act(op::GetVariable).push({"createTextField"})
        .act(op::CallMethod).storeRegister(1).act(op::Pop);
    // t.text = "x": the field has text whose format getTextFormat reads (an empty field has none)
    a.push({reg(1), "text", "x"}).act(op::SetMember);
    // var f = new TextFormat(); f.indent = 1.5; f.align = "center"; trace(f.size);
    a.push({0, "TextFormat"}).act(op::NewObject).storeRegister(2).act(op::Pop);
    a.push({reg(2), "indent", 1.5}).act(op::SetMember);
    a.push({reg(2), "align", "center"}).act(op::SetMember);
    // A new TextFormat leaves size unset, so it traces null.
    a.push({reg(2), "size"}).act(op::GetMember).trace();
    a.push({reg(2), 1, reg(1), "setNewTextFormat"}).act(op::CallMethod).act(op::Pop);
    // Each use calls the named getter on the field and traces "indent align" from the format it
    // returns.
    auto traceFormat = [&](const char *getter) {
        a.push({0, reg(1), getter}).act(op::CallMethod).storeRegister(3).act(op::Pop);
        a.push({reg(3), "indent"}).act(op::GetMember).push({" "}).act(op::Add2);
        a.push({reg(3), "align"}).act(op::GetMember).act(op::Add2).trace();
    };
    // The stored new-text format reads indent 2: 1.5 rounds half to even.
    traceFormat("getNewTextFormat");
    // "x" was set before setNewTextFormat, so it still carries the default format: indent 0, align
    // left.
    traceFormat("getTextFormat"); // the text there keeps its format...
    a.push({reg(1), "text", "abc"}).act(op::SetMember);
    traceFormat("getTextFormat"); // ...new text takes the new one
    // setTextFormat changes the field at once; 0.5 rounds to 0, -2.5 to -2.
    a.push({reg(2), "indent", -2.5}).act(op::SetMember);
    a.push({reg(2), 1, reg(1), "setTextFormat"}).act(op::CallMethod).act(op::Pop);
    // setTextFormat applies f at once. Its indent of -2.5 rounds to the even -2.
    traceFormat("getTextFormat");
    a.push({reg(2), "indent", 0.5}).act(op::SetMember);
    a.push({reg(2), 1, reg(1), "setTextFormat"}).act(op::CallMethod).act(op::Pop);
    // 0.5 rounds to the even 0, which shows that halves do not always round away from zero.
    traceFormat("getTextFormat");
    Player p;
    runScript(a, p);
    EXPECT_EQ(p.traceLines(), (QStringList{"null", "2 center", "0 left", "2 center", "-2 center", "0 center"}));
}

TEST(Avm1Loading, PicturesBesideTheMovieOnlyByRelativeName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("movie"));
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(QColor(0, 0, 255));
    // The same picture is saved twice: once inside the movie's folder and once beside that folder,
    // out of reach of a relative name.
    ASSERT_TRUE(pic.save(dir.filePath(QStringLiteral("movie/pic.png"))));
    ASSERT_TRUE(pic.save(dir.filePath(QStringLiteral("outside.png"))));

    // A movie file is needed for the folder: a minimal one written by hand.
    QByteArray swf("FWS");
    swf.append(char(8));
    // body holds everything after the eight-byte header: the stage rectangle, the frame rate and
    // count, then the tags.
    QByteArray body;
    body.append(char(0x50)).append(char(0x00)).append(char(0x00)).append(char(0x00)).append(char(0x00));
    body.append(char(0x00)).append(char(0x0C)); // frame rate 12
    body.append(char(0x01)).append(char(0x00)); // one frame
    body.append(char(0x40)).append(char(0x00)); // ShowFrame
    body.append(char(0x00)).append(char(0x00)); // End
    // The length field counts the whole file: "FWS", the version byte, the four length bytes
    // themselves and the body.
    const quint32 len = quint32(8 + body.size());
    // The length is written least significant byte first, as SWF stores its integers.
    for (int i = 0; i < 4; ++i)
        swf.append(char((len >> (8 * i)) & 0xFF));
    swf.append(body);
    QFile f(dir.filePath(QStringLiteral("movie/m.swf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(swf);
    f.close();

    Player p;
    // The movie is loaded from a file, so the player has a folder that relative picture names
    // resolve against.
    ASSERT_TRUE(p.loadFile(f.fileName()));
    EXPECT_FALSE(p.loadImage(QStringLiteral("pic.png")).isNull());
    // A leading "./" and a "?" suffix are still expected to find pic.png.
    EXPECT_FALSE(p.loadImage(QStringLiteral("./pic.png?x=1")).isNull());
    // Each of these must fail: a name climbing out of the folder, an absolute path, a file URL, a
    // web address and a file that does not exist.
    for (const QString &bad : {QStringLiteral("../outside.png"), dir.filePath(QStringLiteral("outside.png")),
                               QStringLiteral("file:///etc/passwd"), QStringLiteral("http://example.com/a.png"),
                               QStringLiteral("missing.png")})
        EXPECT_TRUE(p.loadImage(bad).isNull()) << bad.toStdString();
}

namespace {

// Pushes new flash.<package>.<name>(args...).
Asm &newFlash(Asm &a, const char *package, const char *name, std::vector<PushItem> args)
{
    // Arguments are reversed for the same reason as in callOn.
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        a.push({*it});
    // NewMethod takes the method name "name" and the object flash.<package>, then calls it as a
    // constructor. The new object is left on the stack for the caller.
    a.push({int(args.size()), "flash"}).act(op::GetVariable).push({package}).act(op::GetMember)
        .push({name}).act(op::NewMethod);
    return a;
}

// Pushes the value of register r followed by its members, one after another.
Asm &members(Asm &a, int r, std::initializer_list<const char *> names)
{
    // Each GetMember replaces the value on top with its member, so the stack ends up holding one
    // value: reg(r).n1.n2 and so on.
    a.push({reg(r)});
    for (const char *n : names)
        a.push({n}).act(op::GetMember);
    return a;
}

// A square drawn into the clip in register r.
void square(Asm &a, int r, int x, int y, int size, int color)
{
    // This works like callOn, but the target is register r, and each result is popped.
    auto call = [&](const char *name, std::vector<PushItem> args) {
        for (auto it = args.rbegin(); it != args.rend(); ++it)
            a.push({*it});
        a.push({int(args.size()), reg(r), name}).act(op::CallMethod).act(op::Pop);
    };
    call("beginFill", {color});
    call("moveTo", {x, y});
    call("lineTo", {x + size, y});
    call("lineTo", {x + size, y + size});
    call("lineTo", {x, y + size});
    // endFill closes the square back to its starting corner.
    call("endFill", {});
}

// reg(r) = target.createEmptyMovieClip(name, depth), target a register or the timeline (0).
void emptyClip(Asm &a, int r, int target, const char *name, int depth)
{
    a.push({depth, name, 2});
    // A target of 0 means the timeline, because register 0 is never used to name a parent here.
    if (target)
        a.push({reg(target)});
    else
        a.push({"this"}).act(op::GetVariable);
    // The new clip is kept in register r and then popped, leaving the stack balanced.
    a.push({"createEmptyMovieClip"}).act(op::CallMethod).storeRegister(r).act(op::Pop);
}

} // namespace

TEST(Avm1Transform, MatrixReadsAsACopyAndPlacesTheObjectWhenSet)
{
    Asm a;
    emptyClip(a, 1, 0, "kid", 1);
    square(a, 1, 0, 0, 10, 0x000000);
    // kid.transform.matrix = new Matrix(2, 0, 1, 1, 30.126, 40): a sheared, doubled square.
    members(a, 1, {"transform"}).push({"matrix"});
    // The new Matrix(2, 0, 1, 1, 30.126, 40) is assigned to kid.transform.matrix. 30.126 pixels is
    // 602.52 twips, which is cut to 602 twips and so reads back as 30.1.
    newFlash(a, "geom", "Matrix", {2, 0, 1, 1, 30.126, 40}).act(op::SetMember);
    members(a, 1, {"transform", "matrix", "tx"}).trace(); // cut to whole twips
    // a = 2 shows up as _xscale 200.
    members(a, 1, {"_xscale"}).trace();
    // Changing what was read changes nothing until it is assigned back.
    members(a, 1, {"transform", "matrix"}).storeRegister(2).act(op::Pop);
    // Register 2 holds a copy. Setting its tx does not move kid, so _x still traces 30.1.
    a.push({reg(2), "tx", 0}).act(op::SetMember);
    members(a, 1, {"_x"}).trace();
    // Text fields have a placement of their own.
    a.push({10, 10, 6, 5, 2, "t", 6, "this"}).act(op::GetVariable).push({"createTextField"})
        .act(op::CallMethod).storeRegister(3).act(op::Pop);
    members(a, 3, {"transform", "matrix", "tx"}).trace();
    Player p;
    const QImage img = runScript(a, p);
    EXPECT_EQ(p.traceLines(), (QStringList{"30.1", "200", "30.1", "5"}));
    // Top row spans x 30..50, bottom row 40..60 (stage rows 40..50).
    EXPECT_EQ(at(img, 33, 41), 0x000000u);
    EXPECT_EQ(at(img, 33, 49), 0xFFFFFFu);
    // (57,49) is inside the bottom row, which spans 40..60. (57,41) is past the top row's end,
    // near x 51.
    EXPECT_EQ(at(img, 57, 49), 0x000000u);
    EXPECT_EQ(at(img, 57, 41), 0xFFFFFFu);
}

TEST(Avm1Transform, ConcatenatedTransformsAndPixelBoundsIncludeTheParents)
{
    Asm a;
    emptyClip(a, 1, 0, "p", 1);
    a.push({reg(1), "_x", 10}).act(op::SetMember);
    a.push({reg(1), "_xscale", 200}).act(op::SetMember);
    emptyClip(a, 2, 1, "c", 1);
    a.push({reg(2), "_x", 5}).act(op::SetMember);
    a.push({reg(2), "_y", 3.5}).act(op::SetMember);
    square(a, 2, 0, 0, 10, 0x000000);
    members(a, 1, {"transform"}).push({"colorTransform"});
    // Parent p gets a red multiplier of 0.5. The ColorTransform arguments are four multipliers
    // followed by four offsets.
    newFlash(a, "geom", "ColorTransform", {0.5, 1, 1, 1, 0, 0, 0, 0}).act(op::SetMember);
    members(a, 2, {"transform"}).push({"colorTransform"});
    // Child c gets a red offset of 10 of its own.
    newFlash(a, "geom", "ColorTransform", {1, 1, 1, 1, 10, 0, 0, 0}).act(op::SetMember);
    // tx is 10 + 2 * 5 = 20: the child's x of 5 is scaled by the parent's 200% and moved by the
    // parent's 10.
    members(a, 2, {"transform", "concatenatedMatrix", "tx"}).trace();
    members(a, 2, {"transform", "concatenatedMatrix", "a"}).trace();
    members(a, 2, {"transform", "concatenatedColorTransform", "redMultiplier"}).trace();
    // The child's offset of 10 passes through the parent's multiplier of 0.5, giving 5. The
    // child's own colorTransform still reads 10.
    members(a, 2, {"transform", "concatenatedColorTransform", "redOffset"}).trace();
    members(a, 2, {"transform", "colorTransform", "redOffset"}).trace();
    // Stage pixels 20..40 across, 3.5..13.5 down: the whole pixels touched.
    members(a, 2, {"transform", "pixelBounds"}).storeRegister(3).act(op::Pop);
    for (const char *k : {"x", "y", "width", "height"})
        members(a, 3, {k}).trace();
    Player p;
    runScript(a, p);
    EXPECT_EQ(p.traceLines(), (QStringList{"20", "2", "0.5", "5", "10", "20", "3", "20", "11"}));
}

TEST(Avm1Drawing, BitmapFillRepeatsTheBitmapsCurrentPixels)
{
    Asm a;
    // var b = new BitmapData(2, 2, false, 0xFF0000); b.setPixel(1, 0, 0x0000FF)
    newFlash(a, "display", "BitmapData", {2, 2, false, 0xFF0000}).storeRegister(1).act(op::Pop);
    // setPixel(1, 0, 0x0000FF): the 2 x 2 bitmap is now red except its top-right pixel, which is
    // blue.
    a.push({0x0000FF, 0, 1, 3, reg(1), "setPixel"}).act(op::CallMethod).act(op::Pop);
    // beginBitmapFill(b, new Matrix(10, 0, 0, 10, 20, 20)): repeated by default.
    newFlash(a, "geom", "Matrix", {10, 0, 0, 10, 20, 20});
    a.push({reg(1), 2, "this"}).act(op::GetVariable).push({"beginBitmapFill"}).act(op::CallMethod).act(op::Pop);
    callOn(a, "", "moveTo", {0, 0});
    callOn(a, "", "lineTo", {80, 0});
    callOn(a, "", "lineTo", {80, 80});
    callOn(a, "", "lineTo", {0, 80});
    callOn(a, "", "endFill", {});
    // Drawn later, still shown: the fill shows the bitmap's pixels as they are.
    a.push({0x00FF00, 1, 0, 3, reg(1), "setPixel"}).act(op::CallMethod).act(op::Pop);
    Player p;
    const QImage img = runScript(a, p);
    struct Case { int x, y; QRgb rgb; };
    // (55,25) maps to bitmap x 3.5, which repeats to pixel 1, blue. (15,15) maps to -0.5 on both
    // axes, which repeats to pixel (1,1), red. (85,85) is outside the 0..80 square.
    for (const Case &c : {Case{25, 25, 0xFF0000}, Case{35, 25, 0x0000FF}, Case{25, 35, 0x00FF00},
                          Case{35, 35, 0xFF0000}, Case{55, 25, 0x0000FF}, Case{15, 15, 0xFF0000},
                          Case{85, 85, 0xFFFFFF}})
        EXPECT_EQ(at(img, c.x, c.y), c.rgb) << c.x << "," << c.y;
}

TEST(Avm1BitmapData, DrawRendersAClipWithoutItsOwnPlacement)
{
    Asm a;
    emptyClip(a, 1, 0, "kid", 1);
    square(a, 1, 0, 0, 10, 0xFF0000);
    a.push({reg(1), "_x", 50}).act(op::SetMember);
    a.push({reg(1), "_xscale", 300}).act(op::SetMember);
    newFlash(a, "display", "BitmapData", {40, 40, false, 0xFFFFFF}).storeRegister(2).act(op::Pop);
    // b.draw(kid, translate(5, 5), red to blue, "normal", Rectangle(0, 0, 10, 40))
    newFlash(a, "geom", "Rectangle", {0, 0, 10, 40});
    a.push({"normal"});
    // A red multiplier of 0 and a blue offset of 255 turn kid's red square blue.
    newFlash(a, "geom", "ColorTransform", {0, 1, 1, 1, 0, 0, 255, 0});
    newFlash(a, "geom", "Matrix", {1, 0, 0, 1, 5, 5});
    // kid's own _x 50 and _xscale 300 are not used. Only the given translation places it, at
    // 5..15, and the clip rectangle cuts it at x 10.
    a.push({reg(1), 5, reg(2), "draw"}).act(op::CallMethod).act(op::Pop);
    // A bitmap multiplied in (x 6..13, y 10..13): grey over white stays grey, over blue darkens it.
    newFlash(a, "display", "BitmapData", {8, 4, false, 0x808080}).storeRegister(3).act(op::Pop);
    // Read as arguments, this is draw(grey, matrix, null, "multiply"): no colour transform, and
    // the multiply blend.
    a.push({"multiply", null()});
    newFlash(a, "geom", "Matrix", {1, 0, 0, 1, 6, 10});
    a.push({reg(3), 4, reg(2), "draw"}).act(op::CallMethod).act(op::Pop);
    struct Case { int x, y; };
    // (7,7) is blue, 255. (12,7) and (7,2) are outside the blue. (7,11) is 0x80 grey times blue,
    // which gives 128. (12,11) is grey over white, 8421504. (15,11) is past the grey bitmap's x
    // range of 6..13.
    for (const Case &c : {Case{7, 7}, Case{12, 7}, Case{7, 2}, Case{7, 11}, Case{12, 11}, Case{15, 11}})
        a.push({c.y, c.x, 2, reg(2), "getPixel"}).act(op::CallMethod).trace();
    Player p;
    runScript(a, p);
    EXPECT_EQ(p.traceLines(), (QStringList{"255", "16777215", "16777215", "128", "8421504", "16777215"}));
}

TEST(Avm1Geom, MatrixMethodsComposeInTheOrderTheyAreCalled)
{
    Asm a;
    // m = new Matrix(); m.scale(2, 3); m.translate(10, 0); m.rotate(0)
    newFlash(a, "geom", "Matrix", {}).storeRegister(1).act(op::Pop);
    // scale(2, 3) followed by translate(10, 0) leaves a = 2, d = 3, tx = 10. The translation is
    // not scaled because it comes after the scale.
    a.push({3, 2, 2, reg(1), "scale"}).act(op::CallMethod).act(op::Pop);
    a.push({0, 10, 2, reg(1), "translate"}).act(op::CallMethod).act(op::Pop);
    a.push({0, reg(1), "toString"}).act(op::CallMethod).trace();
    // transformPoint(Point(1, 1)) moves, deltaTransformPoint does not.
    newFlash(a, "geom", "Point", {1, 1});
    // The x of the transformed point (1,1) is 2 * 1 + 10 = 12.
    a.push({1, reg(1), "transformPoint"}).act(op::CallMethod).push({"x"}).act(op::GetMember).trace();
    newFlash(a, "geom", "Point", {1, 1});
    // deltaTransformPoint ignores the translation, so y is just 3 * 1 = 3.
    a.push({1, reg(1), "deltaTransformPoint"}).act(op::CallMethod).push({"y"}).act(op::GetMember).trace();
    // The inverse undoes it; concat with the clone taken before gives the identity.
    a.push({0, reg(1), "clone"}).act(op::CallMethod).storeRegister(2).act(op::Pop);
    // After inverting, tx is -10 / 2 = -5.
    a.push({0, reg(1), "invert"}).act(op::CallMethod).act(op::Pop);
    members(a, 1, {"tx"}).trace();
    // Concatenating the inverse with the original gives back the identity matrix.
    a.push({reg(2), 1, reg(1), "concat"}).act(op::CallMethod).act(op::Pop);
    a.push({0, reg(1), "toString"}).act(op::CallMethod).trace();
    Player p;
    runScript(a, p);
    EXPECT_EQ(p.traceLines(), (QStringList{"(a=2, b=0, c=0, d=3, tx=10, ty=0)", "12", "3", "-5",
                                           "(a=1, b=0, c=0, d=1, tx=0, ty=0)"}));
}

TEST(Avm1Properties, PositionsPastTheTwipRangeBecomeItsLowest)
{
    // 2e9 pixels is 4e10 twips, beyond a 32-bit int. Such values become -2^31 twips, which is
    // -2147483648 / 20 = -107374182.4 pixels.
    struct Case { double value; const char *expected; } cases[] = {
        {12.5, "12.5"},
        {std::numeric_limits<double>::infinity(), "-107374182.4"},
        {-std::numeric_limits<double>::infinity(), "-107374182.4"},
        {2e9, "-107374182.4"},
        {std::nan(""), "7"}, // not a number: the old position stays
    };
    for (const Case &c : cases) {
        Asm a;
        emptyClip(a, 1, 0, "kid", 1);
        // _x is set to 7 first, so the NaN case has a known position to keep.
        a.push({reg(1), "_x", 7}).act(op::SetMember).push({reg(1), "_x", c.value}).act(op::SetMember);
        members(a, 1, {"_x"}).trace();
        Player p;
        runScript(a, p);
        EXPECT_EQ(p.traceLines(), QStringList({c.expected})) << c.value;
    }
}
