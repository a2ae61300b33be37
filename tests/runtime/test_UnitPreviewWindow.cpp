// The preview form headless: movie mode in list order, picture mode with a
// transition, and the plain panel when there is nothing to show.
#include "RuntimeFixtures.h"
#include "PicShowList.h"
#include "TestPictures.h"
#include "TestVideo.h"
#include "UnitPreviewWindow.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace vespra;
using namespace runtime_testing;

// Fixture for the preview form: each test writes a config.dat into its own folder and builds the
// form from it, so tests share no files.
class PreviewTest : public ::testing::Test {
protected:
    // Writes the Media section as a count followed by indexed items (two media give "Number=2",
    // "Item0=…", "Item1=…"), puts the options and preview keys in their own sections, and builds
    // the form from that file. The form is returned hidden, so each test calls show() to start it.
    std::unique_ptr<TFrmPreviewWindow> preview(const QStringList &media, const QStringList &previewKeys,
                                               const QStringList &options = {})
    {
        QStringList mediaLines{QStringLiteral("Number=%1").arg(media.size())};
        for (int i = 0; i < media.size(); ++i)
            mediaLines << QStringLiteral("Item%1=%2").arg(i).arg(media[i]);
        // The file name is appended straight to root(), as every path in these tests is.
        const QString path = folders.root() + "config.dat";
        WriteFile(path, Project({{"Media", mediaLines}, {"Options", options}, {"Preview", previewKeys}}).toUtf8());
        auto form = std::make_unique<TFrmPreviewWindow>(path);
        form->resize(152, 112);
        return form;
    }
    // Returns the full path so tests can compare it with what the form's player reports as loaded.
    QString movie(const QString &name, int frames)
    {
        const QString path = folders.root() + name;
        WriteFile(path, SolidMovie({100, 100}, Qt::blue, frames, false));
        return path;
    }

    IsolatedFolders folders;
};

// The options ask for MediaOrder=1, yet the expected sequence is the list order, wrapping from the
// last movie back to the first. RadioCheck=1 picks movie mode here, while 2 and 0 pick picture
// mode in the test further down.
TEST_F(PreviewTest, MoviesPlayInListOrderWhateverTheMediaOrder)
{
    const QString a = movie("a.swf", 5), b = movie("b.swf", 5), c = movie("c.swf", 5);
    auto form = preview({a, b, c}, {"RadioCheck=1"}, {"MediaOrder=1"});
    // This is an assertion because every later line dereferences Flash.
    ASSERT_NE(form->Flash, nullptr);
    EXPECT_EQ(form->Flash->Movie(), kUnloadPath); // created hidden and reset
    form->show();
    EXPECT_EQ(form->Flash->Movie(), a);
    EXPECT_TRUE(form->TimerCheck.isActive());

    QStringList played{form->Flash->Movie()};
    // Each pass jumps to the last frame, so EndCheck arms Timer1, and then calls NextMovie
    // directly instead of waiting for the timer. The third pass wraps from c back to a, which
    // gives four entries in played.
    for (int i = 0; i < 3; ++i) {
        form->Flash->GotoFrame(form->Flash->TotalFrames());
        form->EndCheck();
        ASSERT_TRUE(form->Timer1.isActive());
        form->NextMovie();
        played << form->Flash->Movie();
    }
    EXPECT_EQ(played, (QStringList{a, b, c, a}));
}

// Frame 29 of 30 is not the end, so EndCheck must not arm Timer1 there. Only frame 30, the value
// TotalFrames() returns, counts as the end.
TEST_F(PreviewTest, EndCheckWaitsForTheLastFrame)
{
    auto form = preview({movie("a.swf", 30)}, {});
    form->show();
    form->Flash->GotoFrame(29);
    form->EndCheck();
    EXPECT_FALSE(form->Timer1.isActive());
    // Played through (the preview does not loop a movie), it stops on the last frame.
    form->Flash->Play();
    // The wait's result is not asserted. The EndCheck that follows shows whether frame 30 was
    // reached.
    QTest::qWaitFor([&] { return form->Flash->CurrentFrame() == 30; }, 5000);
    form->EndCheck();
    EXPECT_TRUE(form->Timer1.isActive());
}

// Pictures and videos play in list order as movies do, and a missing one is
// skipped instead of stopping the cycle.
TEST_F(PreviewTest, PicturesAndVideosPlayInListOrderToo)
{
    // The missing file comes first. Right after show, the form is on an Image with TimerSkip
    // running, and it must move on to index 1 within 3 s instead of stalling.
    const QString photo = folders.root() + "photo.gif";
    WriteFile(photo, SolidGif({30, 20}, Qt::red));
    const QString video = folders.root() + "clip.mpg";
    const QByteArray clip = MpegVideo({64, 48}, {{Qt::yellow, 10}});
    // MpegVideo returns no bytes when the FFmpeg build cannot encode MPEG-1, and the test cannot
    // run without the clip.
    if (clip.isEmpty())
        GTEST_SKIP() << "no MPEG-1 encoder in this FFmpeg";
    WriteFile(video, clip);
    const QString a = movie("a.swf", 3);
    auto form = preview({folders.root() + "missing.jpg", photo, video, a}, {"RadioCheck=1"},
                        {"I_Effects=5;", "I_EdtTime=1", "V_CheckMuteAudio=1"});
    form->show();
    EXPECT_EQ(form->CurrentKind(), QStringLiteral("Image"));
    EXPECT_TRUE(form->TimerSkip.isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->CurrentIndex() == 1; }, 3000));
    EXPECT_TRUE(form->Image_Show->isVisible());
    // I_Effects=5; names effect position 5, and the picture must use exactly that style.
    EXPECT_EQ(form->Image_Show->Style(), picshow::styleAtPosition(5));
    // The picture's time, then the video, to its end, then the movie.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->CurrentIndex() == 2; }, 5000));
    // A video reports the kind "Movie", not a kind of its own.
    EXPECT_EQ(form->CurrentKind(), QStringLiteral("Movie"));
    EXPECT_TRUE(form->Video->isVisible());
    EXPECT_FALSE(form->Image_Show->isVisible());
    // The check samples the centre of the 64 x 48 yellow clip. The thresholds allow for
    // compression loss while still telling yellow (high red and green, low blue) apart from other
    // colours.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Video->CurrentFrame().isNull(); }, 5000));
    const QColor seen = form->Video->CurrentFrame().pixelColor(32, 24);
    EXPECT_GT(seen.red(), 200);
    EXPECT_GT(seen.green(), 200);
    EXPECT_LT(seen.blue(), 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->CurrentIndex() == 3; }, 8000));
    EXPECT_EQ(form->Flash->Movie(), a);
    EXPECT_FALSE(form->Video->isVisible());
}

// The same checks run for RadioCheck=2 and RadioCheck=0. The picture path is written with blanks
// on both sides, and the form must still find the file.
TEST_F(PreviewTest, PictureModeBringsThePictureInAndLoadsNoMovie)
{
    const QString picture = folders.root() + "preview.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    image.save(picture);
    for (const char *radio : {"RadioCheck=2", "RadioCheck=0"}) {
        auto form = preview({movie("a.swf", 3)}, {radio, "EdtPicFile= " + picture + " "});
        form->show();
        EXPECT_FALSE(form->MovieMode());
        EXPECT_TRUE(form->Image_Show->isVisibleTo(form.get()));
        EXPECT_FALSE(form->Image_Show->Empty());
        // No Options keys are written, so 50 and 5 are the values the form picks by itself.
        EXPECT_EQ(form->Image_Show->Delay(), 50);
        EXPECT_EQ(form->Image_Show->Step(), 5);
        // The transition may still be running or may already have finished when this check runs,
        // so either state passes.
        EXPECT_TRUE(form->Image_Show->Busy() || form->Image_Show->Showing());
        EXPECT_EQ(form->Flash->Movie(), kUnloadPath);
        EXPECT_FALSE(form->TimerCheck.isActive());
    }
}

// Both cases leave nothing to show: movie mode with an empty list, and picture mode naming a file
// that does not exist.
TEST_F(PreviewTest, NothingToShowLeavesThePlainPanel)
{
    const struct {
        QStringList media;
        QStringList keys;
    } cases[] = {
        {{}, {"RadioCheck=1"}},
        {{}, {"RadioCheck=2", "EdtPicFile=/nonexistent/picture.jpg"}},
    };
    for (const auto &c : cases) {
        auto form = preview(c.media, c.keys);
        form->show();
        EXPECT_FALSE(form->Image_Show->isVisibleTo(form.get()));
        // No player object is created at all here, unlike picture mode, where Flash exists but
        // holds the unload path.
        EXPECT_EQ(form->Flash, nullptr);
        EXPECT_EQ(form->PnlTV->palette().color(QPalette::Window), TFrmPreviewWindow::PanelColor());
        // The grab renders the form itself. A centre pixel in the panel colour shows that nothing
        // is drawn over the panel.
        const QImage shot = form->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), TFrmPreviewWindow::PanelColor());
    }
}
