/*
 * Builds the saver benchmark movies in memory with SwfBuilder and returns them zlib-compressed.
 * stillMovie defines a gradient sky rectangle and a solid sun blob, places them once and shows one
 * frame. stressMovie defines a tiled bitmap as character 1 and kBlobs blob shapes as characters 2
 * onward, placed at depths 1 onward. Each later frame moves every depth along its ellipse. Fixed
 * seeds make the generated bytes the same on every call, as long as the order of random draws is
 * kept.
 */
#include "BenchMovies.h"

#include "SwfBuilder.h"

#include <QImage>

#include <cmath>
#include <numbers>
#include <random>

namespace benchmovies {

namespace {

using flash::FillStyle;
using flash::LineStyle;
using flash::Matrix;
using flash::Rect;
using flash::Rgba;
using flash::ShapeDef;
using flash::testing::ShapePen;
using flash::testing::SwfBuilder;

// 800x600 pixels at 20 twips each, which is 16000x12000 twips.
constexpr int kWidth = 800 * 20, kHeight = 600 * 20; // stage, twips
constexpr double kFps = 24;
// 96 frames at 24 fps loop every 4 seconds.
constexpr int kBlobs = 200, kFrames = 96;
constexpr double kPi = std::numbers::pi;

FillStyle gradientFill(FillStyle::Type type, double radius, double angle, std::vector<flash::GradientRecord> stops)
{
    FillStyle f;
    f.type = type;
    // Scales the 32768-unit gradient span to the diameter 2·radius, rotated by angle and centred
    // on the shape's origin.
    const double s = 2 * radius / 32768.0;
    f.matrix = {s * std::cos(angle), s * std::sin(angle), -s * std::sin(angle), s * std::cos(angle), 0, 0};
    f.gradient.records = std::move(stops);
    return f;
}

// A wobbly closed outline of eight curves around (0, 0).
void blobPath(ShapePen &pen, std::mt19937 &rng, double radius)
{
    std::uniform_real_distribution<double> wobble(0.75, 1.2);
    // first is kept so the eighth curve ends at the same radius it started from, closing the
    // outline.
    const double first = radius * wobble(rng);
    pen.moveTo(int32_t(first), 0);
    for (int i = 1; i <= 8; ++i) {
        const double mid = (i - 0.5) * kPi / 4, end = i * kPi / 4;
        // Dividing by cos(pi/8) places the control point outside the circle so the curve bulges
        // out to about radius.
        const double rc = radius * wobble(rng) / std::cos(kPi / 8);
        const double r = i == 8 ? first : radius * wobble(rng);
        pen.curveTo(int32_t(rc * std::cos(mid)), int32_t(rc * std::sin(mid)), int32_t(r * std::cos(end)),
                    int32_t(r * std::sin(end)));
    }
}

ShapeDef blob(uint16_t id, std::mt19937 &rng, int index)
{
    std::uniform_real_distribution<double> unit(0, 1), size(25, 85);
    std::uniform_int_distribution<int> channel(0, 255), alpha(160, 255);
    auto color = [&] {
        return Rgba{uint8_t(channel(rng)), uint8_t(channel(rng)), uint8_t(channel(rng)), uint8_t(alpha(rng))};
    };
    // Radius is 25..85 pixels in twips.
    const double radius = size(rng) * 20;
    FillStyle fill;
    const double kind = unit(rng);
    // Index kBlobs/2 (100) is the one blob filled with the tiled bitmap, id 1. Scale 15 makes each
    // texel 0.75 pixels.
    if (index == kBlobs / 2) {
        fill.type = FillStyle::RepeatingBitmap;
        fill.bitmapId = 1;
        fill.matrix = {15, 0, 0, 15, 0, 0};
    } else if (kind < 0.5) {
        fill = SwfBuilder::solidFill(color());
    } else {
        fill = gradientFill(kind < 0.75 ? FillStyle::LinearGradient : FillStyle::RadialGradient, radius,
                            unit(rng) * kPi, {{0, color()}, {128, color()}, {255, color()}});
    }
    ShapeDef s;
    s.id = id;
    s.version = 3;
    // ±2·radius leaves margin: the farthest point is 1.2 / cos(pi/8) ≈ 1.3 × radius.
    s.bounds = {-2 * int32_t(radius), 2 * int32_t(radius), -2 * int32_t(radius), 2 * int32_t(radius)};
    s.fills = {fill};
    ShapePen pen;
    // Styles are selected before blobPath draws the outline.
    pen.fill1(1);
    if (unit(rng) < 0.3) {
        s.lines = {SwfBuilder::solidLine(60, color())};
        pen.line(1);
    }
    blobPath(pen, rng, radius);
    s.records = pen.records;
    return s;
}

QImage tile()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, ((x ^ y) & 8) ? 200 : 40));
    return image;
}

} // namespace

QByteArray stillMovie()
{
    SwfBuilder movie(8, {0, kWidth, 0, kHeight}, kFps);
    movie.setBackgroundColor({20, 30, 60, 255});
    ShapeDef sky = SwfBuilder::rectangle(1, {0, kWidth, 0, kHeight * 2 / 3}, {0, 0, 0, 255});
    // Angle pi/2 turns the gradient vertical. Radius kHeight/3 stretches it over the sky's height,
    // 2/3 of the stage, once tx and ty centre it in the sky.
    sky.fills = {gradientFill(FillStyle::LinearGradient, kHeight / 3.0, kPi / 2,
                              {{0, {40, 80, 160, 255}}, {255, {250, 180, 120, 255}}})};
    sky.fills[0].matrix.tx = kWidth / 2.0;
    sky.fills[0].matrix.ty = kHeight / 3.0;
    std::mt19937 rng(7);
    // The sun's random fill is replaced, but building it still consumes rng, which shapes its
    // outline.
    ShapeDef sun = blob(2, rng, 0);
    sun.fills = {SwfBuilder::solidFill({255, 220, 90, 255})};
    movie.defineShape(sky).defineShape(sun);
    movie.place(1, 1).place(2, 2, SwfBuilder::translate(kWidth * 0.7, kHeight * 0.3)).showFrame();
    return movie.bytes(SwfBuilder::Zlib);
}

QByteArray stressMovie()
{
    SwfBuilder movie(8, {0, kWidth, 0, kHeight}, kFps);
    movie.setBackgroundColor({255, 255, 255, 255});
    // Id 1 is the bitmapId the blob at index kBlobs/2 fills with.
    movie.defineBitsLossless(1, tile());
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> ux(0, kWidth), uy(0, kHeight), phase(0, 2 * kPi), reach(20 * 20, 80 * 20);
    struct Path {
        double x, y, rx, ry, phase;
    };
    std::vector<Path> paths;
    for (int i = 0; i < kBlobs; ++i) {
        // Shape definition and path draws interleave on one rng, so both depend on this order.
        movie.defineShape(blob(uint16_t(2 + i), rng, i));
        paths.push_back({ux(rng), uy(rng), reach(rng), reach(rng), phase(rng)});
    }
    // Each blob goes round its own ellipse once per loop of the movie.
    auto at = [&](int i, int frame) {
        const Path &p = paths[size_t(i)];
        // The angle advances 2·pi/kFrames per frame, so frame 96 would equal frame 0 and the loop
        // has no jump.
        const double a = p.phase + 2 * kPi * frame / kFrames;
        return SwfBuilder::translate(p.x + p.rx * std::cos(a), p.y + p.ry * std::sin(a));
    };
    for (int i = 0; i < kBlobs; ++i)
        movie.place(uint16_t(2 + i), uint16_t(1 + i), at(i, 0));
    movie.showFrame();
    for (int frame = 1; frame < kFrames; ++frame) {
        for (int i = 0; i < kBlobs; ++i)
            movie.move(uint16_t(1 + i), at(i, frame));
        movie.showFrame();
    }
    return movie.bytes(SwfBuilder::Zlib);
}

} // namespace benchmovies
