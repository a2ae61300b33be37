/*
 * Covers three parts: MulDiv's rounding, the colours GradientBitmap paints for each fill style,
 * and the TKrChargeImg widget. The gradient tests read single pixels at corners, edges and centres
 * and compare them with the from and to colours. The widget tests check its defaults, check that
 * its cached bitmap is rebuilt only when a value really changes, and check which mouse actions
 * raise OnClick, OnMouseUp, OnDblClick and OnMouseDown.
 */
#include "krGradeColorImage.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace ShareFontUnit;

// Worked cases: 7*3/2 = 10.5 gives 11 and -10.5 gives -11, so halves round away from zero; 3*2/4 =
// 1.5 gives 2. A zero divisor gives -1. 100000*100000 = 1e10 does not fit in an int, yet the
// expected result is 100000, so the product must be formed in a wider type.
TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero)
{
    struct Case { int a, b, c, expected; };
    const Case cases[] = {
        {1, 1, 2, 1}, {-1, 1, 2, -1}, {3, 2, 4, 2}, {7, 3, 2, 11}, {-7, 3, 2, -11},
        {10, 255, 256, 10}, {255, 256, 256, 255}, {5, 0, 7, 0}, {5, 3, 0, -1},
        {100000, 100000, 100000, 100000}, // the product does not overflow
    };
    for (const Case &c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// Shorthand so the pixel checks below stay on one line.
QColor px(const QImage &img, int x, int y) { return img.pixelColor(x, y); }

TEST(GradientBitmap, HorizontalRampAcrossColumns)
{
    // Red to white over 256 columns: column i has green and blue = i.
    const QImage img = GradientBitmap(rgsHorizontal, clRed, QRect(0, 0, 256, 4), clWhite);
    ASSERT_EQ(img.size(), QSize(256, 4));
    EXPECT_EQ(px(img, 0, 0), QColor(255, 0, 0));
    EXPECT_EQ(px(img, 100, 3), QColor(255, 100, 100));
    // The last column must land exactly on the end colour, with no step lost to rounding.
    EXPECT_EQ(px(img, 255, 2), QColor(255, 255, 255));
}

TEST(GradientBitmap, VerticalCenterRunsFromBothEdgesToTheMiddle)
{
    const QImage img = GradientBitmap(rgsVerticalCenter, clBlue, QRect(0, 0, 10, 100), clBlack);
    // h = 50 steps: row i and row 99 - i share step i.
    EXPECT_EQ(px(img, 5, 0), QColor(0, 0, 255));
    EXPECT_EQ(px(img, 5, 99), QColor(0, 0, 255));
    // Row 25 is step 25 of 50: 25*255/50 = 127.5 rounds to 128, so the expected blue is 255 - 128
    // = 127.
    EXPECT_EQ(px(img, 5, 25), QColor(0, 0, 255 - MulDiv(25, 255, 50)));
    EXPECT_EQ(px(img, 5, 74), px(img, 5, 25));
    // The middle row is expected to be fully the end colour, black.
    EXPECT_EQ(px(img, 5, 50), QColor(0, 0, 0));
}

// Each diagonal style must start at the from colour (black) in the corner its name begins with and
// reach the to colour (white) in the opposite corner. The limits of 4 and 248 leave room for
// rounding in the steps.
TEST(GradientBitmap, DiagonalStylesStartInTheirCorner)
{
    struct Case { TGradientFillType style; QPoint start, end; };
    const Case cases[] = {
        {rgsNWSE, {0, 0}, {49, 29}},
        {rgsNWSW, {49, 0}, {0, 29}},
        {rgsSENW, {49, 29}, {0, 0}},
        {rgsSWNE, {0, 29}, {49, 0}},
    };
    for (const Case &c : cases) {
        const QImage img = GradientBitmap(c.style, clBlack, QRect(0, 0, 50, 30), clWhite);
        EXPECT_LE(px(img, c.start.x(), c.start.y()).red(), 4) << c.style;
        EXPECT_GE(px(img, c.end.x(), c.end.y()).red(), 248) << c.style;
    }
}

// The looser limits than the diagonal test accept any near-white centre and near-black corner,
// whichever of the two shapes is drawn.
TEST(GradientBitmap, EllipticAndRectangleEndAtTheCentre)
{
    for (TGradientFillType style : {rgsElliptic, rgsRectangle}) {
        const QImage img = GradientBitmap(style, clBlack, QRect(0, 0, 60, 40), clWhite);
        EXPECT_GE(px(img, 30, 20).red(), 240) << style;
        EXPECT_LE(px(img, 0, 0).red(), 60) << style;
    }
}

TEST(GradientBitmap, SystemColourCountsByItsLowBytes)
{
    // clBtnFace is the system colour 15: its low three bytes are red 15, green 0, blue 0.
    const QImage img = GradientBitmap(rgsHorizontal, clBtnFace, QRect(0, 0, 256, 2), clBtnFace);
    // Both colours are the same system colour, so every pixel, wherever it falls in the ramp, must
    // come out as (15, 0, 0).
    EXPECT_EQ(px(img, 0, 0), QColor(15, 0, 0));
    EXPECT_EQ(px(img, 200, 1), QColor(15, 0, 0));
}

// A one-row rect is the edge case for a style that splits the height in two; the test expects the
// start colour there.
TEST(GradientBitmap, OnePixelHighCentreStyleShowsTheStartColour)
{
    const QImage img = GradientBitmap(rgsVerticalCenter, clRed, QRect(0, 0, 5, 1), clWhite);
    EXPECT_EQ(px(img, 2, 0), QColor(255, 0, 0));
}

TEST(KrChargeImg, Defaults)
{
    TKrChargeImg img;
    EXPECT_EQ(img.size(), QSize(24, 24));
    EXPECT_EQ(img.FromColor(), clRed);
    EXPECT_EQ(img.ToColor(), clWhite);
    EXPECT_EQ(img.GradientFillType(), rgsElliptic);
    EXPECT_EQ(img.CachedBitmap().size(), QSize(24, 24));
}

// Setting each value to what it already holds, and resizing to the same size, must keep the same
// cache key, meaning no new bitmap. A new style must produce one, and a resize must rebuild the
// bitmap at the new size.
TEST(KrChargeImg, RedrawsOnlyForNewValues)
{
    TKrChargeImg img;
    img.show();
    const qint64 before = img.CachedBitmap().cacheKey();
    img.setGradientFillType(rgsElliptic);
    img.setFromColor(clRed);
    img.setToColor(clWhite);
    img.resize(24, 24);
    EXPECT_EQ(img.CachedBitmap().cacheKey(), before);
    img.setGradientFillType(rgsHorizontal);
    EXPECT_NE(img.CachedBitmap().cacheKey(), before);
    img.resize(40, 10);
    EXPECT_EQ(img.CachedBitmap().size(), QSize(40, 10));
}

// The widget is 24x24, so a release at (30,5) is outside and raises no OnClick. A release at
// (24,24), one past the last pixel, still counts, so the edge is inclusive. OnMouseUp fires for
// both releases either way.
TEST(KrChargeImg, ClickNeedsReleaseInsideOrOnTheEdge)
{
    TKrChargeImg img;
    img.show();
    QSignalSpy clicks(&img, &TKrChargeImg::OnClick), ups(&img, &TKrChargeImg::OnMouseUp);
    QTest::mousePress(&img, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&img, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mousePress(&img, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&img, Qt::LeftButton, {}, QPoint(24, 24));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(ups.count(), 2);
}

TEST(KrChargeImg, DoubleClickRaisesDblClick)
{
    TKrChargeImg img;
    img.show();
    QSignalSpy dbl(&img, &TKrChargeImg::OnDblClick), downs(&img, &TKrChargeImg::OnMouseDown);
    QTest::mouseDClick(&img, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dbl.count(), 1);
    // At least one rather than an exact count, because the number of press events a synthetic
    // double-click delivers is not fixed here.
    EXPECT_GE(downs.count(), 1);
}

} // namespace
