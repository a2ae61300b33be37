// The fuzz helpers that play movies (FuzzMovies.h): glimmora_fuzz_player,
// which links the whole player; the parser's helpers need only the swf library.
#include "FuzzMovies.h"

#include "Player.h"
#include "SwfBuilder.h"

#include <QImage>

namespace fuzz {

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
