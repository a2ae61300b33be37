// Filter and blend costs on a 1920x1080 frame: a layer whose drawing covers
// most of the frame (a grid of half-transparent squares) run through each
// filter at the default quality and at high quality, and composited in each
// of the blend modes that do not go through QPainter. The per-pixel colour
// filters also run on a photo-like layer where neighbouring pixels differ,
// since flat fills let them reuse results.
#include "RenderFilters.h"
#include "Renderer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

using namespace flash;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

QImage drawing()
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = 40; y < kHeight - 40; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = 40; x < kWidth - 40; ++x)
            if ((x / 60 + y / 60) % 2 == 0)
                row[x] = 0xC0806040;
    }
    return img;
}

// Every pixel a different colour and coverage: smooth ramps with a little
// noise, as a bitmap or a gradient-filled drawing gives.
QImage varied()
{
    QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const uint32_t a = 128 + (x * 127 / kWidth);
            const uint32_t r = (x * 255 / kWidth) * a / 255, g = (y * 255 / kHeight) * a / 255;
            const uint32_t b = ((noise >> 16) & 255) * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return img;
}

Filter filterOf(Filter::Type type, int passes)
{
    Filter f;
    f.type = type;
    f.blurX = f.blurY = 10;
    f.passes = passes;
    f.distance = 6;
    f.angle = std::numbers::pi / 4;
    f.colors = {Rgba{255, 255, 255, 255}, Rgba{0, 0, 0, 255}};
    f.ratios = {0, 255};
    if (type == Filter::ColorMatrix)
        f.matrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    if (type == Filter::Convolution) {
        f.matrixX = f.matrixY = 3;
        f.matrix = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    }
    return f;
}

void BM_Filter(benchmark::State &state)
{
    const QImage source = drawing();
    const std::vector<Filter> filters{filterOf(Filter::Type(state.range(0)), int(state.range(1)))};
    for (auto _ : state) {
        state.PauseTiming();
        QImage img = source.copy();
        state.ResumeTiming();
        benchmark::DoNotOptimize(applyFilters(img, QRect(40, 40, kWidth - 80, kHeight - 80), filters, 1));
    }
}
BENCHMARK(BM_Filter)
    ->ArgsProduct({{Filter::Blur, Filter::DropShadow, Filter::Glow, Filter::Bevel, Filter::GradientGlow,
                    Filter::ColorMatrix, Filter::Convolution},
                   {1, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FilterVaried(benchmark::State &state)
{
    const QImage source = varied();
    const std::vector<Filter> filters{filterOf(Filter::Type(state.range(0)), 1)};
    for (auto _ : state) {
        state.PauseTiming();
        QImage img = source.copy();
        state.ResumeTiming();
        benchmark::DoNotOptimize(applyFilters(img, img.rect(), filters, 1));
    }
}
BENCHMARK(BM_FilterVaried)
    ->Arg(Filter::ColorMatrix)
    ->Arg(Filter::Convolution)
    ->Arg(Filter::Blur)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A full-frame rectangle over a full-frame backdrop in a blend mode.
void BM_Blend(benchmark::State &state)
{
    const BlendMode mode = BlendMode(state.range(0));
    RenderList list;
    list.background = Rgba{255, 255, 255, 255};
    RenderCommand back;
    back.kind = RenderCommand::DrawRect;
    back.rect = Rect{0, kWidth * 20, 0, kHeight * 20};
    back.color = Rgba{200, 100, 50, 255};
    RenderCommand push;
    push.kind = RenderCommand::PushLayer;
    push.blendMode = mode;
    RenderCommand top = back;
    top.color = Rgba{100, 150, 250, 200};
    RenderCommand pop = push;
    pop.kind = RenderCommand::PopLayer;
    list.commands = {back, push, top, pop};
    Renderer r;
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    Matrix m;
    m.a = m.d = 1.0 / 20;
    for (auto _ : state)
        r.render(list, m, target);
}
BENCHMARK(BM_Blend)
    ->Arg(int(BlendMode::Normal))
    ->Arg(int(BlendMode::Multiply))
    ->Arg(int(BlendMode::Subtract))
    ->Arg(int(BlendMode::Invert))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
