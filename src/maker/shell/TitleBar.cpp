/*
 * Two self-painting parts of the main window's frame. The title bar paints art sized to itself and
 * drags its top-level window. It first asks the window system to move the window; only when that
 * is refused does it move the window itself, keeping the grab offset recorded at the press. The
 * dock panel paints a grey background, a picture and raised loading text. Any page docked on it
 * covers it and is resized to the panel on each resize.
 */
#include "TitleBar.h"

#include "Artwork.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace maker {

TTitleBar::TTitleBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TitleBar"));
}

void TTitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, artwork::titleBar(size()));
}

void TTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QWidget *frame = window();
    // When the window system takes over the move, no press state is kept here.
    if (QWindow *handle = frame->windowHandle(); handle && handle->startSystemMove())
        return;
    m_dragging = true;
    // Measured from the frame's top-left, which is where move() puts the window, so the grabbed
    // point stays under the cursor.
    m_grabOffset = event->globalPosition().toPoint() - frame->frameGeometry().topLeft();
}

void TTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        window()->move(event->globalPosition().toPoint() - m_grabOffset);
}

void TTitleBar::mouseReleaseEvent(QMouseEvent *) { m_dragging = false; }

// Accepted so the double click goes no further.
void TTitleBar::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

TDockPanel::TDockPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PnlDock"));
}

void TDockPanel::dock(QWidget *page)
{
    page->setParent(this);
    page->setGeometry(rect());
}

void TDockPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xb4, 0xb8, 0xc4));
    const QPixmap picture = artwork::dockPicture();
    // The picture is centred across the panel with its bottom edge at the vertical middle; the
    // text starts 12 px below it.
    const QPoint at((width() - picture.width()) / 2, height() / 2 - picture.height());
    p.drawPixmap(at, picture);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(21);
    font.setBold(true);
    p.setFont(font);
    const QRect textRect(0, at.y() + picture.height() + 12, width(), 40);
    // Raised: a light edge above-left, a dark one below-right.
    p.setPen(QColor(255, 255, 255, 200));
    // Drawn three times: light text one pixel up-left, dark text one pixel down-right, then the
    // red face on top.
    p.drawText(textRect.translated(-1, -1), Qt::AlignHCenter | Qt::AlignTop, LoadingText);
    p.setPen(QColor(0x60, 0x10, 0x10));
    p.drawText(textRect.translated(1, 1), Qt::AlignHCenter | Qt::AlignTop, LoadingText);
    p.setPen(QColor(0xe0, 0x1e, 0x1e));
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, LoadingText);
}

void TDockPanel::resizeEvent(QResizeEvent *)
{
    for (QObject *child : children()) {
        auto *page = qobject_cast<QWidget *>(child);
        // Child windows are skipped; only pages inside the panel follow its size.
        if (page && !page->isWindow())
            page->setGeometry(rect());
    }
}

} // namespace maker
