// A saver whose movie loads another movie that came with it: the payload's
// files are unpacked beside the main movie, and the loaded movie is drawn
// over it on the screen.
#include "SaverOnDisplay.h"

#include "Avm1Asm.h"
#include "SwfBuilder.h"

#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

using namespace runtime_testing;
using namespace flash::testing;
using namespace avm1test;

namespace {

// A 500 x 400 movie (the screen's aspect) with a background colour, a
// rectangle (pixels) and a frame script.
QByteArray movie(flash::Rgba background, flash::Rect rectPx, flash::Rgba color, const Asm &script)
{
    SwfBuilder b(8, flash::Rect{0, 500 * 20, 0, 400 * 20}, 12);
    b.setBackgroundColor(background);
    b.defineShape(SwfBuilder::rectangle(
        1, {rectPx.xMin * 20, rectPx.xMax * 20, rectPx.yMin * 20, rectPx.yMax * 20}, color));
    b.place(1, 1);
    b.doAction(script.bytes());
    b.showFrame();
    return b.bytes(SwfBuilder::Zlib);
}

} // namespace

TEST_F(SaverOnDisplay, MainMovieLoadsTheMovieBesideIt)
{
    const flash::Rgba blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    Asm load;
    load.push({"child.swf", "_level1"}).getUrl2(0); // loadMovieNum("child.swf", 1)
    // The main movie: blue all over; the child: green over the left half.
    const QByteArray main = movie(blue, {0, 500, 0, 400}, blue, load);
    const QByteArray child = movie(blue, {0, 250, 0, 400}, green, Asm());
    const QString project = Project({
        {"Media", {"Number=1", "Item0=C:\\Movies\\main.swf", "ItemCaption0="}},
        {"Options", {"G_CheckCaption=0", "G_CheckBoxSplash=0", "B_RadioIndex=1", "B_ColorSoild=clBlack",
                     "F_ComFlashSize=0"}},
    });
    screen.mouseTo(640, 600);
    start(buildSaver("Loader", {{"main.swf", main}, {"child.swf", child}}, project), {"/s"});

    const QColor onLeft(0, 255, 0), onRight(0, 0, 255);
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    while (!shown && clock.elapsed() < 15000 && saver.state() == QProcess::Running) {
        const QImage shot = screen.grab();
        shown = !shot.isNull() && saver_display::nearColor(QColor(shot.pixel(100, 500)), onLeft, 12) &&
                saver_display::nearColor(QColor(shot.pixel(1180, 500)), onRight, 12);
    }
    EXPECT_TRUE(shown) << "the loaded movie's green half over the main movie's blue";
    screen.mouseTo(700, 650);
    EXPECT_TRUE(endsWithin(5000));
}
