// Text field layout: where glyphs of embedded fonts land, which font a field
// is set in, and how a field that masks covers.
#include "Avm1Asm.h"
#include "Player.h"
#include "Renderer.h"
#include "SwfBuilder.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace flash;
using namespace avm1test;

namespace {

constexpr int T = 20; // twips per pixel
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlack{0, 0, 0, 255};

// A font of one glyph, 'A': a square filling the em above the baseline.
std::shared_ptr<CharacterDef> squareFont(const QString &name, double emSquare, int16_t advance,
                                         bool withGlyphs = true)
{
    auto font = std::make_shared<FontDef>();
    font->name = name;
    font->emSquare = emSquare;
    font->version = emSquare > 1024 ? 3 : 2;
    const int em = int(emSquare);
    if (withGlyphs) {
        std::vector<ShapeRecord> glyph;
        ShapeRecord m;
        m.kind = ShapeRecord::StyleChange;
        m.hasMove = true;
        m.moveY = -em;
        m.hasFill1 = true;
        m.fill1 = 1;
        glyph.push_back(m);
        for (auto [dx, dy] : {std::pair{em, 0}, {0, em}, {-em, 0}, {0, -em}}) {
            ShapeRecord e;
            e.kind = ShapeRecord::StraightEdge;
            e.dx = dx;
            e.dy = dy;
            glyph.push_back(e);
        }
        font->glyphs = {glyph};
    }
    font->codes = {'A'};
    font->advances = {advance};
    font->hasLayout = true;
    font->ascent = int16_t(std::min(em, 32767));
    font->descent = int16_t(em / 4);
    auto ch = std::make_shared<CharacterDef>();
    ch->kind = CharacterDef::Font;
    ch->font = font;
    return ch;
}

QImage render(const Movie &movie, std::vector<RenderCommand> cmds, int w, int h)
{
    RenderList list;
    list.commands = std::move(cmds);
    list.background = Rgba{0, 0, 0, 0};
    list.movie = &movie;
    Renderer renderer;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    Matrix toPixels;
    toPixels.a = toPixels.d = 1.0 / T;
    renderer.render(list, toPixels, img);
    return img;
}

RenderCommand fieldCommand(const EditTextDef &et, const QString &text)
{
    RenderCommand c;
    c.kind = RenderCommand::DrawEditText;
    c.editText = &et;
    c.text = text;
    return c;
}

RenderCommand bracket(RenderCommand::Kind kind)
{
    RenderCommand c;
    c.kind = kind;
    return c;
}

int alpha(const QImage &img, int x, int y) { return qAlpha(img.pixel(x, y)); }

} // namespace

// Each advance is cut to whole twips before the next glyph is placed, so 21
// glyphs of 9.99 px at 10 px height end on a whole pixel: a run with exact
// advances would end 0.8 px further, part-way into the next pixel.
struct AdvanceCase {
    double emSquare;
    int16_t advance; // 199.8 twips at a 10 px font
};

class TwipAdvances : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(TwipAdvances, RunEndsOnTheTruncatedSum)
{
    Movie movie;
    movie.dictionary[1] = squareFont(QStringLiteral("Square"), GetParam().emSquare, GetParam().advance);
    EditTextDef et;
    et.bounds = {0, 230 * T, 0, 20 * T};
    et.fontId = 1;
    et.fontHeight = 10 * T;
    et.useOutlines = true;
    et.color = kBlack;
    const QImage img = render(movie, {fieldCommand(et, QString(21, QLatin1Char('A')))}, 240, 20);
    // The gutter puts the first glyph at 2 px; the last starts at
    // 2 + 20 * 9.95 = 201 px and is 10 px wide.
    EXPECT_EQ(alpha(img, 2, 8), 255);
    EXPECT_EQ(alpha(img, 1, 8), 0);
    EXPECT_EQ(alpha(img, 210, 8), 255);
    EXPECT_EQ(alpha(img, 211, 8), 0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TwipAdvances,
                         ::testing::Values(AdvanceCase{1024, 1023}, AdvanceCase{20480, 20460}));

// A field that masks uncovers with every glyph, also those past its box;
// drawn normally the same field stops at its box.
TEST(TextMask, GlyphsBeyondTheFieldStillUncover)
{
    Movie movie;
    movie.dictionary[1] = squareFont(QStringLiteral("Square"), 1024, 1536);
    EditTextDef et;
    et.bounds = {0, 40 * T, 0, 30 * T}; // room for one glyph and a half
    et.fontId = 1;
    et.fontHeight = 20 * T;
    et.useOutlines = true;
    et.color = kBlack;
    ShapeDef cover;
    cover.bounds = {0, 120 * T, 0, 40 * T};
    cover.fills = {FillStyle{}};
    cover.fills[0].color = kRed;
    {
        ShapeRecord m;
        m.kind = ShapeRecord::StyleChange;
        m.hasMove = true;
        m.hasFill1 = true;
        m.fill1 = 1;
        cover.records.push_back(m);
        for (auto [dx, dy] : {std::pair{120, 0}, {0, 40}, {-120, 0}, {0, -40}}) {
            ShapeRecord e;
            e.kind = ShapeRecord::StraightEdge;
            e.dx = dx * T;
            e.dy = dy * T;
            cover.records.push_back(e);
        }
    }
    RenderCommand coverCmd;
    coverCmd.kind = RenderCommand::DrawShape;
    coverCmd.shape = &cover;
    const QString text = QStringLiteral("AAA"); // glyphs at 2..22, 32..52, 62..82 px
    const QImage masked = render(movie,
                                 {bracket(RenderCommand::PushMask), fieldCommand(et, text),
                                  bracket(RenderCommand::ActivateMask), coverCmd,
                                  bracket(RenderCommand::DeactivateMask), fieldCommand(et, text),
                                  bracket(RenderCommand::PopMask)},
                                 120, 40);
    for (int x : {10, 40, 70})
        EXPECT_EQ(masked.pixel(x, 12), 0xffff0000u) << x;
    for (int x : {27, 57, 90})
        EXPECT_EQ(alpha(masked, x, 12), 0) << x;

    const QImage plain = render(movie, {fieldCommand(et, text)}, 120, 40);
    EXPECT_EQ(alpha(plain, 35, 12), 255);
    for (int x = 40; x < 120; ++x)
        ASSERT_EQ(alpha(plain, x, 12), 0) << x;
}

// A field without a font of its tag takes the movie's font of the name it
// was given, the one with outlines when a device-only record shares it.
TEST(TextFont, FieldFindsTheFontByName)
{
    Movie movie;
    movie.dictionary[1] = squareFont(QStringLiteral("Square"), 1024, 1024, false);
    movie.dictionary[2] = squareFont(QStringLiteral("Square"), 1024, 1024);
    movie.dictionary[3] = squareFont(QStringLiteral("Other"), 1024, 2048);
    EditTextDef et;
    et.bounds = {0, 100 * T, 0, 30 * T};
    et.fontClass = QStringLiteral("Square");
    et.fontHeight = 20 * T;
    et.useOutlines = true;
    et.color = kBlack;
    const QImage img = render(movie, {fieldCommand(et, QStringLiteral("AA"))}, 100, 30);
    // Advance 20 px: the two squares touch (2..42 px); "Other" would leave a gap.
    for (int x = 2; x < 42; ++x)
        ASSERT_EQ(alpha(img, x, 12), 255) << x;
    EXPECT_EQ(alpha(img, 42, 12), 0);
}

// Scripts choose the embedded font by name (TextFormat.font with
// embedFonts) and break lines with multiline; the field reports both.
TEST(TextFont, ScriptSetsEmbeddedFontAndLines)
{
    Asm a;
    // var t = this.createTextField("t", 1, 0, 0, 100, 60);
    a.push({60, 100, 0, 0, 1, "t", 6, "this"}).act(op::GetVariable).push({"createTextField"})
        .act(op::CallMethod).storeRegister(1).act(op::Pop);
    a.push({reg(1), "embedFonts", true}).act(op::SetMember);
    a.push({reg(1), "multiline", true}).act(op::SetMember);
    // var f = new TextFormat(); f.font = "Square"; f.size = 20; t.setNewTextFormat(f);
    a.push({0, "TextFormat"}).act(op::NewObject).storeRegister(2).act(op::Pop);
    a.push({reg(2), "font", "Square"}).act(op::SetMember);
    a.push({reg(2), "size", 20}).act(op::SetMember);
    a.push({reg(2), 1, reg(1), "setNewTextFormat"}).act(op::CallMethod).act(op::Pop);
    // An empty field has no characters, so its format has no members yet.
    a.push({0, reg(1), "getTextFormat"}).act(op::CallMethod).push({"font"}).act(op::GetMember).trace();
    a.push({reg(1), "text", "A\rA"}).act(op::SetMember);
    a.push({0, reg(1), "getTextFormat"}).act(op::CallMethod).push({"font"}).act(op::GetMember).trace();
    a.push({reg(1), "embedFonts"}).act(op::GetMember).trace();
    a.push({reg(1), "multiline"}).act(op::GetMember).trace();

    auto movie = flash::testing::scriptMovie(a.bytes(), 8, Rect{0, 100 * T, 0, 60 * T});
    movie->dictionary[5] = squareFont(QStringLiteral("Square"), 1024, 1024);
    Player p;
    p.loadMovie(movie);
    p.tick();
    QImage img(100, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    p.render(img);
    EXPECT_EQ(p.traceLines(), (QStringList{"null", "Square", "true", "true"}));
    // Two lines of one square each, 2..22 px across: the first on rows
    // 2..22, the second a line (ascent 20 + descent 5) lower at 27..47.
    for (int y : {5, 18, 30, 44})
        EXPECT_EQ(img.pixel(12, y) & 0xFFFFFF, 0u) << y;
    for (int y : {24, 50})
        EXPECT_EQ(img.pixel(12, y) & 0xFFFFFF, 0xFFFFFFu) << y;
    EXPECT_EQ(img.pixel(30, 12) & 0xFFFFFF, 0xFFFFFFu);
}

// What scripts read of the laid-out text: lines break at spaces to fit
// the field less its 2-pixel gutters, a line is ascent + descent high, and
// scrolling stops where the last line shows.
TEST(TextFont, ScriptsReadTheExtentOfWrappedText)
{
    Asm a;
    // var t = this.createTextField("t", 1, 0, 0, 100, 40);
    a.push({40, 100, 0, 0, 1, "t", 6, "this"}).act(op::GetVariable).push({"createTextField"})
        .act(op::CallMethod).storeRegister(1).act(op::Pop);
    for (const char *flag : {"embedFonts", "multiline", "wordWrap"})
        a.push({reg(1), flag, true}).act(op::SetMember);
    a.push({0, "TextFormat"}).act(op::NewObject).storeRegister(2).act(op::Pop);
    a.push({reg(2), "font", "Square"}).act(op::SetMember);
    a.push({reg(2), "size", 20}).act(op::SetMember);
    a.push({reg(2), 1, reg(1), "setNewTextFormat"}).act(op::CallMethod).act(op::Pop);
    // 'A' is 20 px wide, a space (no glyph) 6 px: "AA AA" (86 px) fits in
    // 96 px, the last "AA" goes to a second line.
    a.push({reg(1), "text", "AA AA AA"}).act(op::SetMember);
    const char *reads[] = {"textWidth", "textHeight", "maxscroll", "bottomScroll", "maxhscroll"};
    for (const char *m : reads)
        a.push({reg(1), m}).act(op::GetMember).trace();
    a.push({reg(1), "scroll", 5}).act(op::SetMember);
    for (const char *m : {"scroll", "bottomScroll"})
        a.push({reg(1), m}).act(op::GetMember).trace();
    a.push({reg(1), "wordWrap", false}).act(op::SetMember);
    for (const char *m : {"textWidth", "maxscroll", "maxhscroll"})
        a.push({reg(1), m}).act(op::GetMember).trace();

    auto movie = flash::testing::scriptMovie(a.bytes(), 8, Rect{0, 100 * T, 0, 60 * T});
    movie->dictionary[5] = squareFont(QStringLiteral("Square"), 1024, 1024);
    Player p;
    p.loadMovie(movie);
    p.tick();
    EXPECT_EQ(p.traceLines(), (QStringList{"86", "50", "2", "1", "0", "2", "2", "132", "1", "36"}));
}

// An HTML field draws the text it gives scripts: a line break from a
// leading <br> or a character HTML reserves is drawn, not read as HTML again.
TEST(TextFont, HtmlFieldDrawsItsPlainText)
{
    Movie movie;
    movie.dictionary[1] = squareFont(QStringLiteral("Square"), 1024, 1024);
    EditTextDef et;
    et.bounds = {0, 100 * T, 0, 60 * T};
    et.fontId = 1;
    et.fontHeight = 20 * T;
    et.useOutlines = true;
    et.multiline = true;
    et.html = true;
    et.color = kBlack;
    struct Case { const char *text; int row; };
    // Line one covers rows 2..22, line two 27..47.
    for (const Case c : {Case{"\rA", 37}, Case{"<A>", 12}}) {
        const QImage img = render(movie, {fieldCommand(et, QString::fromUtf8(c.text))}, 100, 60);
        const int other = c.row == 12 ? 37 : 12;
        EXPECT_EQ(alpha(img, 12, c.row), 255) << c.text;
        EXPECT_EQ(alpha(img, 12, other), 0) << c.text;
    }
}
