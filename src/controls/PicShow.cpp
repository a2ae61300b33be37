/*
 * Runs timed picture transitions on a widget. Execute composes the new picture as the target and
 * captures the current screen, padded to the control's size, as the source. The timer then calls
 * Advance, which adds Step to the progress and gets each frame from the effects module or from the
 * custom handler. At 100, or on Stop, the target becomes the screen and both buffers are dropped;
 * only the natural end emits completed. Placement and colour changes recompose a resting picture,
 * and a resize rebuilds the buffers of a running transition.
 */
#include "PicShow.h"

#include "PicShowEffects.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>

TPicShow::TPicShow(QWidget *parent)
    : QWidget(parent)
{
    // The control paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(m_delay);
    connect(&m_timer, &QTimer::timeout, this, &TPicShow::Advance);
}

void TPicShow::setPicture(const QImage &picture)
{
    m_picture = picture;
}

bool TPicShow::LoadPicture(const QString &fileName)
{
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    m_picture = image;
    return true;
}

void TPicShow::setStyle(int style)
{
    // Out-of-range styles are clamped, not rejected: -3 becomes 0, the custom style.
    m_style = std::clamp(style, 0, picshow::StyleCount);
}

void TPicShow::setDelay(int ms)
{
    m_delay = std::max(0, ms);
    m_timer.setInterval(m_delay);
}

void TPicShow::setStep(int step)
{
    // With a step of at least 1, progress always reaches FullProgress; the default 4 takes 25
    // ticks.
    m_step = std::clamp(step, 1, picshow::FullProgress);
}

void TPicShow::setStretch(bool on)
{
    m_stretch = on;
    placementChanged();
}

void TPicShow::setCenter(bool on)
{
    m_center = on;
    placementChanged();
}

void TPicShow::setProportional(bool on)
{
    m_proportional = on;
    placementChanged();
}

void TPicShow::placementChanged()
{
    // A picture at rest is placed again at once; a running transition keeps
    // the placement it started with.
    if (m_showing && !m_busy) {
        m_screen = ComposePicture(size());
        update();
    }
}

void TPicShow::setColor(const QColor &color)
{
    m_color = color;
    if (m_showing && !m_busy)
        m_screen = ComposePicture(size());
    update();
}

QImage TPicShow::ComposePicture(QSize size) const
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(m_color);
    if (m_picture.isNull() || size.isEmpty())
        return canvas;

    QSize placed = m_picture.size();
    // Measured before scaling, so Proportional without Stretch shrinks only a picture that
    // overflows on either side.
    const bool larger = placed.width() > size.width() || placed.height() > size.height();
    if (m_stretch)
        placed = m_proportional ? placed.scaled(size, Qt::KeepAspectRatio) : size;
    else if (m_proportional && larger)
        placed = placed.scaled(size, Qt::KeepAspectRatio); // proportional only ever shrinks
    QPoint at(0, 0);
    if (m_center)
        at = QPoint((size.width() - placed.width()) / 2, (size.height() - placed.height()) / 2);

    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(at, placed), m_picture);
    return canvas;
}

// The current screen at another size: what was shown stays at the top-left,
// the rest is background.
QImage TPicShow::screenAtSize(QSize size) const
{
    if (m_screen.size() == size)
        return m_screen;
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(m_color);
    if (!m_screen.isNull()) {
        QPainter p(&canvas);
        p.drawImage(0, 0, m_screen);
    }
    return canvas;
}

QImage TPicShow::frameAt(int progress) const
{
    if (m_style == picshow::CustomStyle)
        return m_customDraw ? m_customDraw(m_from, m_to, progress) : m_from;
    return picshow::renderFrame(m_style, progress, m_from, m_to, m_color);
}

bool TPicShow::Execute()
{
    if (m_busy || Empty())
        return false;
    if (m_style == picshow::CustomStyle && !m_customDraw)
        return false;

    m_to = ComposePicture(size());
    // Before the first transition m_screen is null, so the source is plain Color.
    m_from = screenAtSize(size());
    m_progress = 0;
    m_busy = true;
    if (size().isEmpty()) {
        // Nothing to animate on a control without area.
        finish();
        return true;
    }
    m_screen = frameAt(0);
    update();
    m_timer.start(m_delay);
    return true;
}

void TPicShow::Advance()
{
    if (!m_busy)
        return;
    // Clamped so the last step never overshoots: at 96 with a step of 8, progress becomes 100 and
    // the transition finishes.
    m_progress = std::min(picshow::FullProgress, m_progress + m_step);
    if (m_progress >= picshow::FullProgress) {
        finish();
        return;
    }
    m_screen = frameAt(m_progress);
    update();
    Q_EMIT progressChanged(m_progress);
}

void TPicShow::finish()
{
    showLastFrame();
    // Progress 100 is signalled only here, so Stop emits no signals.
    Q_EMIT progressChanged(m_progress);
    Q_EMIT completed();
}

void TPicShow::showLastFrame()
{
    m_timer.stop();
    m_progress = picshow::FullProgress;
    m_screen = m_to;
    m_from = QImage();
    m_to = QImage();
    m_busy = false;
    m_showing = true;
    update();
}

void TPicShow::Stop()
{
    if (!m_busy)
        return;
    showLastFrame();
}

void TPicShow::Clear()
{
    m_timer.stop();
    m_busy = false;
    m_showing = false;
    m_progress = 0;
    m_screen = QImage();
    m_from = QImage();
    m_to = QImage();
    update();
}

void TPicShow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The fill covers every pixel, as WA_OpaquePaintEvent requires, when the screen is null or
    // smaller than the widget.
    p.fillRect(rect(), m_color);
    if (!m_screen.isNull())
        p.drawImage(0, 0, m_screen);
}

void TPicShow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The source is padded to the new size like screenAtSize does, and cut off when the control
    // shrinks. The target is recomposed and the current frame is redrawn at the same progress.
    if (m_busy) {
        // Keep the transition running at the new size.
        m_from = m_from.size() == size() ? m_from : [&] {
            QImage canvas(size(), QImage::Format_RGB32);
            canvas.fill(m_color);
            QPainter p(&canvas);
            p.drawImage(0, 0, m_from);
            return canvas;
        }();
        m_to = ComposePicture(size());
        m_screen = frameAt(m_progress);
    } else if (m_showing) {
        m_screen = ComposePicture(size());
    }
}
