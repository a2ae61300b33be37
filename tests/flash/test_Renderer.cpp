// Pixel checks of the renderer on shapes, texts and brackets built in code.
#include "Renderer.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

using namespace flash;

namespace {

// Every helper below takes whole pixels and multiplies by this, so shape records hold twips;
// render() then scales the stage by zoom / T to turn twips back into device pixels.
constexpr int T = 20; // twips per pixel

// Builds a style-change record that moves the pen and sets fill0, fill1 and line together, so each
// call replaces all three earlier style indexes. Index 0 leaves that side or the stroke empty, and
// index n picks the n-th entry of the shape's list (1-based), as rectShape's fill 1 shows.
ShapeRecord moveTo(int xPx, int yPx, uint32_t fill0, uint32_t fill1, uint32_t line = 0)
{
    ShapeRecord r;
    r.kind = ShapeRecord::StyleChange;
    r.hasMove = true;
    r.moveX = xPx * T;
    r.moveY = yPx * T;
    r.hasFill0 = r.hasFill1 = r.hasLine = true;
    r.fill0 = fill0;
    r.fill1 = fill1;
    r.line = line;
    return r;
}

// Straight edge relative to the current pen, given in pixels and stored in twips; consecutive
// edges add up from wherever the last record left the pen.
ShapeRecord lineBy(int dxPx, int dyPx)
{
    ShapeRecord r;
    r.kind = ShapeRecord::StraightEdge;
    r.dx = dxPx * T;
    r.dy = dyPx * T;
    return r;
}

// Quadratic edge: (cdx, cdy) is the control point relative to the pen, and (adx, ady) is the end
// point relative to that control point. For example, from (100, 60), curveBy(0, 40, -40, 0) has
// its control at (100, 100) and ends at (60, 100). All arguments are pixels, like the other
// helpers.
ShapeRecord curveBy(int cdx, int cdy, int adx, int ady)
{
    ShapeRecord r;
    r.kind = ShapeRecord::CurvedEdge;
    r.cdx = cdx * T;
    r.cdy = cdy * T;
    r.adx = adx * T;
    r.ady = ady * T;
    return r;
}

// Only the colour is set, so solid fills depend on FillStyle's default type painting that colour
// flat; every red or blue pixel asserted below rests on that.
FillStyle solid(Rgba c)
{
    FillStyle f;
    f.color = c;
    return f;
}

// A rectangle traced clockwise on screen, so its inside is on the right
// (fill1); with fill0 the same rectangle is traced the other way round.
void addRect(std::vector<ShapeRecord> &recs, int x, int y, int w, int h, uint32_t fill0,
             uint32_t fill1, bool clockwise = true)
{
    // Screen y grows downwards, so right, down, left, up is clockwise. addRect(r, 10, 10, 20, 20,
    // ...) visits (10,10), (30,10), (30,30), (10,30) and returns to the start.
    if (clockwise) {
        recs.push_back(moveTo(x, y, fill0, fill1));
        recs.push_back(lineBy(w, 0));
        recs.push_back(lineBy(0, h));
        recs.push_back(lineBy(-w, 0));
        recs.push_back(lineBy(0, -h));
    } else {
        // Counter-clockwise: down, right, up, left. The inside is now on the left of each edge,
        // which is why callers pass the fill as fill0 here.
        recs.push_back(moveTo(x, y, fill0, fill1));
        recs.push_back(lineBy(0, h));
        recs.push_back(lineBy(w, 0));
        recs.push_back(lineBy(0, -h));
        recs.push_back(lineBy(-w, 0));
    }
}

// One-fill shape: the fill is style 1 on the inner (right) side of a clockwise rectangle, and
// fill0 is 0, so nothing is painted outside it.
ShapeDef rectShape(int x, int y, int w, int h, const FillStyle &fill)
{
    ShapeDef s;
    s.fills = {fill};
    addRect(s.records, x, y, w, h, 0, 1);
    return s;
}

// Equal up to one unit per channel (rounding of moved coordinates).
bool nearlyEqual(QRgb a, QRgb b)
{
    // Tolerates a difference of at most one in each channel independently. Shifted or filtered
    // samples can round the other way, so exact equality would fail on correct output.
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
           std::abs(qBlue(a) - qBlue(b)) <= 1 && std::abs(qAlpha(a) - qAlpha(b)) <= 1;
}

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

// Sets only a, d, tx and ty; the other fields keep Matrix's defaults. It serves both as the stage
// matrix (1/T turns twips into pixels) and as fill and command matrices.
Matrix scaleMatrix(double s, double tx = 0, double ty = 0)
{
    Matrix m;
    m.a = m.d = s;
    m.tx = tx;
    m.ty = ty;
    return m;
}

// Stores a pointer to the shape, not a copy, so the shape must stay alive until the list has been
// rendered. Key 0 is the uncached case, as UncachedShapesAreNotKept checks.
RenderCommand drawCmd(const ShapeDef &shape, uint64_t key = 0)
{
    RenderCommand c;
    c.kind = RenderCommand::DrawShape;
    c.shape = &shape;
    c.cacheKey = key;
    return c;
}

// Push, pop and activate markers carry no geometry; only the kind, plus any blend mode or filters
// the caller adds, matters.
RenderCommand bracket(RenderCommand::Kind kind)
{
    RenderCommand c;
    c.kind = kind;
    return c;
}

class RendererTest : public ::testing::Test {
protected:
    // QImage's constructor leaves pixel data uninitialised, so every assertion of 0 outside the
    // drawn shapes relies on render() first filling the whole target with the list's background.
    // At zoom 2 the stage scale is 0.1, so a 20-pixel (400-twip) square becomes 40 device pixels.
    QImage render(const RenderList &list, double zoom = 1, int w = 120, int h = 120)
    {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        renderer.render(list, scaleMatrix(zoom / T), img);
        return img;
    }
    // The background defaults to fully transparent, which is why untouched pixels compare equal to
    // 0. Pointing at the fixture's movie lets bitmap fills and text resolve their ids through
    // movie.dictionary.
    RenderList listOf(std::vector<RenderCommand> cmds, Rgba bg = Rgba{0, 0, 0, 0})
    {
        RenderList l;
        l.commands = std::move(cmds);
        l.background = bg;
        l.movie = &movie;
        return l;
    }
    static int alpha(const QImage &img, int x, int y) { return qAlpha(img.pixel(x, y)); }

    // One renderer serves the whole test, so a quality set by setQuality and any cached shapes
    // carry over between successive render() calls.
    Renderer renderer;
    // Tests register bitmaps and fonts here by id before rendering.
    Movie movie;
};

// ------------------------------------------------------------------ geometry

struct ScaleCase {
    double zoom;
    // Inclusive pixel indices. The rectangle's far edges are exclusive, so at zoom 1 the square
    // 10..30 covers pixels 10 to 29.
    int first, last; // covered pixel range on both axes
};

class SolidSquare : public RendererTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SolidSquare, HitsExactlyTheExpectedPixels)
{
    // At zoom 2 the same square spans 20..60 device pixels, hence the range 20 to 59. The loop
    // also checks two pixels of margin, which must be exactly transparent, so any bleed or
    // anti-aliasing on these aligned edges fails.
    const ScaleCase c = GetParam();
    const ShapeDef s = rectShape(10, 10, 20, 20, solid(kRed));
    const QImage img = render(listOf({drawCmd(s)}), c.zoom);
    for (int y = c.first - 2; y <= c.last + 2; ++y) {
        for (int x = c.first - 2; x <= c.last + 2; ++x) {
            const bool inside = x >= c.first && x <= c.last && y >= c.first && y <= c.last;
            ASSERT_EQ(img.pixel(x, y), inside ? 0xffff0000u : 0u) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, SolidSquare,
                         ::testing::Values(ScaleCase{1, 10, 29}, ScaleCase{2, 20, 59}));

TEST_F(RendererTest, SharedEdgeTakesFill0OnItsLeftAndFill1OnItsRight)
{
    // Two squares drawn as Flash stores them: the middle edge once, going
    // down, with the left square (style 1) on its right... seen from the
    // edge's direction down the screen, its right side is the left square.
    ShapeDef s;
    s.fills = {solid(kRed), solid(kBlue)};
    auto &r = s.records;
    // Walking down the screen, the right-hand side is the smaller x, so fill1 (style 1, red) lands
    // on the left square and fill0 (style 2, blue) on the right square.
    r.push_back(moveTo(40, 10, 2, 1)); // middle edge, downwards
    r.push_back(lineBy(0, 40));
    // Bottom, left and top of the red square: (40,50) to (10,50) to (10,10) to (40,10), clockwise,
    // with red as fill1 and nothing outside.
    r.push_back(moveTo(40, 50, 0, 1)); // rest of the red square, clockwise
    r.push_back(lineBy(-30, 0));
    r.push_back(lineBy(0, -40));
    r.push_back(lineBy(30, 0));
    // Top, right and bottom of the blue square, (40,10) to (70,10) to (70,50) to (40,50), again
    // clockwise with blue as fill1.
    r.push_back(moveTo(40, 10, 0, 2)); // rest of the blue square, clockwise
    r.push_back(lineBy(30, 0));
    r.push_back(lineBy(0, 40));
    r.push_back(lineBy(-30, 0));
    const QImage img = render(listOf({drawCmd(s)}));
    EXPECT_EQ(img.pixel(20, 30), 0xffff0000u);
    EXPECT_EQ(img.pixel(60, 30), 0xff0000ffu);
    // No seam where the two fills meet.
    EXPECT_EQ(img.pixel(39, 30), 0xffff0000u);
    EXPECT_EQ(img.pixel(40, 30), 0xff0000ffu);
}

TEST_F(RendererTest, RingFromTwoContoursKeepsItsHole)
{
    struct Case {
        const char *name;
        bool innerClockwise;
        uint32_t inner0, inner1;
    };
    // The hole's edges carry the fill on the side facing the ring, whichever
    // way they run.
    const Case cases[] = {{"clockwise hole, fill0", true, 1, 0}, {"counter-clockwise hole, fill1", false, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDef s;
        s.fills = {solid(kRed)};
        addRect(s.records, 10, 10, 80, 80, 0, 1);
        addRect(s.records, 30, 30, 40, 40, c.inner0, c.inner1, c.innerClockwise);
        const QImage img = render(listOf({drawCmd(s)}));
        EXPECT_EQ(img.pixel(20, 50), 0xffff0000u);
        EXPECT_EQ(img.pixel(50, 20), 0xffff0000u);
        EXPECT_EQ(img.pixel(50, 50), 0u);
        // Pixel 31 lies just inside the hole (30..70) and pixel 29 just inside the ring, so the
        // boundary must fall exactly at x = 30.
        EXPECT_EQ(img.pixel(31, 50), 0u);
        EXPECT_EQ(img.pixel(29, 50), 0xffff0000u);
    }
}

TEST_F(RendererTest, QuadraticCurvesBulgeBeyondTheirChords)
{
    // Four quarter arcs around (60, 60) with radius 40 and their control
    // points at the corners of the bounding square: the curve passes through
    // (60 + 30, 60 + 30) on the diagonal, the chord only through (80, 80).
    ShapeDef s;
    s.fills = {solid(kRed)};
    s.records.push_back(moveTo(100, 60, 0, 1));
    // The four curves run right, bottom, left and top, i.e. clockwise on screen, so fill1 is the
    // inside. Each control point sits at a corner: (100,100), (20,100), (20,20), (100,20).
    s.records.push_back(curveBy(0, 40, -40, 0));
    s.records.push_back(curveBy(-40, 0, 0, -40));
    s.records.push_back(curveBy(0, -40, 40, 0));
    s.records.push_back(curveBy(40, 0, 0, 40));
    const QImage img = render(listOf({drawCmd(s)}));
    EXPECT_EQ(alpha(img, 60, 60), 255);
    // At t = 0.5 the first curve is at 0.25*P0 + 0.5*C + 0.25*P1 = (90, 90), while the chord
    // reaches only (80, 80); pixel 87 lies between them.
    EXPECT_EQ(alpha(img, 60 + 27, 60 + 27), 255); // beyond the chord, inside the curve
    EXPECT_EQ(alpha(img, 60 - 28, 60 - 28), 255);
    // Pixel 93 is past the curve's (90, 90) but still inside the corner control point at (100,
    // 100).
    EXPECT_EQ(alpha(img, 60 + 33, 60 + 33), 0); // inside the control square only
    // The rightmost point of the outline is x = 100, so pixel 99 is nearly fully covered; the
    // margin allows for anti-aliasing of the curve there.
    EXPECT_GE(alpha(img, 99, 60), 235);
    EXPECT_EQ(alpha(img, 101, 60), 0);
}

// ------------------------------------------------------------------ paints

FillStyle blackToWhite(FillStyle::Type type, Gradient::Spread spread, double widthPx, double cx)
{
    // Shifting by cx * T centres the gradient square on x = cx. With widthPx 100 and cx 50, ratio
    // 0 lies at x = 0 and ratio 255 at x = 100, and nothing is set on y.
    FillStyle f;
    f.type = type;
    f.gradient.spread = spread;
    f.gradient.records = {{0, Rgba{0, 0, 0, 255}}, {255, kWhite}};
    // The gradient square spans 32768 twips; scale it to widthPx pixels.
    f.matrix = scaleMatrix(widthPx * T / 32768.0, cx * T, 0);
    return f;
}

struct SpreadCase {
    Gradient::Spread spread;
    int x;
    // Expected red channel at pixel x, row 10.
    int expected;
};

class LinearGradient : public RendererTest, public ::testing::WithParamInterface<SpreadCase> {};

// Pixel centres sit at x + 0.5, so under Pad, x = 25 reads 25.5 * 2.55 ≈ 65 and x = 99 reads about
// 254. Repeat restarts every 100 pixels, so x = 125 reads like 25. Reflect mirrors the second
// period, so x = 125 reads about 255 - 65 = 190.
TEST_P(LinearGradient, ValuesAlongTheGradient)
{
    const SpreadCase c = GetParam();
    // Gradient over x = 0..100, shape over 0..200.
    const ShapeDef s = rectShape(0, 0, 200, 20, blackToWhite(FillStyle::LinearGradient, c.spread, 100, 50));
    const QImage img = render(listOf({drawCmd(s)}), 1, 200, 20);
    // A tolerance of four allows for the renderer's rounding of ratio positions.
    EXPECT_NEAR(qRed(img.pixel(c.x, 10)), c.expected, 4) << "x=" << c.x;
    EXPECT_EQ(alpha(img, c.x, 10), 255);
}

INSTANTIATE_TEST_SUITE_P(
    Spreads, LinearGradient,
    ::testing::Values(SpreadCase{Gradient::Pad, 0, 1}, SpreadCase{Gradient::Pad, 25, 65},
                      SpreadCase{Gradient::Pad, 50, 129}, SpreadCase{Gradient::Pad, 99, 254},
                      SpreadCase{Gradient::Pad, 150, 255}, SpreadCase{Gradient::Pad, 190, 255},
                      SpreadCase{Gradient::Repeat, 125, 65}, SpreadCase{Gradient::Repeat, 150, 129},
                      SpreadCase{Gradient::Reflect, 125, 190}, SpreadCase{Gradient::Reflect, 175, 64}));

// Stops out of order or with equal ratios, as some files carry them: a
// position takes the first stop in file order whose ratio reaches it.
struct StopsCase {
    const char *name;
    // Kept in file order; the renderer must not sort them.
    std::vector<GradientRecord> stops;
    int ratio;     // where along the gradient (0..255) to look
    Rgba expected; // ignoring one unit of rounding
};

class GradientStops : public RendererTest, public ::testing::WithParamInterface<StopsCase> {};

// All three channels and alpha are compared, so a wrong pick between neighbouring stops shows up
// even where the red channels happen to agree.
TEST_P(GradientStops, PickTheFirstStopThatReaches)
{
    const StopsCase &c = GetParam();
    FillStyle f;
    f.type = FillStyle::LinearGradient;
    f.gradient.records = c.stops;
    // One pixel per ratio step: the gradient square spans x = 0..255, so
    // the centre of pixel r - 1 lies half a step below ratio r, and a linear
    // gradient takes the entry at or above its position.
    f.matrix = scaleMatrix(255.0 * T / 32768.0, 127.5 * T, 0);
    const ShapeDef s = rectShape(0, 0, 256, 4, f);
    const QImage img = render(listOf({drawCmd(s)}), 1, 256, 4);
    // Row 2 is inside the four-row strip; only x matters for a linear gradient.
    const QRgb px = img.pixel(c.ratio - 1, 2);
    EXPECT_TRUE(nearlyEqual(px, qRgba(c.expected.r, c.expected.g, c.expected.b, c.expected.a)))
        << c.name << ": got " << std::hex << px;
}

const Rgba kGreen{0, 255, 0, 255};
const Rgba kYellow{255, 255, 0, 255};

// Worked cases: at ratio 60 red mixes into green 60 percent, giving (102, 153, 0). At 125 blue
// (stored at 50) blends into yellow (200) half way, (125 - 50) / 150 = 0.5, giving 128 grey. At
// 230 no stop reaches, and the last stop in file order (green) is used rather than the one with
// the highest ratio.
INSTANTIATE_TEST_SUITE_P(
    Cases, GradientStops,
    ::testing::Values(
        // 0 red, 100 green, 50 blue, 200 yellow: the blue stop never reaches
        // first past 100, so 100..200 mixes blue (by its stored ratio 50)
        // into yellow, and below 100 red runs into green.
        StopsCase{"out of order, early", {{0, kRed}, {100, kGreen}, {50, kBlue}, {200, kYellow}}, 60,
                  Rgba{102, 153, 0, 255}},
        StopsCase{"out of order, late", {{0, kRed}, {100, kGreen}, {50, kBlue}, {200, kYellow}}, 125,
                  Rgba{128, 128, 128, 255}},
        StopsCase{"out of order, past the last", {{0, kRed}, {200, kBlue}, {150, kGreen}}, 230, kGreen},
        // Equal ratios become one-step stripes; the first of them keeps one
        // step past its ratio.
        StopsCase{"equal ratios, first", {{0, kRed}, {100, kGreen}, {100, kBlue}, {100, kYellow}}, 101, kGreen},
        StopsCase{"equal ratios, second", {{0, kRed}, {100, kGreen}, {100, kBlue}, {100, kYellow}}, 102, kBlue},
        StopsCase{"equal ratios, last", {{0, kRed}, {100, kGreen}, {100, kBlue}, {100, kYellow}}, 150, kYellow},
        StopsCase{"equal ratios at the end", {{0, kRed}, {255, kGreen}, {255, kBlue}}, 255, kGreen}));

// A pixel takes its gradient colour at its first coverage sample: the
// centre without anti-aliasing, a quarter pixel in at 2x2, an eighth at 4x4.
struct SamplePointCase {
    Quality quality;
    // Ratio 0 lies at this x in pixels; positions left of it are padded with black.
    double startPx; // where ratio 0 lies along x
    bool black;     // what pixel 10 shows
};

class GradientSamplePoint : public RendererTest, public ::testing::WithParamInterface<SamplePointCase> {};

TEST_P(GradientSamplePoint, HardStepFallsWhereTheFirstSampleLies)
{
    const SamplePointCase c = GetParam();
    // Quality changes only where coverage is sampled; the gradient itself is the same in every
    // case.
    renderer.setQuality(c.quality);
    FillStyle f;
    f.type = FillStyle::LinearGradient;
    // With stops at ratios 0 and 1, a one-pixel-per-step gradient flips from black to white over a
    // single step, so the sample position decides the colour.
    f.gradient.records = {{0, Rgba{0, 0, 0, 255}}, {1, kWhite}}; // black only at ratio 0
    f.matrix = scaleMatrix(255.0 * T / 32768.0, (c.startPx + 127.5) * T, 0); // a pixel a step
    const ShapeDef s = rectShape(0, 0, 40, 4, f);
    const QImage img = render(listOf({drawCmd(s)}), 1, 40, 4);
    // Pixel 10's first sample lies at 10.5 for Low, 10.25 for Medium and 10.125 for High. Black
    // means that sample falls before startPx: High at 10.125 < 10.2 is black, Medium at 10.25 >
    // 10.2 is white, Medium at 10.25 < 10.3 is black, and Low at 10.5 > 10.3 is white.
    EXPECT_EQ(qRed(img.pixel(10, 2)), c.black ? 0 : 255) << "start " << c.startPx;
    EXPECT_EQ(qRed(img.pixel(12, 2)), 255);
}

INSTANTIATE_TEST_SUITE_P(Qualities, GradientSamplePoint,
                         ::testing::Values(SamplePointCase{Quality::High, 10.2, true},
                                           SamplePointCase{Quality::Medium, 10.2, false},
                                           SamplePointCase{Quality::Medium, 10.3, true},
                                           SamplePointCase{Quality::Low, 10.3, false}));

TEST_F(RendererTest, RadialGradientRunsFromCentreToRim)
{
    FillStyle f = blackToWhite(FillStyle::RadialGradient, Gradient::Pad, 100, 50);
    // Centres the radial gradient vertically as well; the 100-pixel square gives a radius of 50
    // around (50, 50).
    f.matrix.ty = 50 * T;
    const ShapeDef s = rectShape(0, 0, 100, 100, f);
    const QImage img = render(listOf({drawCmd(s)}), 1, 100, 100);
    EXPECT_LE(qRed(img.pixel(50, 50)), 6);
    // Pixel 75 is 25.5 pixels from the centre, about half the radius, so red is about half of 255.
    EXPECT_NEAR(qRed(img.pixel(75, 50)), 128, 6); // half way out
    EXPECT_NEAR(qRed(img.pixel(50, 25)), 128, 6);
    // Corner (2, 2) is about 68 pixels from the centre, past the radius, so Pad holds the last
    // stop.
    EXPECT_EQ(qRed(img.pixel(2, 2)), 255);        // beyond the rim: padded
}

TEST_F(RendererTest, FocalPointMovesTheGradientStart)
{
    FillStyle f = blackToWhite(FillStyle::FocalRadialGradient, Gradient::Pad, 100, 50);
    f.matrix.ty = 50 * T;
    // focalPoint scales along the gradient's x axis from the centre towards the rim: 0.5 of the
    // 50-pixel radius moves the focus from x = 50 to x = 75.
    f.gradient.focalPoint = 0.5; // focus at (75, 50)
    const ShapeDef s = rectShape(0, 0, 100, 100, f);
    const QImage img = render(listOf({drawCmd(s)}), 1, 100, 100);
    EXPECT_LE(qRed(img.pixel(75, 50)), 10);
    // Half way from the focus to the rim on either side.
    EXPECT_NEAR(qRed(img.pixel(87, 50)), 128, 12);
    // The rim is 25 pixels to the right of the focus and 75 to the left, so the halfway points sit
    // at 87.5 and 37.5, which are not symmetric about the focus.
    EXPECT_NEAR(qRed(img.pixel(37, 50)), 128, 12);
}

struct BitmapCase {
    FillStyle::Type type;
    int x, y;
    QRgb expected;
};

class BitmapFill : public RendererTest, public ::testing::WithParamInterface<BitmapCase> {};

TEST_P(BitmapFill, ClampsOrRepeats)
{
    const BitmapCase c = GetParam();
    QImage bits(2, 2, QImage::Format_ARGB32_Premultiplied);
    // Red top-left, green top-right, blue bottom-left, white bottom-right; the expected values
    // below are read off these four.
    bits.setPixel(0, 0, 0xffff0000);
    bits.setPixel(1, 0, 0xff00ff00);
    bits.setPixel(0, 1, 0xff0000ff);
    bits.setPixel(1, 1, 0xffffffff);
    auto ch = std::make_shared<CharacterDef>();
    ch->kind = CharacterDef::Bitmap;
    ch->id = 7;
    ch->bitmap = std::make_shared<BitmapDef>();
    ch->bitmap->image = bits;
    // The fill finds the bitmap only through this dictionary entry, keyed by the same id as
    // bitmapId.
    movie.dictionary[7] = ch;

    FillStyle f;
    f.type = c.type;
    f.bitmapId = 7;
    f.matrix = scaleMatrix(5 * T); // one bitmap pixel = 5 device pixels
    const ShapeDef s = rectShape(0, 0, 40, 40, f);
    const QImage img = render(listOf({drawCmd(s)}), 1, 40, 40);
    // At 5 pixels per bitmap pixel the bitmap covers 0..10. Pixel 32 lies past its right edge, so
    // a clipped fill clamps to the last column (green) and a repeating fill wraps 32 to 2.
    EXPECT_TRUE(nearlyEqual(img.pixel(c.x, c.y), c.expected))
        << c.x << "," << c.y << ": " << std::hex << img.pixel(c.x, c.y);
}

// Smoothed worked case: pixel 9's centre at 9.5 maps to bitmap x 1.9, between green's centre at
// 1.5 and the wrapped red centre at 2.5, so about 60 percent green and 40 percent red gives (101,
// 153, 0). y = 2.5 maps to 0.5, the middle of row 0, so nothing is blended vertically.
INSTANTIATE_TEST_SUITE_P(
    Modes, BitmapFill,
    ::testing::Values(BitmapCase{FillStyle::NonSmoothedClippedBitmap, 2, 2, 0xffff0000},
                      BitmapCase{FillStyle::NonSmoothedClippedBitmap, 7, 2, 0xff00ff00},
                      BitmapCase{FillStyle::NonSmoothedClippedBitmap, 2, 7, 0xff0000ff},
                      // Clipped fills stretch their edge pixels outwards.
                      BitmapCase{FillStyle::NonSmoothedClippedBitmap, 32, 2, 0xff00ff00},
                      BitmapCase{FillStyle::NonSmoothedClippedBitmap, 32, 32, 0xffffffff},
                      BitmapCase{FillStyle::NonSmoothedRepeatingBitmap, 12, 2, 0xffff0000},
                      BitmapCase{FillStyle::NonSmoothedRepeatingBitmap, 12, 17, 0xff0000ff},
                      BitmapCase{FillStyle::NonSmoothedRepeatingBitmap, 37, 37, 0xffffffff},
                      // Smoothed: the middle of a bitmap pixel keeps its colour;
                      // at the seam a repeating fill blends into the next copy.
                      BitmapCase{FillStyle::ClippedBitmap, 2, 2, 0xffff0000},
                      BitmapCase{FillStyle::ClippedBitmap, 9, 2, 0xff00ff00},
                      BitmapCase{FillStyle::RepeatingBitmap, 9, 2, qRgb(101, 153, 0)}));

TEST_F(RendererTest, SmoothedBitmapBlendsBetweenPixels)
{
    QImage bits(2, 1, QImage::Format_ARGB32_Premultiplied);
    bits.setPixel(0, 0, 0xff000000);
    bits.setPixel(1, 0, 0xffffffff);
    auto ch = std::make_shared<CharacterDef>();
    ch->kind = CharacterDef::Bitmap;
    ch->bitmap = std::make_shared<BitmapDef>();
    ch->bitmap->image = bits;
    // Looked up by its dictionary key 3.
    movie.dictionary[3] = ch;
    FillStyle f;
    f.type = FillStyle::ClippedBitmap;
    f.bitmapId = 3;
    // Each bitmap pixel spans 20 device pixels, so black covers 0..20 and white 20..40. Pixel 20's
    // centre maps to bitmap x 1.025, between the two texel centres, giving about half grey.
    f.matrix = scaleMatrix(20 * T);
    const ShapeDef s = rectShape(0, 0, 40, 20, f);
    const QImage img = render(listOf({drawCmd(s)}), 1, 40, 20);
    EXPECT_NEAR(qRed(img.pixel(20, 10)), 128, 10);
    // Low quality drops anti-aliasing, not the filtering the fill asks for.
    renderer.setQuality(Quality::Low);
    const QImage low = render(listOf({drawCmd(s)}), 1, 40, 20);
    EXPECT_NEAR(qRed(low.pixel(20, 10)), 128, 10);
    // A non-smoothed fill stays sharp at any quality.
    ShapeDef sharp = s;
    sharp.fills[0].type = FillStyle::NonSmoothedClippedBitmap;
    for (Quality q : {Quality::Low, Quality::High}) {
        renderer.setQuality(q);
        const QImage img2 = render(listOf({drawCmd(sharp)}), 1, 40, 20);
        EXPECT_TRUE(qRed(img2.pixel(20, 10)) == 0 || qRed(img2.pixel(20, 10)) == 255);
    }
}

// ------------------------------------------------------------------ lines

struct LineCase {
    uint16_t widthTwips;
    double zoom;
    // Summed alpha down one column; the tolerance of 0.15 allows partial pixels at both edges.
    double expectedPixels; // stroke thickness on the device
};

class LineWidth : public RendererTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineWidth, CoversItsWidthWithAHairlineMinimum)
{
    const LineCase c = GetParam();
    ShapeDef s;
    LineStyle ls;
    ls.width = c.widthTwips;
    ls.color = kRed;
    // Without caps the line covers exactly x 5..45 (times zoom), so the sampled column at 25 *
    // zoom sees only the stroke's thickness.
    ls.startCap = ls.endCap = LineStyle::NoCap;
    s.lines = {ls};
    // Fill0 and fill1 are 0 and the line is style 1, so only the stroke is drawn.
    s.records.push_back(moveTo(5, 20, 0, 0, 1));
    s.records.push_back(lineBy(40, 0));
    const QImage img = render(listOf({drawCmd(s)}), c.zoom, 200, 200);
    const int x = int(25 * c.zoom);
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        sum += alpha(img, x, y) / 255.0;
    EXPECT_NEAR(sum, c.expectedPixels, 0.15);
}

// 120 twips is 6 pixels; 40 twips at zoom 2 is 4. A width of 1 or 0 twips, and 10 twips (half a
// pixel) at zoom 1, are raised to the one-pixel minimum, while 10 twips at zoom 4 gives a full 2
// pixels.
INSTANTIATE_TEST_SUITE_P(Widths, LineWidth,
                         ::testing::Values(LineCase{120, 1, 6}, LineCase{40, 2, 4},
                                           LineCase{1, 1, 1}, LineCase{0, 1, 1},
                                           LineCase{10, 4, 2}, LineCase{10, 1, 1}));

TEST_F(RendererTest, NonScalingStrokeKeepsItsWidth)
{
    ShapeDef s;
    LineStyle ls;
    ls.width = 40; // 2 px
    ls.color = kRed;
    ls.startCap = LineStyle::NoCap;
    // Both flags are set, so the object's scale in either direction may not widen the stroke.
    ls.noHScale = ls.noVScale = true;
    s.lines = {ls};
    s.records.push_back(moveTo(1, 5, 0, 0, 1));
    s.records.push_back(lineBy(10, 0));
    RenderCommand c = drawCmd(s);
    c.matrix = scaleMatrix(4); // the object is scaled, the stage is not
    // The line runs from x 1..11 scaled by 4, i.e. 4..44 pixels, so column 20 is mid-line; without
    // the flags the stroke would be four times as thick.
    const QImage img = render(listOf({c}), 1, 60, 40);
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        sum += alpha(img, 20, y) / 255.0;
    EXPECT_NEAR(sum, 2, 0.15);
}

TEST_F(RendererTest, StrokeDrawsAboveFillsOfItsGroup)
{
    ShapeDef s = rectShape(10, 10, 40, 40, solid(kBlue));
    LineStyle ls;
    ls.width = 200; // 10 px
    ls.color = kRed;
    s.lines = {ls};
    s.records[0].line = 1;
    const QImage img = render(listOf({drawCmd(s)}));
    // The 10-pixel stroke is centred on the edge at x = 10 and covers 5..15, so pixel 12 is inside
    // the fill but still shows the stroke, and pixel 7 is outside the fill.
    EXPECT_EQ(img.pixel(12, 30), 0xffff0000u); // stroke over the fill
    EXPECT_EQ(img.pixel(30, 30), 0xff0000ffu);
    EXPECT_EQ(img.pixel(7, 30), 0xffff0000u);  // stroke outside the fill
}

TEST_F(RendererTest, NewStylesDrawAboveEarlierGroups)
{
    ShapeDef s;
    s.fills = {solid(kRed)};
    addRect(s.records, 10, 10, 40, 40, 0, 1);
    ShapeRecord change = moveTo(30, 30, 0, 1);
    // The new style lists replace the old ones, so fill1 = 1 in this record names the blue fill,
    // not the earlier red one.
    change.hasNewStyles = true;
    change.newFills = {solid(kBlue)};
    s.records.push_back(change);
    s.records.push_back(lineBy(40, 0));
    s.records.push_back(lineBy(0, 40));
    s.records.push_back(lineBy(-40, 0));
    s.records.push_back(lineBy(0, -40));
    const QImage img = render(listOf({drawCmd(s)}));
    EXPECT_EQ(img.pixel(20, 20), 0xffff0000u);
    // The blue square spans 30..70 and overlaps red at 30..50; the group added later must cover
    // the earlier one.
    EXPECT_EQ(img.pixel(40, 40), 0xff0000ffu); // overlap: the later group wins
    EXPECT_EQ(img.pixel(60, 60), 0xff0000ffu);
}

// ------------------------------------------------------------------ colour, quality

TEST_F(RendererTest, ColorTransformChangesFillColours)
{
    const ShapeDef s = rectShape(10, 10, 20, 20, solid(kRed));
    RenderCommand c = drawCmd(s);
    // rMul 0 removes red, gAdd 255 raises green to full, and aMul 0.5 halves alpha. Stored
    // premultiplied, green becomes 255 * 0.5 ≈ 128 alongside alpha 128.
    c.colorTransform.rMul = 0;
    c.colorTransform.gAdd = 255;
    c.colorTransform.aMul = 0.5;
    const QImage img = render(listOf({c}));
    const QRgb p = img.pixel(20, 20); // premultiplied, as stored
    EXPECT_NEAR(qAlpha(p), 128, 1);
    EXPECT_EQ(qRed(p), 0);
    EXPECT_NEAR(qGreen(p), 128, 1);
    EXPECT_EQ(qBlue(p), 0);
}

TEST_F(RendererTest, ColorTransformAppliesToGradients)
{
    const ShapeDef s = rectShape(0, 0, 100, 20, blackToWhite(FillStyle::LinearGradient, Gradient::Pad, 100, 50));
    RenderCommand c = drawCmd(s);
    // Pixel 1 lies at the black end of a gradient over 0..100, so after adding 255 to red it reads
    // pure red with almost no green.
    c.colorTransform.rAdd = 255; // black end turns red
    const QImage img = render(listOf({c}), 1, 100, 20);
    EXPECT_EQ(qRed(img.pixel(1, 10)), 255);
    EXPECT_LE(qGreen(img.pixel(1, 10)), 6);
}

struct QualityCase {
    Quality quality;
    bool expectPartial;
};

class QualityEdges : public RendererTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(QualityEdges, PartialCoverageOnlyWhenAntiAliased)
{
    const QualityCase c = GetParam();
    renderer.setQuality(c.quality);
    // Corners at (10,10), (100,47) and (10,97): two slanted edges, so anti-aliasing must produce
    // partial pixels along them, while the area, far above 1000 pixels, proves the shape was drawn
    // at all.
    ShapeDef s; // a slanted triangle
    s.fills = {solid(kRed)};
    s.records.push_back(moveTo(10, 10, 0, 1));
    s.records.push_back(lineBy(90, 37));
    s.records.push_back(lineBy(-90, 50));
    s.records.push_back(lineBy(0, -87));
    const QImage img = render(listOf({drawCmd(s)}));
    int partial = 0, full = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int a = alpha(img, x, y);
            partial += a > 0 && a < 255;
            full += a == 255;
        }
    EXPECT_GT(full, 1000);
    if (c.expectPartial)
        EXPECT_GT(partial, 100);
    else
        EXPECT_EQ(partial, 0);
}

INSTANTIATE_TEST_SUITE_P(Qualities, QualityEdges,
                         ::testing::Values(QualityCase{Quality::Low, false},
                                           QualityCase{Quality::Medium, true},
                                           QualityCase{Quality::High, true}));

TEST_F(RendererTest, HighQualityGradesEdgesFinerThanMedium)
{
    ShapeDef s; // nearly horizontal edge: coverage grades vertically
    s.fills = {solid(kRed)};
    s.records.push_back(moveTo(0, 40, 0, 1));
    // The top edge rises only 3 pixels over 120, so rows 38..44 step through many coverage levels.
    // A finer sample grid yields more distinct alpha values there.
    s.records.push_back(lineBy(120, 3));
    s.records.push_back(lineBy(0, 60));
    s.records.push_back(lineBy(-120, 0));
    s.records.push_back(lineBy(0, -63));
    auto levels = [&](Quality q) {
        renderer.setQuality(q);
        const QImage img = render(listOf({drawCmd(s)}));
        std::set<int> seen;
        for (int y = 38; y < 45; ++y)
            for (int x = 0; x < 120; ++x)
                seen.insert(alpha(img, x, y));
        // The count includes the 0 and 255 levels, so the comparison measures the number of
        // intermediate steps.
        return seen.size();
    };
    EXPECT_GT(levels(Quality::High), levels(Quality::Medium));
}

// ------------------------------------------------------------------ masks, layers

TEST_F(RendererTest, MaskClipsWhatItCovers)
{
    const ShapeDef mask = rectShape(0, 0, 50, 120, solid(kBlue));
    const ShapeDef content = rectShape(0, 0, 120, 120, solid(kRed));
    const ShapeDef after = rectShape(0, 100, 120, 20, solid(kWhite));
    // The mask is drawn between PushMask and ActivateMask, the content is clipped until
    // DeactivateMask, and the mask is drawn again before PopMask. The mask shape's own blue must
    // never appear in the output.
    const QImage img = render(listOf({bracket(RenderCommand::PushMask), drawCmd(mask),
                                      bracket(RenderCommand::ActivateMask), drawCmd(content),
                                      bracket(RenderCommand::DeactivateMask), drawCmd(mask),
                                      bracket(RenderCommand::PopMask), drawCmd(after)}));
    EXPECT_EQ(img.pixel(25, 50), 0xffff0000u); // content inside the mask, not the mask's blue
    // The mask spans x 0..50, so pixel 49 is inside it and pixel 50 is clipped.
    EXPECT_EQ(img.pixel(49, 50), 0xffff0000u);
    EXPECT_EQ(img.pixel(50, 50), 0u);
    EXPECT_EQ(img.pixel(90, 50), 0u);
    // The white strip at y 100..120 comes after PopMask, so the clip ends with that bracket.
    EXPECT_EQ(img.pixel(90, 110), 0xffffffffu); // drawn after the mask: unclipped
}

TEST_F(RendererTest, NestedMasksIntersect)
{
    const ShapeDef left = rectShape(0, 0, 60, 120, solid(kBlue));
    const ShapeDef top = rectShape(0, 0, 120, 60, solid(kBlue));
    const ShapeDef content = rectShape(0, 0, 120, 120, solid(kRed));
    const ShapeDef laterContent = rectShape(0, 0, 120, 120, solid(kWhite));
    // The outer mask keeps x < 60 and the inner one y < 60, so the content survives only where
    // both overlap: the top-left quadrant.
    const QImage img = render(listOf(
        {bracket(RenderCommand::PushMask), drawCmd(left), bracket(RenderCommand::ActivateMask),
         bracket(RenderCommand::PushMask), drawCmd(top), bracket(RenderCommand::ActivateMask),
         drawCmd(content), bracket(RenderCommand::DeactivateMask), bracket(RenderCommand::PopMask),
         bracket(RenderCommand::DeactivateMask), bracket(RenderCommand::PopMask)}));
    EXPECT_EQ(img.pixel(30, 30), 0xffff0000u);
    EXPECT_EQ(img.pixel(30, 90), 0u);
    EXPECT_EQ(img.pixel(90, 30), 0u);
    EXPECT_EQ(img.pixel(90, 90), 0u);

    // After the inner mask ends, only the outer one clips.
    const QImage img2 = render(listOf(
        {bracket(RenderCommand::PushMask), drawCmd(left), bracket(RenderCommand::ActivateMask),
         bracket(RenderCommand::PushMask), drawCmd(top), bracket(RenderCommand::ActivateMask),
         drawCmd(content), bracket(RenderCommand::DeactivateMask), bracket(RenderCommand::PopMask),
         drawCmd(laterContent), bracket(RenderCommand::DeactivateMask), bracket(RenderCommand::PopMask)}));
    // After the inner PopMask only the left mask (x < 60) still clips, so the white content shows
    // at the bottom left but not at the bottom right.
    EXPECT_EQ(img2.pixel(30, 90), 0xffffffffu);
    EXPECT_EQ(img2.pixel(90, 90), 0u);
}

TEST_F(RendererTest, LayerAlphaAppliesToTheGroupAsAWhole)
{
    const ShapeDef a = rectShape(10, 10, 40, 40, solid(kRed));
    const ShapeDef b = rectShape(30, 30, 40, 40, solid(kRed));
    RenderCommand push = bracket(RenderCommand::PushLayer);
    push.blendMode = BlendMode::Layer;
    push.colorTransform.aMul = 0.5;
    // The background is opaque white, so the faded layer becomes a visible pink and can be
    // measured.
    const QImage img = render(listOf({push, drawCmd(a), drawCmd(b), bracket(RenderCommand::PopLayer)},
                                     kWhite));
    // Overlap and single cover look the same: the group is faded, not each shape.
    EXPECT_EQ(img.pixel(40, 40), img.pixel(20, 20));
    // Red at half alpha over white gives green ≈ 255 * 0.5 = 127.
    EXPECT_NEAR(qGreen(img.pixel(20, 20)), 127, 2);
    EXPECT_EQ(img.pixel(100, 100), 0xffffffffu);
}

struct BlendCase {
    BlendMode mode;
    Rgba src;
    Rgba dst;
    Rgba expected;
};

class LayerBlend : public RendererTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(LayerBlend, CombinesWithWhatIsBeneath)
{
    const BlendCase c = GetParam();
    // The under layer covers 0..40, and the blended square only 0..20, so pixel 10 is blended and
    // pixel 30 shows the destination alone.
    const ShapeDef under = rectShape(0, 0, 40, 40, solid(c.dst));
    const ShapeDef over = rectShape(0, 0, 20, 40, solid(c.src));
    RenderCommand push = bracket(RenderCommand::PushLayer);
    push.blendMode = c.mode;
    const QImage img = render(listOf({drawCmd(under), push, drawCmd(over), bracket(RenderCommand::PopLayer)}),
                              1, 40, 40);
    const QRgb p = img.pixel(10, 10);
    EXPECT_NEAR(qRed(p), c.expected.r, 2);
    EXPECT_NEAR(qGreen(p), c.expected.g, 2);
    EXPECT_NEAR(qBlue(p), c.expected.b, 2);
    // qRgb sets alpha to 255, so the untouched pixel must match the opaque destination exactly.
    EXPECT_EQ(img.pixel(30, 10), qRgb(c.dst.r, c.dst.g, c.dst.b)); // beside the layer: untouched
}

// Per channel: Multiply is s*d/255, Screen 255 - (255-s)(255-d)/255 (128 with 128 gives 192), Add
// clamps 300 to 255, Subtract is d - s clamped at 0, Difference is |d - s|, and Darken and Lighten
// take the minimum and maximum. Invert gives 255 - d and ignores the source colour.
INSTANTIATE_TEST_SUITE_P(
    Modes, LayerBlend,
    ::testing::Values(
        BlendCase{BlendMode::Multiply, {128, 255, 255, 255}, {255, 128, 0, 255}, {128, 128, 0, 255}},
        BlendCase{BlendMode::Screen, {128, 0, 0, 255}, {128, 0, 255, 255}, {192, 0, 255, 255}},
        BlendCase{BlendMode::Add, {100, 100, 100, 255}, {200, 50, 0, 255}, {255, 150, 100, 255}},
        BlendCase{BlendMode::Subtract, {100, 100, 100, 255}, {200, 50, 0, 255}, {100, 0, 0, 255}},
        BlendCase{BlendMode::Difference, {100, 100, 100, 255}, {200, 50, 0, 255}, {100, 50, 100, 255}},
        BlendCase{BlendMode::Darken, {100, 100, 100, 255}, {200, 50, 0, 255}, {100, 50, 0, 255}},
        BlendCase{BlendMode::Lighten, {100, 100, 100, 255}, {200, 50, 0, 255}, {200, 100, 100, 255}},
        BlendCase{BlendMode::Invert, {1, 2, 3, 255}, {200, 50, 0, 255}, {55, 205, 255, 255}}));

// ------------------------------------------------------------------ filters

class LayerFilter : public RendererTest {
protected:
    // A red square 40..80 drawn in a layer with the given filter.
    QImage withFilter(const Filter &f)
    {
        // No blend mode is set; only the filter distinguishes this layer.
        RenderCommand push = bracket(RenderCommand::PushLayer);
        push.filters = {f};
        return render(listOf({push, drawCmd(square), bracket(RenderCommand::PopLayer)}));
    }
    // Drawn in every filter test; it spans pixels 40..80 on both axes.
    ShapeDef square = rectShape(40, 40, 40, 40, solid(kRed));
};

TEST_F(LayerFilter, BlurSpreadsEdgesOutwards)
{
    Filter f;
    f.type = Filter::Blur;
    f.blurX = f.blurY = 10;
    const QImage img = withFilter(f);
    // Pixel 37 lies three pixels outside the square's left edge at x = 40, and pixel 41 one pixel
    // inside it; the blur must both spread past the edge and soften it from within.
    EXPECT_GT(alpha(img, 37, 60), 0); // outside the square, reached by the blur
    EXPECT_LT(alpha(img, 41, 60), 255);
    EXPECT_EQ(alpha(img, 60, 60), 255);
    EXPECT_EQ(alpha(img, 20, 60), 0);
}

TEST_F(LayerFilter, ColorMatrixMixesChannels)
{
    Filter f;
    f.type = Filter::ColorMatrix;
    // Four rows of five: the first row takes the output red from input blue and the third takes
    // the output blue from input red, while green and alpha pass through, so the red square turns
    // blue.
    f.matrix = {0, 0, 1, 0, 0, /**/ 0, 1, 0, 0, 0, /**/ 1, 0, 0, 0, 0, /**/ 0, 0, 0, 1, 0};
    const QImage img = withFilter(f);
    EXPECT_EQ(img.pixel(60, 60), 0xff0000ffu);
    EXPECT_EQ(img.pixel(20, 60), 0u);
}

TEST_F(LayerFilter, DropShadowFallsBesideTheShape)
{
    Filter f;
    f.type = Filter::DropShadow;
    f.colors = {Rgba{0, 0, 0, 255}};
    f.distance = 10;
    f.angle = 0; // to the right
    const QImage img = withFilter(f);
    EXPECT_EQ(img.pixel(60, 60), 0xffff0000u); // the shape stays on top
    // A distance of 10 to the right places the shadow at 50..90, so pixel 85 shows only shadow,
    // while pixel 60 still shows the shape drawn above it.
    EXPECT_EQ(img.pixel(85, 60), 0xff000000u); // its shadow to the right
    EXPECT_EQ(img.pixel(35, 60), 0u);          // none to the left
}

// ------------------------------------------------------------------ text

class TextTest : public RendererTest {
protected:
    void SetUp() override
    {
        // One glyph: a square filling the em above the baseline.
        auto font = std::make_shared<FontDef>();
        // Glyph coordinates are in em units of 1024; a text height of 20 pixels scales them by 20
        // / 1024.
        font->emSquare = 1024;
        std::vector<ShapeRecord> glyph;
        ShapeRecord m;
        m.kind = ShapeRecord::StyleChange;
        m.hasMove = true;
        m.moveX = 0;
        // Negative y is above the baseline, so the glyph covers the em square directly above it:
        // (0, -1024) to (1024, 0), traced clockwise with fill1.
        m.moveY = -1024;
        m.hasFill1 = true;
        m.fill1 = 1;
        glyph.push_back(m);
        for (auto [dx, dy] : {std::pair{1024, 0}, {0, 1024}, {-1024, 0}, {0, -1024}}) {
            ShapeRecord e;
            e.kind = ShapeRecord::StraightEdge;
            e.dx = dx;
            e.dy = dy;
            glyph.push_back(e);
        }
        font->glyphs = {glyph};
        // Maps the character 'A' to glyph 0, which lets edit text turn a string into glyphs;
        // static text uses glyph indices directly.
        font->codes = {'A'};
        // 1536 units is 1.5 em, i.e. 30 pixels at a 20-pixel height.
        font->advances = {1536};
        font->ascent = 1024;
        auto ch = std::make_shared<CharacterDef>();
        ch->kind = CharacterDef::Font;
        ch->font = font;
        movie.dictionary[2] = ch;
    }
};

TEST_F(TextTest, StaticTextPlacesGlyphsFromRecords)
{
    StaticTextDef text;
    TextRecord rec;
    rec.fontId = 2;
    rec.color = kBlue;
    rec.xOffset = 10 * T;
    rec.yOffset = 40 * T; // baseline
    rec.height = 20 * T;  // em = 20 px
    // Each entry is a glyph index with its advance: two copies of glyph 0, 30 pixels apart, so the
    // second starts at 40.
    rec.glyphs = {{0, 30 * T}, {0, 30 * T}};
    text.records = {rec};
    RenderCommand c;
    c.kind = RenderCommand::DrawStaticText;
    c.staticText = &text;
    const QImage img = render(listOf({c}));
    EXPECT_EQ(img.pixel(15, 30), 0xff0000ffu); // first glyph: 10..30 x 20..40
    EXPECT_EQ(img.pixel(29, 21), 0xff0000ffu);
    // Each glyph is 20 pixels wide on a 30-pixel advance, leaving a 10-pixel gap at 30..40.
    EXPECT_EQ(img.pixel(35, 30), 0u);          // the gap: advance 30, glyph 20 wide
    EXPECT_EQ(img.pixel(45, 30), 0xff0000ffu); // second glyph at 40..60
    EXPECT_EQ(img.pixel(15, 45), 0u);          // below the baseline
}

TEST_F(TextTest, EditTextWithOutlinesUsesTheFontAndClipsToBounds)
{
    EditTextDef et;
    // The pixel checks show a field 60 pixels wide and 30 high from the origin.
    et.bounds = {0, 60 * T, 0, 30 * T};
    et.fontId = 2;
    et.fontHeight = 20 * T;
    et.useOutlines = true;
    et.color = kRed;
    RenderCommand c;
    c.kind = RenderCommand::DrawEditText;
    c.editText = &et;
    c.text = QStringLiteral("AAAA"); // 4 glyphs of 30 px advance: wider than the field
    const QImage img = render(listOf({c}));
    // Glyphs start after the 2 px gutter, baseline at 2 + ascent (20 px).
    EXPECT_EQ(img.pixel(10, 15), 0xffff0000u);
    EXPECT_EQ(img.pixel(40, 15), 0xffff0000u);
    // The third glyph would start at x = 62, past the field's right edge at 60, so every pixel
    // from 60 on must stay clear.
    for (int x = 60; x < 120; ++x)
        ASSERT_EQ(alpha(img, x, 15), 0) << x;
}

TEST_F(TextTest, EditTextWithDeviceFontDrawsInsideItsBounds)
{
    EditTextDef et;
    et.bounds = {10 * T, 70 * T, 10 * T, 40 * T};
    et.fontHeight = 16 * T;
    et.color = Rgba{0, 0, 0, 255};
    RenderCommand c;
    c.kind = RenderCommand::DrawEditText;
    c.editText = &et;
    // At 16 pixels, twenty wide letters far overflow the 60-pixel field, so the check proves
    // clipping. Only counts of inked pixels are checked, as the exact glyph shapes depend on the
    // device font.
    c.text = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
    const QImage img = render(listOf({c}));
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool in = x >= 10 && x < 70 && y >= 10 && y < 40;
            (in ? inside : outside) += alpha(img, x, y) > 0;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

struct FrameCase {
    const char *name;
    // Set values override the tag; unset ones fall back to the tag's border flag, which controls
    // both border and background, as the checks below show.
    std::optional<bool> border, background;
    Rgba borderColor, backgroundColor;
    bool tagBorder;
};

class EditTextFrame : public RendererTest, public ::testing::WithParamInterface<FrameCase> {};

// A field at 10..20 px: the background fills exactly its pixels, the border
// is one pixel on its left and top edge and just outside its right and
// bottom edge, without the bottom-right corner pixel.
TEST_P(EditTextFrame, SitsOnWholePixels)
{
    const FrameCase &c = GetParam();
    EditTextDef et;
    et.bounds = {0, 10 * T, 0, 10 * T};
    et.border = c.tagBorder;
    RenderCommand cmd;
    cmd.kind = RenderCommand::DrawEditText;
    cmd.editText = &et;
    // Shifts the 0..10 field to 10..20 device pixels.
    cmd.matrix = scaleMatrix(1, 10 * T, 10 * T);
    cmd.editBorder = c.border;
    cmd.editBackground = c.background;
    cmd.editBorderColor = c.borderColor;
    cmd.editBackgroundColor = c.backgroundColor;
    // Both qualities must give identical pixels, so the frame is never anti-aliased.
    for (Quality q : {Quality::Low, Quality::High}) {
        renderer.setQuality(q);
        const QImage img = render(listOf({cmd}), 1, 40, 40);
        const bool border = c.border.value_or(c.tagBorder);
        const bool background = c.background.value_or(c.tagBorder);
        // Colours are compared fully opaque, whatever alpha they were given.
        const QRgb bc = qRgba(c.borderColor.r, c.borderColor.g, c.borderColor.b, 255);
        const QRgb fc = qRgba(c.backgroundColor.r, c.backgroundColor.g, c.backgroundColor.b, 255);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                // The top row and left column include pixel 20 at their far ends, while the right
                // column and bottom row stop at 19, so the corner (20, 20) belongs to neither and
                // stays empty.
                const bool onBorder = ((y == 10 && x >= 10 && x <= 20) || (x == 10 && y >= 10 && y <= 20) ||
                                       (x == 20 && y >= 10 && y < 20) || (y == 20 && x >= 10 && x < 20));
                const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
                QRgb want = 0;
                if (border && onBorder)
                    want = bc;
                else if (background && inside)
                    want = fc;
                ASSERT_EQ(img.pixel(x, y), want) << c.name << " at " << x << "," << y;
            }
        }
    }
}

// "background only" shows the overrides beating a tag that asks for both; "coloured border only"
// and "both coloured" turn on what the tag leaves off.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTextFrame,
    ::testing::Values(FrameCase{"from the tag", std::nullopt, std::nullopt, Rgba{0, 0, 0, 255},
                                Rgba{255, 255, 255, 255}, true},
                      FrameCase{"none", std::nullopt, std::nullopt, Rgba{0, 0, 0, 255},
                                Rgba{255, 255, 255, 255}, false},
                      FrameCase{"background only", false, true, Rgba{0, 0, 0, 255}, kYellow, true},
                      FrameCase{"coloured border only", true, false, kRed, kWhite, false},
                      FrameCase{"both coloured", true, true, kBlue, kGreen, false}));

TEST_F(RendererTest, NonZeroWindingFillsOverlapsOfOneFill)
{
    // Two overlapping squares of the same fill, both traced clockwise: even-odd
    // leaves their overlap empty, non-zero fills it.
    ShapeDef s;
    s.fills = {solid(kRed)};
    addRect(s.records, 10, 10, 20, 20, 0, 1);
    addRect(s.records, 20, 20, 20, 20, 0, 1);
    const QImage evenOdd = render(listOf({drawCmd(s)}), 1, 50, 50);
    EXPECT_EQ(alpha(evenOdd, 25, 25), 0);
    EXPECT_EQ(alpha(evenOdd, 15, 15), 255);
    // Only the flag changes. The command's cache key is 0, so nothing cached from the first render
    // can be reused.
    s.nonZeroWinding = true;
    const QImage nonZero = render(listOf({drawCmd(s)}), 1, 50, 50);
    EXPECT_EQ(nonZero.pixel(25, 25), 0xffff0000u);
    EXPECT_EQ(nonZero.pixel(15, 15), 0xffff0000u);
    EXPECT_EQ(nonZero.pixel(35, 35), 0xffff0000u);
}

TEST_F(RendererTest, StretchedShapeStrokesAtItsNarrowerScale)
{
    ShapeDef s;
    LineStyle ls;
    ls.width = 40; // 2 px unscaled
    ls.color = kRed;
    ls.startCap = ls.endCap = LineStyle::NoCap;
    s.lines = {ls};
    s.records.push_back(moveTo(2, 5, 0, 0, 1));
    s.records.push_back(lineBy(20, 0));
    RenderCommand c = drawCmd(s);
    // Only a is changed from the command's default matrix. The line spans x 2..22 pixels stretched
    // to 8..88, so column 40 is mid-line and well clear of its ends.
    c.matrix.a = 4; // stretched four times across, once down: 2 px, not 5
    const QImage img = render(listOf({c}), 1, 100, 20);
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        sum += alpha(img, 40, y) / 255.0;
    EXPECT_NEAR(sum, 2, 0.15);
}

// ------------------------------------------------------------------ caching

TEST_F(RendererTest, CachedShapeDrawsTheSameEveryTime)
{
    ShapeDef s;
    // Radius 40 centred at x = 60, and made vertical-centred at y = 60 on the next line, so the
    // gradient fills the circle that the curves trace.
    s.fills = {blackToWhite(FillStyle::RadialGradient, Gradient::Pad, 80, 60)};
    s.fills[0].matrix.ty = 60 * T;
    s.records.push_back(moveTo(100, 60, 0, 1));
    s.records.push_back(curveBy(0, 40, -40, 0));
    s.records.push_back(curveBy(-40, 0, 0, -40));
    s.records.push_back(curveBy(0, -40, 40, 0));
    s.records.push_back(curveBy(40, 0, 0, 40));
    const RenderList list = listOf({drawCmd(s, 42)});
    const QImage first = render(list);
    // A non-zero key makes the renderer keep the shape: exactly one entry after the first draw,
    // and no new entry on the second draw with the same key.
    EXPECT_EQ(renderer.cachedShapeCount(), 1u);
    const QImage second = render(list);
    EXPECT_EQ(first, second);
    EXPECT_EQ(renderer.cachedShapeCount(), 1u);

    // Moved by whole pixels, the cached geometry gives the same pixels moved.
    RenderCommand moved = drawCmd(s, 42);
    moved.matrix.tx = 7 * T;
    moved.matrix.ty = 3 * T;
    // A larger target, so the shifted circle still fits; the cached geometry is reused even though
    // the translation differs.
    const QImage shifted = render(listOf({moved}), 1, 140, 140);
    for (int y = 20; y < 100; y += 7)
        for (int x = 20; x < 100; x += 5)
            ASSERT_TRUE(nearlyEqual(shifted.pixel(x + 7, y + 3), first.pixel(x, y))) << x << "," << y;

    renderer.clearCache();
    EXPECT_EQ(renderer.cachedShapeCount(), 0u);
    // After clearing, the shape is rebuilt from its records and must match the first image
    // exactly.
    EXPECT_EQ(render(list), first);
}

TEST_F(RendererTest, UncachedShapesAreNotKept)
{
    const ShapeDef s = rectShape(10, 10, 20, 20, solid(kRed));
    render(listOf({drawCmd(s, 0)}));
    EXPECT_EQ(renderer.cachedShapeCount(), 0u);
}

TEST_F(RendererTest, DirectBitmapIsScaledByItsMatrix)
{
    QImage bits(4, 4, QImage::Format_ARGB32_Premultiplied);
    bits.fill(0xff00ff00);
    RenderCommand c;
    c.kind = RenderCommand::DrawBitmap;
    c.bitmap = &bits;
    c.smoothing = false;
    // Scale 2 with an offset of 10 pixels. The expected 8-pixel extent (10..17) shows that a
    // directly drawn bitmap counts each of its pixels as one stage pixel before its matrix, unlike
    // bitmap fills, whose matrices are in twips.
    c.matrix = scaleMatrix(2, 10 * T, 10 * T);
    const QImage img = render(listOf({c}));
    EXPECT_EQ(img.pixel(10, 10), 0xff00ff00u);
    EXPECT_EQ(img.pixel(17, 17), 0xff00ff00u);
    EXPECT_EQ(img.pixel(18, 17), 0u);
    EXPECT_EQ(img.pixel(9, 10), 0u);
}

TEST_F(RendererTest, UnbalancedBracketsStillReachTheTarget)
{
    const ShapeDef s = rectShape(10, 10, 20, 20, solid(kRed));
    RenderCommand push = bracket(RenderCommand::PushLayer);
    push.blendMode = BlendMode::Layer;
    // A layer pushed but never popped must still reach the target with its content.
    const QImage img = render(listOf({push, drawCmd(s)}));
    EXPECT_EQ(img.pixel(20, 20), 0xffff0000u);
    const QImage popsOnly = render(listOf({bracket(RenderCommand::PopMask), bracket(RenderCommand::PopLayer),
                                           drawCmd(s)}));
    EXPECT_EQ(popsOnly.pixel(20, 20), 0xffff0000u);
}

TEST_F(RendererTest, BrokenGeometryDrawsNothingAndSurvives)
{
    ShapeDef badStyle = rectShape(10, 10, 20, 20, solid(kRed));
    // The shape lists one fill, so index 9 points at nothing and must be skipped.
    badStyle.records[0].fill1 = 9; // no such fill style
    // Coordinates of ±50 million pixels are ±1e9 twips, still within int range once multiplied by
    // T.
    ShapeDef huge = rectShape(-50000000, -50000000, 100000000, 100000000, solid(kBlue));
    RenderCommand nanMatrix = drawCmd(badStyle);
    nanMatrix.matrix.a = std::nan("");
    RenderCommand flat = drawCmd(huge);
    flat.matrix.a = 0; // squeezed to nothing
    const QImage img = render(listOf({drawCmd(badStyle), nanMatrix, flat}));
    // Every third pixel on each axis is checked, enough to catch any of the three commands drawing
    // a square of 20 or more pixels.
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            ASSERT_EQ(img.pixel(x, y), 0u);
    // A shape far larger than the target just covers it.
    const QImage big = render(listOf({drawCmd(huge)}));
    // The opposite corners of the target are both blue, so a shape vastly bigger than the target,
    // with no matrix change, still covers every pixel.
    EXPECT_EQ(big.pixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(big.pixel(119, 119), 0xff0000ffu);
}

TEST_F(RendererTest, BackgroundFillsTheTarget)
{
    // An empty command list still has to paint the opaque background over the whole target.
    const QImage img = render(listOf({}, Rgba{10, 20, 30, 255}));
    EXPECT_EQ(img.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(img.pixel(119, 119), qRgb(10, 20, 30));
}

// ------------------------------------------------------------------ drawing only what changed

FillStyle diagonalGradient()
{
    FillStyle f;
    f.type = FillStyle::LinearGradient;
    // Its colours vary over the frame, so the background is not one flat colour that could mask a
    // wrongly drawn band.
    f.gradient.records = {{0, Rgba{200, 40, 10, 255}}, {255, Rgba{10, 60, 220, 255}}};
    f.matrix = {0.3, 0.3, -0.3, 0.3, 100 * T, 150 * T};
    return f;
}

// A 200x300 frame, drawn in bands of 64 rows: rows 0-63 are band 0, 64-127
// band 1, and so on.
class RenderChanges : public RendererTest {
protected:
    RenderChanges()
    {
        // Key 1, covering the whole 200x300 frame and so every band.
        background = rectShape(0, 0, 200, 300, diagonalGradient());
        // Rows 10..30, inside band 0.
        small = rectShape(10, 10, 20, 20, solid(kRed));
        // Rows 140..170, inside band 2.
        other = rectShape(20, 140, 30, 30, solid(kBlue));
        picture.fill(qRgb(0, 200, 0));
        RenderCommand bitmap;
        bitmap.kind = RenderCommand::DrawBitmap;
        bitmap.bitmap = &picture;
        // Scale 1 maps the 16x16 picture to 16 pixels at (100, 200), rows 200..215, inside band 3.
        bitmap.matrix = scaleMatrix(1, 100 * T, 200 * T);
        // The commands point at these members and at picture, so later edits to picture's pixels
        // reach the next step.
        base = {drawCmd(background, 1), drawCmd(small, 2), drawCmd(other, 3), bitmap};
    }

    // Draws the list into the kept frame, checks the frame against a whole
    // render of the list by a fresh renderer, and returns what was drawn.
    QRegion step(const std::vector<RenderCommand> &cmds, Rgba bg = kWhite)
    {
        const RenderList list = listOf(cmds, bg);
        // Draws into frame in place and returns the region it repainted. The fresh renderer below
        // has no kept frame, so its full render is the reference.
        const QRegion drawn = renderer.renderChanges(list, scaleMatrix(1.0 / T), frame);
        Renderer fresh;
        QImage whole(frame.size(), QImage::Format_ARGB32_Premultiplied);
        fresh.render(list, scaleMatrix(1.0 / T), whole);
        EXPECT_TRUE(frame == whole) << "the frame differs from a whole render";
        return drawn;
    }
    static QRegion bands(std::initializer_list<int> indexes)
    {
        QRegion r;
        for (int b : indexes)
            r += QRect(0, 64 * b, 200, std::min(64, 300 - 64 * b));
        return r;
    }

    // Kept across steps: renderChanges compares against what it last drew here.
    QImage frame{200, 300, QImage::Format_ARGB32_Premultiplied};
    QImage picture{16, 16, QImage::Format_ARGB32_Premultiplied};
    ShapeDef background, small, other;
    std::vector<RenderCommand> base;
};

TEST_F(RenderChanges, AnUnchangedFrameDrawsNothing)
{
    // With no kept frame, the first step repaints everything.
    EXPECT_EQ(step(base), QRegion(frame.rect()));
    const Renderer::Counters before = renderer.counters();
    EXPECT_GT(before.fills, 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(step(base).isEmpty());
    // Besides the empty regions, the counters prove no band was drawn, no pixel written and no
    // fill run on the unchanged frames.
    EXPECT_EQ(renderer.counters().bands, before.bands);
    EXPECT_EQ(renderer.counters().pixels, before.pixels);
    EXPECT_EQ(renderer.counters().fills, before.fills);
}

TEST_F(RenderChanges, DrawsOnlyTheBandsAChangeTouches)
{
    struct Case {
        const char *what;
        std::function<void(std::vector<RenderCommand> &, QImage &)> change;
        QRegion expected;
    };
    const std::vector<Case> cases = {
        {"moved within its band", [](auto &c, QImage &) { c[1].matrix.ty = 15 * T; }, bands({0})},
        {"moved to another band", [](auto &c, QImage &) { c[1].matrix.ty = 200 * T; }, bands({0, 3})},
        {"coloured", [](auto &c, QImage &) { c[2].colorTransform.rMul = 0.5; }, bands({2})},
        {"raised above what it overlaps",
         [](auto &c, QImage &) {
             // Moves the blue square to x 15..45, rows 12..42, over the red one; the swap below
             // changes their drawing order, so both its old band 2 and its new band 0 change.
             c[2].matrix.tx = -5 * T;
             c[2].matrix.ty = -128 * T;
             std::swap(c[1], c[2]);
         },
         bands({0, 2})},
        {"removed", [](auto &c, QImage &) { c.erase(c.begin() + 2); }, bands({2})},
        {"bitmap pixels changed", [](auto &, QImage &p) { p.setPixel(3, 3, qRgb(255, 255, 0)); }, bands({3})},
        {"the background under everything", [](auto &c, QImage &) { c[0].colorTransform.gAdd = 20; },
         bands({0, 1, 2, 3, 4})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the picture, which an earlier case may have changed, before taking a fresh full
        // frame.
        picture.fill(qRgb(0, 200, 0));
        renderer.forgetFrame();
        EXPECT_EQ(step(base), QRegion(frame.rect()));
        std::vector<RenderCommand> changed = base;
        c.change(changed, picture);
        const uint64_t pixels = renderer.counters().pixels;
        const QRegion drawn = step(changed);
        EXPECT_EQ(drawn, c.expected);
        uint64_t area = 0;
        for (const QRect &r : drawn)
            area += uint64_t(r.width()) * uint64_t(r.height());
        // The pixel counter must grow by exactly the area of the returned region, so no band is
        // drawn beyond what was reported.
        EXPECT_EQ(renderer.counters().pixels - pixels, area);
        EXPECT_TRUE(step(changed).isEmpty()) << "nothing changed since";
    }
}

TEST_F(RenderChanges, AnythingElseDrawsTheWholeFrame)
{
    step(base);
    // The renderer must notice that the kept frame's pixels no longer match what it drew and
    // repaint everything.
    frame.setPixel(5, 5, 0xff123456u); // someone drew on the frame
    EXPECT_EQ(step(base), QRegion(frame.rect()));
    EXPECT_EQ(step(base, Rgba{0, 0, 0, 255}), QRegion(frame.rect())); // another background
    renderer.setQuality(Quality::Medium);
    // Called directly rather than through step(), with the same background as the previous step,
    // so the quality change alone forces the full repaint.
    const QRegion afterQuality = renderer.renderChanges(listOf(base, Rgba{0, 0, 0, 255}), scaleMatrix(1.0 / T), frame);
    EXPECT_EQ(afterQuality, QRegion(frame.rect()));
    renderer.setQuality(Quality::High);
    // A filtered layer is drawn in one pass: a change anywhere draws it all.
    std::vector<RenderCommand> filtered = base;
    RenderCommand push = bracket(RenderCommand::PushLayer);
    push.filters.push_back(Filter{});
    push.filters.back().blurX = push.filters.back().blurY = 4;
    // The push goes in before the blue square and the pop after it, giving [background, small,
    // push, blue, pop, bitmap].
    filtered.insert(filtered.begin() + 2, push);
    filtered.insert(filtered.begin() + 4, bracket(RenderCommand::PopLayer));
    step(filtered);
    // Index 3 is the blue square inside the filtered layer; moving it by 30 rows must repaint the
    // whole frame, not just its bands.
    filtered[3].matrix.ty = 30 * T;
    EXPECT_EQ(step(filtered), QRegion(frame.rect()));
}

} // namespace
