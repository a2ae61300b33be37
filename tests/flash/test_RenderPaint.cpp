// Pixel checks of how the renderer paints: strokes under uneven scaling,
// shrunk smoothed bitmaps, edit text frames on the pixel grid and glyph
// advances, filtered objects on whole pixels, gradient tables and focal
// gradient rings.
#include "RenderPaint.h"
#include "Renderer.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace flash;

namespace {

constexpr int T = 20; // twips per pixel

const Rgba kRed{255, 0, 0, 255};
const Rgba kMagenta{255, 0, 255, 255};

ShapeRecord moveTo(int x, int y, uint32_t fill1, uint32_t line)
{
    ShapeRecord r;
    r.kind = ShapeRecord::StyleChange;
    r.hasMove = r.hasFill0 = r.hasFill1 = r.hasLine = true;
    r.moveX = x;
    r.moveY = y;
    r.fill1 = fill1;
    r.line = line;
    return r;
}

ShapeRecord lineBy(int dx, int dy)
{
    ShapeRecord r;
    r.kind = ShapeRecord::StraightEdge;
    r.dx = dx;
    r.dy = dy;
    return r;
}

Matrix matrix(double a, double b, double c, double d, double tx, double ty)
{
    Matrix m;
    m.a = a;
    m.b = b;
    m.c = c;
    m.d = d;
    m.tx = tx;
    m.ty = ty;
    return m;
}

class PaintTest : public ::testing::Test {
protected:
    QImage render(std::vector<RenderCommand> cmds, int w, int h)
    {
        RenderList list;
        list.commands = std::move(cmds);
        list.movie = &movie;
        list.background = Rgba{0, 0, 0, 0};
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        Matrix toPixels;
        toPixels.a = toPixels.d = 1.0 / T;
        renderer.render(list, toPixels, img);
        return img;
    }
    // Coverage summed across row y from x0 to x1 (exclusive), in pixels.
    static double rowCoverage(const QImage &img, int y, int x0, int x1)
    {
        double sum = 0;
        for (int x = x0; x < x1; ++x)
            sum += qAlpha(img.pixel(x, y)) / 255.0;
        return sum;
    }
    static double columnCoverage(const QImage &img, int x, int y0, int y1)
    {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            sum += qAlpha(img.pixel(x, y)) / 255.0;
        return sum;
    }

    Renderer renderer;
    Movie movie;
};

// ------------------------------------------------------------------ strokes

struct StretchCase {
    const char *name;
    bool noScale;
    double horizontalLine; // thickness of the horizontal line, pixels
    double verticalLine;   // thickness of the vertical line, pixels
};

class StretchedStroke : public PaintTest, public ::testing::WithParamInterface<StretchCase> {};

// A 2 px stroke along a horizontal and a vertical line, the shape stretched
// four times across: the stroke stretches with the shape, so the vertical
// line comes out four times as thick as the horizontal one. An unscaled
// stroke keeps its width where the shape is squeezed most (here: not at
// all, so the horizontal line stays 2 px).
TEST_P(StretchedStroke, StretchesWithTheShape)
{
    const StretchCase &c = GetParam();
    ShapeDef s;
    LineStyle ls;
    ls.width = 2 * T;
    ls.color = kRed;
    ls.startCap = ls.endCap = LineStyle::NoCap;
    ls.noHScale = ls.noVScale = c.noScale;
    s.lines = {ls};
    s.records.push_back(moveTo(2 * T, 10 * T, 0, 1)); // horizontal, y = 10
    s.records.push_back(lineBy(20 * T, 0));
    s.records.push_back(moveTo(15 * T, 20 * T, 0, 1)); // vertical, x = 15
    s.records.push_back(lineBy(0, 15 * T));
    RenderCommand cmd;
    cmd.kind = RenderCommand::DrawShape;
    cmd.shape = &s;
    cmd.matrix = matrix(4, 0, 0, 1, 0, 0);
    const QImage img = render({cmd}, 120, 40);
    EXPECT_NEAR(columnCoverage(img, 30, 0, 18), c.horizontalLine, 0.1) << c.name;
    EXPECT_NEAR(rowCoverage(img, 28, 40, 80), c.verticalLine, 0.1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, StretchedStroke,
                         ::testing::Values(StretchCase{"scaled", false, 2, 8},
                                           StretchCase{"unscaled", true, 2, 8}));

TEST_F(PaintTest, UnscaledStrokeKeepsItsWidthWhereTheShapeIsSqueezed)
{
    // Squeezed to half its height: the scaled stroke halves there, the
    // unscaled one keeps its 2 px and so doubles along the other axis.
    ShapeDef s;
    LineStyle ls;
    ls.width = 2 * T;
    ls.color = kRed;
    ls.startCap = ls.endCap = LineStyle::NoCap;
    s.lines = {ls};
    s.records.push_back(moveTo(2 * T, 10 * T, 0, 1));
    s.records.push_back(lineBy(20 * T, 0));
    s.records.push_back(moveTo(10 * T, 20 * T, 0, 1));
    s.records.push_back(lineBy(0, 30 * T));
    RenderCommand cmd;
    cmd.kind = RenderCommand::DrawShape;
    cmd.shape = &s;
    cmd.matrix = matrix(1, 0, 0, 0.5, 0, 0);
    QImage img = render({cmd}, 40, 40);
    EXPECT_NEAR(columnCoverage(img, 5, 0, 9), 1.0, 0.1);
    EXPECT_NEAR(rowCoverage(img, 15, 0, 20), 2.0, 0.1);
    s.lines[0].noHScale = s.lines[0].noVScale = true;
    img = render({cmd}, 40, 40);
    EXPECT_NEAR(columnCoverage(img, 5, 0, 9), 2.0, 0.1);
    EXPECT_NEAR(rowCoverage(img, 15, 0, 20), 4.0, 0.1);
}

// ------------------------------------------------------------------ bitmaps

// A checkerboard of single pixels drawn at a third of its size: sampling it
// point by point (even smoothed, as the samples fall on pixel centres) gives
// black and white stripes; a smoothed shrunk bitmap must average instead.
TEST_F(PaintTest, ShrunkSmoothedBitmapAveragesItsPixels)
{
    QImage checker(96, 96, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    RenderCommand cmd;
    cmd.kind = RenderCommand::DrawBitmap;
    cmd.bitmap = &checker;
    cmd.smoothing = true;
    cmd.matrix = matrix(1.0 / 3, 0, 0, 1.0 / 3, 0, 0);
    const QImage img = render({cmd}, 40, 40);
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x)
            ASSERT_NEAR(qRed(img.pixel(x, y)), 128, 24) << x << "," << y;

    // Unsmoothed, it stays a point sample: only black and white.
    cmd.smoothing = false;
    const QImage sharp = render({cmd}, 40, 40);
    for (int x = 2; x < 30; ++x) {
        const int r = qRed(sharp.pixel(x, 10));
        ASSERT_TRUE(r == 0 || r == 255) << x;
    }
}

TEST_F(PaintTest, RepeatedBitmapWrapsAcrossTheSeamAtAnyOffset)
{
    // A 4x1 bitmap red, red, blue, blue repeated at 1:1 from -1000 px: the
    // pattern keeps its period far from the origin.
    QImage tile(4, 1, QImage::Format_ARGB32_Premultiplied);
    tile.setPixel(0, 0, 0xffff0000u);
    tile.setPixel(1, 0, 0xffff0000u);
    tile.setPixel(2, 0, 0xff0000ffu);
    tile.setPixel(3, 0, 0xff0000ffu);
    auto ch = std::make_shared<CharacterDef>();
    ch->kind = CharacterDef::Bitmap;
    ch->bitmap = std::make_shared<BitmapDef>();
    ch->bitmap->image = tile;
    movie.dictionary[7] = ch;
    for (auto type : {FillStyle::NonSmoothedRepeatingBitmap, FillStyle::RepeatingBitmap}) {
        FillStyle f;
        f.type = type;
        f.bitmapId = 7;
        f.matrix = matrix(T, 0, 0, T, -1000 * T, 0);
        ShapeDef s;
        s.fills = {f};
        s.records.push_back(moveTo(0, 0, 1, 0));
        for (auto [dx, dy] : {std::pair{40 * T, 0}, {0, 4 * T}, {-40 * T, 0}, {0, -4 * T}})
            s.records.push_back(lineBy(dx, dy));
        RenderCommand cmd;
        cmd.kind = RenderCommand::DrawShape;
        cmd.shape = &s;
        const QImage img = render({cmd}, 40, 4);
        // Pixel x shows texel (x + 1000) mod 4: 0 and 1 red, 2 and 3 blue
        // (smoothing blends only across the texel borders).
        for (int x = 0; x < 40; x += 4) {
            EXPECT_EQ(img.pixel(x, 2), 0xffff0000u) << int(type) << " at " << x;
            EXPECT_EQ(img.pixel(x + 3, 2), 0xff0000ffu) << int(type) << " at " << x + 3;
        }
    }
}

// ------------------------------------------------------------------ edit text frames

struct FrameSnapCase {
    const char *name;
    Matrix matrix; // field of 10x10 px at the origin, stage twips
    int left, top, right, bottom; // border columns and rows
};

class EditFrameSnap : public PaintTest, public ::testing::WithParamInterface<FrameSnapCase> {};

TEST_P(EditFrameSnap, BorderLandsOnTheExpectedPixels)
{
    const FrameSnapCase &c = GetParam();
    EditTextDef et;
    et.bounds = {0, 10 * T, 0, 10 * T};
    RenderCommand cmd;
    cmd.kind = RenderCommand::DrawEditText;
    cmd.editText = &et;
    cmd.matrix = c.matrix;
    cmd.editBorder = true;
    cmd.editBackground = false;
    cmd.editBorderColor = kMagenta;
    const QImage img = render({cmd}, 50, 50);
    const int midY = (c.top + c.bottom) / 2, midX = (c.left + c.right) / 2;
    // Crisp one-pixel lines: full colour on the border, nothing beside it.
    EXPECT_EQ(img.pixel(c.left, midY), 0xffff00ffu) << c.name;
    EXPECT_EQ(img.pixel(c.left - 1, midY), 0u) << c.name;
    EXPECT_EQ(img.pixel(c.left + 1, midY), 0u) << c.name;
    EXPECT_EQ(img.pixel(c.right, midY), 0xffff00ffu) << c.name;
    EXPECT_EQ(img.pixel(c.right + 1, midY), 0u) << c.name;
    EXPECT_EQ(img.pixel(c.right - 1, midY), 0u) << c.name;
    EXPECT_EQ(img.pixel(midX, c.top), 0xffff00ffu) << c.name;
    EXPECT_EQ(img.pixel(midX, c.top - 1), 0u) << c.name;
    EXPECT_EQ(img.pixel(midX, c.bottom), 0xffff00ffu) << c.name;
    EXPECT_EQ(img.pixel(midX, c.bottom + 1), 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditFrameSnap,
    ::testing::Values(
        FrameSnapCase{"whole pixels", matrix(1, 0, 0, 1, 10 * T, 10 * T), 10, 10, 20, 20},
        // Half a pixel goes down, not up.
        FrameSnapCase{"half pixels", matrix(1, 0, 0, 1, 210, 210), 10, 10, 20, 20},
        // The size is rounded on its own: 10 px scaled 1.37 is 14 px wide,
        // wherever the field starts (14.4 + 13.7 would round to 28).
        FrameSnapCase{"scaled", matrix(1.37, 0, 0, 1.37, 288, 288), 14, 14, 28, 28},
        // A rotation that moves no corner by half a pixel stays upright.
        FrameSnapCase{"slightly rotated", matrix(std::cos(0.003), std::sin(0.003), -std::sin(0.003),
                                                 std::cos(0.003), 10 * T, 10 * T),
                      10, 10, 20, 20}));

// ------------------------------------------------------------------ glyph advances

TEST_F(PaintTest, GlyphAdvancesAreUnsigned)
{
    // A square glyph with an advance of 34000 em units, which a signed
    // reading turns into -31536: the second glyph must land to the right.
    auto font = std::make_shared<FontDef>();
    font->emSquare = 1024;
    std::vector<ShapeRecord> glyph;
    glyph.push_back(moveTo(0, -1024, 1, 0));
    for (auto [dx, dy] : {std::pair{1024, 0}, {0, 1024}, {-1024, 0}, {0, -1024}})
        glyph.push_back(lineBy(dx, dy));
    font->glyphs = {glyph};
    font->codes = {'A'};
    font->advances = {int16_t(uint16_t(34000))};
    font->ascent = 1024;
    auto ch = std::make_shared<CharacterDef>();
    ch->kind = CharacterDef::Font;
    ch->font = font;
    movie.dictionary[2] = ch;

    EditTextDef et;
    et.bounds = {0, 400 * T, 0, 20 * T};
    et.fontId = 2;
    et.fontHeight = 10 * T; // em = 10 px: the advance is 332 px
    et.useOutlines = true;
    et.color = kRed;
    RenderCommand cmd;
    cmd.kind = RenderCommand::DrawEditText;
    cmd.editText = &et;
    cmd.text = QStringLiteral("AA");
    const QImage img = render({cmd}, 400, 20);
    // Both glyphs sit after the 2 px gutter: 2..12 and 334..344.
    EXPECT_EQ(img.pixel(7, 7), 0xffff0000u);
    EXPECT_EQ(img.pixel(339, 7), 0xffff0000u);
    EXPECT_EQ(qAlpha(img.pixel(200, 7)), 0);
}

} // namespace

// ------------------------------------------------------------------ filtered objects

struct FilterSnapCase {
    const char *name;
    bool filtered;
    int boundsLeft;  // object's bounds and the rectangle drawn, twips from its origin
    double originX;  // object's origin on the stage, pixels
    double left;     // where the 4 px rectangle's left edge lands, pixels
};

class FilterSnap : public PaintTest, public ::testing::WithParamInterface<FilterSnapCase> {};

// A filtered object is drawn into a bitmap whose corner sits on the pixel
// nearest the corner of the object's bounds, so its content moves by the
// fraction that corner was off the grid; an unfiltered one stays put.
TEST_P(FilterSnap, ContentMovesWithTheBoundsCorner)
{
    const FilterSnapCase &c = GetParam();
    const Rect box{c.boundsLeft, c.boundsLeft + 4 * T, 2 * T, 6 * T};
    RenderCommand push;
    push.kind = RenderCommand::PushLayer;
    push.matrix = matrix(1, 0, 0, 1, c.originX * T, 0);
    if (c.filtered) {
        Filter identity;
        identity.type = Filter::ColorMatrix;
        identity.matrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
        push.filters = {identity};
        push.rect = box;
    }
    ShapeDef s;
    FillStyle red;
    red.color = kRed;
    s.fills = {red};
    s.records = {moveTo(box.xMin, box.yMin, 1, 0), lineBy(4 * T, 0), lineBy(0, 4 * T),
                 lineBy(-4 * T, 0), lineBy(0, -4 * T)};
    RenderCommand rect;
    rect.kind = RenderCommand::DrawShape;
    rect.matrix = push.matrix;
    rect.shape = &s;
    RenderCommand pop = push;
    pop.kind = RenderCommand::PopLayer;
    const QImage img = render({push, rect, pop}, 24, 8);
    // The coverage left of column 12 places the left edge exactly.
    EXPECT_NEAR(rowCoverage(img, 4, 0, 24), 4.0, 0.05) << c.name;
    EXPECT_NEAR(12 - rowCoverage(img, 4, 0, 12), c.left, 0.05) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterSnap,
    ::testing::Values(FilterSnapCase{"unfiltered", false, 0, 10.5, 10.5},
                      FilterSnapCase{"half a pixel rounds up", true, 0, 10.5, 11},
                      FilterSnapCase{"under half rounds down", true, 0, 10.4, 10},
                      // The bounds decide, not the origin: a 1 px stroke
                      // reaches half a pixel left of a whole-pixel origin.
                      FilterSnapCase{"bounds off the origin", true, -T / 2, 10, 10}));

// ---------------------------------------------------------------- gradients

namespace {

Gradient gradientOf(Gradient::Interpolation interpolation, std::vector<GradientRecord> records)
{
    Gradient g;
    g.interpolation = interpolation;
    g.records = std::move(records);
    return g;
}

// A premultiplied pixel drawn over opaque white.
std::array<int, 3> overWhite(uint32_t p)
{
    const int inv = 255 - int(p >> 24);
    return {int((p >> 16) & 0xff) + inv, int((p >> 8) & 0xff) + inv, int(p & 0xff) + inv};
}

} // namespace

struct TranslucentStopCase {
    const char *name;
    Gradient::Interpolation interpolation;
    uint8_t alpha;
    std::array<int, 3> overWhite; // what the reference shows
    int tolerance;
};

class TranslucentStop : public ::testing::TestWithParam<TranslucentStopCase> {};

// A flat stop of 0x0E14FF: a linearRGB gradient draws it darker when it is
// translucent (the reference shows 121,121,215 at 55 % over white, where a
// straight colour gives 123,126,255); a plain RGB one draws it straight.
TEST_P(TranslucentStop, DrawsLikeTheReference)
{
    const TranslucentStopCase &c = GetParam();
    const Rgba colour{14, 20, 255, c.alpha};
    const GradientLut lut = buildGradientLut(gradientOf(c.interpolation, {{0, colour}, {255, colour}}), {});
    for (int i : {0, 128, 255}) {
        const std::array<int, 3> got = overWhite(lut[size_t(i)]);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(got[size_t(ch)], c.overWhite[size_t(ch)], c.tolerance) << c.name << " entry " << i << " channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranslucentStop,
    ::testing::Values(TranslucentStopCase{"linearRGB at 55 %", Gradient::LinearRgb, 140, {121, 121, 215}, 8},
                      // Dark channels lose their detail in 8-bit linear light.
                      TranslucentStopCase{"linearRGB opaque", Gradient::LinearRgb, 255, {13, 13, 255}, 0},
                      TranslucentStopCase{"RGB at 55 %", Gradient::NormalRgb, 140, {123, 126, 255}, 1}));

// Between two translucent linearRGB stops the mix darkens the same way: at
// ratio 123 of a 255,18,25 (77 %) to 14,20,255 (55 %) ramp over 0..200 the
// reference shows 176,101,195 where a straight mix would give 199,105,224.
TEST(GradientLut, TranslucentLinearRgbMixMatchesTheReference)
{
    const GradientLut lut = buildGradientLut(
        gradientOf(Gradient::LinearRgb, {{0, {255, 18, 25, 196}}, {200, {14, 20, 255, 140}}}), {});
    const std::array<int, 3> got = overWhite(lut[123]);
    EXPECT_NEAR(got[0], 176, 8);
    EXPECT_NEAR(got[1], 101, 8);
    EXPECT_NEAR(got[2], 195, 8);
}

// A run of stops at one ratio draws as one-step stripes that start a step
// past the ratio: the stop opening the run keeps one more step.
TEST(GradientLut, EqualRatiosBecomeOneStepStripes)
{
    const Rgba green{0, 255, 0, 255}, cyan{0, 255, 255, 255}, red{255, 0, 0, 255},
        blue{0, 0, 255, 255}, black{0, 0, 0, 255}, yellow{255, 255, 0, 255};
    const GradientLut lut = buildGradientLut(
        gradientOf(Gradient::NormalRgb,
                   {{80, green}, {100, cyan}, {100, red}, {100, blue}, {100, black}, {100, yellow}}),
        {});
    const std::vector<std::pair<int, Rgba>> expected{{80, green},  {100, cyan},  {101, cyan},
                                                     {102, red},   {103, blue},  {104, black},
                                                     {105, yellow}, {255, yellow}};
    for (const auto &[i, colour] : expected)
        EXPECT_EQ(lut[size_t(i)], premultiply(colour)) << "entry " << i;
}

struct FocalCase {
    double focal;    // as given to the painter
    double drawnAt;  // where the focal point ends up
};

class FocalRing : public ::testing::TestWithParam<FocalCase> {};

// The focal ratio is kept as 8.8 fixed point (rounded toward zero) and
// within 0.98 of the centre, which shows in where the rings fall between
// the focal point and the near rim.
TEST_P(FocalRing, RingsFollowTheStoredFocalPoint)
{
    const FocalCase &c = GetParam();
    GradientLut lut;
    for (int i = 0; i < kGradientLutSize; ++i)
        lut[size_t(i)] = 0xff000000u | uint32_t(i);
    constexpr int W = 200, H = 1;
    std::vector<uint32_t> pixels(W * H, 0);
    PaintTarget target;
    target.pixels = pixels.data();
    target.stride = W;
    target.width = W;
    target.height = H;
    // Pixel centres x + 0.5 map to (x + 0.5 - 100) / 100, the row to the axis.
    const Matrix toUnit = matrix(0.01, 0, 0, 0.01, -1.0, -0.005);
    SpanPainter painter;
    painter.setTarget(target, {});
    painter.setGradient(SpanPainter::Kind::Focal, &lut, Gradient::Pad, toUnit, c.focal);
    const Span span{0, W, 255};
    painter.blendRow(0, &span, 1);
    const double f = c.drawnAt;
    const double dir = f < 0 ? -1 : 1;
    for (int x = 0; x < W; ++x) {
        const double gx = (x + 0.5 - 100) / 100;
        // Along the axis the ratio runs from the focal point to the rim.
        const double t = (gx - f) * dir >= 0 ? (gx - f) / (dir - f) : (f - gx) / (f + dir);
        const int want = std::clamp(int(std::lround(t * 255)), 0, 255);
        const int got = int(pixels[size_t(x)] & 0xff);
        if (std::abs(got - want) > 1) {
            ADD_FAILURE() << "focal " << c.focal << " x " << x << ": " << got << " want " << want;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FocalRing,
                         ::testing::Values(FocalCase{0.5, 0.5}, FocalCase{0.96, 245 / 256.0},
                                           FocalCase{-0.96, -245 / 256.0}, FocalCase{0.995, 0.98}));
