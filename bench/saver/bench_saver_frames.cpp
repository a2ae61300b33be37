// What one frame of a saver costs at 1920x1080, quality high: the stress movie
// (800x600 stage, 200 moving blobs) ticked and drawn, and a still movie ticked
// and drawn through the Flash control as the saver does it.
#include "BenchMovies.h"
#include "Player.h"
#include "ShockwaveFlashObjects_TLB.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString writeMovie(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    QFile f(dir.filePath(QLatin1String(name)));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return f.fileName();
}

// The player alone: one tick and one whole frame drawn, every frame.
void BM_StressMovieFullFrame(benchmark::State &state)
{
    QTemporaryDir dir;
    flash::Player player;
    if (!player.loadFile(writeMovie(dir, "stress.swf", benchmovies::stressMovie()))) {
        state.SkipWithError("stress movie did not load");
        return;
    }
    player.renderer().setQuality(flash::Quality::High);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        player.tick();
        player.render(target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_StressMovieFullFrame)->Unit(benchmark::kMillisecond);

// The control as a saver runs it: a frame of the clock, drawing what it needs.
void controlFrames(benchmark::State &state, const QByteArray &movie)
{
    QTemporaryDir dir;
    TShockwaveFlash flash;
    flash.resize(1920, 1080);
    flash.setMovie(writeMovie(dir, "movie.swf", movie));
    if (flash.Failed() || !flash.player().isLoaded()) {
        state.SkipWithError("movie did not load");
        return;
    }
    for (auto _ : state) {
        flash.advanceFrame();
        benchmark::DoNotOptimize(flash.frameImage().constBits());
    }
}

void BM_StillMovieControlFrame(benchmark::State &state) { controlFrames(state, benchmovies::stillMovie()); }
void BM_StressMovieControlFrame(benchmark::State &state) { controlFrames(state, benchmovies::stressMovie()); }
BENCHMARK(BM_StillMovieControlFrame)->Unit(benchmark::kMillisecond);

// A list of one still movie sets it again every few seconds: the cost of
// starting it over on a control that shows it.
void BM_StillMovieSetAgain(benchmark::State &state)
{
    QTemporaryDir dir;
    TShockwaveFlash flash;
    flash.resize(1920, 1080);
    const QString path = writeMovie(dir, "still.swf", benchmovies::stillMovie());
    flash.setMovie(path);
    if (flash.Failed() || !flash.player().isLoaded()) {
        state.SkipWithError("movie did not load");
        return;
    }
    for (auto _ : state) {
        flash.setMovie(path);
        benchmark::DoNotOptimize(flash.frameImage().constBits());
    }
}
BENCHMARK(BM_StillMovieSetAgain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StressMovieControlFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
