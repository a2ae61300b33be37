// Savers that show pictures and videos besides movies, run for real on the
// test X display: each kind in turn with its pixels on the screen, a
// transition between two pictures, masked transitions, and a saver whose only
// item cannot be played.
#include "SaverOnDisplay.h"
#include "TestPictures.h"
#include "TestVideo.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace runtime_testing;
using saver_display::SaverDisplay;

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kYellow(255, 255, 0), kBlack(0, 0, 0);

QColor at(const QImage &image, QPoint p) { return QColor(image.pixel(p)); }

QByteArray picture(const QColor &color, const char *format, QSize size = {64, 48})
{
    return QByteArray(format) == "GIF" ? SolidGif(size, color) : SolidPicture(size, color, format);
}

// A mask whose top half is black (the new picture shows there first) and
// whose bottom half is white (there last).
QByteArray topFirstMask()
{
    QImage image(64, 64, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < 32; ++y)
        memset(image.scanLine(y), 0, 64);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Sample points spread over the screen: every one must show the colour.
const QList<QPoint> kSpots{{20, 20}, {640, 512}, {1260, 1000}, {100, 900}, {1200, 60}};

bool allNear(const QImage &shot, const QColor &color, int tolerance = 12)
{
    for (const QPoint &p : kSpots)
        if (!saver_display::nearColor(at(shot, p), color, tolerance))
            return false;
    return true;
}

class SaverMedia : public SaverOnDisplay {
protected:
    void SetUp() override
    {
        SaverOnDisplay::SetUp();
        screen.mouseTo(640, 600);
    }

    // Grabs the screen as fast as it can until `ok` holds; false after `ms`.
    bool pollScreen(const std::function<bool(const QImage &)> &ok, int ms, QImage *last = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            const QImage shot = screen.grab();
            if (!shot.isNull() && ok(shot)) {
                if (last)
                    *last = shot;
                return true;
            }
            if (saver.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
};

} // namespace

// Two pictures (a PNG and a GIF), a movie and a video, in list order: each
// shows in turn, with a transition between the pictures, and the list starts
// over after the video's end.
TEST_F(SaverMedia, PicturesMovieAndVideoEachInTurn)
{
    const QByteArray video = MpegVideo({160, 128}, {{kYellow, 40}});
    if (video.isEmpty())
        GTEST_SKIP() << "no MPEG-1 encoder in this FFmpeg";
    const QString project = Project({
        {"Media", {"Number=4", "Item0=C:\\Pictures\\one.png", "ItemCaption0=", "Item1=C:\\Pictures\\two.gif",
                   "ItemCaption1=", "Item2=C:\\Movies\\three.swf", "ItemCaption2=", "Item3=C:\\Videos\\four.mpg",
                   "ItemCaption3="}},
        {"Options", {"MediaOrder=0", "G_CheckCaption=0", "G_CheckBoxSplash=0", "B_RadioIndex=1",
                     "B_ColorSoild=clBlack", "I_ComImagesize=1", "I_EdtTime=2", "I_Effects=0;", "I_CheckMask=0",
                     "F_ComFlashSize=0", "V_ComVideoSize=0", "V_CheckMuteAudio=1"}},
    });
    const QString path = buildSaver("Media", {{"one.png", picture(kRed, "PNG")},
                                              {"two.gif", picture(kBlue, "GIF")},
                                              {"three.swf", SolidMovie({500, 400}, kGreen, 12)},
                                              {"four.mpg", video}},
                                    project);
    start(path, {"/s"});

    ASSERT_TRUE(pollScreen([](const QImage &s) { return allNear(s, kRed); }, 15000))
        << "the first picture, stretched over the screen";
    // On the way from the red picture to the blue one, a frame that is neither.
    QImage between;
    const bool sawTransition = pollScreen([](const QImage &s) {
        bool red = false, blue = false;
        for (int x = 8; x < 1280; x += 16) {
            const QColor c = at(s, {x, 512});
            red = red || saver_display::nearColor(c, kRed, 12);
            blue = blue || saver_display::nearColor(c, kBlue, 12);
        }
        return red && blue;
    }, 8000, &between);
    EXPECT_TRUE(sawTransition) << "an intermediate frame that differs from both pictures";
    ASSERT_TRUE(pollScreen([](const QImage &s) { return allNear(s, kBlue); }, 8000)) << "the second picture";
    ASSERT_TRUE(pollScreen([](const QImage &s) { return allNear(s, kGreen); }, 10000)) << "the movie";
    ASSERT_TRUE(pollScreen([](const QImage &s) { return allNear(s, kYellow, 40); }, 15000)) << "the video";
    ASSERT_TRUE(pollScreen([](const QImage &s) { return allNear(s, kRed); }, 15000))
        << "after the video's end the list starts over";
    EXPECT_EQ(saver.state(), QProcess::Running);

    screen.mouseTo(700, 650);
    EXPECT_TRUE(endsWithin(5000));
}

// With masks chosen, a picture comes in through a mask: the mask's dark top
// half shows the new picture before its light bottom half does, whatever the
// transition list says.
TEST_F(SaverMedia, MasksShapeTheTransition)
{
    const QString project = Project({
        {"Media", {"Number=2", "Item0=C:\\Pictures\\one.bmp", "ItemCaption0=", "Item1=C:\\Pictures\\two.jpg",
                   "ItemCaption1="}},
        {"Options", {"MediaOrder=0", "G_CheckCaption=0", "G_CheckBoxSplash=0", "B_RadioIndex=1",
                     "B_ColorSoild=clBlack", "I_ComImagesize=1", "I_EdtTime=1", "I_Effects=0;", "I_CheckMask=1",
                     "I_ImgMask=TopFirst;"}},
    });
    const QString path = buildSaver("Masked", {{"one.bmp", picture(kRed, "BMP")},
                                               {"two.jpg", picture(kBlue, "JPG")},
                                               {"TopFirst.jpg", topFirstMask()}},
                                    project);
    start(path, {"/s"});
    ASSERT_TRUE(pollScreen([](const QImage &s) { return allNear(s, kRed, 24); }, 15000));
    QImage half;
    const bool masked = pollScreen([](const QImage &s) {
        return saver_display::nearColor(at(s, {640, 100}), kBlue, 24) && saver_display::nearColor(at(s, {640, 900}), kRed, 24)
               && saver_display::nearColor(at(s, {100, 100}), kBlue, 24) && saver_display::nearColor(at(s, {1200, 900}), kRed, 24);
    }, 8000, &half);
    EXPECT_TRUE(masked) << "the top half in before the bottom half";
    ASSERT_TRUE(pollScreen([](const QImage &s) { return allNear(s, kBlue, 24); }, 8000));
    screen.mouseTo(700, 650);
    EXPECT_TRUE(endsWithin(5000));
}

// A saver whose only item is a damaged picture starts, shows its background
// and ends on a mouse move.
TEST_F(SaverMedia, DamagedPictureAloneLeavesTheBackground)
{
    const QString project = Project({
        {"Media", {"Number=1", "Item0=C:\\Pictures\\broken.jpg", "ItemCaption0=Broken"}},
        {"Options", {"G_CheckBoxSplash=0", "B_RadioIndex=1", "B_ColorSoild=clRed", "I_EdtTime=1"}},
    });
    const QString path = buildSaver("Broken", {{"broken.jpg", QByteArray("\xff\xd8\xff\xe0 not a picture", 20)}},
                                    project);
    start(path, {"/s"});
    ASSERT_TRUE(pollScreen([](const QImage &s) { return allNear(s, kRed); }, 15000));
    // Past the skip time the background is still there and the saver still runs.
    QTest::qWait(2500);
    EXPECT_TRUE(allNear(screen.grab(), kRed));
    ASSERT_EQ(saver.state(), QProcess::Running);
    screen.mouseTo(700, 650);
    EXPECT_TRUE(endsWithin(5000));
    EXPECT_EQ(saver.exitCode(), 0);
}

// The preview inside a host window (/p) plays pictures and videos in list
// order, whatever the play order says.
TEST_F(SaverMedia, PreviewPlaysPicturesAndVideosInListOrder)
{
    const QByteArray video = MpegVideo({64, 48}, {{kYellow, 30}});
    if (video.isEmpty())
        GTEST_SKIP() << "no MPEG-1 encoder in this FFmpeg";
    const QString project = Project({
        {"Media", {"Number=2", "Item0=C:\\Pictures\\one.jpg", "ItemCaption0=", "Item1=C:\\Videos\\two.mpg",
                   "ItemCaption1="}},
        {"Options", {"MediaOrder=1", "I_EdtTime=1", "I_Effects=0;", "V_CheckMuteAudio=1"}},
        {"Preview", {"RadioCheck=1"}},
    });
    const QString path = buildSaver("Small", {{"one.jpg", picture(kRed, "JPG")}, {"two.mpg", video}}, project);
    const QRect where(100, 100, 320, 240);
    QProcess host;
    host.setProcessEnvironment(screen.env());
    host.start(screen.bin() + QStringLiteral("/vespra_testhost"),
               {QStringLiteral("host"), QString::number(where.x()), QString::number(where.y()),
                QString::number(where.width()), QString::number(where.height())});
    ASSERT_TRUE(host.waitForReadyRead(10000));
    const quint64 id = host.readLine().trimmed().toULongLong();
    ASSERT_NE(id, 0u);
    start(path, {QStringLiteral("/p"), QString::number(id)});
    const QPoint middle = where.center();
    ASSERT_TRUE(pollScreen([&](const QImage &s) { return saver_display::nearColor(at(s, middle), kRed, 24); }, 15000))
        << "the picture";
    ASSERT_TRUE(pollScreen([&](const QImage &s) { return saver_display::nearColor(at(s, middle), kYellow, 40); }, 15000))
        << "then the video";
    ASSERT_TRUE(pollScreen([&](const QImage &s) { return saver_display::nearColor(at(s, middle), kRed, 24); }, 15000))
        << "then the picture again";
    saver.kill();
    saver.waitForFinished(5000);
    host.closeWriteChannel();
    host.kill();
    host.waitForFinished(5000);
}
