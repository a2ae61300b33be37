/*
 * Tests five controls, each driven through its public setters and Qt events and judged by rendered
 * pixels, signals and visibility. TKrFullPicture tiles a picture from the top-left corner.
 * TkrImgBtn switches between idle, up and down pictures as the pointer enters, presses, releases
 * and leaves. Tkr_Form is a frameless dialog whose caption buttons close, maximise and restore it.
 * TKrSkinForm turns a glyph into a window mask of its non-transparent pixels and resizes its
 * parent to the glyph. TKrTransPanel shows either its colour or what lies behind it.
 */
#include "KrFullPicture.h"
#include "KrSkinForm.h"
#include "KrTransPanel.h"
#include "krImgBtn.h"
#include "kr_Unit.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each call makes a new pixmap with its own cacheKey, which ImgBtnTest::shows relies on to tell
// the pictures apart.
QPixmap solid(QSize size, const QColor &c)
{
    QPixmap pm(size);
    pm.fill(c);
    return pm;
}

// --- TKrFullPicture ----------------------------------------------------------

TEST(KrFullPicture, WithoutPictureShowsItsColour)
{
    TKrFullPicture panel;
    panel.resize(10, 10);
    panel.setColor(Qt::green);
    // With no picture loaded, every pixel of the rendered image is the panel colour.
    const QImage img = panel.RenderTiles();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(9, 9), QColor(Qt::green));
}

TEST(KrFullPicture, TilesFromTheTopLeftAndCutsAtTheEdge)
{
    // A 4 x 4 tile with one marked pixel at its origin: on 10 x 10 the marks
    // land at 0, 4 and 8 on both axes (the tile at 12 is drawn but cut away).
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::white);
    tile.setPixelColor(0, 0, Qt::red);
    TKrFullPicture panel;
    panel.resize(10, 10);
    panel.setColor(Qt::green);
    panel.setKrLoadPicture(QPixmap::fromImage(tile));
    const QImage img = panel.RenderTiles();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // A pixel is red only where both coordinates fall on a tile origin, e.g. (4, 8); (9,
            // 0) is tile column 1, so it is white.
            const bool mark = x % 4 == 0 && y % 4 == 0;
            EXPECT_EQ(img.pixelColor(x, y), mark ? QColor(Qt::red) : QColor(Qt::white)) << x << "," << y;
        }
}

// --- TkrImgBtn -------------------------------------------------------------------

class ImgBtnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        btn.resize(16, 16);
        // The three pictures must be set before show, so that the first check already sees the
        // idle picture.
        btn.setPicIdle(idle);
        btn.setPicUp(up);
        btn.setPicDown(down);
        btn.show();
    }
    // Sends the enter event straight to the button, with (5, 5) as the local, window and screen
    // position.
    void enter() { QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5)); QCoreApplication::sendEvent(&btn, &e); }
    void leave() { QEvent e(QEvent::Leave); QCoreApplication::sendEvent(&btn, &e); }
    // Compares pixmap identity by cacheKey, not pixels, so idle, up and down stay distinguishable.
    bool shows(const QPixmap &pm) const { return btn.Picture().cacheKey() == pm.cacheKey(); }

    QPixmap idle = solid({16, 16}, Qt::gray), up = solid({16, 16}, Qt::white), down = solid({16, 16}, Qt::black);
    TkrImgBtn btn;
};

TEST_F(ImgBtnTest, HoverPressReleaseCycle)
{
    // Each signal is spied separately, so the test can check that each fired exactly once.
    QSignalSpy entered(&btn, &TkrImgBtn::OnMouseEnter), downs(&btn, &TkrImgBtn::OnMouseDown),
        ups(&btn, &TkrImgBtn::OnMouseUp), left(&btn, &TkrImgBtn::OnMouseLeave), clicks(&btn, &TkrImgBtn::OnClick);
    EXPECT_TRUE(shows(idle));
    enter();
    EXPECT_TRUE(shows(up));
    QTest::mousePress(&btn, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(shows(down));
    QTest::mouseRelease(&btn, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(shows(up));
    leave();
    // Enter shows up, press shows down, release shows up again, and leave returns to idle.
    EXPECT_TRUE(shows(idle));
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(ups.count(), 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
    // The first argument of the first OnMouseDown emission is a TWMMouse that carries the press
    // position.
    EXPECT_EQ(downs.at(0).at(0).value<TWMMouse>().pos, QPoint(5, 5));
}

TEST_F(ImgBtnTest, EnteringWhileHeldShowsDownAndReleaseShowsUp)
{
    enter();
    QTest::mousePress(&btn, Qt::LeftButton, {}, QPoint(5, 5));
    leave();
    // Leaving while the button is still held shows idle; coming back while held shows down.
    EXPECT_TRUE(shows(idle));
    enter();
    EXPECT_TRUE(shows(down));
    QTest::mouseRelease(&btn, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(shows(up));
    EXPECT_FALSE(btn.Pressed());
}

TEST_F(ImgBtnTest, PressedInsideReleasedOutsideEndsIdleAndUnpressed)
{
    QSignalSpy clicks(&btn, &TkrImgBtn::OnClick);
    enter();
    QTest::mousePress(&btn, Qt::LeftButton, {}, QPoint(5, 5));
    leave();
    // (40, 40) is outside the 16 x 16 button, so the release ends the press with no click.
    QTest::mouseRelease(&btn, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(shows(idle));
    EXPECT_FALSE(btn.Pressed());
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ImgBtnTest, UnsupportedKeepsItsPictureAndOnlyClicks)
{
    // Once unsupported, the button keeps its idle picture and raises no mouse signals, yet OnClick
    // still fires.
    btn.setSupported(false);
    QSignalSpy entered(&btn, &TkrImgBtn::OnMouseEnter), downs(&btn, &TkrImgBtn::OnMouseDown),
        ups(&btn, &TkrImgBtn::OnMouseUp), left(&btn, &TkrImgBtn::OnMouseLeave), clicks(&btn, &TkrImgBtn::OnClick);
    enter();
    QTest::mouseClick(&btn, Qt::LeftButton, {}, QPoint(5, 5));
    leave();
    EXPECT_TRUE(shows(idle));
    EXPECT_EQ(entered.count() + downs.count() + ups.count() + left.count(), 0);
    EXPECT_EQ(clicks.count(), 1);
}

// --- Tkr_Form --------------------------------------------------------------------

TEST(KrForm, OnlyCloseShowsAndMaximiseRestoreSwap)
{
    Tkr_Form form;
    form.show();
    // A shown form is frameless, and only the exit button is visible at first.
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.Ttl_BtnExit()->isVisible());
    EXPECT_FALSE(form.BtnMin()->isVisible());
    EXPECT_FALSE(form.BtnMax()->isVisible());
    EXPECT_FALSE(form.BtnRestore()->isVisible());

    // Maximising hides Max and shows Restore; restoring swaps them back and clears the maximised
    // state.
    form.MaximizeForm();
    EXPECT_FALSE(form.BtnMax()->isVisible());
    EXPECT_TRUE(form.BtnRestore()->isVisible());
    form.RestoreForm();
    EXPECT_TRUE(form.BtnMax()->isVisible());
    EXPECT_FALSE(form.BtnRestore()->isVisible());
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
}

TEST(KrForm, CloseButtonClosesTheForm)
{
    Tkr_Form form;
    form.setCaption(QStringLiteral("Savers"));
    form.show();
    EXPECT_EQ(form.LblCaption()->text(), QStringLiteral("Savers"));
    // (4, 4) lies inside the exit button; the click hides the form.
    QTest::mouseClick(form.Ttl_BtnExit(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(form.isVisible());
}

TEST(KrForm, RunsModallyUntilItsCloseButtonIsClicked)
{
    Tkr_Form form;
    // A zero-delay single shot runs only once exec has started its event loop, so the click ends
    // the modal run with Rejected.
    QTimer::singleShot(0, &form, [&form] {
        QTest::mouseClick(form.Ttl_BtnExit(), Qt::LeftButton, {}, QPoint(4, 4));
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

// --- TKrSkinForm ------------------------------------------------------------------

const QColor kFuchsia(255, 0, 255);

QImage glyph(QSize size, const QColor &fill)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

TEST(KrSkinForm, RegionKeepsExactlyTheSolidPixels)
{
    QImage g = glyph({6, 3}, kFuchsia);
    // Row 0: x 1..2 solid; row 1: x 0 and x 5 solid (a run closed at the row end);
    // row 2: nothing.
    for (QPoint p : {QPoint(1, 0), QPoint(2, 0), QPoint(0, 1), QPoint(5, 1)})
        g.setPixelColor(p, Qt::black);
    // The region should match the black pixels exactly, including the run at x 5 that ends at the
    // row's end; row 2 stays empty.
    const QRegion r = TKrSkinForm::RegionFromGlyph(g, kFuchsia);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(r.contains(QPoint(x, y)), g.pixelColor(x, y) != kFuchsia) << x << "," << y;
}

TEST(KrSkinForm, AllOrNothingGlyphs)
{
    EXPECT_TRUE(TKrSkinForm::RegionFromGlyph(glyph({8, 8}, kFuchsia), kFuchsia).isEmpty());
    const QRegion full = TKrSkinForm::RegionFromGlyph(glyph({8, 5}, Qt::blue), kFuchsia);
    // XOR with the full rectangle being empty means the region is exactly the 8 x 5 rectangle.
    EXPECT_TRUE((full ^ QRegion(0, 0, 8, 5)).isEmpty());
}

TEST(KrSkinForm, GlyphShapesAndSizesTheForm)
{
    QWidget form;
    form.resize(300, 300);
    // Building the skin on a parent makes the parent frameless, and fuchsia is the default
    // transparent colour.
    auto *skin = new TKrSkinForm(&form);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(skin->TransparentColor(), kFuchsia);
    QSignalSpy changed(skin, &TKrSkinForm::OnRegionChanged);

    QImage g = glyph({40, 20}, kFuchsia);
    QPainter(&g).fillRect(QRect(10, 5, 20, 10), Qt::darkCyan);
    // One setGlyph emits one region change, places the skin at the origin at glyph size, resizes
    // the parent to 40 x 20 and masks it to the dark cyan block.
    skin->setGlyph(g);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(skin->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(form.size(), QSize(40, 20));
    EXPECT_TRUE((form.mask() ^ QRegion(10, 5, 20, 10)).isEmpty());

    // A new transparent colour cuts the other part away instead.
    skin->setTransparentColor(Qt::darkCyan);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE((form.mask() ^ (QRegion(0, 0, 40, 20) - QRegion(10, 5, 20, 10))).isEmpty());

    // Wholly transparent: no pixel of the form stays visible.
    skin->setGlyph(glyph({40, 20}, Qt::darkCyan));
    // In Qt an empty mask means no mask at all, so a wholly transparent glyph must give a
    // non-empty mask lying entirely outside the form's rectangle.
    EXPECT_FALSE(form.mask().isEmpty());
    EXPECT_TRUE(form.mask().intersected(form.rect()).isEmpty());
}

TEST(KrSkinForm, EmptyGlyphChangesNothing)
{
    QWidget form;
    form.resize(300, 300);
    auto *skin = new TKrSkinForm(&form);
    QSignalSpy changed(skin, &TKrSkinForm::OnRegionChanged);
    // Without a glyph, a new transparent colour emits nothing and leaves the parent's size and
    // mask untouched.
    skin->setTransparentColor(Qt::red);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(form.size(), QSize(300, 300));
    EXPECT_TRUE(form.mask().isEmpty());
}

// --- TKrTransPanel -----------------------------------------------------------------

TEST(KrTransPanel, ShowsColourOrWhatLiesBehind)
{
    QWidget parent;
    parent.resize(200, 120);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::red);
    parent.setPalette(pal);
    auto *panel = new TKrTransPanel(&parent);
    // A new transparent panel is 180 x 100, so (50, 50) samples the panel and not the bare parent.
    EXPECT_EQ(panel->size(), QSize(180, 100));
    panel->setColor(Qt::blue);
    parent.show();
    EXPECT_EQ(parent.grab().toImage().pixelColor(50, 50), QColor(Qt::blue));
    panel->setKrTransparent(true);
    EXPECT_EQ(parent.grab().toImage().pixelColor(50, 50), QColor(Qt::red));
}

} // namespace
