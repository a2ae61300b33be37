// The designer's selection handles: the drag arithmetic, the grips, presses
// that go on to what lies below, locking, clamping and the arrow keys.
#include "krHandles.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using maker::designer::ComputeBounds;
using maker::designer::DragInput;
using maker::designer::EBadChild;
using maker::designer::GripMode;
using maker::designer::TkrControlSize;

namespace {

// --- Arithmetic ------------------------------------------------------------------------

struct BoundsCase
{
    // what labels the case in failure messages.
    const char *what;
    GripMode mode;
    QPoint delta;
    // Used as both the X and the Y grid step.
    int grid;
    QRect control; // where the control lands (the frame less its margins)
};

TEST(ComputeBounds, EveryModeAndTheEdgeCases)
{
    // One control at (50, 40), 100 x 50: its frame is (48, 38), 105 x 55.
    const QRect frame(48, 38, 105, 55);
    // With grid 8 the control's position (for a move) or its size (for a resize) is rounded down
    // to a multiple of 8: x 50+13=63 gives 56 and y 40+5=45 gives 40; 41 gives 40 and 37 gives 32.
    // Width 110 gives 104 and height 60 gives 56. A size below zero stops at 0. Past the far
    // corner, the top-left edge follows the pointer to 350, 340 while the size stays 0, so the
    // edges are never swapped.
    const BoundsCase cases[] = {
        {"move 10 right with grid 1: exactly 10 right", GripMode::Move, {10, 0}, 1, {60, 40, 100, 50}},
        {"move with grid 8 lands on multiples of 8", GripMode::Move, {13, 5}, 8, {56, 40, 100, 50}},
        {"move back left with grid 8", GripMode::Move, {-9, -3}, 8, {40, 32, 100, 50}},
        {"bottom-right by (+10, +10) with grid 1", GripMode::BottomRight, {10, 10}, 1, {50, 40, 110, 60}},
        {"bottom-right with grid 8", GripMode::BottomRight, {10, 10}, 8, {50, 40, 104, 56}},
        {"shrunk far below zero keeps a 5-pixel frame", GripMode::BottomRight, {-200, -200}, 1, {50, 40, 0, 0}},
        {"top-left", GripMode::TopLeft, {5, 5}, 1, {55, 45, 95, 45}},
        {"top-left past the far corner", GripMode::TopLeft, {300, 300}, 1, {350, 340, 0, 0}},
        {"top-right", GripMode::TopRight, {10, -4}, 1, {50, 36, 110, 54}},
        {"bottom-left", GripMode::BottomLeft, {-6, 8}, 1, {44, 40, 106, 58}},
        {"top middle", GripMode::TopMiddle, {7, -10}, 1, {50, 30, 100, 60}},
        {"left middle", GripMode::LeftMiddle, {4, 9}, 1, {54, 40, 96, 50}},
        {"bottom middle", GripMode::BottomMiddle, {3, 20}, 1, {50, 40, 100, 70}},
        {"right middle", GripMode::RightMiddle, {-30, 2}, 1, {50, 40, 70, 50}},
    };
    for (const BoundsCase &c : cases) {
        // Every case starts at the same origin, so only its delta sets it apart from the others.
        const QPoint origin(30, 20);
        // The aggregate is filled in order: the frame, the press point, the current point, the
        // mode and the X and Y grid steps.
        const QRect r = ComputeBounds({frame, origin, origin + c.delta, c.mode, c.grid, c.grid});
        // The frame is the control grown by 2 pixels at the left and top and by 3 at the right and
        // bottom, e.g. 100 wide gives 105.
        EXPECT_EQ(r, c.control.adjusted(-2, -2, 3, 3)) << c.what;
    }
}

// --- Widgets ---------------------------------------------------------------------------

// A widget that keeps the presses and releases it gets.
class Recorder : public QWidget
{
public:
    using QWidget::QWidget;
    // Each entry is the event type and the press point in the recorder's own coordinates.
    QList<std::pair<QEvent::Type, QPoint>> events;

protected:
    void mousePressEvent(QMouseEvent *e) override { events.append({e->type(), e->position().toPoint()}); }
    void mouseReleaseEvent(QMouseEvent *e) override { events.append({e->type(), e->position().toPoint()}); }
};

// surface is declared first, since a, b and handles are created with it as their parent; as their
// owner it deletes them with itself.
class Handles : public ::testing::Test
{
protected:
    Handles()
    {
        surface.resize(400, 300);
        a->setGeometry(50, 40, 100, 50);
        b->setGeometry(200, 150, 40, 30);
        surface.show();
    }

    // Presses at `from` and releases at `to` (handles' coordinates), moving on the way.
    void drag(QPoint from, QPoint to)
    {
        // The pointer passes through the midpoint on its way to the end, so the handles see at
        // least two moves before the release.
        QTest::mousePress(handles, Qt::LeftButton, {}, from);
        QTest::mouseMove(handles, (from + to) / 2);
        QTest::mouseMove(handles, to);
        QTest::mouseRelease(handles, Qt::LeftButton, {}, to);
    }

    // Parts the handles do not paint come out transparent, which the tests check through alpha 0.
    QImage grips() { return handles->grab().toImage(); }

    // A mouse move with no button held (the test library only moves the
    // cursor then, which the headless platform does not pass on).
    void hover(QPoint at)
    {
        // Sent synchronously, so the handles have chosen their grip mode and cursor before the
        // next line runs.
        QMouseEvent move(QEvent::MouseMove, at, handles->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handles, &move);
    }

    Recorder surface;
    QWidget *a = new QWidget(&surface);
    QWidget *b = new QWidget(&surface);
    TkrControlSize *handles = new TkrControlSize(&surface);
};

TEST_F(Handles, OneControlGetsBlackGripsAndAFrameOfItsOwn)
{
    // a at (50, 40), 100 by 50, gives the frame (48, 38), 105 by 55.
    handles->AddControl(a);
    EXPECT_EQ(handles->geometry(), QRect(48, 38, 105, 55));
    EXPECT_TRUE(handles->isVisible());
    EXPECT_EQ(handles->parentWidget(), &surface);
    const QImage img = grips();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));           // top-left corner grip
    EXPECT_EQ(img.pixelColor(103, 53), QColor(Qt::black));         // bottom-right corner grip
    EXPECT_EQ(img.pixelColor(52, 2), QColor(Qt::black));           // top middle grip
    EXPECT_EQ(img.pixelColor(2, 27), QColor(Qt::black));           // left middle grip
    // The last column and row are part of the frame but painted by nothing, which is why presses
    // there go on to what lies below.
    EXPECT_EQ(img.pixelColor(104, 54).alpha(), 0);                 // the frame's last column is bare
    EXPECT_EQ(img.pixelColor(30, 20).alpha(), 0);                  // the control shows through
}

TEST_F(Handles, TwoControlsGetGreyCornerGripsOnlyAndAnyDragMovesBoth)
{
    handles->AddControl(a);
    handles->AddControl(b);
    // The frame spans both controls: from 50-2=48 to b's right edge 240+3=243, so 195 wide; from
    // 40-2=38 to 180+3=183, so 145 high.
    EXPECT_EQ(handles->geometry(), QRect(48, 38, 195, 145));
    const QImage img = grips();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(128, 128, 128));
    EXPECT_EQ(img.pixelColor(52, 2).alpha(), 0) << "no middle grips with two controls";

    // Over the corner grip of the frame: still a move, not a resize.
    hover(QPoint(1, 1));
    drag(QPoint(1, 1), QPoint(21, 11));
    // Both controls move by the drag's (20, 10), and the frame goes with them.
    EXPECT_EQ(a->geometry(), QRect(70, 50, 100, 50));
    EXPECT_EQ(b->geometry(), QRect(220, 160, 40, 30));
    EXPECT_EQ(handles->geometry(), QRect(68, 48, 195, 145));
}

TEST_F(Handles, TheGripUnderTheMouseResizesOneControl)
{
    handles->AddControl(a);
    hover(QPoint(103, 53));
    // The hover alone sets both the mode and the cursor, before any press.
    EXPECT_EQ(handles->gripMode(), GripMode::BottomRight);
    EXPECT_EQ(handles->cursor().shape(), Qt::SizeFDiagCursor);
    // A drag of (+10, +10) on the bottom-right grip gives 110 by 60, the same as the table's
    // grid-1 case.
    drag(QPoint(103, 53), QPoint(113, 63));
    EXPECT_EQ(a->geometry(), QRect(50, 40, 110, 60));
}

TEST_F(Handles, TheBandShowsWhereTheControlLandsAndGoesWithTheDrag)
{
    handles->AddControl(a);
    hover(QPoint(40, 20));
    QTest::mousePress(handles, Qt::LeftButton, {}, QPoint(40, 20));
    QTest::mouseMove(handles, QPoint(60, 30));
    ASSERT_NE(handles->rubberBand(), nullptr);
    // The band is in the surface's coordinates: a's (50, 40) moved by the drag's (20, 10).
    EXPECT_EQ(handles->rubberBand()->geometry(), QRect(70, 50, 100, 50));
    // Qt paints later siblings on top, so the band must be the surface's last child.
    EXPECT_EQ(surface.children().last(), handles->rubberBand()) << "the band lies over everything";
    EXPECT_EQ(a->geometry(), QRect(50, 40, 100, 50)) << "nothing moves before the release";
    QTest::mouseRelease(handles, Qt::LeftButton, {}, QPoint(60, 30));
    // The band exists only during the drag; on release it goes and the control takes its
    // rectangle.
    EXPECT_EQ(handles->rubberBand(), nullptr);
    EXPECT_EQ(a->geometry(), QRect(70, 50, 100, 50));
}

TEST_F(Handles, PressesThatMissTheControlGoToTheWidgetBelowOrTheSurface)
{
    auto *below = new Recorder(&surface);
    // x 152 is 48 + 104, the frame's bare last column.
    below->setGeometry(152, 40, 30, 30); // under the frame's last column
    below->show();
    handles->AddControl(a);
    QSignalSpy downs(handles, &TkrControlSize::OnMouseDown);
    QSignalSpy ups(handles, &TkrControlSize::OnMouseUp);

    // Handles (104, 10) is surface (152, 48), which is (0, 8) in below. A press on a bare part of
    // the frame is passed to the widget beneath and does not emit OnMouseDown.
    QTest::mouseClick(handles, Qt::LeftButton, {}, QPoint(104, 10));
    ASSERT_EQ(below->events.size(), 2);
    EXPECT_EQ(below->events[0], std::make_pair(QEvent::MouseButtonPress, QPoint(0, 8)));
    EXPECT_EQ(below->events[1].first, QEvent::MouseButtonRelease);
    EXPECT_EQ(downs.count(), 0);
    EXPECT_EQ(ups.count(), 1) << "the release is reported either way";

    // Handles (30, 54) is surface (78, 92), where the surface itself is the only widget.
    QTest::mouseClick(handles, Qt::LeftButton, {}, QPoint(30, 54)); // the frame's last row, nothing below
    ASSERT_EQ(surface.events.size(), 2);
    EXPECT_EQ(surface.events[0], std::make_pair(QEvent::MouseButtonPress, QPoint(78, 92)));

    // Presses on a grip stay with the handles: OnMouseDown fires and nothing is passed on.
    QTest::mouseClick(handles, Qt::LeftButton, {}, QPoint(103, 53)); // on the grip: the handles' own
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(below->events.size(), 2);
    EXPECT_EQ(surface.events.size(), 2);
    EXPECT_EQ(a->geometry(), QRect(50, 40, 100, 50)) << "a click without a move changes nothing";
}

TEST_F(Handles, LockedHandlesShowNoDropAndMoveNothing)
{
    handles->AddControl(a);
    handles->setLocked(true);
    hover(QPoint(40, 20));
    EXPECT_EQ(handles->cursor().shape(), Qt::ForbiddenCursor);
    drag(QPoint(40, 20), QPoint(80, 50));
    // When locked, the arrow keys are ignored too.
    QTest::keyClick(handles, Qt::Key_Right);
    EXPECT_EQ(a->geometry(), QRect(50, 40, 100, 50));
    EXPECT_EQ(handles->geometry(), QRect(48, 38, 105, 55));
    // Clearing the controls also turns the lock off.
    handles->ClearControls();
    EXPECT_FALSE(handles->Locked());
}

TEST_F(Handles, ThePointerIsClampedToTheSurface)
{
    handles->AddControl(a);
    // Dragged 1000 pixels right and 1000 up: the point stops at the surface's
    // right edge (400 - 48 in handles' coordinates) and top edge (-38).
    drag(QPoint(40, 20), QPoint(1040, -980));
    EXPECT_EQ(a->geometry(), QRect(50 + 312, 40 - 58, 100, 50));
}

TEST_F(Handles, ArrowKeysNudgeOnePixelAndEveryKeyIsReported)
{
    // The grid is 8, but each arrow key moves the control by 1 pixel: right twice, down once, up
    // twice and left once give a net (+1, -1).
    handles->setGridX(8);
    handles->setGridY(8);
    handles->AddControl(a);
    QSignalSpy keys(handles, &TkrControlSize::OnKeyDown);
    QTest::keyClick(handles, Qt::Key_Right);
    QTest::keyClick(handles, Qt::Key_Right);
    QTest::keyClick(handles, Qt::Key_Down);
    QTest::keyClick(handles, Qt::Key_Up);
    QTest::keyClick(handles, Qt::Key_Up);
    QTest::keyClick(handles, Qt::Key_Left);
    QTest::keyClick(handles, Qt::Key_Delete);
    EXPECT_EQ(a->geometry(), QRect(51, 39, 100, 50)) << "no grid for the arrow keys";
    EXPECT_EQ(handles->geometry(), QRect(49, 37, 105, 55));
    // Every key press is reported, Delete included, once per key.
    ASSERT_EQ(keys.count(), 7);
    EXPECT_EQ(keys.last().at(0).toInt(), int(Qt::Key_Delete));
}

TEST_F(Handles, AWindowCannotBeAttachedAndDetachingHidesTheHandles)
{
    handles->AddControl(a);
    QWidget window;
    try {
        // A widget with no parent is a window; the throw leaves the attached controls as they
        // were.
        handles->AddControl(&window);
        FAIL() << "a window was attached";
    } catch (const EBadChild &e) {
        EXPECT_STREQ(e.what(), "Handles can not be attached to a Form!");
    }
    EXPECT_EQ(handles->Controls(), QList<QWidget *>{a});

    handles->AddControl(b);
    handles->RemoveControl(a);
    // Only b is left, so the frame is b grown by 2 and 3: (198, 148), 45 by 35.
    EXPECT_EQ(handles->geometry(), QRect(198, 148, 45, 35));
    // With no controls left, the handles are hidden and disabled.
    delete b; // a control that goes is detached with it
    EXPECT_TRUE(handles->Controls().isEmpty());
    EXPECT_FALSE(handles->isVisible());
    EXPECT_FALSE(handles->isEnabled());
}

TEST_F(Handles, AControlOfAnotherParentTakesTheHandlesAlone)
{
    QWidget other(&surface);
    other.setGeometry(0, 0, 200, 200);
    auto *c = new QWidget(&other);
    c->setGeometry(10, 10, 20, 20);
    handles->AddControl(a);
    // A control with another parent replaces all the attached controls, and the handles move to
    // that parent.
    handles->AddControl(c);
    EXPECT_EQ(handles->Controls(), QList<QWidget *>{c});
    EXPECT_EQ(handles->parentWidget(), &other);
    handles->ClearControls();
    // Clearing the controls puts the handles back under their owner, at a fixed 24 by 24.
    EXPECT_EQ(handles->parentWidget(), &surface) << "back with its owner";
    EXPECT_EQ(handles->size(), QSize(24, 24));
}

} // namespace
