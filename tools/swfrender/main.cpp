// swfrender MOVIE --frames N [--quality low|medium|high] [--viewport WxH]
//           [--capture K:FILE.png]... [--out FILE.png] [--trace FILE] [--wav FILE.wav]
//           [--memory MB] [--bench] [--deterministic]
//
// Runs frames 1..N of the movie (frame 1 is the first frame after loading) and
// writes the stage image after frame K for each capture and after frame N for
// --out, every trace() line, each ended by LF, to the trace file, and the
// movie's mixed sound over those N frames (44.1 kHz, 16-bit stereo) to the
// WAV file. What the player stopped (scripts that ran too long...) goes to
// stderr; a movie the player had to end (it needed more memory than allowed)
// ends the run with its error and exit code 4. --memory sets the movie's
// memory budget (the player's default otherwise). --bench draws every one of
// the N frames at the viewport and quality given and prints the CPU time the
// drawing took: "N frames, X ms per frame". --deterministic makes script runs
// reproducible (a fixed date, clock and time zone; script warnings traced as
// "Warning: ..." lines), as recorded traces are compared.
#include "Player.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

int fail(const QString &message, int code = 2)
{
    std::fprintf(stderr, "swfrender: %s\n", qPrintable(message));
    return code;
}

bool parseSize(const QString &text, int &w, int &h)
{
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    w = parts[0].toInt(&ok1);
    h = parts[1].toInt(&ok2);
    return ok1 && ok2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// A canonical 44-byte RIFF header for 16-bit stereo PCM at 44.1 kHz.
QByteArray wavHeader(quint32 dataBytes)
{
    QByteArray h;
    auto u32 = [&h](quint32 v) { for (int i = 0; i < 4; ++i) h.append(char((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&h](quint16 v) { h.append(char(v & 0xFF)).append(char(v >> 8)); };
    const quint32 rate = 44100, channels = 2, bytesPerFrame = channels * 2;
    h.append("RIFF");
    u32(36 + dataBytes);
    h.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(channels);
    u32(rate);
    u32(rate * bytesPerFrame);
    u16(bytesPerFrame);
    u16(16);
    h.append("data");
    u32(dataBytes);
    return h;
}

// Qt's remarks about the session (no runtime folder on a headless machine)
// would spoil the one-line error contract; real problems still get through.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    // Only the raster engine is used; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QString moviePath, outPath, tracePath, wavPath;
    int frames = -1, vw = 0, vh = 0, memoryMb = 0;
    flash::Quality quality = flash::Quality::High;
    std::multimap<int, QString> captures;
    bool bench = false, deterministic = false;

    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--frames")) {
            bool ok = false;
            if (!value(v) || (frames = v.toInt(&ok), !ok) || frames < 0)
                return fail(QStringLiteral("--frames needs a frame count"));
        } else if (a == QLatin1String("--quality")) {
            if (!value(v))
                return fail(QStringLiteral("--quality needs low, medium or high"));
            if (v == QLatin1String("low")) quality = flash::Quality::Low;
            else if (v == QLatin1String("medium")) quality = flash::Quality::Medium;
            else if (v == QLatin1String("high")) quality = flash::Quality::High;
            else return fail(QStringLiteral("unknown quality: %1").arg(v));
        } else if (a == QLatin1String("--memory")) {
            bool ok = false;
            if (!value(v) || (memoryMb = v.toInt(&ok), !ok) || memoryMb <= 0)
                return fail(QStringLiteral("--memory needs a size in MB"));
        } else if (a == QLatin1String("--viewport")) {
            if (!value(v) || !parseSize(v, vw, vh))
                return fail(QStringLiteral("--viewport needs WxH"));
        } else if (a == QLatin1String("--capture")) {
            const int colon = value(v) ? v.indexOf(QLatin1Char(':')) : -1;
            bool ok = false;
            const int k = colon > 0 ? v.left(colon).toInt(&ok) : 0;
            if (!ok || k < 1 || colon + 1 >= v.size())
                return fail(QStringLiteral("--capture needs FRAME:FILE.png"));
            captures.emplace(k, v.mid(colon + 1));
        } else if (a == QLatin1String("--out")) {
            if (!value(outPath))
                return fail(QStringLiteral("--out needs a file"));
        } else if (a == QLatin1String("--trace")) {
            if (!value(tracePath))
                return fail(QStringLiteral("--trace needs a file"));
        } else if (a == QLatin1String("--wav")) {
            if (!value(wavPath))
                return fail(QStringLiteral("--wav needs a file"));
        } else if (a == QLatin1String("--bench")) {
            bench = true;
        } else if (a == QLatin1String("--deterministic")) {
            deterministic = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option: %1").arg(a));
        } else if (moviePath.isEmpty()) {
            moviePath = a;
        } else {
            return fail(QStringLiteral("more than one movie given"));
        }
    }
    if (moviePath.isEmpty() || frames < 0)
        return fail(QStringLiteral("usage: swfrender MOVIE --frames N [--quality low|medium|high] "
                                   "[--viewport WxH] [--capture K:FILE.png]... [--out FILE.png] "
                                   "[--trace FILE] [--wav FILE.wav] [--memory MB] [--bench] "
                                   "[--deterministic]"));

    flash::Player player;
    if (memoryMb > 0)
        player.setMemoryBudget(qint64(memoryMb) * 1024 * 1024);
    player.setSoundEnabled(!wavPath.isEmpty());
    player.setDeterministic(deterministic);
    QString error;
    if (!player.loadFile(moviePath, &error))
        return fail(error, 1);
    player.renderer().setQuality(quality);

    QFile traceFile;
    if (!tracePath.isEmpty()) {
        traceFile.setFileName(tracePath);
        if (!traceFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write %1").arg(tracePath));
        // Written as they come, so a movie that is killed for hanging still
        // leaves what it traced.
        player.onTrace = [&traceFile](const QString &line) {
            traceFile.write(line.toUtf8());
            traceFile.write("\n");
            traceFile.flush();
        };
    }

    const flash::Rect stage = player.stageRect();
    const int width = vw > 0 ? vw : std::max(1, (stage.width() + 10) / 20);
    const int height = vh > 0 ? vh : std::max(1, (stage.height() + 10) / 20);
    bool writeFailed = false;
    auto capture = [&](const QString &file) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        player.render(image);
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "swfrender: cannot write %s\n", qPrintable(file));
            writeFailed = true;
        }
    };

    QFile wavFile;
    if (!wavPath.isEmpty()) {
        wavFile.setFileName(wavPath);
        if (!wavFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write %1").arg(wavPath));
        wavFile.write(wavHeader(0)); // the sizes are filled in at the end
    }
    quint64 wavBytes = 0;
    bool wavFailed = false;
    std::vector<int16_t> pcm;
    QImage benchImage;
    std::clock_t benchClock = 0;

    for (int frame = 1; frame <= frames && !player.hasError(); ++frame) {
        player.tick();
        if (wavFile.isOpen()) {
            // Each frame's share of sound, as the frames make it due.
            player.sound().mixPending(pcm);
            const qint64 n = qint64(pcm.size() * sizeof(int16_t));
            if (n > 0 && wavFile.write(reinterpret_cast<const char *>(pcm.data()), n) != n)
                wavFailed = true;
            wavBytes += quint64(n);
        }
        if (bench) {
            if (benchImage.isNull())
                benchImage = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
            const std::clock_t start = std::clock();
            player.render(benchImage);
            benchClock += std::clock() - start;
        }
        auto range = captures.equal_range(frame);
        for (auto it = range.first; it != range.second; ++it)
            capture(it->second);
    }
    for (const QString &problem : player.problems())
        std::fprintf(stderr, "swfrender: %s\n", qPrintable(problem));
    if (player.hasError())
        return fail(player.errorText(), 4);
    if (!outPath.isEmpty())
        capture(outPath);
    if (bench) {
        const double ms = 1000.0 * double(benchClock) / CLOCKS_PER_SEC;
        std::printf("%d frames, %.2f ms per frame\n", frames, frames > 0 ? ms / frames : 0.0);
    }
    if (wavFile.isOpen()) {
        if (wavBytes > 0xFFFFFFFFull - 36) {
            std::fprintf(stderr, "swfrender: the sound is too long for a WAV file\n");
            wavFailed = true;
        } else if (!wavFile.seek(0) || wavFile.write(wavHeader(quint32(wavBytes))) != 44) {
            wavFailed = true;
        }
        for (const QString &note : player.sound().notes())
            std::fprintf(stderr, "swfrender: %s\n", qPrintable(note));
        if (!wavFile.flush())
            wavFailed = true;
        if (wavFailed) {
            std::fprintf(stderr, "swfrender: cannot write %s\n", qPrintable(wavPath));
            writeFailed = true;
        }
    }
    return writeFailed ? 3 : 0;
}
