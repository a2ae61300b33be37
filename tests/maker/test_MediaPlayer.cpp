// The maker's video player (media page, media dialog, preview page) on a
// fresh machine: it plays a video into the display it is given, reports its
// end, and reports a file it cannot play instead of holding the preview.
#include "MediaPlayer.h"
#include "TestVideo.h"
#include "VideoView.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using maker::TMediaPlayer;

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(MediaPlayer, PlaysAVideoIntoItsDisplayToTheEnd)
{
    QTemporaryDir dir;
    const QByteArray clip = runtime_testing::MpegVideo({64, 48}, {{Qt::yellow, 10}});
    if (clip.isEmpty())
        GTEST_SKIP() << "no MPEG-1 encoder in this FFmpeg";
    QWidget display;
    display.resize(155, 113);
    TMediaPlayer player;
    player.setFileName(writeFile(dir, "clip.mpg", clip));
    player.Open();
    player.setDisplay(&display, display.rect());
    EXPECT_TRUE(player.HasFile());
    player.Play();
    TVideoView *view = player.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &display);
    EXPECT_EQ(view->geometry(), display.rect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->CurrentFrame().isNull(); }, 5000));
    const QColor seen = view->CurrentFrame().pixelColor(32, 24);
    EXPECT_GT(seen.red(), 200);
    EXPECT_GT(seen.green(), 200);
    EXPECT_LT(seen.blue(), 60);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.AtEnd(); }, 5000));
    // Played again from the start.
    player.Play();
    EXPECT_FALSE(player.AtEnd());
    player.Close();
    EXPECT_FALSE(player.HasFile());
}

TEST(MediaPlayer, DamagedVideoIsReportedAndCountsAsEnded)
{
    QTemporaryDir dir;
    QWidget display;
    TMediaPlayer player;
    QSignalSpy failed(&player, &TMediaPlayer::Failed);
    player.setFileName(writeFile(dir, "broken.avi", QByteArray("RIFF\x10\x00\x00\x00" "AVI junk junk junk", 26)));
    player.Open();
    player.setDisplay(&display, display.rect());
    player.Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 7000));
    EXPECT_TRUE(player.AtEnd());
}
