// Frame times of the Flash renderer on a generated stress scene: about 200
// overlapping anti-aliased curved shapes (solid, linear and radial gradient
// fills, some stroked), a bitmap-filled shape and a placed bitmap, 1920x1080.
// For comparison the same scene drawn through QPainter paths.
#include "RenderPaint.h"
#include "Renderer.h"
#include "ShapePaths.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

using namespace flash;

namespace {

// Device frame is 1920x1080 pixels. The scene is built from kShapes blobs plus one placed bitmap,
// so the render list holds kShapes + 1 commands.
constexpr int kWidth = 1920, kHeight = 1080, kShapes = 200;
// Twips per device pixel. Pixel positions and sizes are multiplied by this, so x = 600 px becomes
// 12000 twips.
constexpr double kTwips = 20;

// Owns everything the render list points into. Each command holds a raw pointer to a ShapeDef, to
// photo or to movie, so a Scene must not move or be copied while its list is in use; it is only
// handled through a unique_ptr.
struct Scene {
    Movie movie;
    std::vector<std::unique_ptr<ShapeDef>> shapes;
    QImage photo;
    RenderList list;
};

// Quadratic edge in relative form: (cdx, cdy) runs from the current point to the control point,
// and (adx, ady) from the control point to the anchor.
ShapeRecord edge(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady)
{
    ShapeRecord r;
    r.kind = ShapeRecord::CurvedEdge;
    r.cdx = cdx;
    r.cdy = cdy;
    r.adx = adx;
    r.ady = ady;
    return r;
}

// A wobbly closed blob of eight quadratic curves around (0, 0), in twips.
std::vector<ShapeRecord> blob(std::mt19937 &rng, double radius, uint32_t fill, uint32_t line)
{
    // Each anchor and control radius is scaled by a random 0.75..1.2, which makes the outline
    // wobble.
    std::uniform_real_distribution<double> wobble(0.75, 1.2);
    const int n = 8;
    std::vector<std::pair<int32_t, int32_t>> anchors, controls;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, ac = 2 * M_PI * (i + 0.5) / n;
        // Dividing by cos(pi/8) pushes the control point outward so the curve bulges back towards
        // the radius. For radius 1000 the control sits near 1082.
        const double r = radius * wobble(rng), rc = radius * wobble(rng) / std::cos(M_PI / n);
        anchors.emplace_back(int32_t(r * std::cos(a)), int32_t(r * std::sin(a)));
        controls.emplace_back(int32_t(rc * std::cos(ac)), int32_t(rc * std::sin(ac)));
    }
    std::vector<ShapeRecord> recs;
    ShapeRecord start;
    start.kind = ShapeRecord::StyleChange;
    start.hasMove = start.hasFill1 = start.hasLine = true;
    start.moveX = anchors[0].first;
    start.moveY = anchors[0].second;
    start.fill1 = fill;
    start.line = line;
    recs.push_back(start);
    // Tracks the pen position, since edge() needs deltas rather than absolute points.
    int32_t x = anchors[0].first, y = anchors[0].second;
    for (int i = 0; i < n; ++i) {
        const auto [cx, cy] = controls[size_t(i)];
        // The last edge wraps to anchors[0]. The integer deltas then sum to zero and the outline
        // closes exactly.
        const auto [ax, ay] = anchors[size_t((i + 1) % n)];
        recs.push_back(edge(cx - x, cy - y, ax - cx, ay - cy));
        x = ax;
        y = ay;
    }
    return recs;
}

// Seed 1234 is fixed, so every run and every benchmark draws the identical scene. The random draws
// happen in a fixed order, so reordering any draw changes the scene.
std::unique_ptr<Scene> makeScene()
{
    auto scene = std::make_unique<Scene>();
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> ux(0, kWidth), uy(0, kHeight), radius(40, 150),
        unit(0, 1);
    std::uniform_int_distribution<int> channel(0, 255), alpha(160, 255);

    // qRgb is opaque, so writing it into a premultiplied image needs no scaling.
    scene->photo = QImage(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            scene->photo.setPixel(x, y, qRgb(x, y, (x * y) >> 8));
    // Stores the photo in the movie dictionary under id 1, the id the repeating bitmap fill refers
    // to through bitmapId.
    auto bitmapChar = std::make_shared<CharacterDef>();
    bitmapChar->kind = CharacterDef::Bitmap;
    bitmapChar->id = 1;
    bitmapChar->bitmap = std::make_shared<BitmapDef>();
    bitmapChar->bitmap->image = scene->photo;
    scene->movie.dictionary[1] = bitmapChar;

    // Components in a braced initializer are evaluated left to right, so r, g, b, a take the
    // random draws in that fixed order.
    auto randomColor = [&] {
        return Rgba{uint8_t(channel(rng)), uint8_t(channel(rng)), uint8_t(channel(rng)),
                    uint8_t(alpha(rng))};
    };
    for (int i = 0; i < kShapes; ++i) {
        auto shape = std::make_unique<ShapeDef>();
        // Radius is 40..150 pixels, which is 800..3000 twips.
        const double r = radius(rng) * kTwips;
        FillStyle fill;
        // kind is drawn for every shape, including the bitmap one, so the random sequence does not
        // depend on the branch taken.
        const double kind = unit(rng);
        if (i == kShapes / 2) {
            fill.type = FillStyle::RepeatingBitmap;
            fill.bitmapId = 1;
            // 15 twips per bitmap pixel, so each texel covers 0.75 device pixels at zoom 1.
            fill.matrix.a = fill.matrix.d = kTwips * 0.75;
        } else if (kind < 0.5) {
            fill.color = randomColor();
        } else {
            fill.type = kind < 0.75 ? FillStyle::LinearGradient : FillStyle::RadialGradient;
            fill.gradient.records = {{0, randomColor()}, {128, randomColor()}, {255, randomColor()}};
            // A gradient spans 32768 units of its own space (-16384..16384, as the reference at
            // 481 uses), so s = 2r/32768 stretches it across the blob's diameter. With r = 2000
            // twips, s is about 0.122. The angle a lies in [0, pi).
            const double s = 2 * r / 32768.0, a = unit(rng) * M_PI;
            fill.matrix.a = s * std::cos(a);
            fill.matrix.b = s * std::sin(a);
            fill.matrix.c = -s * std::sin(a);
            fill.matrix.d = s * std::cos(a);
        }
        shape->fills = {fill};
        // 30% of shapes get a 60-twip (3 px) stroke. The others keep line index 0.
        uint32_t line = 0;
        if (unit(rng) < 0.3) {
            LineStyle ls;
            ls.width = 60;
            ls.color = randomColor();
            shape->lines = {ls};
            line = 1;
        }
        shape->records = blob(rng, r, 1, line);

        RenderCommand cmd;
        cmd.kind = RenderCommand::DrawShape;
        cmd.shape = shape.get();
        // Each shape gets its own key, starting at 1.
        cmd.cacheKey = uint64_t(i + 1);
        cmd.matrix.tx = ux(rng) * kTwips;
        cmd.matrix.ty = uy(rng) * kTwips;
        scene->list.commands.push_back(cmd);
        // The ShapeDef is moved into the vector only after its raw pointer is taken. The
        // unique_ptr keeps that address valid as the vector grows.
        scene->shapes.push_back(std::move(shape));
    }
    RenderCommand bitmap;
    bitmap.kind = RenderCommand::DrawBitmap;
    bitmap.bitmap = &scene->photo;
    // 256 × 1.5 = 384, the side the reference at 516 draws the photo with, at (600, 300) px.
    bitmap.matrix.a = bitmap.matrix.d = 1.5;
    bitmap.matrix.tx = 600 * kTwips;
    bitmap.matrix.ty = 300 * kTwips;
    // Inserted at index kShapes/3 (66), so roughly a third of the shapes lie beneath the bitmap.
    // Every later shape shifts up one index.
    scene->list.commands.insert(scene->list.commands.begin() + kShapes / 3, bitmap);
    scene->list.background = Rgba{255, 255, 255, 255};
    scene->list.movie = &scene->movie;
    return scene;
}

// A function-local static is built once, on first use, outside any timed loop, and shared by every
// benchmark until the process exits.
Scene &scene()
{
    static std::unique_ptr<Scene> s = makeScene();
    return *s;
}

// Scales twips to pixels by zoom/20. At zoom 1 the 38400x21600-twip stage fills 1920x1080.
Matrix stageToDevice(double zoom = 1)
{
    Matrix m;
    m.a = m.d = zoom / kTwips;
    return m;
}

// changes: each frame is drawn as a saver draws it, only where it differs
// from the frame before (which, with every shape moving, is nearly all of it).
void renderFrames(benchmark::State &state, Quality q, bool moving, bool scaling, bool changes = false)
{
    Scene &s = scene();
    Renderer renderer;
    renderer.setQuality(q);
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // Works on a copy, so the edits in the loop leave s.list unchanged as the source of original
    // positions. Index i therefore matches between the two lists.
    RenderList list = s.list;
    int frame = 0;
    for (auto _ : state) {
        // frame starts at 1 and drives the sine phases below.
        ++frame;
        if (moving || scaling) {
            for (size_t i = 0; i < list.commands.size(); ++i) {
                RenderCommand &c = list.commands[i];
                const RenderCommand &orig = s.list.commands[i];
                if (moving)
                    c.matrix.tx = orig.matrix.tx + 20 * kTwips * std::sin(frame * 0.1 + double(i));
                if (scaling && c.kind == RenderCommand::DrawShape) {
                    // f stays within 0.8..1.2, and it replaces the shape's scale rather than
                    // multiplying it.
                    const double f = 1 + 0.2 * std::sin(frame * 0.05 + double(i));
                    c.matrix.a = c.matrix.d = f;
                }
            }
        }
        if (changes)
            benchmark::DoNotOptimize(renderer.renderChanges(list, stageToDevice(), target));
        else
            renderer.render(list, stageToDevice(), target);
        // Marks the pixels as used, so the render cannot be treated as dead work.
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_StressStatic(benchmark::State &state)
{
    // range(0) carries a Quality cast to int. Nothing changes between iterations, so every frame
    // redraws the same list.
    renderFrames(state, Quality(state.range(0)), false, false);
}
BENCHMARK(BM_StressStatic)->Arg(int(Quality::Low))->Arg(int(Quality::Medium))->Arg(int(Quality::High))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Shapes move every frame: cached geometry is reused at new positions.
void BM_StressMoving(benchmark::State &state)
{
    renderFrames(state, Quality::High, true, false);
}
BENCHMARK(BM_StressMoving)->Unit(benchmark::kMillisecond)->UseRealTime();

// Shapes move every frame, drawn where they changed: what the comparison
// with the last frame and the bounds it needs add to a full frame.
void BM_StressMovingChanges(benchmark::State &state)
{
    renderFrames(state, Quality::High, true, false, true);
}
BENCHMARK(BM_StressMovingChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

// Shapes scale every frame: curves and strokes are flattened anew each time.
void BM_StressScaling(benchmark::State &state)
{
    renderFrames(state, Quality::High, false, true);
}
BENCHMARK(BM_StressScaling)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene through QPainter (anti-aliased paths, gradient brushes).
void BM_StressQPainterReference(benchmark::State &state)
{
    // Shapes are converted to paths, brushes and pens once before the timed loop, so only
    // QPainter's drawing is timed.
    Scene &s = scene();
    struct Item {
        QPainterPath path;
        QBrush brush;
        QPen pen = Qt::NoPen;
    };
    std::vector<Item> items;
    const Matrix device = stageToDevice();
    for (const RenderCommand &c : s.list.commands) {
        // The DrawBitmap command is skipped here; the photo is drawn after every shape, at 516.
        if (c.kind != RenderCommand::DrawShape)
            continue;
        // full maps the shape's twips to device pixels.
        const Matrix full = device * c.matrix;
        const ShapePaths paths = buildShapePaths(c.shape->records, c.shape->fills, c.shape->lines);
        for (const ShapeGroup &g : paths.groups) {
            for (const StylePath &p : g.fillPaths) {
                Item it;
                it.path = toPainterPath(p.ops, full);
                const FillStyle &f = g.fills[p.style - 1];
                // Composes gradient or bitmap space, then shape space, then the device, so the
                // brush lands where the renderer puts the fill.
                const Matrix gm = full * f.matrix;
                const QTransform gt(gm.a, gm.b, gm.c, gm.d, gm.tx, gm.ty);
                if (f.type == FillStyle::Solid) {
                    it.brush = QColor(f.color.r, f.color.g, f.color.b, f.color.a);
                } else if (f.type == FillStyle::LinearGradient || f.type == FillStyle::RadialGradient) {
                    QGradientStops stops;
                    for (const GradientRecord &r : f.gradient.records)
                        stops.append({r.ratio / 255.0, QColor(r.color.r, r.color.g, r.color.b, r.color.a)});
                    if (f.type == FillStyle::LinearGradient) {
                        // The -16384..16384 span matches the gradient space scaled at 339.
                        QLinearGradient lg(-16384, 0, 16384, 0);
                        lg.setStops(stops);
                        it.brush = QBrush(lg);
                    } else {
                        QRadialGradient rg(0, 0, 16384);
                        rg.setStops(stops);
                        it.brush = QBrush(rg);
                    }
                    it.brush.setTransform(gt);
                } else {
                    it.brush = QBrush(s.photo);
                    it.brush.setTransform(gt);
                }
                items.push_back(it);
            }
            for (const StylePath &p : g.linePaths) {
                Item it;
                it.path = toPainterPath(p.ops, full);
                const LineStyle &ls = g.lines[p.style - 1];
                // Pen width 60 / 20 = 3 device pixels.
                it.pen = QPen(QColor(ls.color.r, ls.color.g, ls.color.b, ls.color.a), ls.width / kTwips);
                items.push_back(it);
            }
        }
    }
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // White matches list.background, so both paths start from the same backdrop.
        target.fill(Qt::white);
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const Item &it : items) {
            p.setPen(it.pen);
            // Each item is either a fill (NoPen plus a brush) or a stroke (a pen plus no brush).
            p.setBrush(it.pen.style() == Qt::NoPen ? it.brush : Qt::NoBrush);
            p.drawPath(it.path);
        }
        p.drawImage(QRectF(600, 300, 384, 384), s.photo);
        // Painting is finished before the pixels are handed to DoNotOptimize.
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_StressQPainterReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// The painter alone: one 1920-pixel row filled with a three-stop gradient,
// half transparent, over the row (arg 0: linear, 1: radial). The lookups of
// the colour table and the blend are all there is.
void BM_PaintGradientRow(benchmark::State &state)
{
    GradientLut lut;
    for (int i = 0; i < kGradientLutSize; ++i)
        lut[size_t(i)] = premultiply(Rgba{uint8_t(i), uint8_t(255 - i), 128, 200});
    // Pixels are not reset between iterations, so each pass blends over the previous result.
    std::vector<uint32_t> pixels(kWidth, 0xffffffffu);
    PaintTarget target;
    target.pixels = pixels.data();
    target.stride = target.width = kWidth;
    target.height = 1;
    SpanPainter painter;
    painter.setTarget(target, {});
    Matrix toUnit; // the row crosses the gradient square twice over
    // x' = 4x/1920 - 2 maps the row onto -2..2. For example, x = 480 gives -1 and x = 1440 gives
    // 1. y' is fixed at 0.3, so the radial case never passes through the centre.
    toUnit.a = 4.0 / kWidth;
    toUnit.tx = -2;
    toUnit.ty = 0.3;
    painter.setGradient(state.range(0) == 0 ? SpanPainter::Kind::Linear : SpanPainter::Kind::Radial, &lut,
                        Gradient::Pad, toUnit, 0);
    // A single span covering the whole 1920-pixel row.
    const Span row{0, kWidth, 255};
    for (auto _ : state) {
        painter.blendRow(0, &row, 1);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Counts pixels, so the report shows pixels per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth);
}
BENCHMARK(BM_PaintGradientRow)->Arg(0)->Arg(1);

} // namespace

// The offscreen platform is set only when QT_QPA_PLATFORM is empty, so a platform chosen by the
// caller wins.
int main(int argc, char **argv)
{
    // QPainter's text and gradient code wants a GUI application object.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
