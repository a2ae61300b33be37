// Time per frame of a movie drawn at 1920x1080 in high quality: one tick of the
// timeline plus one full render, as the screen saver does on every frame.
// SWF_BENCH_MOVIE names another movie; the default is a corpus movie.
#include "Player.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

QString benchMovie(const char *relative)
{
    const QByteArray env = qgetenv("SWF_BENCH_MOVIE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(GLIMMORA_CORPUS_DIR "/tests/") + QLatin1String(relative);
}

void renderFrames(benchmark::State &state, const char *movie)
{
    flash::Player player;
    QString error;
    if (!player.loadFile(benchMovie(movie), &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    player.renderer().setQuality(flash::Quality::High);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        player.tick();
        player.render(target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(QStringLiteral("frame %1 of %2").arg(player.currentFrame()).arg(player.totalFrames()).toStdString());
}

void BM_AcidLarge(benchmark::State &state) { renderFrames(state, "from_shumway/acid/acid-large/test.swf"); }
void BM_Gradients(benchmark::State &state) { renderFrames(state, "visual/simple_shapes/gradients/gradients/test.swf"); }
BENCHMARK(BM_AcidLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gradients)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
