#include "ShockwaveFlashObjects_TLB.h"

#include "HitTest.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

TShockwaveFlash::TShockwaveFlash(QWidget *parent) : QWidget(parent)
{
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &TShockwaveFlash::onClock);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_player.renderer().setQuality(flash::Quality::High);
}

TShockwaveFlash::~TShockwaveFlash() = default;

namespace {

// What tells one version of a file from another without reading it.
QString fileStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

} // namespace

void TShockwaveFlash::setMovie(const QString &path)
{
    if (restartSameMovie(path))
        return;
    m_moviePath = path;
    m_loadedStamp.clear();
    m_clock.stop();
    m_audio.close(); // the old movie's sound ends with it
    m_failureSent = false;
    // The placeholder paths the forms use to unload name no file, so they
    // unload quietly; a file that cannot be played is a failure.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_player.unload();
        m_player.setSoundEnabled(false);
        redraw();
        return;
    }
    const QString stamp = fileStamp(path);
    if (!m_player.loadFile(path)) {
        m_player.setSoundEnabled(false);
        redraw();
        checkFailure();
        return;
    }
    m_loadedStamp = stamp;
    openSound();
    advanceFrame(); // the first frame shows as soon as the movie is loaded
    if (!m_player.hasError())
        restartClock();
}

bool TShockwaveFlash::restartSameMovie(const QString &path)
{
    if (path != m_moviePath || m_loadedStamp.isEmpty() || !m_player.isLoaded() || m_player.hasError() ||
        fileStamp(path) != m_loadedStamp)
        return false;
    m_clock.stop();
    m_audio.close();
    m_failureSent = false;
    m_player.restart();
    openSound();
    advanceFrame();
    if (!m_player.hasError())
        restartClock();
    return true;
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
    if (!m_player.isLoaded() || m_player.hasError())
        return;
    m_player.tick();
    feedSound();
    redraw();
    if (!checkFailure() && m_player.isStill())
        m_clock.stop();
}

bool TShockwaveFlash::checkFailure()
{
    if (!m_player.hasError())
        return false;
    m_clock.stop();
    m_audio.close();
    if (!m_failureSent) {
        m_failureSent = true;
        emit movieFailed(m_player.errorText());
    }
    return true;
}

void TShockwaveFlash::openSound()
{
    m_player.setSoundEnabled(false);
    // Only movies with sound touch the audio system at all.
    if (!m_player.hasSound() || !FlashAudioOutput::deviceAvailable())
        return;
    // Room for a few frames: enough to ride out a slow frame, small enough
    // that the picture stays close to the sound.
    const double rate = std::clamp(m_player.frameRate(), 0.01, 120.0);
    const int frameMs = int(std::lround(1000.0 / rate));
    if (m_audio.open(std::clamp(3 * frameMs, 100, 500)))
        m_player.setSoundEnabled(true);
}

void TShockwaveFlash::feedSound()
{
    m_sinceTick.start();
    if (!m_player.soundEnabled())
        return;
    std::vector<int16_t> pcm;
    m_player.sound().mixPending(pcm);
    if (m_audio.isOpen())
        m_audio.write(pcm.data(), int(pcm.size() / 2));
}

void TShockwaveFlash::onClock()
{
    if (!m_player.isLoaded() || checkFailure())
        return;
    if (!m_audio.isOpen()) {
        advanceFrame();
        return;
    }
    // With sound the device is the clock: a frame is due whenever it has room
    // for a frame's sound. Frames that drawing could not keep up with still
    // run (their sound is heard), only the last one is drawn.
    const int perFrame = std::max(1, m_player.sound().framesPerMovieFrame());
    const double rate = std::clamp(m_player.frameRate(), 0.01, 120.0);
    constexpr int kMaxCatchUp = 8;
    int ticks = 0;
    while (ticks < kMaxCatchUp && m_audio.framesFree() >= perFrame && !m_player.hasQuit() &&
           !m_player.hasError()) {
        m_player.tick();
        feedSound();
        ++ticks;
    }
    // A device that stops taking sound (suspended by the system) must not
    // freeze the picture: the frame rate goes on by the wall clock.
    if (ticks == 0 && m_sinceTick.isValid() && m_sinceTick.elapsed() > 4 * 1000.0 / rate + 250) {
        m_player.tick();
        feedSound();
        ++ticks;
    }
    if (ticks > 0)
        redraw();
    checkFailure();
}

void TShockwaveFlash::restartClock()
{
    if (!m_player.isLoaded() || m_player.isStill())
        return;
    const double rate = std::clamp(m_player.frameRate(), 0.01, 120.0);
    const int frameMs = std::max(1, int(std::lround(1000.0 / rate)));
    // With sound the clock only looks for room in the device, often.
    m_clock.start(m_audio.isOpen() ? std::min(frameMs, 10) : frameMs);
}

namespace {

// Whether Qt may leave out what lies beneath the widget when it paints it.
void setOpaque(QWidget *widget, bool opaque)
{
    if (widget->testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        widget->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

} // namespace

void TShockwaveFlash::redraw()
{
    if (width() <= 0 || height() <= 0 || !m_player.isLoaded()) {
        m_frame = QImage();
        setOpaque(this, false);
        update();
        return;
    }
    if (m_frame.size() != size() || m_frame.format() != QImage::Format_ARGB32_Premultiplied)
        m_frame = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    // A frame on an opaque background covers every pixel it is painted on
    // (see paintEvent): what lies beneath need not be painted first.
    setOpaque(this, m_player.backgroundColor().a == 255);
    // Only what changed is drawn and shown again; a frame that changed
    // nothing costs no drawing and no painting.
    const QRegion changed = m_player.renderChanges(m_frame, stageToDevice());
    if (!changed.isEmpty())
        update(changed);
}

void TShockwaveFlash::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    if (!m_frame.isNull()) {
        // On an opaque background every pixel of the frame is opaque: copied,
        // not blended, it shows the same for less work.
        if (m_player.backgroundColor().a == 255)
            p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &r : event->region())
            p.drawImage(r.topLeft(), m_frame, r);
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

bool TShockwaveFlash::toStage(const QPointF &device, double &x, double &y) const
{
    flash::Matrix inv;
    if (!flash::invertMatrix(stageToDevice(), inv))
        return false;
    const QPointF p = flash::mapPoint(inv, device);
    x = p.x() / 20;
    y = p.y() / 20;
    return true;
}

void TShockwaveFlash::mouseMoveEvent(QMouseEvent *event)
{
    double x = 0, y = 0;
    if (m_player.isLoaded() && toStage(event->position(), x, y)) {
        m_player.mouseMove(x, y);
        redraw();
    }
    QWidget::mouseMoveEvent(event);
}

void TShockwaveFlash::mousePressEvent(QMouseEvent *event)
{
    // The press reaches the movie, then goes on to the parent (a show may
    // end on a click).
    double x = 0, y = 0;
    if (event->button() == Qt::LeftButton && m_player.isLoaded() && toStage(event->position(), x, y)) {
        m_player.mouseMove(x, y);
        m_player.mouseDown();
        redraw();
    }
    QWidget::mousePressEvent(event);
}

void TShockwaveFlash::mouseReleaseEvent(QMouseEvent *event)
{
    double x = 0, y = 0;
    if (event->button() == Qt::LeftButton && m_player.isLoaded() && toStage(event->position(), x, y)) {
        m_player.mouseMove(x, y);
        m_player.mouseUp();
        redraw();
    }
    QWidget::mouseReleaseEvent(event);
}

namespace {

// Qt keys with a key code of their own in movies (Key.LEFT...); letters
// and digits keep their ASCII codes.
int movieKeyCode(int qtKey)
{
    static const std::pair<int, int> keys[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Alt, 18}, {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, 27}, {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35}, {Qt::Key_Home, 36}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38},
        {Qt::Key_Right, 39}, {Qt::Key_Down, 40}, {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46}};
    for (const auto &[qt, code] : keys)
        if (qt == qtKey)
            return code;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    return 0;
}

} // namespace

void TShockwaveFlash::forwardKey(QKeyEvent *event, bool down)
{
    const int code = movieKeyCode(event->key());
    const QString text = event->text();
    const int ch = text.size() == 1 ? text.at(0).unicode() : 0;
    if (!m_player.isLoaded() || (code == 0 && ch == 0) || (event->isAutoRepeat() && !down))
        return;
    if (down)
        m_player.keyDown(code, ch);
    else
        m_player.keyUp(code, ch);
    redraw();
}

void TShockwaveFlash::keyPressEvent(QKeyEvent *event)
{
    forwardKey(event, true);
    QWidget::keyPressEvent(event);
}

void TShockwaveFlash::keyReleaseEvent(QKeyEvent *event)
{
    forwardKey(event, false);
    QWidget::keyReleaseEvent(event);
}

void TShockwaveFlash::contextMenuEvent(QContextMenuEvent *event)
{
    // No player menu, ever.
    event->accept();
}
