// The SWF parser on well-formed files: file layer, shapes, timeline, text,
// buttons, morph shapes.
#include "SwfBuilder.h"
#include "SwfParser.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace flash;
using flash::testing::ShapePen;
using flash::testing::SwfBuilder;

namespace {

// Parses and records a failure without stopping the test; on failure it returns an empty Movie, so
// callers can go on dereferencing and only the later checks fail.
std::shared_ptr<Movie> parseOk(const QByteArray &bytes)
{
    ParseResult r = parseSwf(bytes);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    if (!r.ok)
        return std::make_shared<Movie>();
    return r.movie;
}

// The pointer to member picks which typed definition to read, so one helper serves shapes,
// sprites, fonts, texts and the rest.
template <typename T>
std::shared_ptr<T> charOf(const Movie &m, uint16_t id, std::shared_ptr<T> CharacterDef::*member)
{
    const CharacterDef *c = m.character(id);
    // Returns null both for an unknown id and for a character of another kind, whose chosen member
    // is empty.
    if (!c)
        return nullptr;
    return c->*member;
}

// Compares only the fields that the record's kind uses; for a style change, new fill and line
// lists are compared by size only, and an ASSERT here ends just this helper, not the calling test.
void expectRecordsEq(const std::vector<ShapeRecord> &got, const std::vector<ShapeRecord> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // The trace tags each failure with the record index, since one shape may hold a dozen
        // records.
        SCOPED_TRACE(::testing::Message() << "record " << i);
        const ShapeRecord &g = got[i], &w = want[i];
        ASSERT_EQ(g.kind, w.kind);
        switch (g.kind) {
        case ShapeRecord::StyleChange:
            EXPECT_EQ(g.hasMove, w.hasMove);
            if (w.hasMove) {
                EXPECT_EQ(g.moveX, w.moveX);
                EXPECT_EQ(g.moveY, w.moveY);
            }
            EXPECT_EQ(g.hasFill0, w.hasFill0);
            EXPECT_EQ(g.hasFill1, w.hasFill1);
            EXPECT_EQ(g.hasLine, w.hasLine);
            EXPECT_EQ(g.fill0, w.fill0);
            EXPECT_EQ(g.fill1, w.fill1);
            EXPECT_EQ(g.line, w.line);
            EXPECT_EQ(g.hasNewStyles, w.hasNewStyles);
            EXPECT_EQ(g.newFills.size(), w.newFills.size());
            EXPECT_EQ(g.newLines.size(), w.newLines.size());
            break;
        case ShapeRecord::StraightEdge:
            EXPECT_EQ(g.dx, w.dx);
            EXPECT_EQ(g.dy, w.dy);
            break;
        case ShapeRecord::CurvedEdge:
            EXPECT_EQ(g.cdx, w.cdx);
            EXPECT_EQ(g.cdy, w.cdy);
            EXPECT_EQ(g.adx, w.adx);
            EXPECT_EQ(g.ady, w.ady);
            break;
        }
    }
}

// The absolute points a record list visits (moves and anchors), to compare geometry.
std::vector<std::pair<int, int>> anchors(const std::vector<ShapeRecord> &records)
{
    // Turns relative edges into absolute points: the cursor starts at 0,0, a move sets it, and a
    // style change without a move adds no point. For example moveTo(0,0) then lineTo(1000,0) gives
    // (0,0) and (1000,0).
    std::vector<std::pair<int, int>> out;
    int x = 0, y = 0;
    for (const ShapeRecord &r : records) {
        if (r.kind == ShapeRecord::StyleChange) {
            if (!r.hasMove)
                continue;
            x = r.moveX;
            y = r.moveY;
        } else if (r.kind == ShapeRecord::StraightEdge) {
            x += r.dx;
            y += r.dy;
        } else {
            // A curve's anchor is reached through its control point, so both deltas add up; the
            // control point itself is not listed.
            x += r.cdx + r.adx;
            y += r.cdy + r.ady;
        }
        out.emplace_back(x, y);
    }
    return out;
}

// Two frames: a red rectangle placed at depth 1, then moved by (200, 100); the background colour
// is given without alpha and is expected back with alpha 255.
SwfBuilder smallMovie()
{
    SwfBuilder b(8, {0, 11000, 0, 8000}, 12.5);
    b.setBackgroundColor({10, 20, 30})
        .defineShape(SwfBuilder::rectangle(1, {0, 2000, 0, 1000}, {255, 0, 0, 255}))
        .place(1, 1)
        .showFrame()
        .move(1, SwfBuilder::translate(200, 100))
        .showFrame();
    return b;
}

} // namespace

// ------------------------------------------------------------------ file layer

class SwfCompression : public ::testing::TestWithParam<SwfBuilder::Compression> {};

TEST_P(SwfCompression, RoundTripsHeaderAndTags)
{
    // The same two-frame movie is written uncompressed, with zlib or with LZMA, so every field
    // must survive each container.
    const QByteArray file = smallMovie().bytes(GetParam());
    auto m = parseOk(file);
    // The signature letter is picked by the enum's value: None gives 'F', Zlib 'C' and Lzma 'Z',
    // which holds only while the enum keeps that order.
    EXPECT_EQ(m->signature, "FCZ"[GetParam()]);
    EXPECT_EQ(m->version, 8);
    EXPECT_EQ(m->frameSize, (Rect{0, 11000, 0, 8000}));
    EXPECT_DOUBLE_EQ(m->frameRate, 12.5);
    EXPECT_EQ(m->frameCount, 2);
    ASSERT_EQ(m->frames.size(), 2u);
    ASSERT_TRUE(m->backgroundColor);
    EXPECT_EQ(*m->backgroundColor, (Rgba{10, 20, 30, 255}));
    EXPECT_NE(m->character(1), nullptr);
    // The message after the expectation is built only when it fails, which is when the list is
    // non-empty, so front() is never called on an empty list.
    EXPECT_TRUE(m->warnings.empty()) << m->warnings.front().toStdString();
}

TEST_P(SwfCompression, HeaderReadsFromTheStartOfTheFileOnly)
{
    SwfBuilder b(9, {0, 11000, 0, 8000}, 30);
    // A body that compresses well but is large, so the header must not need all of it.
    b.doAction(QByteArray(200000, '\x07')).showFrame();
    const QByteArray file = b.bytes(GetParam());
    // An uncompressed header fits in 40 bytes; a compressed file holds its frame rectangle, rate
    // and count inside the compressed stream, so it gets 200 bytes, still far fewer than the
    // 200000-byte action body.
    const QByteArray start = file.left(GetParam() == SwfBuilder::None ? 40 : 200);
    SwfHeader h;
    QString error;
    ASSERT_TRUE(readSwfHeader(start, h, &error)) << error.toStdString();
    EXPECT_EQ(h.signature, "FCZ"[GetParam()]);
    EXPECT_EQ(h.version, 9);
    EXPECT_EQ(h.frameSize.width(), 11000);
    EXPECT_EQ(h.frameSize.height(), 8000);
    EXPECT_DOUBLE_EQ(h.frameRate, 30);
    EXPECT_EQ(h.frameCount, 1);
    // The declared length is the size of the uncompressed file, whichever container was written.
    EXPECT_EQ(h.declaredLength, uint32_t(b.bytes(SwfBuilder::None).size()));
}

INSTANTIATE_TEST_SUITE_P(All, SwfCompression,
                         ::testing::Values(SwfBuilder::None, SwfBuilder::Zlib, SwfBuilder::Lzma));

TEST(SwfHeader, RejectsWhatIsNotAMovie)
{
    // Each input is empty, stops after the signature, has a signature other than FWS, CWS or ZWS,
    // or has a compressed body that cannot be read.
    const char *cases[] = {"", "FWS", "GIF89a\x01\x00\x00\x00", "XWS\x08\x20\x00\x00\x00\x78\x00",
                           "CWS\x08\x20\x00\x00\x00garbage!", "ZWS\x0a\x20\x00\x00\x00\x01"};
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        SwfHeader h;
        QString error;
        // Each rejection must also give a reason, and the full parser must reject the same bytes.
        EXPECT_FALSE(readSwfHeader(QByteArray(c), h, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(parseSwf(QByteArray(c)).ok);
    }
}

TEST(SwfFile, ParsesFromDisk)
{
    const QString path = QDir::temp().filePath("glimmora_parser_test.swf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(smallMovie().bytes(SwfBuilder::Zlib));
    }
    ParseResult r = parseSwfFile(path);
    QFile::remove(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.movie->frames.size(), 2u);
    // The file was removed just above, so a second parse of the same path must fail rather than
    // return a cached movie.
    EXPECT_FALSE(parseSwfFile(path).ok); // gone now
}

// ------------------------------------------------------------------ shapes

TEST(SwfShapes, AllVersionsRoundTripStylesAndEdges)
{
    // The gradient and bitmap fills carry non-identity matrices, so scale, skew and translation
    // all get written and read back.
    FillStyle linear;
    linear.type = FillStyle::LinearGradient;
    linear.matrix = {0.5, 0.25, -0.25, 0.5, 100, -200};
    linear.gradient.records = {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 255}}, {255, {0, 0, 255, 255}}};
    FillStyle bitmap;
    bitmap.type = FillStyle::ClippedBitmap;
    bitmap.bitmapId = 7;
    bitmap.matrix = {20, 0, 0, 20, 40, 60};

    // Each shape version goes through the same round trip; only what each version can carry is
    // compared.
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        // Only versions 3 and 4 get a translucent colour; versions 1 and 2 are given opaque
        // colours, so 255 is what they must return.
        const uint8_t alpha = version >= 3 ? 128 : 255;
        ShapeDef s;
        s.id = 3;
        s.version = version;
        s.bounds = {-100, 3000, -50, 2000};
        s.edgeBounds = {-90, 2990, -40, 1990};
        s.fills = {SwfBuilder::solidFill({1, 2, 3, alpha}), linear, bitmap};
        LineStyle line = SwfBuilder::solidLine(40, {9, 8, 7, alpha});
        // Caps, join, miter limit and the scale and close flags are set only for version 4, and
        // the shared checks below compare them against the line as set.
        if (version == 4) {
            line.startCap = LineStyle::NoCap;
            line.endCap = LineStyle::SquareCap;
            line.join = LineStyle::MiterJoin;
            line.miterLimit = 2.5;
            line.noHScale = true;
            line.noClose = true;
        }
        s.lines = {line};
        ShapePen pen;
        pen.fill0(1).fill1(2).line(1).moveTo(-100, -50);
        pen.lineTo(3000, -50);        // horizontal
        pen.lineTo(3000, 2000);       // vertical
        // Neither delta is zero here, so this edge cannot use the horizontal or vertical short
        // form the two edges before it can.
        pen.lineTo(17, 1999);         // general
        pen.curveTo(-100, 1000, -100, -50);
        // Styles replaced in the middle of the shape: indices after this refer to them.
        pen.newStyles({SwfBuilder::solidFill({4, 5, 6, 255})}, {});
        // After the new styles, fill index 1 names the fill just added, the colour 4, 5, 6, not
        // the first fill of the shape.
        pen.fill1(1).moveTo(500, 500).lineTo(600, 600).lineTo(500, 500);
        s.records = pen.records;

        SwfBuilder b(8);
        b.defineShape(s);
        auto m = parseOk(b.bytes());
        auto got = charOf(*m, 3, &CharacterDef::shape);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->version, version);
        EXPECT_EQ(got->bounds, s.bounds);
        // Only version 4 stores edge bounds, so the others are not compared.
        if (version == 4) {
            EXPECT_EQ(got->edgeBounds, s.edgeBounds);
        }
        ASSERT_EQ(got->fills.size(), 3u);
        EXPECT_EQ(got->fills[0].color, (Rgba{1, 2, 3, alpha}));
        EXPECT_EQ(got->fills[1].type, FillStyle::LinearGradient);
        EXPECT_EQ(got->fills[1].matrix, linear.matrix);
        ASSERT_EQ(got->fills[1].gradient.records.size(), 3u);
        EXPECT_EQ(got->fills[1].gradient.records[1].ratio, 128);
        EXPECT_EQ(got->fills[1].gradient.records[2].color, (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(got->fills[2].type, FillStyle::ClippedBitmap);
        EXPECT_EQ(got->fills[2].bitmapId, 7);
        EXPECT_EQ(got->fills[2].matrix, bitmap.matrix);
        ASSERT_EQ(got->lines.size(), 1u);
        EXPECT_EQ(got->lines[0].width, 40);
        EXPECT_EQ(got->lines[0].color, (Rgba{9, 8, 7, alpha}));
        EXPECT_EQ(got->lines[0].join, line.join);
        EXPECT_EQ(got->lines[0].endCap, line.endCap);
        EXPECT_EQ(got->lines[0].startCap, line.startCap);
        EXPECT_DOUBLE_EQ(got->lines[0].miterLimit, line.miterLimit);
        EXPECT_EQ(got->lines[0].noHScale, line.noHScale);
        EXPECT_EQ(got->lines[0].noClose, line.noClose);
        expectRecordsEq(got->records, s.records);
        // Finds the record that brought new styles, to check that their contents and not just
        // their count came through.
        const ShapeRecord *withNew = nullptr;
        for (const ShapeRecord &r : got->records)
            if (r.hasNewStyles)
                withNew = &r;
        ASSERT_NE(withNew, nullptr);
        ASSERT_EQ(withNew->newFills.size(), 1u);
        EXPECT_EQ(withNew->newFills[0].color, (Rgba{4, 5, 6, 255}));
    }
}

TEST(SwfShapes, FocalGradientAndLineFillOfDefineShape4)
{
    // The focal fill also serves as the line's fill, so a gradient is read both in the fill list
    // and inside a line style.
    FillStyle focal;
    focal.type = FillStyle::FocalRadialGradient;
    focal.gradient.spread = Gradient::Reflect;
    focal.gradient.interpolation = Gradient::LinearRgb;
    focal.gradient.focalPoint = -0.75;
    focal.gradient.records = {{0, {1, 1, 1, 10}}, {255, {2, 2, 2, 20}}};
    LineStyle line;
    line.width = 100;
    line.hasFill = true;
    line.fill = focal;
    ShapeDef s;
    s.id = 1;
    s.version = 4;
    s.fills = {focal};
    s.lines = {line};
    s.records = ShapePen().line(1).moveTo(0, 0).lineTo(10, 10).records;
    // The winding flag is checked as well, since it travels among version 4's extra fields.
    s.nonZeroWinding = true;
    auto m = parseOk(SwfBuilder().defineShape(s).bytes());
    auto got = charOf(*m, 1, &CharacterDef::shape);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->nonZeroWinding);
    ASSERT_EQ(got->fills.size(), 1u);
    EXPECT_EQ(got->fills[0].type, FillStyle::FocalRadialGradient);
    EXPECT_EQ(got->fills[0].gradient.spread, Gradient::Reflect);
    EXPECT_EQ(got->fills[0].gradient.interpolation, Gradient::LinearRgb);
    EXPECT_DOUBLE_EQ(got->fills[0].gradient.focalPoint, -0.75);
    ASSERT_EQ(got->lines.size(), 1u);
    EXPECT_TRUE(got->lines[0].hasFill);
    EXPECT_EQ(got->lines[0].fill.type, FillStyle::FocalRadialGradient);
    EXPECT_EQ(got->lines[0].fill.gradient.records.size(), 2u);
}

// ------------------------------------------------------------------ timeline

TEST(SwfTimeline, PlaceMoveRemoveAndLabels)
{
    // Every optional field of a version 3 place is set, so each flag and value must be read back
    // from the same tag.
    PlaceObject full;
    full.version = 3;
    full.depth = 5;
    full.characterId = 1;
    full.matrix = Matrix{1.5, 0.5, -0.25, 2, -300, 400};
    full.colorTransform = ColorTransform{0.5, 1, 2, 0.25, 10, -20, 30, -255};
    full.ratio = 1234;
    // A non-ASCII name checks that a version 10 movie's names are read as UTF-8.
    full.name = QString::fromUtf8("cl\u00e9p");
    full.clipDepth = 9;
    full.blendMode = BlendMode::Multiply;
    full.cacheAsBitmap = true;
    full.visible = false;
    full.backgroundColor = Rgba{1, 2, 3, 4};
    Filter blur;
    blur.type = Filter::Blur;
    blur.blurX = 4.5;
    blur.blurY = 2;
    blur.passes = 3;
    Filter shadow;
    shadow.type = Filter::DropShadow;
    shadow.colors = {{0, 0, 0, 128}};
    shadow.angle = 0.785;
    shadow.distance = 4;
    shadow.strength = 1.5;
    shadow.inner = true;
    full.filters = std::vector<Filter>{blur, shadow};

    SwfBuilder b(10);
    // Frame 1 holds a label and the full place; frame 2 moves depth 5, adds a label with the
    // second flag set and an action; frame 3 removes depth 5 without a character id and depth 6
    // with character 1.
    b.defineShape(SwfBuilder::rectangle(1, {0, 100, 0, 100}, {0, 0, 0, 255}))
        .frameLabel("intro")
        .placeObject(full)
        .showFrame()
        .move(5, SwfBuilder::translate(20, 40))
        .frameLabel("anchor", true)
        .doAction(QByteArray("\x07\x00", 2))
        .showFrame()
        .removeObject(5)
        .removeObject(6, 1)
        .showFrame();
    auto m = parseOk(b.bytes());
    ASSERT_EQ(m->frames.size(), 3u);

    const Frame &f0 = m->frames[0];
    // Labels go to the frame's label list, not its commands, so frame 1 holds one command.
    EXPECT_EQ(f0.labels, std::vector<QString>{"intro"});
    ASSERT_EQ(f0.commands.size(), 1u);
    ASSERT_EQ(f0.commands[0].kind, FrameCommand::Place);
    const PlaceObject &p = f0.commands[0].place;
    EXPECT_EQ(p.version, 3);
    EXPECT_FALSE(p.isMove);
    EXPECT_EQ(p.depth, 5);
    EXPECT_EQ(p.characterId, 1);
    EXPECT_EQ(p.matrix, full.matrix);
    EXPECT_EQ(p.colorTransform, full.colorTransform);
    EXPECT_EQ(p.ratio, 1234);
    EXPECT_EQ(p.name, full.name);
    EXPECT_EQ(p.clipDepth, 9);
    EXPECT_EQ(p.blendMode, BlendMode::Multiply);
    EXPECT_EQ(p.cacheAsBitmap, true);
    EXPECT_EQ(p.visible, false);
    EXPECT_EQ(p.backgroundColor, (Rgba{1, 2, 3, 4}));
    ASSERT_TRUE(p.filters);
    ASSERT_EQ(p.filters->size(), 2u);
    EXPECT_EQ((*p.filters)[0].type, Filter::Blur);
    EXPECT_DOUBLE_EQ((*p.filters)[0].blurX, 4.5);
    EXPECT_EQ((*p.filters)[0].passes, 3);
    EXPECT_EQ((*p.filters)[1].type, Filter::DropShadow);
    // The angle is only compared to a tolerance, since what is read back is not exactly 0.785.
    EXPECT_NEAR((*p.filters)[1].angle, 0.785, 1e-4);
    EXPECT_DOUBLE_EQ((*p.filters)[1].strength, 1.5);
    EXPECT_TRUE((*p.filters)[1].inner);
    EXPECT_EQ((*p.filters)[1].colors[0], (Rgba{0, 0, 0, 128}));

    const Frame &f1 = m->frames[1];
    EXPECT_EQ(f1.labels, std::vector<QString>{"anchor"});
    ASSERT_EQ(f1.commands.size(), 2u);
    EXPECT_TRUE(f1.commands[0].place.isMove);
    // A move names no character, so the id stays unset.
    EXPECT_FALSE(f1.commands[0].place.characterId);
    EXPECT_EQ(f1.commands[0].place.matrix, SwfBuilder::translate(20, 40));
    EXPECT_EQ(f1.commands[1].kind, FrameCommand::DoAction);
    EXPECT_EQ(f1.commands[1].action.code, QByteArray("\x07\x00", 2));

    const Frame &f2 = m->frames[2];
    ASSERT_EQ(f2.commands.size(), 2u);
    EXPECT_EQ(f2.commands[0].kind, FrameCommand::Remove);
    EXPECT_EQ(f2.commands[0].remove.depth, 5);
    // The first remove was written without a character id and the second with one, so both remove
    // forms are read.
    EXPECT_FALSE(f2.commands[0].remove.characterId);
    EXPECT_EQ(f2.commands[1].remove.depth, 6);
    EXPECT_EQ(f2.commands[1].remove.characterId, 1);
}

TEST(SwfTimeline, TrailingFrameKeptOnlyWhenItHasCommands)
{
    SwfBuilder withTail;
    // Only a command after the last ShowFrame makes the parser keep a frame for it.
    withTail.showFrame().removeObject(1);
    EXPECT_EQ(parseOk(withTail.bytes())->frames.size(), 2u);

    SwfBuilder bare;
    // A background colour after the last ShowFrame is not a command, so no second frame is made.
    bare.showFrame().setBackgroundColor({0, 0, 0});
    EXPECT_EQ(parseOk(bare.bytes())->frames.size(), 1u);
}

TEST(SwfTimeline, TimelinesRecordHowTheyEndedAndWhereCharactersAreDefined)
{
    SwfBuilder cut; // a sprite whose tags stop without an End tag
    cut.showFrame().showFrame();
    QByteArray spriteBody;
    // Sprite id 7 and a frame count of 2 as little-endian 16-bit values, then the inner frames
    // without an End tag; the body is written as a raw tag so the builder adds no End tag to it.
    spriteBody.append(char(7)).append(char(0)).append(char(2)).append(char(0)).append(cut.tags());

    SwfBuilder closed;
    closed.showFrame();
    SwfBuilder b;
    b.defineShape(SwfBuilder::rectangle(1, {0, 100, 0, 100}, {0, 0, 0, 255}))
        .defineSprite(6, closed)
        .tag(39, spriteBody)
        .showFrame()
        .showFrame()
        .defineShape(SwfBuilder::rectangle(2, {0, 100, 0, 100}, {0, 0, 0, 255}))
        .place(2, 1); // a last frame without ShowFrame
    const QByteArray bytes = b.bytes();
    auto m = parseOk(bytes);
    ASSERT_EQ(m->frames.size(), 3u);
    EXPECT_TRUE(m->frames[0].complete);
    EXPECT_TRUE(m->frames[1].complete);
    EXPECT_FALSE(m->frames[2].complete) << "the trailing frame is kept but marked";
    EXPECT_TRUE(m->endTagSeen);
    // Frame numbers here count from 1: character 1 is defined before the first ShowFrame and
    // character 2 after the second.
    EXPECT_EQ(m->character(1)->definedInFrame, 1u);
    EXPECT_EQ(m->character(2)->definedInFrame, 3u);
    ASSERT_TRUE(charOf(*m, 6, &CharacterDef::sprite));
    EXPECT_TRUE(charOf(*m, 6, &CharacterDef::sprite)->endTagSeen);
    auto cutSprite = charOf(*m, 7, &CharacterDef::sprite);
    ASSERT_TRUE(cutSprite);
    EXPECT_FALSE(cutSprite->endTagSeen);
    EXPECT_EQ(cutSprite->frames.size(), 2u);
    EXPECT_TRUE(cutSprite->frames.back().complete);

    // The same movie with its End tag (the last two bytes) cut off.
    auto truncated = parseOk(bytes.left(bytes.size() - 2));
    EXPECT_FALSE(truncated->endTagSeen);
    EXPECT_EQ(truncated->frames.size(), 3u);
}

TEST(SwfTimeline, SpritesParseTheirOwnFrames)
{
    SwfBuilder sprite;
    // Three frames: a place and a label, an empty frame, then a remove.
    sprite.place(1, 1).frameLabel("a").showFrame().showFrame().removeObject(1).showFrame();
    // Definitions inside a sprite are not allowed: the character must not appear.
    sprite.defineShape(SwfBuilder::rectangle(99, {0, 1, 0, 1}, {}));
    SwfBuilder b;
    b.defineShape(SwfBuilder::rectangle(1, {0, 100, 0, 100}, {0, 0, 0, 255}))
        .defineSprite(2, sprite)
        .doInitAction(2, QByteArray("\x06\x00", 2))
        .place(2, 1)
        .showFrame();
    auto m = parseOk(b.bytes());
    auto s = charOf(*m, 2, &CharacterDef::sprite);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frameCount, 3);
    ASSERT_EQ(s->frames.size(), 3u);
    EXPECT_EQ(s->frames[0].labels, std::vector<QString>{"a"});
    EXPECT_EQ(s->frames[0].commands.size(), 1u);
    EXPECT_TRUE(s->frames[1].commands.empty());
    EXPECT_EQ(s->frames[2].commands[0].kind, FrameCommand::Remove);
    // Character 99 was defined inside the sprite, so it must not reach the movie's dictionary.
    EXPECT_EQ(m->character(99), nullptr);
    ASSERT_EQ(m->frames.size(), 1u);
    ASSERT_EQ(m->frames[0].commands.size(), 2u);
    // The init action comes before the place, so it is command 0 and carries the sprite's id.
    EXPECT_EQ(m->frames[0].commands[0].action.initSpriteId, 2);
}

TEST(SwfTimeline, ClipActionEventWidthFollowsTheVersion)
{
    struct Case { int version; uint32_t events; uint8_t key; };
    // Version 5 writes 16-bit event flags and version 6 writes 32 bits; the version 6 case sets
    // 0x00020000, which fits only in the wider form, with key code 65.
    const Case cases[] = {{5, 0x0001 | 0x0400, 0}, {6, 0x00020000 | 0x0002, 65}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        PlaceObject p;
        p.version = 2;
        p.depth = 1;
        p.characterId = 1;
        // A second clip action with a one-byte body checks that the parser finds the end of the
        // first action by its length.
        p.clipActions = {{c.events, c.key, QByteArray("\x07\x00", 2)}, {0x0004, 0, QByteArray("\x06", 1)}};
        SwfBuilder b(c.version);
        b.placeObject(p).showFrame();
        auto m = parseOk(b.bytes());
        ASSERT_EQ(m->frames.size(), 1u);
        const auto &got = m->frames[0].commands.at(0).place.clipActions;
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].events, c.events);
        EXPECT_EQ(got[0].keyCode, c.key);
        EXPECT_EQ(got[0].code, QByteArray("\x07\x00", 2));
        EXPECT_EQ(got[1].events, 0x0004u);
        EXPECT_EQ(got[1].code, QByteArray("\x06", 1));
    }
}

TEST(SwfTimeline, PlaceObject1WithAndWithoutColourTransform)
{
    PlaceObject a;
    a.version = 1;
    a.depth = 2;
    a.characterId = 4;
    a.matrix = SwfBuilder::translate(-20, 20);
    // The second place is the first plus a colour transform, so the only difference between the
    // two tags is the optional transform at the end.
    PlaceObject b = a;
    b.colorTransform = ColorTransform{1, 0.5, 1, 1, 0, 0, 64, 0};
    SwfBuilder sb(4);
    sb.placeObject(a).placeObject(b).showFrame();
    auto m = parseOk(sb.bytes());
    const auto &cmds = m->frames.at(0).commands;
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].place.version, 1);
    EXPECT_EQ(cmds[0].place.characterId, 4);
    EXPECT_EQ(cmds[0].place.matrix, a.matrix);
    // Without the transform the optional stays empty, not an identity transform.
    EXPECT_FALSE(cmds[0].place.colorTransform);
    EXPECT_EQ(cmds[1].place.colorTransform, b.colorTransform);
}

TEST(SwfMovie, FileAttributesExportsAndScenes)
{
    SwfBuilder b(9);
    // Both file attribute flags are set so that each is read, then two exports by name.
    b.fileAttributes(true, true)
        .exportAssets({{"Ball", 3}, {"Box", 4}})
        .tag(82, QByteArray(10, '\0')); // DoABC
    // DefineSceneAndFrameLabelData: one scene at 0, a label on frame 1.
    QByteArray scenes("\x01\x00Scene 1\x00\x01\x01label2\x00", 19);
    b.tag(86, scenes).showFrame().showFrame();
    auto m = parseOk(b.bytes());
    // as3 and useNetwork come from the file attributes, hasAs3Code from the DoABC tag.
    EXPECT_TRUE(m->as3);
    EXPECT_TRUE(m->useNetwork);
    EXPECT_TRUE(m->hasAs3Code);
    EXPECT_EQ(m->exports.at("Ball"), 3);
    EXPECT_EQ(m->exports.at("Box"), 4);
    ASSERT_EQ(m->scenes.size(), 1u);
    EXPECT_EQ(m->scenes[0].name, "Scene 1");
    ASSERT_EQ(m->frames.size(), 2u);
    // The label from the scene data lands on frame 2, since frames in that data count from 0.
    EXPECT_EQ(m->frames[1].labels, std::vector<QString>{"label2"});
}

// ------------------------------------------------------------------ text, buttons

TEST(SwfText, FontTextAndEditTextRoundTrip)
{
    FontDef font;
    font.version = 3;
    font.name = "Sans";
    font.bold = true;
    font.hasLayout = true;
    // Two glyphs, a rectangle and a curved outline, so both edge kinds get written in the font's
    // glyph encoding.
    font.glyphs = {ShapePen().fill1(1).rect({0, 1000, -1000, 0}).records,
                   ShapePen().fill1(1).moveTo(0, 0).curveTo(500, -1000, 1000, 0).lineTo(0, 0).records};
    // A code above 255 checks that version 3 codes are wider than one byte.
    font.codes = {'A', 0x263A};
    font.ascent = 900;
    font.descent = 200;
    font.leading = 40;
    font.advances = {1100, 1200};
    font.kerning = {{'A', 0x263A, -50}};

    StaticTextDef text;
    text.version = 2;
    text.bounds = {0, 4000, 0, 400};
    text.matrix = SwfBuilder::translate(100, 200);
    TextRecord first;
    first.fontId = 1;
    first.color = Rgba{255, 0, 0, 128};
    first.xOffset = 10;
    first.yOffset = 300;
    first.height = 240;
    // The second glyph has a negative advance, so advances are read as signed.
    first.glyphs = {{0, 264}, {1, -12}};
    TextRecord second;
    // The second record sets only a y offset and a glyph; font, colour and x offset are left out.
    second.yOffset = 600;
    second.glyphs = {{1, 300}};
    text.records = {first, second};

    EditTextDef edit;
    edit.bounds = {0, 2000, 0, 300};
    edit.fontId = 1;
    edit.fontHeight = 360;
    edit.color = Rgba{1, 2, 3, 255};
    edit.maxLength = 20;
    // Four flags set and the rest left clear, so a shifted bit would show in the false checks
    // below.
    edit.multiline = edit.wordWrap = edit.html = edit.border = true;
    edit.align = 2;
    edit.leftMargin = 40;
    edit.leading = -20;
    edit.variableName = "_root.score";
    edit.initialText = "<b>0</b>";

    SwfBuilder b(8);
    b.defineFont(1, font).defineText(2, text).defineEditText(3, edit);
    auto m = parseOk(b.bytes());

    auto f = charOf(*m, 1, &CharacterDef::font);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->version, 3);
    // A version 3 font is expected with an em square of 20480, against 1024 for the version 1 font
    // in the next test.
    EXPECT_DOUBLE_EQ(f->emSquare, 20480);
    EXPECT_EQ(f->name, "Sans");
    EXPECT_TRUE(f->bold);
    EXPECT_FALSE(f->italic);
    ASSERT_EQ(f->glyphs.size(), 2u);
    expectRecordsEq(f->glyphs[0], font.glyphs[0]);
    expectRecordsEq(f->glyphs[1], font.glyphs[1]);
    EXPECT_EQ(f->codes, font.codes);
    EXPECT_EQ(f->ascent, 900);
    EXPECT_EQ(f->descent, 200);
    EXPECT_EQ(f->leading, 40);
    EXPECT_EQ(f->advances, font.advances);
    ASSERT_EQ(f->kerning.size(), 1u);
    EXPECT_EQ(f->kerning[0].right, 0x263A);
    EXPECT_EQ(f->kerning[0].adjust, -50);

    auto t = charOf(*m, 2, &CharacterDef::text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->version, 2);
    EXPECT_EQ(t->bounds, text.bounds);
    EXPECT_EQ(t->matrix, text.matrix);
    ASSERT_EQ(t->records.size(), 2u);
    EXPECT_EQ(t->records[0].fontId, 1);
    EXPECT_EQ(t->records[0].color, (Rgba{255, 0, 0, 128}));
    EXPECT_EQ(t->records[0].xOffset, 10);
    EXPECT_EQ(t->records[0].height, 240);
    ASSERT_EQ(t->records[0].glyphs.size(), 2u);
    EXPECT_EQ(t->records[0].glyphs[1].index, 1u);
    EXPECT_EQ(t->records[0].glyphs[1].advance, -12);
    // The second record named no font and no x offset, so both read back as unset.
    EXPECT_FALSE(t->records[1].fontId);
    EXPECT_FALSE(t->records[1].xOffset);
    EXPECT_EQ(t->records[1].yOffset, 600);
    EXPECT_EQ(t->records[1].height, 240); // carried with the font

    auto e = charOf(*m, 3, &CharacterDef::editText);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->bounds, edit.bounds);
    EXPECT_EQ(e->fontId, 1);
    EXPECT_EQ(e->fontHeight, 360);
    EXPECT_EQ(e->color, edit.color);
    EXPECT_EQ(e->maxLength, 20);
    EXPECT_TRUE(e->multiline && e->wordWrap && e->html && e->border);
    EXPECT_FALSE(e->password || e->readOnly || e->noSelect);
    EXPECT_EQ(e->align, 2);
    EXPECT_EQ(e->leftMargin, 40);
    EXPECT_EQ(e->leading, -20);
    EXPECT_EQ(e->variableName, "_root.score");
    EXPECT_EQ(e->initialText, QString("<b>0</b>"));
}

TEST(SwfText, DefineFontWithFontInfo)
{
    FontDef font;
    font.version = 1;
    font.name = "Old";
    font.italic = true;
    font.glyphs = {ShapePen().fill1(1).rect({0, 100, -100, 0}).records,
                   ShapePen().fill1(1).rect({0, 200, -200, 0}).records};
    font.codes = {'a', 'b'};
    // A version 5 movie with a version 1 font; its name and italic flag must still reach character
    // 4.
    auto m = parseOk(SwfBuilder(5).defineFont(4, font).bytes());
    auto f = charOf(*m, 4, &CharacterDef::font);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->version, 1);
    EXPECT_DOUBLE_EQ(f->emSquare, 1024);
    EXPECT_EQ(f->name, "Old");
    EXPECT_TRUE(f->italic);
    ASSERT_EQ(f->glyphs.size(), 2u);
    expectRecordsEq(f->glyphs[1], font.glyphs[1]);
    EXPECT_EQ(f->codes, font.codes);
}

TEST(SwfMovie, SoundVideoAndBinaryTags)
{
    flash::testing::BitWriter sound;
    sound.u16(8);
    // Read back as format 2 and rate index 3, with both the 16-bit and stereo flags set.
    sound.u8(0x2f); // MP3, 44 kHz, 16-bit, stereo
    sound.u32(4410);
    sound.bytes("mp3data");
    flash::testing::BitWriter start;
    start.u16(8);
    // No out point flag, so the out point must stay unset while the in point reads 100.
    start.u8(0x20 | 0x04 | 0x01); // stop, loops, in point
    start.u32(100);
    start.u16(3);
    flash::testing::BitWriter head;
    head.u8(0x0a);
    head.u8(0x2a); // MP3, 22 kHz, 16-bit, mono
    head.u16(1152);
    // A negative latency seek checks that it is read as signed.
    head.s16(-5);
    flash::testing::BitWriter video;
    // Video id 11, 2 frames, 320 by 240, a flag byte that gives deblocking 1 and smoothing, then
    // codec 2.
    video.u16(11);
    video.u16(2);
    video.u16(320);
    video.u16(240);
    video.u8(0x03); // deblocking 1, smoothing
    video.u8(2);
    flash::testing::BitWriter frame;
    frame.u16(11);
    // This frame of video 11 is number 1, so the data lands in frames at key 1.
    frame.u16(1);
    frame.bytes("vp6");
    flash::testing::BitWriter binary;
    binary.u16(12);
    // A zero 32-bit field before the payload, which must not appear in the binary data.
    binary.u32(0);
    binary.bytes("blob");

    SwfBuilder b;
    b.tag(14, sound.data()).tag(45, head.data()).tag(60, video.data()).tag(87, binary.data());
    // The start command and a stream block go in frame 1, a video frame and a second block in
    // frame 2, so each block must stay with its own frame.
    b.tag(15, start.data()).tag(19, QByteArray("block0")).showFrame();
    b.tag(61, frame.data()).tag(19, QByteArray("block1")).showFrame();
    auto m = parseOk(b.bytes());

    auto s = charOf(*m, 8, &CharacterDef::sound);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->format, 2);
    EXPECT_EQ(s->rate, 3);
    EXPECT_TRUE(s->is16Bit && s->stereo);
    EXPECT_EQ(s->sampleCount, 4410u);
    EXPECT_EQ(s->data, "mp3data");
    ASSERT_TRUE(m->streamHead);
    EXPECT_EQ(m->streamHead->format, 2);
    EXPECT_EQ(m->streamHead->rate, 2);
    EXPECT_FALSE(m->streamHead->stereo);
    EXPECT_EQ(m->streamHead->samplesPerBlock, 1152);
    EXPECT_EQ(m->streamHead->latencySeek, -5);
    ASSERT_EQ(m->frames.size(), 2u);
    const FrameCommand &cmd = m->frames[0].commands.at(0);
    EXPECT_EQ(cmd.kind, FrameCommand::StartSoundCmd);
    EXPECT_EQ(cmd.sound.soundId, 8);
    EXPECT_TRUE(cmd.sound.info.syncStop);
    EXPECT_EQ(cmd.sound.info.inPoint, 100u);
    EXPECT_FALSE(cmd.sound.info.outPoint);
    EXPECT_EQ(cmd.sound.info.loopCount, 3);
    EXPECT_EQ(m->frames[0].soundStreamBlock, "block0");
    EXPECT_EQ(m->frames[1].soundStreamBlock, "block1");
    auto v = charOf(*m, 11, &CharacterDef::video);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->deblocking, 1);
    EXPECT_TRUE(v->smoothing);
    EXPECT_EQ(v->codec, 2);
    ASSERT_EQ(v->frames.count(1), 1u);
    EXPECT_EQ(v->frames.at(1), "vp6");
    ASSERT_NE(m->character(12), nullptr);
    EXPECT_EQ(m->character(12)->binary, "blob");
}

TEST(SwfText, TextBeforeVersion6IsLatin1WhenNotUtf8)
{
    // Version 5 labels are in the author's code page: bytes that are not UTF-8 are taken as Latin-1.
    SwfBuilder b(5);
    // The length of 5 keeps the terminating zero byte; the byte before it is not valid UTF-8 on
    // its own, so the Latin-1 fallback is used.
    b.tag(43, QByteArray("caf\xe9\0", 5)).showFrame();
    auto m = parseOk(b.bytes());
    ASSERT_EQ(m->frames.size(), 1u);
    EXPECT_EQ(m->frames[0].labels.at(0), QString::fromUtf8("caf\u00e9"));
}

TEST(SwfButtons, Button2RecordsActionsAndCxform)
{
    ButtonDef button;
    // Menu tracking and one record with a transform and one with a blend mode check the parts of a
    // Button2 record that vary with its flags.
    button.trackAsMenu = true;
    ButtonRecord up;
    up.stateUp = up.stateOver = true;
    up.characterId = 1;
    up.depth = 1;
    up.matrix = SwfBuilder::translate(10, 10);
    up.colorTransform = ColorTransform{1, 1, 1, 0.5, 0, 0, 0, 0};
    ButtonRecord hit;
    hit.stateHitTest = true;
    hit.characterId = 2;
    hit.depth = 2;
    hit.blendMode = BlendMode::Screen;
    button.records = {up, hit};
    // The two actions have different conditions and must come back in written order.
    button.actions = {{0x0008, QByteArray("\x07\x00", 2)}, {0x0001, QByteArray("\x06\x00", 2)}};
    SwfBuilder b;
    b.defineButton2(5, button);
    auto m = parseOk(b.bytes());
    auto got = charOf(*m, 5, &CharacterDef::button);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->version, 2);
    EXPECT_TRUE(got->trackAsMenu);
    ASSERT_EQ(got->records.size(), 2u);
    EXPECT_TRUE(got->records[0].stateUp && got->records[0].stateOver);
    EXPECT_FALSE(got->records[0].stateDown || got->records[0].stateHitTest);
    EXPECT_EQ(got->records[0].matrix, up.matrix);
    EXPECT_EQ(got->records[0].colorTransform, up.colorTransform);
    EXPECT_TRUE(got->records[1].stateHitTest);
    EXPECT_EQ(got->records[1].blendMode, BlendMode::Screen);
    ASSERT_EQ(got->actions.size(), 2u);
    EXPECT_EQ(got->actions[0].conditions, 0x0008);
    EXPECT_EQ(got->actions[0].code, QByteArray("\x07\x00", 2));
    EXPECT_EQ(got->actions[1].conditions, 0x0001);
    EXPECT_EQ(got->actions[1].code, QByteArray("\x06\x00", 2));
}

TEST(SwfButtons, Button1WithCxformTag)
{
    // DefineButton: one record (up state), then actions to the end of the tag.
    QByteArray body("\x07\x00"        // id 7
                    "\x01\x01\x00\x01\x00\x00" // up, char 1, depth 1, identity matrix
                    "\x00"            // end of records
                    "\x07\x00", 11);  // actions
    SwfBuilder b(4);
    b.tag(7, body);
    // DefineButtonCxform: id 7, add terms only (n=9): +128 red, 0 green, 0 blue.
    flash::testing::BitWriter w;
    w.u16(7);
    // Only add terms are written, so the multiply terms are expected to stay at their defaults of
    // 1.
    w.cxform(ColorTransform{1, 1, 1, 1, 128, 0, 0, 0}, false);
    b.tag(23, w.data());
    auto m = parseOk(b.bytes());
    auto got = charOf(*m, 7, &CharacterDef::button);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->version, 1);
    ASSERT_EQ(got->records.size(), 1u);
    EXPECT_TRUE(got->records[0].stateUp);
    EXPECT_DOUBLE_EQ(got->records[0].colorTransform.rAdd, 128);
    ASSERT_EQ(got->actions.size(), 1u);
    // A version 1 button's bytes carry no condition field, yet its actions are expected with
    // 0x0008, the same value the Button2 test gives its first action.
    EXPECT_EQ(got->actions[0].conditions, 0x0008);
    EXPECT_EQ(got->actions[0].code, QByteArray("\x07\x00", 2));
}

// ------------------------------------------------------------------ morph shapes

namespace {

MorphShapeDef sampleMorph()
{
    // A start and an end shape whose records pair up one to one, with fills, gradients and line
    // widths that differ, so interpolation can be checked at any ratio.
    MorphShapeDef m;
    m.id = 9;
    m.version = 1;
    m.startBounds = {0, 1000, 0, 1000};
    m.endBounds = {0, 3000, 0, 2000};
    MorphFillStyle fill;
    fill.start = SwfBuilder::solidFill({255, 0, 0, 255});
    fill.end = SwfBuilder::solidFill({0, 0, 255, 55});
    MorphFillStyle grad;
    grad.start.type = grad.end.type = FillStyle::RadialGradient;
    grad.start.matrix = {1, 0, 0, 1, 0, 0};
    grad.end.matrix = {3, 0, 0, 1, 1000, 0};
    grad.start.gradient.records = {{0, {0, 0, 0, 255}}, {100, {255, 255, 255, 255}}};
    grad.end.gradient.records = {{50, {100, 100, 100, 255}}, {250, {255, 255, 255, 255}}};
    m.fills = {fill, grad};
    MorphLineStyle line;
    line.start = SwfBuilder::solidLine(20, {0, 0, 0, 255});
    line.end = SwfBuilder::solidLine(220, {200, 0, 0, 255});
    m.lines = {line};
    // Start: a square of straight edges. End: the same path with a curve where
    // the start has its second straight edge, and a curve that becomes straight.
    m.startRecords = ShapePen()
                         .fill0(1)
                         .line(1)
                         .moveTo(0, 0)
                         .lineTo(1000, 0)
                         .lineTo(1000, 1000)
                         .curveTo(500, 1500, 0, 1000)
                         .lineTo(0, 0)
                         .records;
    // In index order of the records, edge 2 is straight at the start and curved at the end, and
    // edge 3 is the other way round.
    m.endRecords = ShapePen()
                       .moveTo(1000, 1000)
                       .lineTo(3000, 1000)
                       .curveTo(4000, 1500, 3000, 2000)
                       .lineTo(1000, 2000)
                       .lineTo(1000, 1000)
                       .records;
    return m;
}

} // namespace

TEST(SwfMorph, ParsesAndInterpolatesAtBothEndsAndMidway)
{
    SwfBuilder b;
    b.defineMorphShape(sampleMorph());
    auto movie = parseOk(b.bytes());
    auto morph = charOf(*movie, 9, &CharacterDef::morph);
    ASSERT_TRUE(morph);
    ASSERT_EQ(morph->fills.size(), 2u);
    EXPECT_EQ(morph->fills[0].end.color, (Rgba{0, 0, 255, 55}));
    EXPECT_EQ(morph->fills[1].end.gradient.records[0].ratio, 50);
    EXPECT_EQ(morph->lines.at(0).end.width, 220);

    const MorphShapeDef ref = sampleMorph();
    // Each case gives the points, first fill colour and line width expected at that ratio.
    struct Case { uint16_t ratio; std::vector<std::pair<int, int>> points; Rgba fill; uint16_t width; };
    // Ratio 32768 is 32768 / 65535, just over one half: red 255 → 0 gives 127.498, rounded to 127,
    // blue 0 → 255 gives 127.502, rounded to 128, alpha 255 → 55 gives 155, and width 20 → 220
    // gives 120.
    const Case cases[] = {
        {0, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, {255, 0, 0, 255}, 20},
        {32768, {{500, 500}, {2000, 500}, {2000, 1500}, {500, 1500}, {500, 500}}, {127, 0, 128, 155}, 120},
        {65535, {{1000, 1000}, {3000, 1000}, {3000, 2000}, {1000, 2000}, {1000, 1000}}, {0, 0, 255, 55}, 220},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ratio);
        ShapeDef s = morphShapeAt(*morph, c.ratio);
        EXPECT_EQ(s.id, 9);
        EXPECT_EQ(anchors(s.records), c.points);
        ASSERT_EQ(s.fills.size(), 2u);
        EXPECT_EQ(s.fills[0].color, c.fill);
        EXPECT_EQ(s.lines.at(0).width, c.width);
        // Styles come from the start records.
        EXPECT_TRUE(s.records.at(0).hasFill0);
        EXPECT_EQ(s.records.at(0).line, 1u);
    }
    // The edge that is straight at the start and curved at the end is a curve
    // throughout; at ratio 0 its control point lies on the straight line.
    ShapeDef at0 = morphShapeAt(*morph, 0);
    // The start's straight edge from (1000,0) to (1000,1000) becomes a curve with its control
    // point halfway, 0 across and 500 down.
    ASSERT_EQ(at0.records.at(2).kind, ShapeRecord::CurvedEdge);
    EXPECT_EQ(at0.records[2].cdx, 0);
    EXPECT_EQ(at0.records[2].cdy, 500);
    ShapeDef at1 = morphShapeAt(*morph, 65535);
    // At the end ratio the control point is the end shape's own, (4000,1500) seen from
    // (3000,1000).
    EXPECT_EQ(at1.records[2].cdx, 1000);
    EXPECT_EQ(at1.records[2].cdy, 500);
    EXPECT_EQ(at1.bounds, ref.endBounds);
    ShapeDef mid = morphShapeAt(*morph, 32768);
    // Gradient ratio 0 → 50 halves to 25; the matrix's a from 1 to 3 and tx from 0 to 1000 give 2
    // and 500, checked to a tolerance because the ratio is not exactly one half.
    EXPECT_EQ(mid.fills[1].gradient.records[0].ratio, 25);
    EXPECT_NEAR(mid.fills[1].matrix.a, 2, 1e-3);
    EXPECT_NEAR(mid.fills[1].matrix.tx, 500, 0.1);
}
