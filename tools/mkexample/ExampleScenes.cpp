/*
 * Builds four short animated SWF movies in memory and returns each with its file name and caption.
 * Each scene defines its shapes once on an SwfBuilder, then for each of 200 frames puts every
 * object at a fixed depth. On frame 0 that places a character; on later frames it moves whatever
 * is already at that depth, so each depth must be put on every frame with the same character. The
 * shape helpers turn geometry into ShapePen records with a single fill, and the timeline helpers
 * build matrices, alpha transforms and an easing curve. finish closes each movie with a stopped
 * last frame, and higher depths stack on top.
 */
#include "ExampleScenes.h"

#include "SwfBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace example {

namespace {

using flash::ColorTransform;
using flash::FillStyle;
using flash::GradientRecord;
using flash::Matrix;
using flash::PlaceObject;
using flash::Rect;
using flash::Rgba;
using flash::ShapeDef;
using flash::testing::ShapePen;
using flash::testing::SwfBuilder;

constexpr int W = 11000; // stage, twips (550 x 400 pixels)
constexpr int H = 8000;
constexpr double Fps = 20;
// At 20 frames a second, 200 frames run for ten seconds.
constexpr int Frames = 200;
constexpr double Pi = std::numbers::pi;

// --- Drawing ---------------------------------------------------------------------

FillStyle solid(Rgba color) { return SwfBuilder::solidFill(color); }

// Gradient stops are (ratio 0..255, colour) pairs. The matrix maps the gradient's own square onto
// the shape.
FillStyle gradient(FillStyle::Type type, const Matrix &m, std::vector<GradientRecord> stops)
{
    FillStyle f;
    f.type = type;
    f.matrix = m;
    f.gradient.records = std::move(stops);
    return f;
}

// Top to bottom across the rectangle.
FillStyle vertical(const Rect &r, std::vector<GradientRecord> stops)
{
    // SWF gradients span -16384..16384 twips, so scaling by height/32768 stretches that span over
    // the rectangle's height. {0, s, -s, 0} turns the gradient's left-to-right axis into
    // top-to-bottom, so ratio 0 lands at the top. Centring on the rectangle completes the mapping.
    // For the full stage (8000 high), s is about 0.244.
    const double s = r.height() / 32768.0;
    return gradient(FillStyle::LinearGradient, {0, s, -s, 0, (r.xMin + r.xMax) / 2.0, (r.yMin + r.yMax) / 2.0},
                    std::move(stops));
}

FillStyle radial(double cx, double cy, double radius, std::vector<GradientRecord> stops)
{
    // The radial edge sits at 16384 gradient units, so this scale puts ratio 255 exactly at
    // `radius`. For example, 800 / 16384 is about 0.049.
    const double s = radius / 16384.0;
    return gradient(FillStyle::RadialGradient, {s, 0, 0, s, cx, cy}, std::move(stops));
}

// Version 3 shapes carry RGBA colours, which the translucent stops rely on. Fill indices start at
// 1, so fill1(1) selects the only entry in fills before the path callback draws.
ShapeDef shape(uint16_t id, const Rect &bounds, const FillStyle &fill, const std::function<void(ShapePen &)> &path)
{
    ShapeDef s;
    s.id = id;
    s.version = 3;
    s.bounds = bounds;
    s.fills = {fill};
    ShapePen pen;
    pen.fill1(1);
    path(pen);
    s.records = pen.records;
    return s;
}

// A closed circle of eight curves, clockwise on screen.
void circlePath(ShapePen &pen, double cx, double cy, double r)
{
    // Each curve spans a 45-degree arc. Its control point lies on the mid angle at r / cos(pi/8),
    // where the tangents at both ends meet; for r = 800 that is about 866. With y pointing down,
    // increasing angles run clockwise on screen.
    const double control = r / std::cos(Pi / 8);
    pen.moveTo(int32_t(cx + r), int32_t(cy));
    for (int i = 1; i <= 8; ++i) {
        const double mid = (i - 0.5) * Pi / 4, end = i * Pi / 4;
        pen.curveTo(int32_t(cx + control * std::cos(mid)), int32_t(cy + control * std::sin(mid)),
                    int32_t(cx + r * std::cos(end)), int32_t(cy + r * std::sin(end)));
    }
}

ShapeDef circle(uint16_t id, double r, const FillStyle &fill)
{
    // The bounds are the radius truncated plus one twip on each side; r = 800 gives -801..801.
    const int32_t e = int32_t(r) + 1;
    return shape(id, {-e, e, -e, e}, fill, [r](ShapePen &pen) { circlePath(pen, 0, 0, r); });
}

// A four-pointed sparkle with curved sides, centred on the origin.
ShapeDef sparkle(uint16_t id, double r, Rgba color)
{
    const int32_t e = int32_t(r) + 1;
    return shape(id, {-e, e, -e, e}, solid(color), [r](ShapePen &pen) {
        // Control points close to the centre (0.15 r, 24 twips for r = 160) pull each side inward
        // between the four tips.
        const double w = r * 0.15;
        pen.moveTo(0, int32_t(-r));
        pen.curveTo(int32_t(w), int32_t(-w), int32_t(r), 0);
        pen.curveTo(int32_t(w), int32_t(w), 0, int32_t(r));
        pen.curveTo(int32_t(-w), int32_t(w), int32_t(-r), 0);
        pen.curveTo(int32_t(-w), int32_t(-w), 0, int32_t(-r));
    });
}

ShapeDef backdrop(uint16_t id, std::vector<GradientRecord> stops)
{
    const Rect r{0, W, 0, H};
    return shape(id, r, vertical(r, std::move(stops)), [r](ShapePen &pen) { pen.rect(r); });
}

// Rolling hills along the bottom: `crest` is the height of the skyline at
// evenly spaced points from left to right, joined by curves.
ShapeDef hills(uint16_t id, const std::vector<int> &crest, Rgba color)
{
    // The smallest y is the highest crest and becomes the top of the bounds. crest needs at least
    // two points, because step divides by size - 1.
    const int top = *std::min_element(crest.begin(), crest.end());
    return shape(id, {0, W, top, H}, solid(color), [&crest](ShapePen &pen) {
        // Six crest points give five spans of 2200 twips.
        const int step = W / int(crest.size() - 1);
        pen.moveTo(0, crest[0]);
        for (size_t i = 1; i < crest.size(); ++i) {
            const int x0 = int(i - 1) * step, x1 = int(i) * step;
            // The control point sits at the span's middle, 300 twips above the average of its two
            // ends, so every span bulges upward.
            pen.curveTo((x0 + x1) / 2, (crest[i - 1] + crest[i]) / 2 - 300, x1, crest[i]);
        }
        // Runs down the right edge, along the bottom, and back up to the first crest to close the
        // fill.
        pen.lineTo(W, H).lineTo(0, H).lineTo(0, crest[0]);
    });
}

// --- Timeline helpers -------------------------------------------------------------

Matrix at(double x, double y, double scale = 1, double rotation = 0)
{
    // This is uniform scale plus rotation. Because y points down, a positive angle turns clockwise
    // on screen.
    const double c = std::cos(rotation) * scale, s = std::sin(rotation) * scale;
    return {c, s, -s, c, x, y};
}

ColorTransform alpha(double a)
{
    ColorTransform t;
    // The clamp keeps out-of-range inputs, such as a falling edge below 0, within the 0..1
    // multiplier.
    t.aMul = std::clamp(a, 0.0, 1.0);
    return t;
}

// Places (frame 0) or moves an object, with a colour transform.
void put(SwfBuilder &movie, int frame, uint16_t character, uint16_t depth, const Matrix &m,
         const ColorTransform &colour = {})
{
    PlaceObject p;
    p.version = 2;
    p.depth = depth;
    // Every frame after 0 is a move, which keeps the character at that depth and replaces only its
    // matrix and colour transform. Each depth therefore has to be placed on frame 0 first.
    p.isMove = frame > 0;
    if (frame == 0)
        p.characterId = character;
    p.matrix = m;
    p.colorTransform = colour;
    movie.placeObject(p);
}

// The last frame keeps the scene still, so the show moves on after it.
QByteArray finish(SwfBuilder &movie)
{
    movie.doAction(QByteArray("\x07\x00", 2)); // Stop, End
    // No objects are put on this extra frame, so it shows frame 199's display list and the stop
    // holds it there.
    movie.showFrame();
    // Zlib gives a compressed movie.
    return movie.bytes(SwfBuilder::Zlib);
}

// This is a cosine ease-in-out. Inputs past 1 hold at 1, so ease(0.5) is 0.5 and ease(1.3) is 1.
double ease(double t) { return 0.5 - 0.5 * std::cos(std::clamp(t, 0.0, 1.0) * Pi); }

// --- The scenes -------------------------------------------------------------------

QByteArray starryNight()
{
    SwfBuilder movie(8, {0, W, 0, H}, Fps);
    movie.setBackgroundColor({8, 10, 36, 255})
        .defineShape(backdrop(1, {{0, {7, 8, 36, 255}}, {180, {58, 47, 143, 255}}, {255, {109, 74, 196, 255}}}))
        .defineShape(circle(2, 800, radial(0, 0, 800, {{0, {255, 250, 220, 255}}, {200, {255, 236, 170, 255},},
                                                        {255, {255, 200, 110, 255}}})))
        .defineShape(circle(3, 1500, radial(0, 0, 1500, {{0, {255, 240, 200, 90}}, {255, {255, 240, 200, 0}}})))
        .defineShape(sparkle(4, 160, {255, 250, 230, 255}))
        .defineShape(sparkle(5, 90, {200, 210, 255, 255}))
        .defineShape(hills(6, {6900, 6300, 6800, 6000, 6600, 6400}, {14, 16, 48, 255}))
        .defineShape(shape(7, {-1400, 0, -40, 40}, radial(0, 0, 1400, {{0, {255, 255, 255, 255}}, {255, {255, 255, 255, 0}}}),
                           [](ShapePen &pen) { pen.rect({-1400, 0, -40, 40}); }));
    struct Star { double x, y; uint16_t shape; double phase; };
    std::vector<Star> stars;
    for (int i = 0; i < 18; ++i)
        stars.push_back({500.0 + (i * 3917) % 10000, 300.0 + (i * 2713) % 4800, uint16_t(i % 3 ? 5 : 4), i * 0.9});
    for (int f = 0; f < Frames; ++f) {
        const double t = f / double(Frames - 1);
        put(movie, f, 1, 1, at(0, 0));
        for (size_t i = 0; i < stars.size(); ++i) {
            const Star &s = stars[i];
            // twinkle swings between 0.1 and 1.0 and drives both alpha and scale (0.84..1.2).
            const double twinkle = 0.55 + 0.45 * std::sin(f * 0.25 + s.phase);
            put(movie, f, s.shape, uint16_t(2 + i), at(s.x, s.y, 0.8 + 0.4 * twinkle), alpha(twinkle));
        }
        // The moon rises from behind the hills on the right.
        const double rise = ease(t * 1.3);
        // The moon travels from (8200, 7200) up to (7000, 2200).
        const double mx = 8200 - 1200 * rise, my = 7200 - 5000 * rise;
        // The glow sits one depth below the moon and fades in as the moon rises.
        put(movie, f, 3, 30, at(mx, my), alpha(rise));
        put(movie, f, 2, 31, at(mx, my));
        // A shooting star crosses half-way through.
        const double shot = (f - 90) / 24.0;
        const bool flying = shot >= 0 && shot <= 1;
        // The streak's shape lies at x from -1400 to 0, so its tail trails behind the moving
        // point. A rotation of 0.41 radians is about atan(2600 / 6000), which lines it up with its
        // path. It stays placed with alpha 0 outside its flight, so its depth never changes.
        put(movie, f, 7, 35, at(1500 + 6000 * std::max(0.0, shot), 800 + 2600 * std::max(0.0, shot), 1, 0.41),
            alpha(flying ? std::sin(shot * Pi) : 0));
        // The hills take a higher depth than the moon so it comes up from behind them.
        put(movie, f, 6, 40, at(0, 0));
        movie.showFrame();
    }
    return finish(movie);
}

ShapeDef fish(uint16_t id, Rgba body)
{
    // The nose is at x = -1000 and the tail fin spans 700..1300, so the shape faces left.
    return shape(id, {-1000, 1300, -600, 600}, solid(body), [](ShapePen &pen) {
        pen.moveTo(-1000, 0);
        pen.curveTo(-200, -900, 700, 0);
        pen.lineTo(1300, -500).lineTo(1100, 0).lineTo(1300, 500).lineTo(700, 0);
        pen.curveTo(-200, 900, -1000, 0);
    });
}

ShapeDef weed(uint16_t id)
{
    // The base is at y = 0 and the tip at -3000, so placing a weed at y = 7400 stands it on the
    // sand.
    return shape(id, {-300, 300, -3000, 0}, solid({30, 140, 90, 255}), [](ShapePen &pen) {
        pen.moveTo(-200, 0);
        pen.curveTo(-500, -1500, 0, -3000);
        pen.curveTo(-100, -1500, 200, 0);
        pen.lineTo(-200, 0);
    });
}

QByteArray deepBlue()
{
    SwfBuilder movie(8, {0, W, 0, H}, Fps);
    movie.setBackgroundColor({6, 42, 70, 255})
        .defineShape(backdrop(1, {{0, {143, 232, 238, 255}}, {110, {31, 158, 168, 255}}, {255, {6, 42, 70, 255}}}))
        .defineShape(shape(2, {0, W, 7000, H}, solid({214, 190, 130, 255}), [](ShapePen &pen) {
            pen.moveTo(0, 7300).curveTo(W / 2, 6700, W, 7300).lineTo(W, H).lineTo(0, H).lineTo(0, 7300);
        }))
        .defineShape(weed(3))
        .defineShape(fish(4, {255, 180, 58, 255}))
        .defineShape(fish(5, {240, 90, 120, 255}))
        .defineShape(fish(6, {250, 230, 90, 255}))
        .defineShape(circle(7, 120, radial(0, 0, 120, {{0, {255, 255, 255, 40}}, {220, {255, 255, 255, 120}},
                                                        {255, {255, 255, 255, 200}}})))
        .defineShape(circle(8, 70, solid({20, 20, 50, 255})));
    for (int f = 0; f < Frames; ++f) {
        const double t = f / double(Frames - 1);
        put(movie, f, 1, 1, at(0, 0));
        for (int i = 0; i < 5; ++i) { // sea-weed swaying
            Matrix m = at(1200 + i * 2100, 7400, 0.8 + 0.1 * i);
            // c adds y into x, so the tip (y = -3000) sways while the base stays put; at() left c
            // at 0 because there is no rotation.
            m.c = 0.25 * std::sin(f * 0.12 + i);
            put(movie, f, 3, uint16_t(2 + i), m);
        }
        struct Swim { uint16_t shape; double y, speed, scale, phase; bool left; };
        const Swim school[3] = {{4, 2600, 1.0, 1.2, 0, true}, {5, 4300, 0.8, 0.9, 1.5, false}, {6, 5600, 1.3, 0.7, 3, true}};
        for (int i = 0; i < 3; ++i) {
            const Swim &s = school[i];
            // run wraps at 1. The 0.3 per fish staggers their entries, and speed sets how many
            // crossings fit in the movie.
            const double run = std::fmod(t * s.speed + i * 0.3, 1.0);
            // The path is W + 3000 long, so each fish enters and leaves 1500 twips off stage.
            const double x = s.left ? W + 1500 - run * (W + 3000) : -1500 + run * (W + 3000);
            const double y = s.y + 300 * std::sin(f * 0.15 + s.phase);
            Matrix m = at(x, y, s.scale);
            // Negating a mirrors the left-facing shape.
            if (!s.left)
                m.a = -m.a; // facing right
            put(movie, f, s.shape, uint16_t(10 + 2 * i), m);
            // The eye sits near the nose, mirrored with the fish. It is scaled with the fish and
            // kept one depth above it.
            Matrix eye = at(x + (s.left ? -600 : 600) * s.scale, y - 100 * s.scale, s.scale);
            put(movie, f, 8, uint16_t(11 + 2 * i), eye);
        }
        for (int b = 0; b < 10; ++b) { // bubbles rising and wobbling
            // Bubbles wrap twice over the movie (t * 2), rising from y = 7600 to -200 while fading
            // to half alpha.
            const double rise = std::fmod(t * 2 + b * 0.1, 1.0);
            const double x = 700 + b * 1050 + 200 * std::sin(f * 0.2 + b);
            put(movie, f, 7, uint16_t(20 + b), at(x, 7600 - rise * 7800, 0.6 + 0.08 * b), alpha(1 - rise * 0.5));
        }
        // The sand sits on top and hides the weed bases and the bubbles' start.
        put(movie, f, 2, 40, at(0, 0));
        movie.showFrame();
    }
    return finish(movie);
}

ShapeDef bird(uint16_t id)
{
    return shape(id, {-500, 500, -300, 100}, solid({40, 26, 72, 255}), [](ShapePen &pen) {
        pen.moveTo(-500, -200);
        pen.curveTo(-250, -300, 0, 0);
        pen.curveTo(250, -300, 500, -200);
        pen.curveTo(250, -150, 0, 100);
        pen.curveTo(-250, -150, -500, -200);
    });
}

QByteArray sunrise()
{
    SwfBuilder movie(8, {0, W, 0, H}, Fps);
    movie.setBackgroundColor({58, 47, 143, 255})
        .defineShape(backdrop(1, {{0, {40, 30, 100, 255}}, {160, {110, 60, 140, 255}}, {255, {200, 110, 120, 255}}}))
        .defineShape(backdrop(2, {{0, {90, 120, 210, 255}}, {120, {240, 122, 90, 255}}, {200, {255, 200, 106, 255}}}))
        .defineShape(circle(3, 2600, radial(0, 0, 2600, {{0, {255, 244, 200, 255}}, {70, {255, 208, 96, 255}},
                                                          {110, {255, 180, 58, 120}}, {255, {255, 180, 58, 0}}})))
        .defineShape(hills(4, {6000, 5300, 5900, 5200, 5800, 5600}, {138, 74, 122, 255}))
        .defineShape(hills(5, {6600, 6200, 6900, 6300, 6500, 6800}, {90, 46, 106, 255}))
        .defineShape(hills(6, {7400, 7000, 7300, 7100, 7500, 7200}, {44, 26, 72, 255}))
        .defineShape(bird(7));
    for (int f = 0; f < Frames; ++f) {
        const double t = f / double(Frames - 1);
        // Dawn completes at about t = 0.83.
        const double dawn = ease(t * 1.2);
        put(movie, f, 1, 1, at(0, 0));
        // The warmer sky fades in over the night sky to blend between them.
        put(movie, f, 2, 2, at(0, 0), alpha(dawn));
        // The sun climbs from y = 6600 to 3000, rising behind the two farther hill layers.
        put(movie, f, 3, 3, at(W / 2.0, 6600 - 3600 * dawn));
        put(movie, f, 4, 4, at(0, 0));
        put(movie, f, 5, 5, at(0, 0));
        for (int b = 0; b < 4; ++b) { // a small flock flapping across
            // Each later bird trails by 0.04 of the path, and odd birds sit 600 further right.
            // Because t is multiplied by 1.1, bird 0 reaches x = 13300, past the stage, by the
            // last frame.
            const double x = -1000 + (t * 1.1 - b * 0.04) * (W + 2000) + (b % 2) * 600;
            const double y = 2200 + b * 350 + 150 * std::sin(f * 0.3 + b);
            Matrix m = at(x, y, 0.9 - b * 0.1);
            // Squashing only the vertical scale, between 0.4 and 1.0, makes the wings beat.
            m.d *= 0.4 + 0.6 * std::abs(std::sin(f * 0.5 + b)); // wings beating
            put(movie, f, 7, uint16_t(10 + b), m);
        }
        // The nearest hills sit above the flock.
        put(movie, f, 6, 20, at(0, 0));
        movie.showFrame();
    }
    return finish(movie);
}

QByteArray fireworks()
{
    SwfBuilder movie(8, {0, W, 0, H}, Fps);
    movie.setBackgroundColor({5, 8, 24, 255})
        .defineShape(backdrop(1, {{0, {5, 8, 24, 255}}, {200, {27, 31, 75, 255}}, {255, {58, 47, 143, 255}}}))
        .defineShape(shape(2, {0, W, 5600, H}, solid({10, 12, 30, 255}), [](ShapePen &pen) {
            // A town's roofs.
            const int roofs[] = {6600, 6100, 6800, 5800, 6400, 6900, 6000, 6500, 6200, 6700, 6300};
            pen.moveTo(0, H);
            for (int i = 0; i < 11; ++i)
                pen.lineTo(i * 1000, roofs[i]).lineTo((i + 1) * 1000, roofs[i]);
            pen.lineTo(W, H).lineTo(0, H);
        }));
    const Rgba colours[4] = {{255, 180, 58, 255}, {109, 200, 255, 255}, {255, 90, 150, 255}, {150, 255, 140, 255}};
    for (int c = 0; c < 4; ++c) {
        // Shapes 10..13 share one layout: white at the centre, the burst colour at ratio 120, then
        // the same colour fully transparent at the edge.
        movie.defineShape(circle(uint16_t(10 + c), 160, radial(0, 0, 160, {{0, {255, 255, 255, 255}}, {120, colours[c]},
                                                                          {255, {colours[c].r, colours[c].g, colours[c].b, 0}}})));
    }
    constexpr int Sparks = 20; // two rings, every other spark on the inner one
    struct Burst { double x, y; int start, colour; };
    const Burst bursts[] = {{3000, 2400, 0, 0}, {7600, 1900, 35, 1}, {5200, 3000, 70, 2},
                            {2200, 1700, 105, 3}, {8400, 2800, 135, 0}, {5500, 2000, 172, 1}};
    for (int f = 0; f < Frames; ++f) {
        put(movie, f, 1, 1, at(0, 0));
        for (int b = 0; b < 6; ++b) {
            const Burst &burst = bursts[b];
            const double age = (f - burst.start) / 40.0; // 0..1 while it lives
            // climb goes from 0 at start - 16 to 1 at the burst frame.
            const double climb = std::clamp((f - burst.start + 16) / 16.0, 0.0, 1.0);
            const uint16_t shape = uint16_t(10 + burst.colour);
            // The rocket climbs for 16 frames before the burst.
            const bool rising = f < burst.start && f >= burst.start - 16;
            // Each burst owns 21 consecutive depths from 2 + 21 b: the rocket, then its 20 sparks.
            // The last burst uses 107..127, which stays below the roofs at 200.
            put(movie, f, shape, uint16_t(2 + b * (Sparks + 1)),
                at(burst.x, H - 1000 - (H - 1000 - burst.y) * ease(climb), 0.5), alpha(rising ? 1 : 0));
            for (int s = 0; s < Sparks; ++s) {
                // Adding b turns each burst's spark pattern so no two bursts line up.
                const double angle = s * 2 * Pi / Sparks + b;
                const double ring = s % 2 ? 0.55 : 1.0;
                // This cubic ease-out flings the sparks fast, then slows them. Clamping age keeps
                // the reach at 0 before the burst.
                const double reach = ring * 2300 * (1 - std::pow(1 - std::clamp(age, 0.0, 1.0), 3));
                // The drop grows with age squared, like gravity, to at most 700 twips.
                const double fall = 700 * std::clamp(age, 0.0, 1.0) * std::clamp(age, 0.0, 1.0);
                const bool alive = age >= 0 && age <= 1;
                put(movie, f, shape, uint16_t(3 + b * (Sparks + 1) + s),
                    at(burst.x + reach * std::cos(angle), burst.y + reach * std::sin(angle) + fall, 1.3 - 0.7 * age),
                    alpha(alive ? 1 - age * age : 0));
            }
        }
        put(movie, f, 2, 200, at(0, 0));
        movie.showFrame();
    }
    return finish(movie);
}

} // namespace

QList<Scene> scenes()
{
    // Every call builds all four movies afresh. The list order is the order mkexample writes them
    // into the project, which sets their playback order.
    return {
        {QStringLiteral("StarryNight.swf"), QStringLiteral("A starry night"), starryNight()},
        {QStringLiteral("DeepBlue.swf"), QStringLiteral("Down in the deep blue"), deepBlue()},
        {QStringLiteral("Sunrise.swf"), QStringLiteral("Morning over the hills"), sunrise()},
        {QStringLiteral("Fireworks.swf"), QStringLiteral("Fireworks over the town"), fireworks()},
    };
}

} // namespace example
