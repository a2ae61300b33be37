/*
 * Three small widgets of the settings window: a picture element that keys away a bitmap's
 * background colour while it paints, a push button that draws its own colour, bevel, focus and
 * hot-track frame, and an overlay that draws a one-pixel border on a host widget. Each setter
 * stores its value and asks for a repaint, so the change shows at the next paint event. The border
 * follows its host through an event filter, not a layout.
 */
#include "ControlElements.h"

#include <QEvent>
#include <QImageReader>
#include <QPainter>
#include <QStyleOptionButton>

// --- TElementImage -----------------------------------------------------------------

TElementImage::TElementImage(QWidget *parent)
    : QWidget(parent)
{
    resize(105, 105);
}

bool TElementImage::LoadPicture(const QString &path)
{
    QImageReader reader(path);
    // Asked before reading: afterwards the reader no longer knows.
    const bool isBitmap = reader.format() == "bmp";
    const QImage image = reader.read();
    setPicture(image, isBitmap);
    // An unreadable file still replaces the old picture with a null one, so the element goes
    // blank.
    return !image.isNull();
}

void TElementImage::setPicture(const QImage &picture, bool isBitmap)
{
    m_picture = picture;
    m_isBitmap = isBitmap;
    fitSize();
    update();
}

void TElementImage::setAutoSize(bool on)
{
    m_autoSize = on;
    fitSize();
}

void TElementImage::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void TElementImage::setTransparent(bool on)
{
    m_transparent = on;
    update();
}

void TElementImage::fitSize()
{
    // A null picture leaves the size as it is, and switching automatic size off keeps the size it
    // last took.
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
}

QImage TElementImage::ShownPicture() const
{
    if (!m_transparent || !m_isBitmap || m_picture.isNull() || m_picture.hasAlphaChannel())
        return m_picture;
    // The keying works on a converted copy, so the stored picture stays untouched and the key is
    // cut away again on every paint.
    QImage keyed = m_picture.convertToFormat(QImage::Format_ARGB32);
    // Only the RGB bits are compared, so the key matches pixels whatever their alpha, and each
    // match becomes fully transparent.
    const QRgb key = keyed.pixel(0, keyed.height() - 1) & 0x00FFFFFF;
    for (int y = 0; y < keyed.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == key)
                line[x] = 0;
    }
    return keyed;
}

void TElementImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    const QImage shown = ShownPicture();
    // Stretched, the picture fills the whole element; otherwise it sits at the top left at its own
    // size and the element clips it.
    if (m_stretch) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), shown);
    } else {
        p.drawImage(0, 0, shown);
    }
}

// --- TElementButton ----------------------------------------------------------------

TElementButton::TElementButton(QWidget *parent)
    : QPushButton(parent)
{
    resize(75, 25);
    setAttribute(Qt::WA_Hover);
}

void TElementButton::setColor(const QColor &color)
{
    // An invalid colour falls back to the palette's button colour instead of staying invalid.
    m_color = color.isValid() ? color : palette().color(QPalette::Button);
    update();
}

void TElementButton::setHotTrack(bool on)
{
    m_hotTrack = on;
    update();
}

void TElementButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void TElementButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void TElementButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // One pixel in from the right and bottom, so the dark lines fall on the widget's last column
    // and row.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const bool down = isDown();
    p.fillRect(rect(), down ? m_color.darker(115) : m_color);
    // A bevelled edge: light on top and left, dark below and right (the other
    // way round while pressed).
    // lighter() cannot brighten black, the colour buttons default to.
    const QColor light = m_color.lightness() < 40 ? QColor(128, 128, 128) : m_color.lighter(160);
    const QColor dark = m_color.darker(200);
    p.setPen(down ? dark : light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (HotTracking()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    // While pressed, the text moves one pixel down and right along with the darker fill.
    p.drawText(rect().translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

// --- TPanelBorder ------------------------------------------------------------------

TPanelBorder::TPanelBorder(QWidget *host)
    : QWidget(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(host->rect());
    host->installEventFilter(this);
    // Raised now and again on each ChildAdded of the host, so children added later do not cover
    // the frame.
    raise();
}

bool TPanelBorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    // The base result is passed on, so the host still receives its own resize and child events.
    return QWidget::eventFilter(watched, event);
}

void TPanelBorder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

