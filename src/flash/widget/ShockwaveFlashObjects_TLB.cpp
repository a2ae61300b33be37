#include "ShockwaveFlashObjects_TLB.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TShockwaveFlash::TShockwaveFlash(QWidget *parent) : QWidget(parent)
{
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &TShockwaveFlash::advanceFrame);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_player.renderer().setQuality(flash::Quality::High);
}

TShockwaveFlash::~TShockwaveFlash() = default;

void TShockwaveFlash::setMovie(const QString &path)
{
    m_moviePath = path;
    m_clock.stop();
    // The placeholder paths the forms use to unload name no file, so an
    // unreadable path and an unload are the same thing here.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !m_player.loadFile(path)) {
        m_player.unload();
        redraw();
        return;
    }
    m_player.tick(); // the first frame shows as soon as the movie is loaded
    redraw();
    restartClock();
}

void TShockwaveFlash::setQuality(int quality)
{
    m_quality = quality;
    flash::Quality q = flash::Quality::High;
    if (quality == QualityLow || quality == QualityAutoLow)
        q = flash::Quality::Low;
    else if (quality == QualityMedium)
        q = flash::Quality::Medium;
    m_player.renderer().setQuality(q);
    redraw();
}

void TShockwaveFlash::setBackgroundColor(int color)
{
    m_backgroundColor = color;
    if (color < 0) {
        m_player.setBackgroundOverride(std::nullopt);
    } else {
        m_player.setBackgroundOverride(flash::Rgba{uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF),
                                                   uint8_t((color >> 16) & 0xFF), 255});
    }
    redraw();
}

void TShockwaveFlash::Zoom(int factor)
{
    m_zoom = factor <= 0 ? 100 : factor;
    redraw();
}

void TShockwaveFlash::Play()
{
    m_player.play();
    restartClock();
}

void TShockwaveFlash::GotoFrame(int frame)
{
    m_player.gotoFrame(frame);
    redraw();
}

flash::Matrix TShockwaveFlash::stageToDevice() const
{
    flash::Matrix m = m_player.showAllMatrix(width(), height());
    if (m_zoom != 100) {
        // Zooming keeps the centre of the control where it is.
        const double s = 100.0 / m_zoom;
        const double cx = width() / 2.0, cy = height() / 2.0;
        m.a *= s; m.b *= s; m.c *= s; m.d *= s;
        m.tx = cx + (m.tx - cx) * s;
        m.ty = cy + (m.ty - cy) * s;
    }
    return m;
}

void TShockwaveFlash::advanceFrame()
{
    if (!m_player.isLoaded())
        return;
    m_player.tick();
    redraw();
}

void TShockwaveFlash::restartClock()
{
    if (!m_player.isLoaded())
        return;
    const double rate = std::clamp(m_player.frameRate(), 0.01, 120.0);
    m_clock.start(std::max(1, int(std::lround(1000.0 / rate))));
}

void TShockwaveFlash::redraw()
{
    if (width() <= 0 || height() <= 0) {
        m_frame = QImage();
        update();
        return;
    }
    if (!m_player.isLoaded()) {
        m_frame = QImage();
        update();
        return;
    }
    if (m_frame.size() != size() || m_frame.format() != QImage::Format_ARGB32_Premultiplied)
        m_frame = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_player.renderer().render(m_player.renderList(), stageToDevice(), m_frame);
    update();
}

void TShockwaveFlash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_frame.isNull()) {
        p.drawImage(0, 0, m_frame);
    } else if (m_backgroundColor >= 0) {
        p.fillRect(rect(), QColor(m_backgroundColor & 0xFF, (m_backgroundColor >> 8) & 0xFF,
                                  (m_backgroundColor >> 16) & 0xFF));
    }
}

void TShockwaveFlash::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    redraw();
}

void TShockwaveFlash::mousePressEvent(QMouseEvent *event)
{
    // Buttons are not clickable in this player; the press goes on to the parent
    // (the show ends on a click).
    QWidget::mousePressEvent(event);
}

void TShockwaveFlash::contextMenuEvent(QContextMenuEvent *event)
{
    // No player menu, ever.
    event->accept();
}
