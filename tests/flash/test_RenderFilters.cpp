// Bitmap filters on small images with known results, blend modes on a table
// of pixels, and the compositing state scripts and placements give objects.
#include "Avm1Asm.h"
#include "DisplayList.h"
#include "MovieClip.h"
#include "Player.h"
#include "RenderFilters.h"
#include "Renderer.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace flash;

namespace {

// Makes an empty, fully transparent premultiplied ARGB image, so any pixel a filter leaves
// untouched reads back as 0 in the raw checks below.
QImage blank(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Writes one raw 32-bit value into every pixel of r, bounds included (QRect's right and bottom are
// inclusive), so the caller must pass an already premultiplied 0xAARRGGBB value; nothing is
// clipped, so r must lie inside img.
void paint(QImage &img, const QRect &r, uint32_t premultiplied)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            reinterpret_cast<uint32_t *>(img.scanLine(y))[x] = premultiplied;
}

// Reads a pixel as the raw 0xAARRGGBB word of the premultiplied format, so expected values in the
// tests are premultiplied too.
uint32_t at(const QImage &img, int x, int y)
{
    return reinterpret_cast<const uint32_t *>(img.constScanLine(y))[x];
}

// The four channel readers shift that word: alpha is the top byte, then red, green and blue.
int alphaAt(const QImage &img, int x, int y) { return int(at(img, x, y) >> 24); }
int redAt(const QImage &img, int x, int y) { return int((at(img, x, y) >> 16) & 255); }
int greenAt(const QImage &img, int x, int y) { return int((at(img, x, y) >> 8) & 255); }
int blueAt(const QImage &img, int x, int y) { return int(at(img, x, y) & 255); }

// Builds a blur filter with blur widths in pixels before stage scaling; every other Filter field
// keeps its default.
Filter blurFilter(double bx, double by, int passes)
{
    Filter f;
    f.type = Filter::Blur;
    f.blurX = bx;
    f.blurY = by;
    f.passes = passes;
    return f;
}

// Single-colour filter for shadows, glows and bevels; the angle is given in degrees and stored in
// radians, so 90 becomes pi/2.
Filter shadowFilter(Filter::Type type, Rgba color, double distance = 0, double angleDeg = 0)
{
    Filter f;
    f.type = type;
    f.colors = {color};
    f.distance = distance;
    f.angle = angleDeg * std::numbers::pi / 180;
    return f;
}

// Raw premultiplied opaque white, compared directly against at().
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Straight (non-premultiplied) colours for filter colour fields.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

} // namespace

// ---------------------------------------------------------------------- blur

struct BoxCase {
    // Box width in pixels before the stage scale is applied.
    double blur;
    // Stage scale passed to applyFilters; it multiplies the box width.
    double scale;
    // Number of box passes run one after another.
    int passes;
    std::vector<int> profile; // alpha from the opaque column outwards
};

class BoxBlur : public ::testing::TestWithParam<BoxCase> {};

// One opaque column at x = 10 of a 21-pixel row, blurred along the row.
TEST_P(BoxBlur, SpreadsAColumnByTheBoxWidthPerPass)
{
    // The profile is checked on both sides of the column, since the box is expected to be
    // symmetric.
    const BoxCase c = GetParam();
    QImage img = blank(21, 1);
    paint(img, QRect(10, 0, 1, 1), kWhite);
    // The filter area given is only the opaque column; the blur must still reach pixels outside
    // it.
    applyFilters(img, QRect(10, 0, 1, 1), {blurFilter(c.blur, 0, c.passes)}, c.scale);
    for (size_t i = 0; i < c.profile.size(); ++i) {
        EXPECT_EQ(alphaAt(img, 10 + int(i), 0), c.profile[i]) << "offset " << i;
        EXPECT_EQ(alphaAt(img, 10 - int(i), 0), c.profile[i]) << "offset -" << i;
    }
    // Nothing beyond the profile.
    EXPECT_EQ(alphaAt(img, 10 + int(c.profile.size()), 0), 0);
}

// Worked numbers: a box of 5 spreads 255 as 255/5 = 51 over offsets 0..2; a box of 4 gives 64 at
// offsets 0 and 1 and half that, 32, at offset 2; 2.5 at scale 2 is again 5; two passes of 3 weigh
// 3, 2, 1 ninths, so 85, 57 and 28.
INSTANTIATE_TEST_SUITE_P(
    Widths, BoxBlur,
    ::testing::Values(BoxCase{1, 1, 1, {255}},                  // one pixel blurs nothing
                      BoxCase{5, 1, 1, {51, 51, 51}},           // odd: a centred box of 5
                      BoxCase{4, 1, 1, {64, 64, 32}},           // even: ends at half weight
                      BoxCase{2.5, 2, 1, {51, 51, 51}},         // stage zoom widens the box
                      BoxCase{3, 1, 2, {85, 57, 28}}));         // passes: a box of boxes

// A blur of 5 reaches 2 pixels each way, so the 4x4 square at (8, 8) grows to an 8x8 area at (6,
// 6).
TEST(RenderFilters, BlurGrowsTheAreaAndKeepsPremultipliedColour)
{
    QImage img = blank(20, 20);
    paint(img, QRect(8, 8, 4, 4), 0xFF0000FF); // opaque blue
    const QRect grown = applyFilters(img, QRect(8, 8, 4, 4), {blurFilter(5, 5, 1)}, 1);
    // The returned rect is the grown area, which a caller would use as the filtered object's new
    // extent.
    EXPECT_EQ(grown, QRect(6, 6, 8, 8));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // No red may appear anywhere, and blue must equal alpha at every pixel, which is what
            // a premultiplied opaque blue looks like once faded.
            EXPECT_LE(redAt(img, x, y), 0);
            EXPECT_EQ(blueAt(img, x, y), alphaAt(img, x, y)) << x << "," << y;
        }
    // Column 6 is the grown area's left edge and must be reached; column 5 lies outside it and
    // must stay empty.
    EXPECT_GT(alphaAt(img, 6, 10), 0);
    EXPECT_EQ(alphaAt(img, 5, 10), 0);
}

// ---------------------------------------------------------------------- shadows and glows

struct OffsetCase {
    // Angle in degrees, and where a distance of 3 should move the shadow, in pixels.
    double angle;
    int dx, dy;
};

class DropShadowOffset : public ::testing::TestWithParam<OffsetCase> {};

// With no blur set, the shadow is expected to be a single solid pixel displaced by distance along
// the angle.
TEST_P(DropShadowOffset, MovesTheShadowAlongTheAngle)
{
    const OffsetCase c = GetParam();
    QImage img = blank(16, 16);
    paint(img, QRect(7, 7, 1, 1), kWhite);
    Filter f = shadowFilter(Filter::DropShadow, kRed, 3, c.angle);
    applyFilters(img, QRect(7, 7, 1, 1), {f}, 1);
    EXPECT_EQ(at(img, 7, 7), kWhite);                     // the object stays on top
    EXPECT_EQ(at(img, 7 + c.dx, 7 + c.dy), 0xFFFF0000u);  // its shadow, unblurred
    EXPECT_EQ(at(img, 7 - c.dx, 7 - c.dy), 0u);
}

// The angle is measured with y growing downward: 0 moves right, 90 down, 180 left, 270 up.
INSTANTIATE_TEST_SUITE_P(Angles, DropShadowOffset,
                         ::testing::Values(OffsetCase{0, 3, 0}, OffsetCase{90, 0, 3},
                                           OffsetCase{180, -3, 0}, OffsetCase{270, 0, -3}));

// Distance 3 at stage scale 2 becomes 6 pixels, so the shadow of column 2 lands at column 8, and
// column 5, the unscaled spot, stays empty.
TEST(RenderFilters, DropShadowDistanceScalesWithTheStage)
{
    QImage img = blank(16, 16);
    paint(img, QRect(2, 2, 1, 1), kWhite);
    applyFilters(img, QRect(2, 2, 1, 1), {shadowFilter(Filter::DropShadow, kRed, 3, 0)}, 2);
    EXPECT_EQ(at(img, 8, 2), 0xFFFF0000u);
    EXPECT_EQ(at(img, 5, 2), 0u);
}

// A 6x6 opaque white square in a 20x20 image with a red glow of width 3.
struct GlowCase {
    // Case label printed with failures.
    const char *name;
    // inner and knockout go straight to the filter; hideObject clears compositeSource.
    bool inner, knockout, hideObject;
    // Expected raw pixel at (10, 10), the square's middle.
    uint32_t centre;    // the square's middle
    bool insideEdgeRed; // the square's edge pixel is tinted
    bool outsideRed;    // the pixel just outside the square glows
};

class GlowFlags : public ::testing::TestWithParam<GlowCase> {};

// The glow has width 3 and strength 2; only the three flags change between cases.
TEST_P(GlowFlags, PlaceTheGlowAndTheObject)
{
    const GlowCase c = GetParam();
    QImage img = blank(20, 20);
    paint(img, QRect(7, 7, 6, 6), kWhite);
    Filter f = shadowFilter(Filter::Glow, kRed);
    f.blurX = f.blurY = 3;
    f.strength = 2;
    f.inner = c.inner;
    f.knockout = c.knockout;
    // compositeSource false means the object itself is left out of the result, only its glow
    // drawn.
    f.compositeSource = !c.hideObject;
    applyFilters(img, QRect(7, 7, 6, 6), {f}, 1);
    EXPECT_EQ(at(img, 10, 10), c.centre) << c.name;
    const uint32_t edge = at(img, 7, 10), outside = at(img, 6, 10);
    // The edge counts as tinted when it has alpha but less blue than alpha, which white (blue
    // equal to alpha) never has.
    EXPECT_EQ(edge >> 24 > 0 && (edge & 0xFF) < (edge >> 24), c.insideEdgeRed) << c.name << std::hex << " edge " << edge;
    // The outside pixel counts as glowing only if it is pure premultiplied red: red equal to alpha
    // and no blue.
    EXPECT_EQ(outside >> 24 > 0 && ((outside >> 16) & 255) == (outside >> 24) && (outside & 0xFF) == 0,
              c.outsideRed)
        << c.name << std::hex << " outside " << outside;
    EXPECT_EQ(at(img, 2, 2), 0u) << c.name; // far outside: nothing
}

// Outer knockout empties the square's middle but keeps the outside glow; hiding the object leaves
// the glow under it, so the middle reads opaque red; an inner glow tints the edge but never the
// outside, and with knockout the middle is empty too.
INSTANTIATE_TEST_SUITE_P(
    Flags, GlowFlags,
    ::testing::Values(GlowCase{"outer", false, false, false, kWhite, false, true},
                      GlowCase{"outer knockout", false, true, false, 0u, false, true},
                      GlowCase{"outer hidden", false, false, true, 0xFFFF0000u, true, true},
                      GlowCase{"inner", true, false, false, kWhite, true, false},
                      GlowCase{"inner knockout", true, true, false, 0u, true, false}));

// ---------------------------------------------------------------------- bevels

struct BevelCase {
    // Case label printed with failures.
    const char *name;
    // inner and onTop go straight to the filter.
    bool inner, onTop;
    // Whether the highlight and shadow colours are expected inside or outside the square's edges.
    bool litInside, litOutside; // the highlight shows inside / outside the square
};

class BevelSides : public ::testing::TestWithParam<BevelCase> {};

// Red highlight and blue shadow at 45 degrees: the highlight on the top and
// left edges, the shadow on the bottom and right ones.
TEST_P(BevelSides, LightTheEdgesFacingAwayFromTheAngle)
{
    // The object is an opaque mid-grey square so that pure red or pure blue can only come from the
    // bevel.
    const BevelCase c = GetParam();
    QImage img = blank(24, 24);
    paint(img, QRect(8, 8, 8, 8), 0xFF808080);
    Filter f;
    f.type = Filter::Bevel;
    f.colors = {kRed, kBlue};
    f.distance = 2;
    // 45 degrees in radians.
    f.angle = std::numbers::pi / 4;
    f.strength = 4;
    f.inner = c.inner;
    f.onTop = c.onTop;
    applyFilters(img, QRect(8, 8, 8, 8), {f}, 1);
    // A pixel counts as highlight only when red is full and blue is zero, and as shadow the other
    // way round.
    auto red = [&](int x, int y) { return redAt(img, x, y) == 255 && blueAt(img, x, y) == 0; };
    auto blue = [&](int x, int y) { return blueAt(img, x, y) == 255 && redAt(img, x, y) == 0; };
    EXPECT_EQ(red(9, 12), c.litInside) << c.name;   // left edge, inside
    EXPECT_EQ(red(12, 8), c.litInside) << c.name;   // top edge, inside
    EXPECT_EQ(blue(15, 12), c.litInside) << c.name; // right edge, inside
    EXPECT_EQ(red(7, 12), c.litOutside) << c.name;  // left edge, outside
    EXPECT_EQ(blue(16, 12), c.litOutside) << c.name;
    // The square's middle keeps the object's grey in every case.
    EXPECT_EQ(at(img, 12, 12), 0xFF808080u) << c.name; // the middle keeps the object
    // Without an outer bevel, two pixels left of the square must be fully transparent.
    if (!c.litOutside)
        EXPECT_EQ(at(img, 6, 12), 0u) << c.name;
}

// Inner shows the colours only inside the edges, outer only outside them, and the full type (onTop
// without inner) both.
INSTANTIATE_TEST_SUITE_P(Types, BevelSides,
                         ::testing::Values(BevelCase{"inner", true, false, true, false},
                                           BevelCase{"outer", false, false, false, true},
                                           BevelCase{"full", false, true, true, true}));

// The gradient is applied by the blurred coverage: ratio 0 maps to transparent green, 255 to
// opaque green.
TEST(RenderFilters, GradientGlowColoursTheGlowByItsStrength)
{
    QImage img = blank(20, 20);
    paint(img, QRect(6, 6, 8, 8), kWhite);
    Filter f;
    f.type = Filter::GradientGlow;
    f.colors = {Rgba{0, 255, 0, 0}, Rgba{0, 255, 0, 255}};
    f.ratios = {0, 255};
    f.blurX = f.blurY = 5;
    // Default strength and passes are used; the blur of 5 sets the glow's width.
    applyFilters(img, QRect(6, 6, 8, 8), {f}, 1);
    // Just outside, two of the five pixels under the box are covered: the
    // gradient at 102 of 255.
    EXPECT_NEAR(alphaAt(img, 5, 10), 102, 2);
    // Green equal to alpha with no red or blue means a premultiplied pure green.
    EXPECT_EQ(greenAt(img, 5, 10), alphaAt(img, 5, 10));
    EXPECT_EQ(redAt(img, 5, 10) + blueAt(img, 5, 10), 0);
    // Its far edge fades to the transparent end.
    EXPECT_LT(alphaAt(img, 4, 10), alphaAt(img, 5, 10));
    // The square's middle keeps the white object above its glow.
    EXPECT_EQ(at(img, 10, 10), kWhite);
}

// ---------------------------------------------------------------------- colour matrix, convolution

TEST(RenderFilters, ColorMatrixSwapsChannelsOnStraightColour)
{
    // 0x80400000 is red 0x40 premultiplied at alpha 0x80, straight red 128; the matrix must act on
    // that straight value, so blue becomes 128 and is stored premultiplied as 0x40, giving
    // 0x80000040.
    QImage img = blank(4, 4);
    paint(img, QRect(0, 0, 4, 4), 0x80400000); // red 128 at half alpha (premultiplied 0x40)
    Filter f;
    f.type = Filter::ColorMatrix;
    // Four rows of five: the red, green, blue and alpha outputs, each weighing the red, green,
    // blue and alpha inputs plus an offset.
    f.matrix = {0, 0, 1, 0, 0, // red from blue
                0, 1, 0, 0, 0,
                1, 0, 0, 0, 0, // blue from red
                0, 0, 0, 1, 0};
    applyFilters(img, QRect(0, 0, 4, 4), {f}, 1);
    EXPECT_EQ(at(img, 1, 1), 0x80000040u);
}

// Builds a convolution filter with a kernel of w columns by h rows given row by row; divisor and
// bias default to leaving the sum unchanged.
Filter convolution(int w, int h, std::vector<float> m, float divisor = 1, float bias = 0)
{
    Filter f;
    f.type = Filter::Convolution;
    f.matrixX = w;
    f.matrixY = h;
    f.matrix = std::move(m);
    f.divisor = divisor;
    f.bias = bias;
    return f;
}

TEST(RenderFilters, ConvolutionTakesEachPixelFromTheKernel)
{
    // Each pixel takes its right neighbour: a dot moves one pixel left.
    QImage img = blank(9, 9);
    // An opaque black backdrop keeps alpha at 255 everywhere, so only colour moves.
    paint(img, QRect(0, 0, 9, 9), 0xFF000000);
    paint(img, QRect(5, 4, 1, 1), 0xFFFF0000);
    // In the 3x3 kernel, index 5 is the middle row's right column, the right neighbour.
    applyFilters(img, QRect(0, 0, 9, 9), {convolution(3, 3, {0, 0, 0, 0, 0, 1, 0, 0, 0})}, 1);
    EXPECT_EQ(at(img, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(at(img, 5, 4), 0xFF000000u);
}

TEST(RenderFilters, ConvolutionDividesBiasesAndKeepsAlpha)
{
    QImage img = blank(3, 3);
    // 0xC8, 0x64, 0x32 is 200, 100, 50.
    paint(img, QRect(0, 0, 3, 3), 0xFFC86432); // (200, 100, 50)
    // A 1x1 kernel of 1 with divisor 2 and bias 10: 200/2+10 = 110, 100/2+10 = 60, 50/2+10 = 35,
    // alpha untouched at 255.
    applyFilters(img, QRect(0, 0, 3, 3), {convolution(1, 1, {1}, 2, 10)}, 1);
    EXPECT_EQ(at(img, 1, 1), 0xFF6E3C23u); // (110, 60, 35)
}

TEST(RenderFilters, ConvolutionEdgesClampOrUseTheDefaultColour)
{
    for (const bool clamp : {true, false}) {
        QImage img = blank(4, 1);
        paint(img, QRect(0, 0, 4, 1), 0xFFFF0000);
        // The first tap of a 1x3 kernel is the left neighbour, so pixel 0 reads from outside the
        // image.
        Filter f = convolution(3, 1, {1, 0, 0}); // each pixel from its left neighbour
        f.clamp = clamp;
        f.defaultColor = kBlue;
        // Alpha is kept so that only the colour taken from the edge differs between the two cases.
        f.preserveAlpha = true;
        applyFilters(img, QRect(0, 0, 4, 1), {f}, 1);
        // Clamping repeats the red edge pixel; otherwise the off-image tap reads the default blue.
        EXPECT_EQ(at(img, 0, 0), clamp ? 0xFFFF0000u : 0xFF0000FFu) << clamp;
        // Pixel 1 reads pixel 0, inside the image, so it is red either way.
        EXPECT_EQ(at(img, 1, 0), 0xFFFF0000u) << clamp;
    }
}

// ---------------------------------------------------------------------- blend modes

namespace {

// Takes pixel units and stores twips (20 per pixel) in the Rect field order xMin, xMax, yMin,
// yMax.
RenderCommand rectCmd(int x, int y, int w, int h, Rgba color)
{
    RenderCommand c;
    c.kind = RenderCommand::DrawRect;
    c.rect = Rect{x * 20, (x + w) * 20, y * 20, (y + h) * 20};
    c.color = color;
    return c;
}

// A layer marker carrying only its kind and blend mode; PushLayer and PopLayer must be paired
// around the commands they group.
RenderCommand layerCmd(RenderCommand::Kind kind, BlendMode mode)
{
    RenderCommand c;
    c.kind = kind;
    c.blendMode = mode;
    return c;
}

// Renders the list into an 8x8 image with a twips-to-pixels matrix; the background defaults to
// opaque white.
QImage renderList(std::vector<RenderCommand> commands, Rgba background = Rgba{255, 255, 255, 255})
{
    RenderList list;
    list.background = background;
    list.commands = std::move(commands);
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    Renderer r;
    Matrix m;
    m.a = m.d = 1.0 / 20;
    r.render(list, m, img);
    return img;
}

} // namespace

struct BlendCase {
    // Mode under test, and the source colour drawn inside the layer.
    BlendMode mode;
    Rgba source;
    // Expected colour at pixel (3, 3), within 1 per channel.
    int r, g, b;
};

class BlendFormula : public ::testing::TestWithParam<BlendCase> {};

// Backdrop (200, 100, 50); the source over it in the given mode.
TEST_P(BlendFormula, MixesSourceAndBackdrop)
{
    // The backdrop covers the whole image and the source only pixels 2..5, so (3, 3) shows the
    // blend and (0, 0) the bare backdrop.
    const BlendCase c = GetParam();
    const QImage img = renderList({rectCmd(0, 0, 8, 8, Rgba{200, 100, 50, 255}),
                                   layerCmd(RenderCommand::PushLayer, c.mode), rectCmd(2, 2, 4, 4, c.source),
                                   layerCmd(RenderCommand::PopLayer, c.mode)});
    EXPECT_NEAR(redAt(img, 3, 3), c.r, 1) << int(c.mode);
    EXPECT_NEAR(greenAt(img, 3, 3), c.g, 1) << int(c.mode);
    EXPECT_NEAR(blueAt(img, 3, 3), c.b, 1) << int(c.mode);
    EXPECT_EQ(alphaAt(img, 3, 3), 255);
    // Outside the source the backdrop is untouched.
    EXPECT_EQ(at(img, 0, 0), 0xFFC86432u) << int(c.mode);
}

// Overlay picks by backdrop: red 200 screens to 255-2*55*155/255 = 188, green 100 multiplies to
// 2*100*150/255 = 118. HardLight picks by source: red 100 gives 2*100*200/255 = 157, blue 250
// gives 255-2*5*205/255 = 247.
constexpr Rgba kSource{100, 150, 250, 255};
// At alpha 128 the blend result mixes half and half with the backdrop: Subtract's full result
// (100, 0, 0) against (200, 100, 50) gives (150, 50, 25).
constexpr Rgba kHalfSource{100, 150, 250, 128};

// Worked numbers against (200, 100, 50): Multiply 200*100/255 = 78; Screen 200+100-78 = 222;
// Difference |100-150| = 50; Add clamps 300 to 255; Subtract clamps 100-150 to 0; Invert gives
// 255-200 = 55; Lighten and Darken take the per-channel maximum and minimum.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendFormula,
    ::testing::Values(BlendCase{BlendMode::Normal, kSource, 100, 150, 250},
                      BlendCase{BlendMode::Layer, kSource, 100, 150, 250},
                      BlendCase{BlendMode::Multiply, kSource, 78, 59, 49},
                      BlendCase{BlendMode::Screen, kSource, 222, 191, 251},
                      BlendCase{BlendMode::Lighten, kSource, 200, 150, 250},
                      BlendCase{BlendMode::Darken, kSource, 100, 100, 50},
                      BlendCase{BlendMode::Difference, kSource, 100, 50, 200},
                      BlendCase{BlendMode::Add, kSource, 255, 250, 255},
                      BlendCase{BlendMode::Subtract, kSource, 100, 0, 0},
                      BlendCase{BlendMode::Subtract, kHalfSource, 150, 50, 25}, // half covered: half subtracted
                      BlendCase{BlendMode::Invert, kSource, 55, 155, 205},
                      BlendCase{BlendMode::Overlay, kSource, 188, 118, 98},
                      BlendCase{BlendMode::HardLight, kSource, 157, 127, 247}));

TEST(BlendModes, AlphaAndEraseActOnTheirLayerOnly)
{
    const Rgba backdrop{200, 100, 50, 255};
    for (const BlendMode mode : {BlendMode::Alpha, BlendMode::Erase}) {
        // Inside a layer: alpha keeps the layer where the object is (at its
        // alpha), erase removes it there.
        const QImage layered = renderList(
            {layerCmd(RenderCommand::PushLayer, BlendMode::Layer), rectCmd(0, 0, 8, 8, backdrop),
             layerCmd(RenderCommand::PushLayer, mode), rectCmd(0, 0, 4, 8, Rgba{0, 0, 0, 255}),
             layerCmd(RenderCommand::PopLayer, mode), layerCmd(RenderCommand::PopLayer, BlendMode::Layer)});
        // Alpha mode keeps the backdrop where the opaque black rect is; Erase clears it there, so
        // the stage's white background shows.
        EXPECT_EQ(at(layered, 1, 1), mode == BlendMode::Alpha ? 0xFFC86432u : kWhite) << int(mode);
        // Erase leaves the layer alone where its object is not drawn, at column 6.
        if (mode == BlendMode::Erase)
            EXPECT_EQ(at(layered, 6, 1), 0xFFC86432u);
        // Straight onto the stage there is no layer to act on: nothing changes.
        const QImage orphan = renderList({rectCmd(0, 0, 8, 8, backdrop), layerCmd(RenderCommand::PushLayer, mode),
                                          rectCmd(0, 0, 4, 8, Rgba{0, 0, 0, 255}),
                                          layerCmd(RenderCommand::PopLayer, mode)});
        // Without an enclosing layer the black rect is not drawn at all and the backdrop stays.
        EXPECT_EQ(at(orphan, 1, 1), 0xFFC86432u) << int(mode);
    }
}

TEST(BlendModes, LayerAlphaAppliesToTheGroupOnce)
{
    // Two overlapping opaque rects in a half-transparent layer: the overlap
    // shows the top one at half alpha, not the two mixed.
    RenderCommand push = layerCmd(RenderCommand::PushLayer, BlendMode::Layer);
    // Halving alpha on the layer itself, not on its rects, fades the flattened group once.
    push.colorTransform.aMul = 0.5;
    const QImage img = renderList({push, rectCmd(0, 0, 6, 8, Rgba{255, 0, 0, 255}),
                                   rectCmd(2, 0, 6, 8, Rgba{0, 0, 255, 255}),
                                   layerCmd(RenderCommand::PopLayer, BlendMode::Layer)},
                                  Rgba{0, 0, 0, 255});
    // Over black, the blue top rect at half alpha reads 128 blue; red 0 shows the red rect beneath
    // did not bleed through the overlap.
    EXPECT_NEAR(blueAt(img, 3, 3), 128, 1);
    EXPECT_EQ(redAt(img, 3, 3), 0);
}

// A cached bitmap starts at the pixel nearest its bounds' corner, so the
// content moves by that corner's distance to the grid, not its origin's.
struct CachedCase {
    // Left edge of the cached object's bounds in twips.
    int boundsLeft;  // twips; the object's origin is on the grid
    // First pixel column expected to be fully red.
    int firstPixel;  // of a rect drawn from 0.5 px to 3.5 px
};

class CachedBitmap : public ::testing::TestWithParam<CachedCase> {};

TEST_P(CachedBitmap, SitsOnThePixelNearestItsBoundsCorner)
{
    const CachedCase c = GetParam();
    RenderCommand push = layerCmd(RenderCommand::PushLayer, BlendMode::Normal);
    // The layer's rect gives the bounds whose corner decides where the cached bitmap starts.
    push.cacheAsBitmap = true;
    push.rect = Rect{c.boundsLeft, 80, 0, 80};
    RenderCommand rect = rectCmd(0, 0, 3, 4, kRed);
    // Shifting the 3-pixel rect by 10 twips puts it at 0.5..3.5 px.
    rect.rect.xMin += 10;
    rect.rect.xMax += 10;
    const QImage img = renderList({push, rect, layerCmd(RenderCommand::PopLayer, BlendMode::Normal)});
    for (int x = 0; x < 8; ++x) {
        const bool inside = x >= c.firstPixel && x < c.firstPixel + 3;
        // Row 1 is inside the rect vertically; red has no green, so green 0 marks red and 255 the
        // white background.
        EXPECT_EQ(greenAt(img, x, 1), inside ? 0 : 255) << "x " << x;
    }
}

// 8 twips is 0.4 px and rounds to 0, so the content moves 0.4 left; 12 twips is 0.6 px and rounds
// to 1, moving it 0.4 right.
INSTANTIATE_TEST_SUITE_P(Corners, CachedBitmap,
                         ::testing::Values(CachedCase{8, 0},    // 0.4 px: moves 0.4 left
                                           CachedCase{12, 1},   // 0.6 px: moves 0.4 right
                                           CachedCase{0, 1}));  // on the grid: stays

// Clear pixels around the drawing change nothing: the same drawing filtered
// inside a tight area and inside a large empty frame gives the same pixels.
class ClearSurroundings : public ::testing::TestWithParam<int> {};

// Each parameter picks one filter set; case 4 chains a knockout glow and a blur to check a
// sequence too.
TEST_P(ClearSurroundings, DoNotChangeTheResult)
{
    std::vector<Filter> filters;
    switch (GetParam()) {
    case 0: filters = {blurFilter(6, 4, 3)}; break;
    case 1: filters = {shadowFilter(Filter::DropShadow, kBlue, 4, 30)}; break;
    case 2: {
        Filter f = shadowFilter(Filter::Glow, kRed);
        f.inner = true;
        f.blurX = f.blurY = 5;
        f.strength = 2;
        filters = {f};
        break;
    }
    case 3: {
        Filter f = shadowFilter(Filter::Bevel, kRed, 3, 45);
        f.colors = {Rgba{255, 255, 255, 255}, kBlue};
        f.blurX = f.blurY = 3;
        f.inner = f.onTop = true;
        filters = {f};
        break;
    }
    case 4: {
        Filter f = shadowFilter(Filter::Glow, kBlue);
        f.blurX = f.blurY = 7;
        f.knockout = true;
        filters = {f, blurFilter(2, 2, 1)};
        break;
    }
    }
    // A 5x4 opaque green block with a 1x2 half-alpha column to its right, giving a 6x4 drawing
    // with a translucent edge.
    auto draw = [](QImage &img, QPoint at) {
        paint(img, QRect(at, QSize(5, 4)), 0xFF20A040);
        paint(img, QRect(at + QPoint(5, 1), QSize(1, 2)), 0x80102010);
    };
    QImage tight = blank(32, 32), wide = blank(72, 72);
    draw(tight, QPoint(13, 14));
    // The wide copy sits 20 columns right and 17 rows down of the tight one.
    draw(wide, QPoint(33, 31));
    const QImage drawing = tight.copy();
    // Scale 1.5 scales the blur widths and distances too; the tight area is exactly the drawing's
    // bounds, the wide one the whole empty frame.
    applyFilters(tight, QRect(13, 14, 6, 4), filters, 1.5);
    applyFilters(wide, wide.rect(), filters, 1.5);
    int changed = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Compares the whole tight image with the matching window of the wide one, so any
            // difference in how far the filter spreads fails.
            ASSERT_EQ(at(tight, x, y), at(wide, x + 20, y + 17)) << x << "," << y;
            // Counts pixels the filter changed, so a filter that did nothing cannot pass the
            // comparison.
            changed += at(tight, x, y) != at(drawing, x, y);
        }
    EXPECT_GT(changed, 10);
}

// Parameters 0 through 4, one per case in the switch.
INSTANTIATE_TEST_SUITE_P(Filters, ClearSurroundings, ::testing::Range(0, 5));

// ---------------------------------------------------------------------- placements and scripts

namespace {

// A movie whose root places sprite 20 (a 10x10 pixel red square at 0,0)
// named "a" at (20, 20) pixels, then runs script.
std::shared_ptr<Movie> squareMovie(const QByteArray &script, std::optional<Rgba> background = {},
                                   bool withSecond = false)
{
    // Version 8, 40x40 px stage, one frame: a shape, a sprite holding it, and the root frame that
    // places and scripts the sprite.
    auto movie = std::make_shared<Movie>();
    movie->version = 8;
    movie->frameSize = Rect{0, 40 * 20, 0, 40 * 20};
    auto shape = std::make_shared<CharacterDef>();
    shape->kind = CharacterDef::Shape;
    shape->id = 1;
    shape->shape = std::make_shared<ShapeDef>();
    shape->shape->id = 1;
    // The shape's bounds are 0..200 twips, 10 pixels, on both axes.
    shape->shape->bounds = Rect{0, 200, 0, 200};
    FillStyle fill;
    fill.color = Rgba{255, 0, 0, 255};
    shape->shape->fills = {fill};
    ShapeRecord move;
    move.kind = ShapeRecord::StyleChange;
    // The style change moves to the start point and selects fill 1, the first (and only) entry of
    // fills.
    move.hasMove = move.hasFill1 = true;
    move.fill1 = 1;
    shape->shape->records.push_back(move);
    // Four straight edges of 200 twips trace the square and return to the start point, closing the
    // fill.
    for (auto [dx, dy] : {std::pair{200, 0}, {0, 200}, {-200, 0}, {0, -200}}) {
        ShapeRecord e;
        e.kind = ShapeRecord::StraightEdge;
        e.dx = dx;
        e.dy = dy;
        shape->shape->records.push_back(e);
    }
    movie->dictionary[1] = shape;
    auto sprite = std::make_shared<CharacterDef>();
    sprite->kind = CharacterDef::Sprite;
    sprite->id = 20;
    sprite->sprite = std::make_shared<SpriteDef>();
    sprite->sprite->frameCount = 1;
    Frame inner;
    FrameCommand placeShape;
    placeShape.kind = FrameCommand::Place;
    // The sprite places the shape at depth 1 with an identity matrix, so the square sits at the
    // sprite's origin.
    placeShape.place.version = 2;
    placeShape.place.depth = 1;
    placeShape.place.characterId = 1;
    placeShape.place.matrix = Matrix{};
    inner.commands.push_back(placeShape);
    sprite->sprite->frames = {inner};
    movie->dictionary[20] = sprite;
    Frame root;
    FrameCommand place;
    place.kind = FrameCommand::Place;
    // The root placement carries the instance name and the optional background colour.
    place.place.version = 3;
    place.place.depth = 1;
    place.place.characterId = 20;
    place.place.name = QStringLiteral("a");
    Matrix m;
    // 400 twips is 20 pixels on both axes.
    m.tx = m.ty = 400;
    place.place.matrix = m;
    place.place.backgroundColor = background;
    root.commands.push_back(place);
    // The second instance reuses the same placement, changing only depth, name, background and x.
    if (withSecond) {
        // "m": the same square at (25, 20).
        place.place.depth = 2;
        place.place.name = QStringLiteral("m");
        place.place.backgroundColor.reset();
        // 500 twips is 25 pixels, so "m" overlaps the right half of "a".
        m.tx = 500;
        place.place.matrix = m;
        root.commands.push_back(place);
    }
    // The script is added after the placements, so both instance names exist in the frame it runs
    // in.
    FrameCommand code;
    code.kind = FrameCommand::DoAction;
    code.action.code = script;
    root.commands.push_back(code);
    movie->frames = {root};
    movie->frameCount = 1;
    return movie;
}

using avm1test::Asm;
namespace op = avm1test::op;

// Pushes `new flash.<package>.<cls>(args...)`.
Asm &construct(Asm &a, const char *package, const char *cls, std::initializer_list<avm1test::PushItem> args)
{
    // Arguments are pushed last to first, so the first argument ends up on top of the stack, next
    // below the count.
    std::vector<avm1test::PushItem> reversed(args.begin(), args.end());
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
        a.push({*it});
    // Above the arguments come the argument count, then the flash.<package> object, then the class
    // name NewMethod calls on it.
    a.push({int(args.size())});
    a.push({"flash"}).act(op::GetVariable).push({package}).act(op::GetMember);
    a.push({cls}).act(op::NewMethod);
    return a;
}

// Renders the player's current list onto a 40x40 image matching the stage, at Low quality, with a
// twips-to-pixels matrix.
QImage stage(Player &p)
{
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    Renderer r;
    r.setQuality(Quality::Low);
    Matrix m;
    m.a = m.d = 1.0 / 20;
    r.render(p.renderList(), m, img);
    return img;
}

} // namespace

TEST(CompositingScripts, FiltersAndBlendModeRoundTripAndReachTheRenderList)
{
    Asm s;
    s.push({"a"}).act(op::GetVariable).push({"filters"});
    // DropShadowFilter arguments in order: distance 6, angle 90, colour green, alpha 0.5, blurX 2,
    // blurY 3, strength 1, quality 2, inner false, knockout true, hideObject true.
    construct(s, "filters", "DropShadowFilter", {6, 90, 0x00FF00, 0.5, 2, 3, 1, 2, false, true, true});
    // InitArray with a count of 1 wraps the filter in an array, and SetMember stores it as
    // a.filters.
    s.push({1}).act(op::InitArray).act(op::SetMember);
    s.push({"a"}).act(op::GetVariable).push({"blendMode", "multiply"}).act(op::SetMember);
    s.push({"a"}).act(op::GetVariable).push({"blendMode"}).act(op::GetMember).trace();
    s.push({"a"}).act(op::GetVariable).push({"filters"}).act(op::GetMember).push({0}).act(op::GetMember)
        .push({"angle"}).act(op::GetMember).trace();
    s.push({"a"}).act(op::GetVariable).push({"filters"}).act(op::GetMember).push({0}).act(op::GetMember)
        .push({"hideObject"}).act(op::GetMember).trace();
    Player p;
    p.loadMovie(squareMovie(s.bytes()));
    p.tick();
    // Reading back gives the blend mode as a string, the angle in degrees and hideObject as given.
    EXPECT_EQ(p.traceLines(), (QStringList{"multiply", "90", "true"}));
    const RenderList list = p.renderList();
    // The PushLayer command is where the script-set filters and blend mode reach the renderer.
    auto push = std::find_if(list.commands.begin(), list.commands.end(),
                             [](const RenderCommand &c) { return c.kind == RenderCommand::PushLayer; });
    ASSERT_NE(push, list.commands.end());
    EXPECT_EQ(push->blendMode, BlendMode::Multiply);
    ASSERT_EQ(push->filters.size(), 1u);
    const Filter &f = push->filters[0];
    EXPECT_EQ(f.type, Filter::DropShadow);
    EXPECT_DOUBLE_EQ(f.distance, 6);
    // 90 degrees from the script is stored as pi/2 radians.
    EXPECT_NEAR(f.angle, std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(f.colors.at(0).g, 255);
    // Alpha 0.5 becomes 128 of 255.
    EXPECT_EQ(f.colors.at(0).a, 128);
    EXPECT_DOUBLE_EQ(f.blurX, 2);
    EXPECT_DOUBLE_EQ(f.blurY, 3);
    // The quality argument 2 becomes the pass count.
    EXPECT_EQ(f.passes, 2);
    EXPECT_TRUE(f.knockout);
    // hideObject true is stored as compositeSource false.
    EXPECT_FALSE(f.compositeSource);
    EXPECT_FALSE(f.inner);
}

TEST(CompositingScripts, ScrollRectShowsAWindowOfTheClipAtItsOrigin)
{
    // Window (5, 0, 10, 10): the square's right half shows at x 20..25.
    Asm s;
    s.push({"a"}).act(op::GetVariable).push({"scrollRect"});
    // Window of x 5, y 0, width 10, height 10 in the clip's pixels.
    construct(s, "geom", "Rectangle", {5, 0, 10, 10});
    s.act(op::SetMember);
    // _width reads 10, and the window's x reads 5.
    s.push({"a"}).act(op::GetVariable).push({"_width"}).act(op::GetMember).trace();
    s.push({"a"}).act(op::GetVariable).push({"scrollRect"}).act(op::GetMember).push({"x"}).act(op::GetMember).trace();
    Player p;
    p.loadMovie(squareMovie(s.bytes()));
    p.tick();
    EXPECT_EQ(p.traceLines(), (QStringList{"10", "5"}));
    const QImage img = stage(p);
    auto red = [&](int x, int y) { return at(img, x, y) == 0xFFFF0000u; };
    // The square spans 20..30 px on the stage; its local columns 5..10 show at the clip's origin,
    // so 20..24 are red.
    EXPECT_TRUE(red(20, 22));
    EXPECT_TRUE(red(24, 22));
    EXPECT_FALSE(red(25, 22)); // the square's left half is scrolled out of the window
    EXPECT_FALSE(red(19, 22));
    // Row 31 is past the 10-pixel-high window that starts at row 20.
    EXPECT_FALSE(red(22, 31)); // below the window
}

TEST(CompositingScripts, OpaqueBackgroundFillsTheBoundsFromPlacementOrScript)
{
    for (const bool fromScript : {false, true}) {
        Asm s;
        if (fromScript) {
            // 0x0000FF as a number; it is read back as 255.
            s.push({"a"}).act(op::GetVariable).push({"opaqueBackground", 0x0000FF}).act(op::SetMember);
            s.push({"a"}).act(op::GetVariable).push({"opaqueBackground"}).act(op::GetMember).trace();
        }
        Player p;
        // Without a script the placement itself carries opaque blue.
        p.loadMovie(squareMovie(s.bytes(), fromScript ? std::nullopt : std::optional(Rgba{0, 0, 255, 255})));
        p.tick();
        if (fromScript)
            EXPECT_EQ(p.traceLines(), (QStringList{QString::number(0xFF)}));
        const RenderList list = p.renderList();
        // Either way the render list must hold a blue rect exactly covering the shape's bounds,
        // 0..200 twips.
        const bool hasRect = std::any_of(list.commands.begin(), list.commands.end(), [](const RenderCommand &c) {
            return c.kind == RenderCommand::DrawRect && c.color.b == 255 && c.rect == Rect{0, 200, 0, 200};
        });
        EXPECT_TRUE(hasRect) << fromScript;
    }
}

TEST(CompositingScripts, SetMaskShowsTheClipOnlyUnderItsMaskAndHidesTheMask)
{
    for (const bool masked : {true, false}) {
        Asm s;
        // Pushes "m" and an argument count of 1, then calls a.setMask; Pop drops the call's return
        // value.
        s.push({"m"}).act(op::GetVariable).push({1});
        s.push({"a"}).act(op::GetVariable).push({"setMask"}).act(op::CallMethod).act(op::Pop);
        if (!masked) // null takes the mask away again
            s.push({avm1test::null(), 1, "a"}).act(op::GetVariable).push({"setMask"}).act(op::CallMethod).act(op::Pop);
        Player p;
        p.loadMovie(squareMovie(s.bytes(), std::nullopt, true));
        p.tick();
        const QImage img = stage(p);
        // Row 22 is inside both squares: "a" spans 20..30 px and "m" 25..35 px.
        auto red = [&](int x) { return at(img, x, 22) == 0xFFFF0000u; };
        EXPECT_EQ(red(22), !masked) << masked; // "a" outside the mask
        EXPECT_TRUE(red(27)) << masked;        // "a" under the mask (or "m" itself)
        EXPECT_EQ(red(32), !masked) << masked; // the mask draws only when it masks nothing
    }
}
