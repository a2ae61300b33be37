// swfrender MOVIE --frames N [--quality low|medium|high] [--viewport WxH]
//           [--capture K:FILE.png]... [--out FILE.png] [--trace FILE]
//
// Runs frames 1..N of the movie (frame 1 is the first frame after loading) and
// writes the stage image after frame K for each capture and after frame N for
// --out, and every trace() line, each ended by LF, to the trace file.
#include "Player.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <cstdio>
#include <map>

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

    QString moviePath, outPath, tracePath;
    int frames = -1, vw = 0, vh = 0;
    flash::Quality quality = flash::Quality::High;
    std::multimap<int, QString> captures;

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
                                   "[--trace FILE]"));

    flash::Player player;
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

    for (int frame = 1; frame <= frames; ++frame) {
        player.tick();
        auto range = captures.equal_range(frame);
        for (auto it = range.first; it != range.second; ++it)
            capture(it->second);
    }
    if (!outPath.isEmpty())
        capture(outPath);
    return writeFailed ? 3 : 0;
}
