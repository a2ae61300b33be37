// The full-screen show driven step by step, headless: options and
// background, movie layout and caption, end detection, stall recovery and the
// exit test's wiring.
#include "MainUnit.h"
#include "MediaThread.h"
#include "RuntimeFixtures.h"
#include "PicShowList.h"
#include "ShowUnit.h"
#include "TestPictures.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace vespra;
using namespace runtime_testing;

class ShowTest : public ::testing::Test {
protected:
    QString project(const QString &text)
    {
        const QString path = folders.root() + QStringLiteral("config.dat");
        WriteFile(path, text.toUtf8());
        return path;
    }
    QString movie(const QString &name, QSize size, int frames, bool stopAtEnd = true)
    {
        const QString path = folders.root() + name;
        WriteFile(path, SolidMovie(size, Qt::blue, frames, stopAtEnd));
        return path;
    }
    // A show with the given options and media, on a 1024 x 768 screen.
    std::unique_ptr<TFrmMain> show(const QStringList &options, const QStringList &media,
                                   const QStringList &captions = {})
    {
        QStringList mediaLines{QStringLiteral("Number=%1").arg(media.size())};
        for (int i = 0; i < media.size(); ++i) {
            mediaLines << QStringLiteral("Item%1=%2").arg(i).arg(media[i]);
            mediaLines << QStringLiteral("ItemCaption%1=%2").arg(i).arg(captions.value(i));
        }
        auto form = std::make_unique<TFrmMain>(project(Project({{"Media", mediaLines}, {"Options", options}})), true);
        form->resize(1024, 768);
        form->SetScreenSize(QSize(1024, 768));
        return form;
    }

    IsolatedFolders folders;
};

TEST_F(ShowTest, MissingOptionsSectionReadsNothing)
{
    const QString path = project(Project({{"Media", {"Number=1", "Item0=/x/a.swf"}}}));
    const ShowSetup o = ReadShowSetup(path);
    EXPECT_FALSE(o.hasOptions);
    EXPECT_TRUE(o.media.isEmpty());
    TFrmMain form(path, true);
    EXPECT_EQ(form.Flash, nullptr);
    EXPECT_TRUE(form.BackGround->ShowGradient());
}

TEST_F(ShowTest, DefaultsOfMissingKeys)
{
    const ShowSetup setup = ReadShowSetup(project(Project({{"Options", {"Unrelated=1"}}})));
    EXPECT_TRUE(setup.hasOptions);
    const project::ShowOptions &o = setup.options;
    EXPECT_EQ(o.mediaOrder, 0);
    EXPECT_TRUE(o.showCaption && o.captionLine && o.useSplash);
    EXPECT_TRUE(o.exitOnMove && o.exitOnClick && o.exitOnKey);
    EXPECT_EQ(o.captionPlace, 4);
    EXPECT_EQ(o.backgroundKind, 1);
    EXPECT_EQ(o.gradientStyle, 4);
    EXPECT_EQ(ShareFontUnit::ToQColor(o.gradientFrom), QColor(0, 0, 128));
    EXPECT_EQ(o.flashColorMode, 1);
    EXPECT_EQ(o.flashSize, 0);
    EXPECT_EQ(o.imageSeconds, 4);
    EXPECT_EQ(o.videoSize, 0);
    EXPECT_TRUE(o.videoMute);
}

TEST_F(ShowTest, Backgrounds)
{
    {
        auto form = show({"B_RadioIndex=1", "B_ColorSoild=clRed"}, {});
        EXPECT_FALSE(form->BackGround->isVisibleTo(form.get()));
        EXPECT_EQ(form->palette().color(QPalette::Window), QColor(255, 0, 0));
    }
    for (int index : {0, 9}) {
        auto form = show({"B_RadioIndex=2", "B_ColorFrom=clRed", "B_ColorTo=clLime",
                          QStringLiteral("B_ComGradient=%1").arg(index)}, {});
        EXPECT_TRUE(form->BackGround->isVisibleTo(form.get()));
        EXPECT_TRUE(form->BackGround->ShowGradient());
        EXPECT_FALSE(form->BackGround->ShowImage());
        EXPECT_EQ(form->BackGround->Direction(),
                  index == 0 ? GradientDirection::BigSquareBox : GradientDirection::VerticalEnd);
    }
    {
        const QString wall = folders.root() + "wall.png";
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        image.save(wall);
        for (int style : {0, 1, 2, 5}) {
            auto form = show({"B_RadioIndex=3", "B_EdtPic=" + wall, QStringLiteral("B_ComImgStyle=%1").arg(style)}, {});
            EXPECT_TRUE(form->BackGround->ShowImage());
            EXPECT_FALSE(form->BackGround->ShowGradient());
            const ImageStyle expected = style == 1 ? ImageStyle::Stretch : style == 2 ? ImageStyle::Tile : ImageStyle::Center;
            EXPECT_EQ(form->BackGround->Style(), expected) << style;
        }
    }
    for (const QString &bad : {folders.root() + "missing.jpg", folders.root() + "config.dat"}) {
        // A missing or unreadable wallpaper: plain black.
        auto form = show({"B_RadioIndex=3", "B_EdtPic=" + bad, "B_ColorSoild=clRed"}, {});
        EXPECT_FALSE(form->BackGround->isVisibleTo(form.get()));
        EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::black));
    }
}

TEST(GradientColor, EndsOfTheDirections)
{
    const QSize size(101, 51);
    const QColor from(255, 0, 0), to(0, 0, 255);
    EXPECT_EQ(GradientColorAt(GradientDirection::HorizontalEnd, from, to, size, {0, 25}), from);
    EXPECT_EQ(GradientColorAt(GradientDirection::HorizontalEnd, from, to, size, {100, 25}), to);
    EXPECT_EQ(GradientColorAt(GradientDirection::VerticalEnd, from, to, size, {50, 0}), from);
    EXPECT_EQ(GradientColorAt(GradientDirection::VerticalEnd, from, to, size, {50, 50}), to);
    EXPECT_EQ(GradientColorAt(GradientDirection::BigSquareBox, from, to, size, {0, 0}), from);
    EXPECT_EQ(GradientColorAt(GradientDirection::BigSquareBox, from, to, size, {50, 25}), to);
    EXPECT_EQ(GradientColorAt(GradientDirection::DiagonalDown, from, to, size, {100, 50}), to);
    EXPECT_EQ(GradientColorAt(GradientDirection::DiagonalUp, from, to, size, {100, 0}), to);
}

TEST_F(ShowTest, MovieAreaAndCaptionFollowTheOptions)
{
    const QString m = movie("a.swf", {550, 400}, 20);
    const struct {
        int sizeMode;
        QRect area;
    } cases[] = {{1, {51, 38, 921, 691}}, {6, {237, 184, 550, 400}}, {0, {0, 0, 1024, 768}}};
    for (const auto &c : cases) {
        auto form = show({QStringLiteral("F_ComFlashSize=%1").arg(c.sizeMode), "G_ComCaption=5",
                          "G_LblCaptionFont=Color=clWhite#Size=14#Name=DejaVu;Sans#Style=fsBold|"},
                         {m}, {"Hello caption"});
        ASSERT_NE(form->Flash, nullptr);
        form->Start();
        EXPECT_EQ(form->PnlTV->geometry(), c.area) << c.sizeMode;
        EXPECT_EQ(form->Flash->geometry(), QRect(QPoint(0, 0), c.area.size()));
        EXPECT_EQ(form->LblCaption->parentWidget(), form->Flash);
        EXPECT_EQ(form->LblCaption->Caption(), QStringLiteral("Hello caption"));
        EXPECT_TRUE(form->LblCaption->font().bold());
        EXPECT_EQ(form->LblCaption->TextColor(), QColor(Qt::white));
        const QSize text = form->LblCaption->TextSize();
        EXPECT_EQ(form->LblCaption->TextTopLeft(),
                  QPoint(c.area.width() - text.width() - 10, c.area.height() - text.height() - 10));
        EXPECT_EQ(form->TotalFramesSeen(), 20);
        EXPECT_TRUE(form->TimerFlash.isActive());
    }
}

TEST_F(ShowTest, CaptionOffAndDamagedFontText)
{
    const QString m = movie("a.swf", {100, 100}, 5);
    auto off = show({"G_CheckCaption=0"}, {m}, {"x"});
    off->Start();
    EXPECT_FALSE(off->LblCaption->isVisibleTo(off.get()));
    auto damaged = show({"G_LblCaptionFont=Color=notacolour#Size=big"}, {m}, {"x"});
    EXPECT_EQ(damaged->LblCaption->font().pixelSize(), 21); // the designed font stays
}

TEST_F(ShowTest, HandsOverAfterTheEndZoneAndOnlyThere)
{
    const QString a = movie("a.swf", {100, 100}, 100);
    const QString b = movie("b.swf", {100, 100}, 100);
    auto form = show({}, {a, b});
    form->Start();
    ASSERT_EQ(form->CurrentIndex(), 0);
    form->Flash->GotoFrame(40);
    form->PollFrame();
    EXPECT_EQ(form->LastPolledFrame(), 40);
    EXPECT_FALSE(form->Timer1.isActive());
    form->Flash->GotoFrame(95);
    form->PollFrame();
    EXPECT_TRUE(form->Timer1.isActive());
    // A later poll in the zone keeps the running countdown; one before it cancels it.
    const int left = form->Timer1.remainingTime();
    QTest::qWait(30);
    form->PollFrame();
    EXPECT_LT(form->Timer1.remainingTime(), left);
    form->Flash->GotoFrame(10);
    form->PollFrame();
    EXPECT_FALSE(form->Timer1.isActive());
    form->NextItem();
    EXPECT_EQ(form->CurrentIndex(), 1);
    EXPECT_EQ(form->Flash->Movie(), b);
    EXPECT_EQ(form->LastPolledFrame(), 0);
}

TEST_F(ShowTest, StallRecoveryPushesOnTenFramesButNotInTheEndZone)
{
    const QString a = movie("a.swf", {100, 100}, 100, false);
    auto form = show({}, {a});
    form->Start();
    form->Flash->GotoFrame(40);
    form->PollFrame();
    form->StallCheck(); // 40 first seen
    EXPECT_EQ(form->Flash->CurrentFrame(), 40);
    form->PollFrame();
    form->StallCheck(); // 40 again: pushed on
    EXPECT_EQ(form->Flash->CurrentFrame(), 50);

    form->Flash->GotoFrame(95);
    form->PollFrame();
    form->StallCheck();
    form->PollFrame();
    form->StallCheck();
    EXPECT_EQ(form->Flash->CurrentFrame(), 95);
}

// A picture that cannot be shown (here: missing) is skipped after a short
// time instead of holding the show on it.
TEST_F(ShowTest, MissingPictureIsSkippedForTheNextItem)
{
    const QString a = movie("a.swf", {100, 100}, 10);
    auto form = show({"MediaOrder=0"}, {folders.root() + "photo.jpg", a});
    form->Start();
    EXPECT_EQ(form->CurrentKind(), QStringLiteral("Image"));
    EXPECT_FALSE(form->PnlTV->isVisibleTo(form.get()));
    form->PollFrame();
    EXPECT_FALSE(form->Timer1.isActive());
    EXPECT_TRUE(form->TimerSkip.isActive());
    QTest::qWait(SkipRecord::SkipDelayMs + 300);
    EXPECT_EQ(form->CurrentKind(), QStringLiteral("Flash"));
    EXPECT_TRUE(form->PnlTV->isVisibleTo(form.get()));
    EXPECT_EQ(form->Flash->Movie(), a);
}

TEST_F(ShowTest, DamagedMovieMovesOnCalmly)
{
    const QString bad = folders.root() + "bad.swf";
    WriteFile(bad, QByteArray("FWS\x06\x40\x00\x00\x00", 8)); // a header cut before its frame rectangle
    const QString good = movie("good.swf", {100, 100}, 10);
    auto form = show({"F_ComFlashSize=6"}, {bad, good});
    form->Start();
    EXPECT_EQ(form->PnlTV->size(), QSize(480, 320));
    form->PollFrame();
    EXPECT_TRUE(form->Timer1.isActive()); // nothing to wait for
    form->NextItem();
    EXPECT_EQ(form->Flash->Movie(), good);
}

// A movie the player gives up on hands over after a short time; when every
// movie has failed in a row, the background stays alone and nothing is retried.
TEST_F(ShowTest, FailedMoviesHandOverAndLeaveTheBackgroundWhenNoneIsLeft)
{
    const QString bad = folders.root() + "bad.swf", worse = folders.root() + "worse.swf";
    WriteFile(bad, QByteArray("FWS\x06\x40\x00\x00\x00", 8));
    WriteFile(worse, QByteArray(200, 'x'));
    const QString good = movie("good.swf", {100, 100}, 10);
    struct Case {
        const char *name;
        QStringList media;
        QString playing; // empty: the background alone
    };
    const Case cases[] = {
        {"bad then good", {bad, good}, good},
        {"bad alone", {bad}, QString()},
        {"all bad", {bad, worse}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = show({"MediaOrder=0"}, c.media);
        form->Start();
        QTest::qWait(int(c.media.size()) * SkipRecord::SkipDelayMs + 500);
        if (c.playing.isEmpty()) {
            EXPECT_FALSE(form->PnlTV->isVisibleTo(form.get()));
            EXPECT_EQ(form->Flash->Movie(), TMyFlash::UnloadPath);
            EXPECT_FALSE(form->TimerFlash.isActive());
        } else {
            EXPECT_TRUE(form->PnlTV->isVisibleTo(form.get()));
            EXPECT_EQ(form->Flash->Movie(), c.playing);
            EXPECT_FALSE(form->Flash->Failed());
        }
    }
}

TEST_F(ShowTest, PlayOrderFromTheOptions)
{
    const QString a = movie("a.swf", {100, 100}, 10);
    auto form = show({"MediaOrder=2"}, {a, a, a});
    form->SetRandom([](int n) { return n - 1; });
    form->Start();
    EXPECT_EQ(form->CurrentIndex(), 2);
    form->NextItem();
    EXPECT_EQ(form->CurrentIndex(), 0);
}

TEST_F(ShowTest, StageColour)
{
    const QString a = movie("a.swf", {100, 100}, 10);
    EXPECT_EQ(show({"F_RadioFlash=1"}, {a})->Flash->BackgroundColor(), 0);
    EXPECT_EQ(show({"F_RadioFlash=2", "F_ColorFlash=clRed"}, {a})->Flash->BackgroundColor(), 0x0000FF);
    EXPECT_EQ(show({"F_RadioFlash=3"}, {a})->Flash->BackgroundColor(), -1);
}

TEST_F(ShowTest, ExitCheckClosesOnlyOnAllowedInput)
{
    auto form = show({"G_CheckMove=0", "G_CheckClick=1", "G_CheckKey=0"}, {});
    form->show();
    QTest::qWait(20);
    EXPECT_FALSE(form->ExitCheck(InputMessage{InputMessage::KeyDown, Qt::NoButton, Qt::Key_Escape, {}}, {5000, 5000}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->ExitCheck(InputMessage{InputMessage::ButtonDown, Qt::RightButton, 0, {}}, {}));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ShowTest, SplashTakesThePictureSizeAndPlacesItsText)
{
    const QString picture = folders.root() + "splash.png";
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(picture);
    TFrmShow splash;
    ASSERT_TRUE(splash.LoadPicture(picture));
    splash.SetText(QStringLiteral("Screen Saver is Loading..."));
    EXPECT_EQ(splash.size(), QSize(300, 200));
    const QSize text = splash.LblCaption->TextSize();
    EXPECT_EQ(splash.LblCaption->TextTopLeft(), QPoint((300 - text.width()) / 2, 170));
    EXPECT_FALSE(splash.LoadPicture(folders.root() + "config.dat"));
}

// --- Pictures, videos and items that cannot be played ------------------------------

namespace {

QString writePicture(const QString &path, const QColor &color, const char *format, QSize size = {40, 30})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, format);
    return path;
}

} // namespace

TEST_F(ShowTest, PictureComesInWithAChosenTransitionAndStaysItsTime)
{
    const QString a = writePicture(folders.root() + "a.png", Qt::red, "PNG");
    const QString b = folders.root() + "b.gif";
    WriteFile(b, SolidGif({40, 30}, Qt::blue));
    auto form = show({"I_Effects=3;", "I_EdtTime=1", "I_ComImagesize=1", "G_CheckCaption=1"}, {a, b},
                     {"First", "Second"});
    form->Start();
    EXPECT_EQ(form->CurrentKind(), "Image");
    EXPECT_TRUE(form->Image_Show->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Image_Show->Busy());
    EXPECT_EQ(form->Image_Show->Style(), picshow::styleAtPosition(3));
    EXPECT_EQ(form->LblCaption->parentWidget(), form->Image_Show);
    EXPECT_EQ(form->LblCaption->Caption(), "First");
    // Stretched: the whole picture control shows the picture at the end.
    form->Image_Show->Stop();
    EXPECT_EQ(QColor(form->Image_Show->Screen().pixel(1000, 700)), QColor(Qt::red));
    EXPECT_FALSE(form->TimerPicture.isActive()); // Stop ends without `completed`
    form->PlayItem(0);
    QTest::qWait(1500); // the transition (about a second) runs to its end
    EXPECT_FALSE(form->Image_Show->Busy());
    EXPECT_TRUE(form->TimerPicture.isActive());
    EXPECT_EQ(form->TimerPicture.interval(), 1000);
    form->TimerPicture.stop();
    form->NextItem();
    EXPECT_EQ(form->CurrentIndex(), 1);
    EXPECT_EQ(form->LblCaption->Caption(), "Second");
    form->Image_Show->Stop();
    EXPECT_EQ(QColor(form->Image_Show->Screen().pixel(500, 400)), QColor(Qt::blue)); // a GIF
}

TEST_F(ShowTest, PictureSizesAndNoTransitionChosen)
{
    const QString a = writePicture(folders.root() + "a.bmp", Qt::red, "BMP", {100, 50});
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        auto form = show({"I_Effects=", QStringLiteral("I_ComImagesize=%1").arg(mode), "B_ColorSoild=clLime"}, {a});
        form->Start();
        // Nothing chosen: the picture is in at once, and its time runs.
        EXPECT_FALSE(form->Image_Show->Busy());
        EXPECT_TRUE(form->TimerPicture.isActive());
        const QImage screen = form->Image_Show->Screen();
        const QRect area = PictureArea(mode, {1024, 768}, {100, 50});
        EXPECT_EQ(QColor(screen.pixel(area.center())), QColor(Qt::red));
        // Around a picture of its own size, the background.
        EXPECT_EQ(QColor(screen.pixel(5, 5)), QColor(Qt::green));
    }
}

TEST_F(ShowTest, MasksWhenChosen)
{
    const QString a = writePicture(folders.root() + "a.png", Qt::red, "PNG");
    QImage mask(8, 8, QImage::Format_Grayscale8);
    mask.fill(128);
    mask.save(folders.root() + "Rain.jpg", "JPG");
    {
        auto form = show({"I_Effects=3;", "I_CheckMask=1", "I_ImgMask=Rain;Missing;"}, {a});
        ASSERT_EQ(form->Masks().size(), 1);
        form->Start();
        EXPECT_EQ(form->Image_Show->Style(), picshow::CustomStyle);
        EXPECT_TRUE(form->Image_Show->Busy());
    }
    {
        auto form = show({"I_Effects=3;", "I_CheckMask=0", "I_ImgMask=Rain;"}, {a});
        EXPECT_TRUE(form->Masks().isEmpty());
        form->Start();
        EXPECT_EQ(form->Image_Show->Style(), picshow::styleAtPosition(3));
    }
}

// A missing or damaged picture, a missing video or movie: skipped after a
// short time; when every item has failed, the background stays alone.
TEST_F(ShowTest, ItemsThatCannotBePlayedAreSkipped)
{
    const QString damaged = folders.root() + "damaged.jpg";
    WriteFile(damaged, QByteArray("\xff\xd8\xff\xe0 not really", 15));
    const QString good = writePicture(folders.root() + "good.png", Qt::red, "PNG");
    const QString missingVideo = folders.root() + "missing.avi";
    const QString missingMovie = folders.root() + "missing.swf";
    {
        auto form = show({"I_Effects="}, {damaged, missingMovie, good});
        form->Start();
        EXPECT_EQ(form->CurrentIndex(), 0);
        EXPECT_TRUE(form->TimerSkip.isActive());
        EXPECT_FALSE(form->Image_Show->isVisibleTo(form.get()));
        QTest::qWait(2 * SkipRecord::SkipDelayMs + 400);
        EXPECT_EQ(form->CurrentIndex(), 2);
        EXPECT_TRUE(form->Image_Show->isVisibleTo(form.get()));
        EXPECT_FALSE(form->TimerSkip.isActive());
    }
    {
        auto form = show({"I_Effects="}, {damaged, missingVideo, folders.root() + "gone.png"});
        form->Start();
        QTest::qWait(3 * SkipRecord::SkipDelayMs + 1000);
        EXPECT_FALSE(form->TimerSkip.isActive());
        EXPECT_FALSE(form->TimerPicture.isActive());
        EXPECT_FALSE(form->Image_Show->isVisibleTo(form.get()));
        EXPECT_FALSE(form->Video->isVisibleTo(form.get()));
        EXPECT_FALSE(form->PnlTV->isVisibleTo(form.get()));
    }
}

// A list of one movie starts it over where it plays: the control stays, and
// a first frame like the one on screen draws nothing again.
TEST_F(ShowTest, TheSameMovieAgainStartsOverInPlace)
{
    const QString m = movie("a.swf", {100, 100}, 1);
    auto form = show({}, {m});
    form->show();
    form->Start();
    ASSERT_EQ(form->Flash->Movie(), m);
    ASSERT_TRUE(form->Flash->isVisible());
    const flash::Renderer &renderer = form->Flash->player().renderer();
    const uint64_t pixels = renderer.counters().pixels;
    ASSERT_GT(pixels, 0u);
    form->NextItem();
    EXPECT_EQ(form->Flash->Movie(), m);
    EXPECT_TRUE(form->Flash->isVisible());
    EXPECT_EQ(form->Flash->CurrentFrame(), 1);
    EXPECT_EQ(renderer.counters().pixels, pixels);
}

// A poll that finds nothing to watch puts the poll thread to sleep until it
// is woken; then it polls on as before.
TEST(MediaThread, SleepsAfterAPollWithNothingToWatchUntilWoken)
{
    int polls = 0;
    bool watching = false;
    TMediaThread thread([&] {
        ++polls;
        return watching;
    });
    thread.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return polls == 1; }, 5000));
    QTest::qWait(350); // past three poll intervals
    EXPECT_EQ(polls, 1);
    watching = true;
    thread.Wake();
    EXPECT_TRUE(QTest::qWaitFor([&] { return polls >= 3; }, 5000));
}
