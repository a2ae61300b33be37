/*
 * Implements selection handles that overlay one or more designer controls sharing a parent.
 * AddControl reparents the handles onto that parent and fits their geometry to the controls'
 * united rectangle grown by the margins. A left press on a control starts a drag. Each move
 * redraws a rubber band from ComputeBounds, and the release applies the same bounds through
 * SetBounds, which shifts and resizes every attached control by the frame's change. m_mode is
 * picked by hovering before the press, and m_forwarding marks a press that went on to a widget
 * below, so that the press cannot start a drag.
 */
#include "krHandles.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace maker::designer {

namespace {

// The frame reaches this far beyond the attached controls.
constexpr int MarginBefore = 2; // left and top
constexpr int MarginAfter = 3;  // right and bottom
// With margins of 2 and 3, a control of size 0 gets a frame exactly 5 pixels wide, the side of one
// grip and MinFrameSide.
constexpr int GripSide = 5;

// Example: a control at (10,10) sized 20×20 gives a frame at (8,8) sized 25×25.
QRect grow(const QRect &control)
{
    return control.adjusted(-MarginBefore, -MarginBefore, MarginAfter, MarginAfter);
}

// Integer division truncates towards zero, so a negative position snaps
// towards zero too, as the grid has always done.
int snap(int value, int step) { return step * (value / step); }

// Which edges a drag in each mode carries along.
struct ModeEdges
{
    // True where that edge of the control follows the pointer during a drag in that mode.
    bool left, top, right, bottom;
};
// Indexed by the numeric value of GripMode, so the entries must stay in the enum's order 0 to 8.
// Move lists left and top only because ComputeBounds skips the size change in that mode.
constexpr std::array<ModeEdges, 9> Edges = {{
    {true, true, false, false},   // move (the size stays)
    {true, true, false, false},   // top-left
    {false, true, true, false},   // top-right
    {true, false, false, true},   // bottom-left
    {false, false, true, true},   // bottom-right
    {false, true, false, false},  // top middle
    {true, false, false, false},  // left middle
    {false, false, false, true},  // bottom middle
    {false, false, true, false},  // right middle
}};

// Rounds half of an extent to even, as the grips have always been centred.
int halfToEven(int extent)
{
    int half = extent / 2;
    // An odd extent whose truncated half is odd moves the half one step away from zero: 7 gives 4,
    // 9 gives 4, and the even 10 gives 5.
    if (extent % 2 != 0 && half % 2 != 0)
        half += extent > 0 ? 1 : -1;
    return half;
}

// The hover tests in the order they are tried; a later match wins.
struct HoverTest
{
    GripMode mode;
    Qt::CursorShape cursor;
    // Takes the point in the handles' own coordinates and the handles' width and height.
    bool (*hit)(double x, double y, double w, double h);
};
// Because a later match wins, a middle grip overrides a corner on a small frame. With a width of
// 10, the point (4,0) passes TopLeft (|4|<5) and TopMiddle (|4-5|<3), so it yields TopMiddle.
const std::array<HoverTest, 8> HoverTests = {{
    {GripMode::TopLeft, Qt::SizeFDiagCursor, [](double x, double y, double, double) { return std::abs(x) < 5 && std::abs(y) < 5; }},
    {GripMode::BottomRight, Qt::SizeFDiagCursor,
     [](double x, double y, double w, double h) { return std::abs(x - w) < 5 && std::abs(y - h) < 5; }},
    {GripMode::TopRight, Qt::SizeBDiagCursor, [](double x, double y, double w, double) { return std::abs(x - w) < 5 && std::abs(y) < 5; }},
    {GripMode::BottomLeft, Qt::SizeBDiagCursor, [](double x, double y, double, double h) { return std::abs(x) < 5 && std::abs(y - h) < 5; }},
    {GripMode::TopMiddle, Qt::SizeVerCursor, [](double x, double y, double w, double) { return std::abs(x - w / 2) < 3 && std::abs(y) < 5; }},
    {GripMode::BottomMiddle, Qt::SizeVerCursor,
     [](double x, double y, double w, double h) { return std::abs(x - w / 2) < 3 && std::abs(y - h) < 5; }},
    {GripMode::LeftMiddle, Qt::SizeHorCursor, [](double x, double y, double, double h) { return std::abs(y - h / 2) < 3 && std::abs(x) < 5; }},
    {GripMode::RightMiddle, Qt::SizeHorCursor,
     [](double x, double y, double w, double h) { return std::abs(y - h / 2) < 3 && std::abs(x - w) < 5; }},
}};

// Move has no hover test, so it falls through to the arrow. The first test with a matching mode
// supplies the cursor.
Qt::CursorShape cursorFor(GripMode mode)
{
    for (const HoverTest &test : HoverTests)
        if (test.mode == mode)
            return test.cursor;
    return Qt::ArrowCursor;
}

// The dotted rectangle that shows where a dragged control will land. Nothing
// on screen can be drawn in XOR here, so it is a widget of its own laid over
// everything else on the surface while the drag lasts.
class RubberBand : public QWidget
{
public:
    explicit RubberBand(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("krControlSizeBand"));
        // ForwardMouse also skips the band, but this attribute keeps it out of Qt's own hit
        // testing, so clicks fall through to the surface.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The one-pixel pen draws on the right and bottom edges of the given rectangle, so
        // shrinking it by one keeps the outline inside the widget.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        // White under black dots: the band shows on any background.
        p.setPen(Qt::white);
        p.drawRect(r);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(r);
    }
};

} // namespace

QRect ComputeBounds(const DragInput &drag)
{
    // The grid applies to the control, not to the frame around it: a drag by
    // (dx, dy) moves or sizes the control by exactly that with a grid of 1,
    // and with a coarser grid its moved edges and changed sizes land on it.
    const QRect control = drag.frame.adjusted(MarginBefore, MarginBefore, -MarginAfter, -MarginAfter);
    // Origin and point share the handles' coordinates, so their difference is the drag distance in
    // parent pixels as well.
    const int dx = drag.point.x() - drag.origin.x();
    const int dy = drag.point.y() - drag.origin.y();
    // at() throws std::out_of_range for a mode outside 0 to 8.
    const ModeEdges &edges = Edges.at(static_cast<size_t>(drag.mode));
    int left = control.x(), top = control.y(), width = control.width(), height = control.height();
    if (edges.left) {
        // Example with grid 8: control x 10, width 20, TopLeft, dx 13. left = snap(23) = 16, and
        // width = 20 - 6 = 14, so the right edge stays at 30.
        left = snap(control.x() + dx, drag.gridX);
        if (drag.mode != GripMode::Move)
            width = control.width() - (left - control.x());
    }
    if (edges.top) {
        top = snap(control.y() + dy, drag.gridY);
        if (drag.mode != GripMode::Move)
            height = control.height() - (top - control.y());
    }
    // The width is snapped, not the right coordinate. With BottomRight, grid 8, width 20 and dx
    // 13, the width becomes snap(33) = 32, so the right edge lands at 42 when left is 10.
    if (edges.right)
        width = snap(control.width() + dx, drag.gridX);
    if (edges.bottom)
        height = snap(control.height() + dy, drag.gridY);
    // A control never ends with a negative size: its frame keeps 5 pixels.
    const int minSide = TkrControlSize::MinFrameSide - MarginBefore - MarginAfter;
    return grow(QRect(left, top, std::max(width, minSide), std::max(height, minSide)));
}

// --- TkrControlSize ------------------------------------------------------------------

TkrControlSize::TkrControlSize(QWidget *owner)
    : QWidget(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("krControlSize"));
    // Only the grips are painted: the controls below show through.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Tracking delivers moves with no button held, so hovering keeps m_mode and the cursor current
    // before a press.
    setMouseTracking(true);
    // Strong focus lets the arrow keys reach keyPressEvent after AddControl or a drag calls
    // focusIfPossible.
    setFocusPolicy(Qt::StrongFocus);
    // The handles start in the detached state that detachAll restores: small, disabled and hidden
    // under their owner.
    resize(EmptySide, EmptySide);
    setEnabled(false);
    hide();
}

void TkrControlSize::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TkrControlSize::setSecondaryColor(const QColor &color)
{
    m_secondaryColor = color;
    update();
}

void TkrControlSize::setSnapToGrid(bool on)
{
    // A step of 1 makes snap the identity, so turning this off removes snapping on both axes. The
    // setters clamp steps to 1 to 255.
    m_gridX = m_gridY = on ? 8 : 1;
}

QList<QWidget *> TkrControlSize::Controls() const
{
    // QPointer entries of destroyed controls read as null and are left out, so callers get only
    // live widgets.
    QList<QWidget *> result;
    for (const QPointer<QWidget> &c : m_controls)
        if (c)
            result.append(c);
    return result;
}

void TkrControlSize::AddControl(QWidget *control)
{
    if (!control)
        return;
    if (control->isWindow())
        throw EBadChild("Handles can not be attached to a Form!");
    // Adding a control that is already attached changes nothing: the mode, grips and focus stay as
    // they were.
    if (Controls().contains(control))
        return;
    // The frame is in the parent's coordinates, so a control under another parent replaces the
    // whole selection.
    if (!m_controls.isEmpty() && control->parentWidget() != parentWidget())
        ClearControls();
    if (m_controls.isEmpty()) {
        // Reparenting puts the handles in the same coordinate space as the controls' geometry,
        // which fitFrame and SetBounds rely on.
        if (parentWidget() != control->parentWidget())
            setParent(control->parentWidget());
        DrawRubberBand({}, false);
        m_gripsShown = true;
        setEnabled(true);
        show();
    }
    m_controls.append(control);
    // The destroyed signal prunes the list. UniqueConnection prevents a second connection to the
    // same control.
    connect(control, &QObject::destroyed, this, &TkrControlSize::forget, Qt::UniqueConnection);
    fitFrame();
    // Each addition resets the mode, so the next drag moves the controls until a hover picks a
    // grip.
    m_mode = GripMode::Move;
    m_gripsShown = true;
    // Raising lays the handles over the controls and their siblings, so presses reach the handles
    // first.
    raise();
    focusIfPossible();
}

void TkrControlSize::RemoveControl(QWidget *control)
{
    if (!control)
        return;
    // Disconnecting first stops the later destruction of the control from calling forget a second
    // time.
    disconnect(control, &QObject::destroyed, this, &TkrControlSize::forget);
    forget(control);
}

void TkrControlSize::forget(QObject *control)
{
    // Called from the destroyed signal too, when the control is half gone:
    // only its address is compared.
    m_controls.removeIf([control](const QPointer<QWidget> &c) { return !c || static_cast<QObject *>(c.data()) == control; });
    if (!m_controls.isEmpty())
        fitFrame();
    else
        detachAll();
}

void TkrControlSize::ClearControls()
{
    for (const QPointer<QWidget> &c : m_controls)
        if (c)
            disconnect(c, &QObject::destroyed, this, &TkrControlSize::forget);
    m_controls.clear();
    // The handles shrink to EmptySide before they are hidden and returned to their owner.
    resize(EmptySide, EmptySide);
    detachAll();
}

void TkrControlSize::detachAll()
{
    // Detaching also clears Locked and any drag in progress.
    m_locked = false;
    m_dragging = false;
    DrawRubberBand({}, false);
    setEnabled(false);
    hide();
    // Detached handles go back to their owner, who keeps (and deletes) them.
    if (m_owner && parentWidget() != m_owner)
        setParent(m_owner);
}

// Only painting is affected. AddControl turns the grips back on.
void TkrControlSize::HideGrips()
{
    m_gripsShown = false;
    update();
}

void TkrControlSize::fitFrame()
{
    QRect bounds;
    for (QWidget *c : Controls())
        bounds = bounds.isNull() ? c->geometry() : bounds.united(c->geometry());
    setFrame(grow(bounds));
}

void TkrControlSize::setFrame(const QRect &frame)
{
    QWidget::setGeometry(frame);
    update();
}

void TkrControlSize::SetBounds(int left, int top, int width, int height)
{
    // While Locked, drag releases and arrow nudges leave both the frame and the controls where
    // they are.
    if (m_locked)
        return;
    const QRect old = geometry();
    // Every control gets the same offsets rather than being scaled. Widening the frame by 8 widens
    // each attached control by 8, with widths and heights held at 0 or more.
    const int dl = left - old.x(), dt = top - old.y(), dw = width - old.width(), dh = height - old.height();
    for (QWidget *c : Controls()) {
        const QRect g = c->geometry();
        c->setGeometry(g.x() + dl, g.y() + dt, std::max(0, g.width() + dw), std::max(0, g.height() + dh));
    }
    setFrame(QRect(left, top, width, height));
}

bool TkrControlSize::HitControl(QPoint parentPoint) const
{
    for (QWidget *c : Controls())
        if (c->geometry().adjusted(-MarginBefore, -MarginBefore, MarginBefore, MarginBefore).contains(parentPoint))
            return true;
    return false;
}

void TkrControlSize::focusIfPossible()
{
    if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
}

// --- Painting ----------------------------------------------------------------------

void TkrControlSize::paintEvent(QPaintEvent *)
{
    const QList<QWidget *> controls = Controls();
    if (!m_gripsShown || controls.isEmpty())
        return;
    QPainter p(this);
    // A single control gets eight grips in the primary colour. Several controls get four corner
    // grips each in the secondary colour.
    const bool single = controls.size() == 1;
    const QColor brush = single ? m_color : m_secondaryColor;
    for (QWidget *c : controls) {
        // Right and bottom exclusive, as the grips are laid out.
        const QRect g = c->geometry().translated(-pos());
        // For a control at (10,10) sized 20×20 under handles at (8,8): g is (2,2), so l=t=0 and
        // r=b=24. The corner grips cover 0–4 and 19–23.
        const int l = g.x() - MarginBefore, t = g.y() - MarginBefore;
        const int r = g.x() + g.width() + MarginBefore, b = g.y() + g.height() + MarginBefore;
        QList<QRect> grips = {QRect(l, t, GripSide, GripSide), QRect(r - GripSide, t, GripSide, GripSide),
                              QRect(r - GripSide, b - GripSide, GripSide, GripSide),
                              QRect(l, b - GripSide, GripSide, GripSide)};
        if (single) {
            // In the same example mx = halfToEven(24) = 12, so the top grip spans 10–14, centred
            // on 12.
            const int mx = halfToEven(r - l), my = halfToEven(b - t);
            grips += {QRect(l + mx - 2, t, GripSide, GripSide), QRect(l + mx - 2, b - GripSide, GripSide, GripSide),
                      QRect(l, t + my - 2, GripSide, GripSide), QRect(r - GripSide, t + my - 2, GripSide, GripSide)};
        }
        for (const QRect &grip : grips)
            p.fillRect(grip, brush);
    }
}

// --- Mouse -------------------------------------------------------------------------

void TkrControlSize::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // HitControl works in parent coordinates, so the local point is shifted by the handles'
    // position.
    if (HitControl(p + pos())) {
        m_forwarding = false;
        // Any button on a control is reported, but only an unlocked left press records the origin
        // and starts a drag.
        if (event->button() == Qt::LeftButton && !m_locked) {
            m_origin = p;
            m_dragging = true;
        }
        emit OnMouseDown(event->button(), p);
        return;
    }
    setCursor(Qt::ArrowCursor);
    // Marking the press as forwarded stops mouseMoveEvent from starting a drag while that button
    // stays held.
    m_forwarding = true;
    ForwardMouse(QEvent::MouseButtonPress, event->button(), event->buttons(), p + pos());
}

GripMode TkrControlSize::hoverMode(QPoint p) const
{
    // Points outside every grip leave the mode at Move. A later match overrides an earlier one.
    GripMode mode = GripMode::Move;
    for (const HoverTest &test : HoverTests)
        if (test.hit(p.x(), p.y(), width(), height()))
            mode = test.mode;
    return mode;
}

QPoint TkrControlSize::clampToParent(QPoint p) const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return p;
    // Keeps the point inside the parent's rectangle, expressed in handles' coordinates. With
    // handles at x 100 in a 300-wide parent, x is clamped to -100..200.
    return QPoint(std::clamp(p.x(), -x(), parent->width() - x()), std::clamp(p.y(), -y(), parent->height() - y()));
}

void TkrControlSize::mouseMoveEvent(QMouseEvent *event)
{
    QPoint p = event->position().toPoint();
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    // A left-held move with no drag yet, such as after a locked press, begins the drag at this
    // point. The first such move returns before any band or cursor change.
    if (leftHeld && !m_dragging && !m_locked && !m_forwarding) {
        m_origin = p;
        m_dragging = true;
        emit OnMouseMove(event->buttons(), p);
        return;
    }
    if (event->buttons() == Qt::NoButton)
        m_forwarding = false;
    GripMode hover = GripMode::Move;
    // Grip hovering needs a single control, so a multiple selection can only be moved.
    if (Controls().size() == 1)
        hover = hoverMode(p);
    Qt::CursorShape cursor = cursorFor(hover);
    if (m_locked)
        cursor = Qt::ForbiddenCursor;
    if (m_dragging) {
        p = clampToParent(p);
        // A move drag shows the drag cursor. A resize keeps the grip's cursor.
        if (m_mode == GripMode::Move)
            cursor = m_dragCursor;
        DrawRubberBand(p, true);
    } else {
        // The mode changes only while no drag is on, so a drag keeps the grip hovered just before
        // the press.
        m_mode = hover;
    }
    setCursor(cursor);
    emit OnMouseMove(event->buttons(), p);
}

void TkrControlSize::mouseReleaseEvent(QMouseEvent *event)
{
    QPoint p = event->position().toPoint();
    if (m_dragging && event->button() == Qt::LeftButton) {
        p = clampToParent(p);
        // A release at the press point is a plain click and leaves the geometry untouched.
        if (p != m_origin) {
            update();
            const QRect r = ComputeBounds({geometry(), m_origin, p, m_mode, m_gridX, m_gridY});
            SetBounds(r.x(), r.y(), r.width(), r.height());
        }
        // Passing false deletes the band.
        DrawRubberBand(p, false);
        focusIfPossible();
        m_dragging = false;
        setCursor(Qt::ArrowCursor);
    } else {
        // Any release that does not end a left drag goes to the widget below, including releases
        // on a control.
        ForwardMouse(QEvent::MouseButtonRelease, event->button(), event->buttons(), p + pos());
    }
    if (event->buttons() == Qt::NoButton)
        m_forwarding = false;
    // Listeners get the signal after SetBounds has moved the controls.
    emit OnMouseUp(event->button(), p);
}

void TkrControlSize::DrawRubberBand(QPoint p, bool draw)
{
    // Passing false, or having no parent, removes the band, and the next drawn move creates a new
    // one.
    if (!draw || !parentWidget()) {
        delete m_band;
        m_band = nullptr;
        return;
    }
    const QRect frame = ComputeBounds({geometry(), m_origin, p, m_mode, m_gridX, m_gridY});
    // The control's own rectangle inside that frame: where it will land.
    const QRect landing(frame.x() + MarginBefore, frame.y() + MarginBefore,
                        std::max(1, frame.width() - MarginBefore - MarginAfter),
                        std::max(1, frame.height() - MarginBefore - MarginAfter));
    if (!m_band)
        m_band = new RubberBand(parentWidget());
    m_band->setGeometry(landing);
    m_band->raise();
    m_band->show();
}

// A press or release that misses the attached controls goes to the topmost
// widget below the point, or to the surface itself.
void TkrControlSize::ForwardMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                                  QPoint parentPoint)
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    QWidget *target = parent;
    QPoint local = parentPoint;
    const QObjectList &children = parent->children();
    // Later children are stacked above earlier ones, so walking backwards finds the topmost hit
    // first. Only direct children of the surface are tested.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *w = qobject_cast<QWidget *>(*it);
        if (!w || w == m_band || qobject_cast<TkrControlSize *>(w) || w->isWindow() || !w->isVisible()
            || w->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        if (w->geometry().contains(parentPoint)) {
            target = w;
            local = parentPoint - w->pos();
            break;
        }
    }
    // The forwarded event carries no keyboard modifiers, whatever was held at the time.
    QMouseEvent forwarded(type, local, target->mapToGlobal(QPointF(local)), button, buttons, Qt::NoModifier);
    // The event is delivered synchronously, before this handler returns.
    QCoreApplication::sendEvent(target, &forwarded);
}

// --- Keyboard ----------------------------------------------------------------------

void TkrControlSize::keyPressEvent(QKeyEvent *event)
{
    static const std::array<std::pair<int, QPoint>, 4> Nudges = {{
        {Qt::Key_Left, {-1, 0}}, {Qt::Key_Right, {1, 0}}, {Qt::Key_Up, {0, -1}}, {Qt::Key_Down, {0, 1}}}};
    // Each arrow moves the frame by one pixel whatever the grid, and SetBounds carries the
    // controls along unless Locked.
    for (const auto &[key, step] : Nudges)
        if (event->key() == key) {
            update();
            const QRect g = geometry().translated(step);
            SetBounds(g.x(), g.y(), g.width(), g.height());
        }
    // Every key is accepted, so none propagates to the surface below.
    event->accept();
    emit OnKeyDown(event->key(), event->modifiers());
}

} // namespace maker::designer
