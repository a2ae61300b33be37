// The maker's preview control: a movie the player gives up on says "cannot
// play" in place of the stage; a movie that plays shows its stage.
#include "MakerFlash.h"
#include "MakerTestEnv.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

// Light pixels in the middle third: the words, when they are drawn.
int lightPixels(const QImage &image)
{
    int n = 0;
    for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y)
        for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x)
            n += qGray(image.pixel(x, y)) > 160;
    return n;
}

} // namespace

TEST(MakerFlash, PreviewSaysCannotPlayOnlyForAMovieThePlayerGaveUpOn)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        bool fails;
    };
    const Case cases[] = {
        {"cut short", QByteArray("FWS\x0a\x40", 5), true},
        {"not a movie", QByteArray(300, 'x'), true},
        {"blue stage", plainMovie(3, 0x0000ff), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".swf"));
        writeBytes(path, c.bytes);
        TMyFlash flash;
        flash.setFailureText(maker::CannotPlayText);
        flash.resize(200, 150);
        int failures = 0;
        QObject::connect(&flash, &TShockwaveFlash::movieFailed, [&] { ++failures; });
        flash.setMovie(path);
        flash.Play();
        EXPECT_EQ(flash.Failed(), c.fails);
        EXPECT_EQ(failures, c.fails ? 1 : 0);
        const QImage shot = flash.grab().toImage();
        if (c.fails) {
            EXPECT_GT(lightPixels(shot), 20);
            EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(32, 32, 32));
        } else {
            EXPECT_EQ(lightPixels(shot), 0);
            EXPECT_EQ(QColor(shot.pixel(100, 75)), QColor(0, 0, 255));
        }
    }
    // Unloading by the placeholder path is no failure.
    TMyFlash flash;
    flash.setFailureText(maker::CannotPlayText);
    flash.UnloadMovie();
    EXPECT_TRUE(flash.MovieUnloaded());
    EXPECT_FALSE(flash.Failed());
}
