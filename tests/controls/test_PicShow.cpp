/*
 * Tests PicShow's transition effects in two layers. picshow::renderFrame is checked as a function
 * of style, progress from 0 to 100 and the two pictures; picshow::styleInfo gives each numbered
 * style its family, parameter and name. TPicShow holds a picture. Execute starts a transition from
 * whatever the screen shows. Each Advance raises Progress by Step until 100, and reaching 100
 * emits completed. Stop, Clear, a custom draw handler for style 0, pacing limits, picture
 * placement and loading are covered too.
 */
#include "PicShow.h"
#include "PicShowEffects.h"

#include <QHash>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Every test picture and the widget use this 64 x 48 size.
constexpr int W = 64;
constexpr int H = 48;

// Two pictures that differ at every pixel and in every shifted position, and
// that contain neither pure black nor pure white.
QImage oldPicture()
{
    QImage img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, 40));
    return img;
}

QImage newPicture()
{
    QImage img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, qRgb(220, (x * 7) % 256, (y * 3 + 100) % 256));
    return img;
}

bool samePixels(const QImage &a, const QImage &b)
{
    // Converting both images first makes the comparison depend on pixels only, not on how each
    // image is stored.
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

size_t pixelHash(const QImage &img)
{
    const QImage c = img.convertToFormat(QImage::Format_RGB32);
    // Hashes the converted pixel bytes, so two frames with equal pixels give equal hashes.
    return qHashBits(c.constBits(), size_t(c.sizeInBytes()));
}

class PicShowStyles : public ::testing::TestWithParam<int> {
protected:
    const QImage from = oldPicture();
    const QImage to = newPicture();
};

TEST_P(PicShowStyles, StartsWithOldEndsWithNewAndShowsSomethingBetween)
{
    const int style = GetParam();
    SCOPED_TRACE(picshow::styleInfo(style).name.toStdString());
    // At progress 0 a frame must equal from, at 100 it must equal to, and half-way it must differ
    // from both while keeping to's size.
    EXPECT_TRUE(samePixels(picshow::renderFrame(style, 0, from, to), from));
    EXPECT_TRUE(samePixels(picshow::renderFrame(style, 100, from, to), to));
    const QImage mid = picshow::renderFrame(style, 50, from, to);
    EXPECT_EQ(mid.size(), to.size());
    EXPECT_FALSE(samePixels(mid, from));
    EXPECT_FALSE(samePixels(mid, to));
}

// Range is half-open, so this covers styles 1 through StyleCount.
INSTANTIATE_TEST_SUITE_P(AllBuiltIn, PicShowStyles, ::testing::Range(1, picshow::StyleCount + 1));

TEST(PicShowEffects, EveryStyleIsNamedAndLooksDifferent)
{
    const QImage from = oldPicture(), to = newPicture();
    QSet<QString> names;
    QHash<size_t, int> looks;
    for (int s = 1; s <= picshow::StyleCount; ++s) {
        const picshow::StyleInfo info = picshow::styleInfo(s);
        EXPECT_NE(info.family, picshow::Family::None) << s;
        EXPECT_FALSE(names.contains(info.name)) << info.name.toStdString();
        names.insert(info.name);
        // Two moments, so styles that agree at one point in time still differ.
        const size_t look = pixelHash(picshow::renderFrame(s, 30, from, to)) * 31u
                            ^ pixelHash(picshow::renderFrame(s, 70, from, to));
        EXPECT_FALSE(looks.contains(look)) << "style " << s << " looks like style " << looks.value(look);
        looks.insert(look, s);
    }
}

struct NumberCase {
    int style;
    picshow::Family family;
    int param;
    const char *name;
};

// Projects store style numbers: the numbering and the names of the table
// must not move.
TEST(PicShowEffects, StyleNumbersKeepTheirFamilyParameterAndName)
{
    using picshow::Family;
    // Spot checks across the table, ending with its last number, StyleCount.
    const NumberCase cases[] = {
        {1, Family::Wipe, 0, "Wipe left to right"},
        {32, Family::SlideOut, 7, "Slide out bottom-right to top-left"},
        {42, Family::Blinds, 104, "Vertical blinds, 4 slats"},
        {49, Family::Checker, 112, "Checkerboard down, 12 cells"},
        {103, Family::Strips, 104, "Vertical strips, 4"},
        {115, Family::Squeeze, 1, "Squeeze right to left"},
        {130, Family::Snake, 108, "Snake by columns, 8 columns"},
        {135, Family::SoftWipe, 3, "Soft wipe bottom to top"},
        {144, Family::BlockWipe, 16, "Block wipe top-left to bottom-right, 16 columns"},
        {picshow::StyleCount, Family::QuarterSplit, 0, "Quarters fly apart"},
    };
    for (const NumberCase &c : cases) {
        const picshow::StyleInfo info = picshow::styleInfo(c.style);
        EXPECT_EQ(info.family, c.family) << c.style;
        EXPECT_EQ(info.param, c.param) << c.style;
        EXPECT_EQ(info.name, QString::fromLatin1(c.name)) << c.style;
    }
}

TEST(PicShowEffects, CustomAndUnknownStylesLeaveTheOldPicture)
{
    const QImage from = oldPicture(), to = newPicture();
    // 0, -1 and StyleCount + 1 have no family, and their frames stay the old picture even at 100.
    for (int s : {0, -1, picshow::StyleCount + 1}) {
        EXPECT_EQ(picshow::styleInfo(s).family, picshow::Family::None) << s;
        EXPECT_TRUE(samePixels(picshow::renderFrame(s, 50, from, to), from)) << s;
        EXPECT_TRUE(samePixels(picshow::renderFrame(s, 100, from, to), from)) << s;
    }
}

struct WipeCase {
    int style;
    int progress;
    QPoint newPixel; // shows the new picture
    QPoint oldPixel; // still shows the old one
};

TEST(PicShowEffects, WipeSplitsWhereTheProgressSays)
{
    const QImage from = oldPicture(), to = newPicture();
    // Style 1 at 50 gives 64 * 50 / 100 = 32 new columns, x 0..31; style 2 at 25 gives 16 from the
    // right, x 48..63; style 3 at 25 gives 12 rows, y 0..11; style 4 at 50 gives 24 rows from the
    // bottom, y 24..47.
    const WipeCase cases[] = {
        {1, 50, {31, 20}, {32, 20}},  // left to right, half of 64 columns
        {2, 25, {48, 5}, {47, 5}},    // right to left, a quarter
        {3, 25, {10, 11}, {10, 12}},  // top to bottom, a quarter of 48 rows
        {4, 50, {10, 24}, {10, 23}},  // bottom to top, half
    };
    for (const WipeCase &c : cases) {
        SCOPED_TRACE(picshow::styleInfo(c.style).name.toStdString());
        const QImage f = picshow::renderFrame(c.style, c.progress, from, to);
        EXPECT_EQ(f.pixel(c.newPixel), to.pixel(c.newPixel));
        EXPECT_EQ(f.pixel(c.oldPixel), from.pixel(c.oldPixel));
    }
}

TEST(PicShowEffects, SlideInMovesTheNewPictureRatherThanUncoveringIt)
{
    const QImage from = oldPicture(), to = newPicture();
    const int slideLeftToRight = 9;
    const QImage f = picshow::renderFrame(slideLeftToRight, 50, from, to);
    // Half-way the new picture's right half covers the left half of the control.
    EXPECT_EQ(f.pixel(31, 10), to.pixel(63, 10));
    EXPECT_EQ(f.pixel(0, 10), to.pixel(32, 10));
    EXPECT_EQ(f.pixel(32, 10), from.pixel(32, 10));
}

TEST(PicShowEffects, FromOfAnotherSizeIsPlacedTopLeftOnTheBackground)
{
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::green);
    // The frame takes to's 64 x 48 size; the 10 x 10 from sits at the top-left, and the rest is
    // the blue background argument.
    const QImage f = picshow::renderFrame(1, 0, small, newPicture(), Qt::blue);
    ASSERT_EQ(f.size(), QSize(W, H));
    EXPECT_EQ(f.pixel(5, 5), QColor(Qt::green).rgb());
    EXPECT_EQ(f.pixel(30, 30), QColor(Qt::blue).rgb());
}

// ---------------------------------------------------------------------------

class PicShowWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        show.resize(W, H);
        // Black is the background, so the screen before the first transition counts as all black.
        show.setColor(Qt::black);
    }
    // Advances until the transition ends; returns the number of steps taken.
    int runToEnd()
    {
        int steps = 0;
        // The 1000-step cap stops a transition that never ends from hanging the test.
        while (show.Busy() && steps < 1000) {
            show.Advance();
            ++steps;
        }
        return steps;
    }
    TPicShow show;
};

TEST_F(PicShowWidget, NewControlIsEmptyAndCannotExecute)
{
    EXPECT_TRUE(show.Empty());
    EXPECT_FALSE(show.Busy());
    // With no picture set, Execute refuses and nothing starts.
    EXPECT_FALSE(show.Execute());
    EXPECT_FALSE(show.Busy());
}

TEST_F(PicShowWidget, ExecuteRunsFromTheOldScreenToThePicture)
{
    QSignalSpy done(&show, &TPicShow::completed);
    show.setPicture(newPicture());
    EXPECT_FALSE(show.Empty());
    show.setStyle(1);
    show.setStep(10);
    ASSERT_TRUE(show.Execute());
    EXPECT_TRUE(show.Busy());
    // The first frame is the old screen: all background.
    QImage black(W, H, QImage::Format_RGB32);
    black.fill(Qt::black);
    // Execute already shows frame 0, the old all-black screen; a second Execute while busy is
    // refused.
    EXPECT_TRUE(samePixels(show.Screen(), black));
    EXPECT_FALSE(show.Execute()) << "a second Execute while busy must be refused";

    show.Advance();
    EXPECT_EQ(show.Progress(), 10);
    EXPECT_TRUE(samePixels(show.Screen(), picshow::renderFrame(1, 10, black, newPicture())));

    // Step 10 needs ten advances from 0 to 100; one was already taken, so nine remain, and
    // completed fires once.
    EXPECT_EQ(runToEnd(), 9);
    EXPECT_FALSE(show.Busy());
    EXPECT_TRUE(show.Showing());
    EXPECT_EQ(done.count(), 1);
    EXPECT_TRUE(samePixels(show.Screen(), newPicture()));
}

TEST_F(PicShowWidget, StepThatDoesNotDivideHundredStillEndsExactly)
{
    show.setPicture(newPicture());
    show.setStep(30);
    ASSERT_TRUE(show.Execute());
    // Progress is clamped at 100, so step 30 ends after 30, 60, 90 and 100: four advances.
    EXPECT_EQ(runToEnd(), 4); // 30, 60, 90, 100
    EXPECT_EQ(show.Progress(), 100);
}

TEST_F(PicShowWidget, NextTransitionStartsFromWhatIsShown)
{
    show.setPicture(oldPicture());
    ASSERT_TRUE(show.Execute());
    runToEnd();
    show.setPicture(newPicture());
    show.setStyle(3);
    // The second transition starts from the old picture the first one left on screen; a step set
    // after Execute still applies to the next Advance.
    ASSERT_TRUE(show.Execute());
    show.setStep(50);
    show.Advance();
    EXPECT_TRUE(samePixels(show.Screen(), picshow::renderFrame(3, 50, oldPicture(), newPicture())));
}

TEST_F(PicShowWidget, CustomStyleWithoutHandlerDoesNothing)
{
    QSignalSpy done(&show, &TPicShow::completed);
    show.setPicture(newPicture());
    show.setStyle(0);
    // Style 0 without a handler refuses to execute, so the screen stays null and completed never
    // fires.
    EXPECT_FALSE(show.Execute());
    EXPECT_FALSE(show.Busy());
    EXPECT_FALSE(show.Showing());
    EXPECT_TRUE(show.Screen().isNull());
    EXPECT_EQ(done.count(), 0);
}

TEST_F(PicShowWidget, CustomStyleDrawsThroughItsHandler)
{
    QList<int> seen;
    // The handler sees progress 0 at Execute and 50 at the first Advance; at 100 the screen
    // becomes the picture without another call.
    show.setCustomDraw([&seen](const QImage &from, const QImage &, int progress) {
        seen << progress;
        return from;
    });
    show.setPicture(newPicture());
    show.setStyle(0);
    show.setStep(50);
    ASSERT_TRUE(show.Execute());
    runToEnd();
    EXPECT_EQ(seen, (QList<int>{0, 50}));
    EXPECT_TRUE(samePixels(show.Screen(), newPicture()));
}

TEST_F(PicShowWidget, StopShowsThePictureWithoutCompletion)
{
    QSignalSpy done(&show, &TPicShow::completed);
    show.setPicture(newPicture());
    ASSERT_TRUE(show.Execute());
    show.Advance();
    // Stop ends the transition at once on the picture but does not emit completed.
    show.Stop();
    EXPECT_FALSE(show.Busy());
    EXPECT_TRUE(samePixels(show.Screen(), newPicture()));
    EXPECT_EQ(done.count(), 0);
}

TEST_F(PicShowWidget, ClearBlanksTheScreenButKeepsThePicture)
{
    show.setPicture(newPicture());
    ASSERT_TRUE(show.Execute());
    // Clear blanks the screen and ends the transition but keeps the picture, so Execute works
    // again.
    show.Clear();
    EXPECT_FALSE(show.Busy());
    EXPECT_FALSE(show.Showing());
    EXPECT_TRUE(show.Screen().isNull());
    EXPECT_FALSE(show.Empty());
    EXPECT_TRUE(show.Execute());
}

TEST_F(PicShowWidget, TimerCompletesTheTransition)
{
    QSignalSpy done(&show, &TPicShow::completed);
    show.setPicture(newPicture());
    show.setDelay(1);
    show.setStep(25);
    ASSERT_TRUE(show.Execute());
    // With a 1 ms delay and step 25, the widget's own timer takes four steps; wait gives it up to
    // 5 seconds.
    ASSERT_TRUE(done.wait(5000));
    EXPECT_FALSE(show.Busy());
    EXPECT_EQ(show.Progress(), 100);
}

TEST_F(PicShowWidget, PacingValuesStayUsable)
{
    // Step is clamped to 1..100, a negative delay becomes 0, and an out-of-range style becomes
    // StyleCount.
    show.setStep(0);
    EXPECT_EQ(show.Step(), 1);
    show.setStep(500);
    EXPECT_EQ(show.Step(), 100);
    show.setDelay(-5);
    EXPECT_EQ(show.Delay(), 0);
    show.setStyle(999);
    EXPECT_EQ(show.Style(), picshow::StyleCount);
}

struct PlaceCase {
    const char *name;
    bool stretch, center, proportional;
    QPoint picturePixel, backgroundPixel;
};

TEST_F(PicShowWidget, PicturePlacement)
{
    // A 16 x 8 red picture on a 64 x 48 control.
    QImage red(16, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    show.setPicture(red);
    // Plain puts the picture at the top-left; centred offsets it by (64 - 16) / 2 = 24 and (48 -
    // 8) / 2 = 20; stretched fills all, so there is no background pixel (-1).
    const PlaceCase cases[] = {
        {"plain", false, false, false, {15, 7}, {16, 7}},
        {"centred", false, true, false, {24, 20}, {23, 20}},
        {"stretched", true, false, false, {63, 47}, {-1, -1}},
        // 16:8 fitted to 64:48 is 64 x 32, centred at y 8..39.
        {"stretched proportionally", true, true, true, {0, 8}, {0, 7}},
        {"proportional never enlarges", false, false, true, {15, 7}, {16, 7}},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        show.setStretch(c.stretch);
        show.setCenter(c.center);
        show.setProportional(c.proportional);
        // Composes the picture onto a canvas the size of the control, with black from SetUp around
        // it.
        const QImage img = show.ComposePicture(show.size());
        EXPECT_EQ(img.pixel(c.picturePixel), QColor(Qt::red).rgb());
        if (c.backgroundPixel.x() >= 0) {
            EXPECT_EQ(img.pixel(c.backgroundPixel), QColor(Qt::black).rgb());
        }
    }
}

TEST_F(PicShowWidget, LoadPictureRejectsUnreadableFiles)
{
    // An unreadable path returns false and leaves the control empty.
    EXPECT_FALSE(show.LoadPicture(QStringLiteral("/nonexistent/picture.bmp")));
    EXPECT_TRUE(show.Empty());
}

} // namespace
