// TkrControlSize: selection handles for the designer. The control lies over
// one or more widgets that share a parent, draws grips around them, moves
// them when dragged, resizes them when a grip is dragged and nudges them with
// the arrow keys. Presses that miss the attached widgets go on to whatever
// lies below, so the handles never block the surface they sit on.
//
// The frame (the handles' own rectangle) is the attached widgets' bounding
// rectangle grown by 2 pixels to the left and top and 3 to the right and
// bottom. Owners learn of moves through OnMouseUp and OnKeyDown, which fire
// after the move has been applied.
#pragma once

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

namespace maker::designer {

// Raised when a top-level window is offered to the handles.
class EBadChild : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What a drag does: move, or which grip resizes.
enum class GripMode {
    Move = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomRight = 4,
    TopMiddle = 5,
    LeftMiddle = 6,
    BottomMiddle = 7,
    RightMiddle = 8,
};

struct DragInput
{
    QRect frame;       // the frame when the drag began (parent coordinates)
    QPoint origin;     // press point, handles' coordinates
    QPoint point;      // current point, handles' coordinates
    GripMode mode = GripMode::Move;
    int gridX = 1;
    int gridY = 1;
};

// The frame a drag ends in. The control inside it moves or grows by the
// drag, its moved edges and changed sizes snapped to the grid; no side of
// the frame ends below 5 pixels (the control's size stays at 0 or more).
QRect ComputeBounds(const DragInput &drag);

class TkrControlSize : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MinFrameSide = 5;
    static constexpr int EmptySide = 24;

    // `owner` keeps the handles while nothing is attached (they are hidden then).
    explicit TkrControlSize(QWidget *owner);

    // --- Properties ---------------------------------------------------------------------
    QColor Color() const { return m_color; }
    void setColor(const QColor &color);
    QColor SecondaryColor() const { return m_secondaryColor; }
    void setSecondaryColor(const QColor &color);
    bool Locked() const { return m_locked; }
    void setLocked(bool on) { m_locked = on; }
    int GridX() const { return m_gridX; }
    void setGridX(int step) { m_gridX = std::clamp(step, 1, 255); }
    int GridY() const { return m_gridY; }
    void setGridY(int step) { m_gridY = std::clamp(step, 1, 255); }
    bool SnapToGrid() const { return m_gridX > 1 || m_gridY > 1; }
    void setSnapToGrid(bool on);
    Qt::CursorShape DragCursor() const { return m_dragCursor; }
    void setDragCursor(Qt::CursorShape shape) { m_dragCursor = shape; }

    // --- Attaching ----------------------------------------------------------------------
    void AddControl(QWidget *control); // throws EBadChild for a window
    void RemoveControl(QWidget *control);
    void ClearControls();
    QList<QWidget *> Controls() const;
    // The grips stay undrawn until the next AddControl (the handles keep working).
    void HideGrips();
    bool GripsShown() const { return m_gripsShown; }

    // Moves the frame and every attached control with it (unless Locked).
    void SetBounds(int left, int top, int width, int height);
    // True when the point (parent coordinates) lies on an attached control
    // grown by 2 pixels on every side.
    bool HitControl(QPoint parentPoint) const;

    GripMode gripMode() const { return m_mode; }
    bool dragging() const { return m_dragging; }
    // The dotted rectangle while a drag is on (parent coordinates), else null.
    QWidget *rubberBand() const { return m_band; }

Q_SIGNALS:
    void OnMouseDown(Qt::MouseButton button, QPoint pos);
    void OnMouseMove(Qt::MouseButtons buttons, QPoint pos);
    void OnMouseUp(Qt::MouseButton button, QPoint pos);
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setFrame(const QRect &frame);
    void fitFrame();
    void detachAll();
    void forget(QObject *control);
    QPoint clampToParent(QPoint p) const;
    GripMode hoverMode(QPoint p) const;
    void DrawRubberBand(QPoint p, bool draw);
    void ForwardMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint parentPoint);
    void focusIfPossible();

    QPointer<QWidget> m_owner;
    QList<QPointer<QWidget>> m_controls;
    QColor m_color = Qt::black;
    QColor m_secondaryColor = QColor(128, 128, 128);
    bool m_locked = false;
    int m_gridX = 1;
    int m_gridY = 1;
    Qt::CursorShape m_dragCursor = Qt::DragMoveCursor;
    QPoint m_origin;
    bool m_dragging = false;
    bool m_forwarding = false; // the press went on to something below
    bool m_gripsShown = true;
    GripMode m_mode = GripMode::Move;
    QWidget *m_band = nullptr;
};

} // namespace maker::designer
