/*
 * Gives a borderless window the outline of a bitmap and lets the user drag it. Setting the glyph
 * or the transparent colour rebuilds the mask from the glyph's non-transparent pixels in
 * RegionFromGlyph. It then resizes this control and its window to the glyph, pins the control at
 * the window's top-left and emits OnRegionChanged. A left press moves the window through
 * FormDrag::startMove and follows the mouse by hand only when the window system declines.
 * ClickTracker turns a press with its release into OnClick.
 */
#include "KrSkinForm.h"

#include "FormDrag.h"

#include <QMouseEvent>
#include <QPainter>

#include <vector>

TKrSkinForm::TKrSkinForm(QWidget *parent)
    : QWidget(parent)
{
    if (parent && parent->isWindow()) {
        m_form = parent;
        m_form->setWindowFlag(Qt::FramelessWindowHint, true);
    }
    resize(200, 100);
}

void TKrSkinForm::setGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    reshape();
    update();
}

void TKrSkinForm::setTransparentColor(const QColor &color)
{
    m_transparentColor = color;
    reshape();
    update();
}

QRegion TKrSkinForm::RegionFromGlyph(const QImage &glyph, const QColor &transparent)
{
    const QImage img = glyph.convertToFormat(QImage::Format_RGB32);
    // Alpha is stripped on both sides, so a pixel of the cut colour is cut whatever its alpha.
    const QRgb cut = transparent.rgb() & 0x00FFFFFF;
    std::vector<QRect> runs;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int start = -1;
        for (int x = 0; x < img.width(); ++x) {
            const bool solid = (line[x] & 0x00FFFFFF) != cut;
            if (solid && start < 0) {
                start = x;
            } else if (!solid && start >= 0) {
                // The run ends at the pixel before the cut one, and QRect from two points includes
                // both: solid pixels 3..6 with a cut at 7 give a rect of width 4.
                runs.emplace_back(QPoint(start, y), QPoint(x - 1, y));
                start = -1;
            }
        }
        // A run that reaches the right edge is closed here.
        if (start >= 0)
            runs.emplace_back(QPoint(start, y), QPoint(img.width() - 1, y));
    }
    // One-row runs in row order, left to right, are already in the banded
    // order setRects needs, which is far quicker than uniting them one by one.
    QRegion region;
    if (!runs.empty())
        region.setRects(runs.data(), int(runs.size()));
    return region;
}

void TKrSkinForm::reshape()
{
    if (m_glyph.isNull())
        return;
    if (m_form) {
        const QRegion region = RegionFromGlyph(m_glyph, m_transparentColor);
        // An empty mask would mean "no mask" to Qt; a region that lies wholly
        // outside the window keeps a fully transparent skin invisible.
        m_form->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    }
    if (m_glyph.width() > 0 && m_glyph.height() > 0)
        resize(m_glyph.size());
    // The control sits at the form's origin so that glyph pixels line up with the mask, which is
    // in form coordinates.
    move(0, 0);
    if (m_form)
        m_form->resize(size());
    Q_EMIT OnRegionChanged(this);
}

void TKrSkinForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_glyph.isNull() && m_glyph.width() > 0 && m_glyph.height() > 0) {
        p.drawImage(0, 0, m_glyph);
    } else {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TKrSkinForm::mousePressEvent(QMouseEvent *event)
{
    Q_EMIT OnMouseDown(event->button(), event->position().toPoint());
    // Other buttons only report OnMouseDown; they neither drag nor count towards a click.
    if (event->button() != Qt::LeftButton)
        return;
    m_click.press(event);
    if (m_form) {
        m_manualDrag = !FormDrag::startMove(this);
        if (m_manualDrag)
            m_dragOffset = event->globalPosition().toPoint() - m_form->frameGeometry().topLeft();
    }
}

void TKrSkinForm::mouseMoveEvent(QMouseEvent *event)
{
    if (m_manualDrag && m_form && (event->buttons() & Qt::LeftButton))
        m_form->move(event->globalPosition().toPoint() - m_dragOffset);
}

void TKrSkinForm::mouseReleaseEvent(QMouseEvent *event)
{
    // Any release ends a manual drag, whichever button it is.
    m_manualDrag = false;
    if (m_click.release(event, rect()))
        Q_EMIT OnClick();
    Q_EMIT OnMouseUp(event->button(), event->position().toPoint());
}

void TKrSkinForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT OnDblClick();
    // A double click also acts as a press, so OnMouseDown fires and a drag can start from it.
    mousePressEvent(event);
}
