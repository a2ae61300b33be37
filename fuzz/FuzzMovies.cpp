#include "FuzzMovies.h"

#include "Player.h"
#include "SwfBuilder.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>

namespace fuzz {

void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives for the whole fuzzing process
}

namespace {
constexpr qint64 kMovieBudget = 64LL * 1024 * 1024;
} // namespace

flash::ParseLimits smallLimits()
{
    flash::ParseLimits limits;
    limits.maxUncompressedSize = 4 * 1024 * 1024;
    limits.maxBitmapPixels = 1024 * 1024;
    limits.maxTotalBitmapPixels = 4 * 1024 * 1024;
    limits.memoryBudget = kMovieBudget;
    return limits;
}

void playMovie(std::shared_ptr<flash::Movie> movie, int ticks)
{
    flash::Player player;
    // The player's own limits, small: a hostile input must end or stop within
    // them, well inside libFuzzer's time and memory limits.
    player.setMemoryBudget(kMovieBudget);
    player.setScriptTimeLimit(500);
    player.loadMovie(std::move(movie));
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < ticks && !player.hasQuit(); ++i) {
        player.tick();
        player.render(image);
    }
}

QByteArray movieWithActions(const QByteArray &code, int version)
{
    using flash::testing::SwfBuilder;
    SwfBuilder sprite(version);
    sprite.defineShape(SwfBuilder::rectangle(2, {0, 400, 0, 400}, {200, 40, 40, 255}))
        .place(2, 1)
        .showFrame()
        .showFrame();
    flash::PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = 1;
    place.name = QStringLiteral("a");
    SwfBuilder b(version, {0, 1280, 0, 1280}, 24);
    b.defineSprite(1, sprite).placeObject(place).doAction(code).showFrame().doAction(code).showFrame();
    return b.bytes();
}

} // namespace fuzz
