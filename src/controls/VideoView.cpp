#include "VideoView.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

TVideoView::TVideoView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_startCheck.setSingleShot(true);
    m_startCheck.setInterval(StartTimeoutMs);
    connect(&m_startCheck, &QTimer::timeout, this, [this] {
        // Nothing to see and no sound moving: a file the back end hangs on
        // must not hold whoever waits for its end.
        const bool soundMoving = m_player && m_player->hasAudio() && m_player->position() > 0;
        if (!m_gotFrame && !m_atEnd && !soundMoving)
            fail();
    });
}

TVideoView::~TVideoView()
{
    if (m_player)
        m_player->stop();
}

void TVideoView::UseBundledMediaBackend()
{
    // GStreamer, Qt's default here, plays common videos only with plug-ins
    // that a fresh machine lacks; the FFmpeg back end uses the FFmpeg
    // libraries the player already needs.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

void TVideoView::ensurePlayer()
{
    if (m_player)
        return;
    m_player = new QMediaPlayer(this);
    m_sink = new QVideoSink(this);
    m_player->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &TVideoView::frameArrived);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            fail();
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (m_fileName.isEmpty())
            return;
        if (status == QMediaPlayer::InvalidMedia) {
            fail();
        } else if (status == QMediaPlayer::EndOfMedia && !m_atEnd && !m_failed) {
            m_atEnd = true;
            m_startCheck.stop();
            Q_EMIT finished();
        }
    });
}

void TVideoView::Play(const QString &path, bool muted)
{
    ensurePlayer();
    m_player->stop();
    m_fileName = path;
    m_atEnd = false;
    m_failed = false;
    m_gotFrame = false;
    m_frame = QImage();
    m_videoSize = QSize();
    // The FFmpeg back end fails when sound is attached on a machine without
    // any sound device, so sound is only wired up where it can play.
    if (!muted && !QMediaDevices::audioOutputs().isEmpty()) {
        if (!m_audio)
            m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
    } else {
        m_player->setAudioOutput(nullptr);
    }
    update();
    if (!QFileInfo(path).isFile()) {
        // Reported once control is back with the caller, like any other failure.
        QTimer::singleShot(0, this, [this, path] {
            if (m_fileName == path)
                fail();
        });
        return;
    }
    m_player->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    m_player->play();
    m_startCheck.start();
}

void TVideoView::Stop()
{
    m_startCheck.stop();
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    m_fileName.clear();
    m_frame = QImage();
    m_atEnd = false;
    m_failed = false;
    update();
}

void TVideoView::Pause()
{
    if (m_player && HasFile())
        m_player->pause();
}

void TVideoView::Resume()
{
    if (m_player && HasFile())
        m_player->play();
}

void TVideoView::Seek(qint64 milliseconds)
{
    if (m_player && HasFile())
        m_player->setPosition(milliseconds);
}

bool TVideoView::IsPlaying() const
{
    return m_player && HasFile() && m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 TVideoView::Length() const { return m_player && HasFile() ? m_player->duration() : 0; }

qint64 TVideoView::Position() const { return m_player && HasFile() ? m_player->position() : 0; }

void TVideoView::frameArrived(const QVideoFrame &frame)
{
    if (m_fileName.isEmpty() || !frame.isValid())
        return;
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_gotFrame = true;
    m_frame = image;
    if (image.size() != m_videoSize) {
        m_videoSize = image.size();
        Q_EMIT videoSizeChanged(m_videoSize);
    }
    update();
}

void TVideoView::fail()
{
    if (m_failed || m_fileName.isEmpty())
        return;
    m_failed = true;
    m_startCheck.stop();
    if (m_player)
        m_player->stop();
    Q_EMIT failed();
}

void TVideoView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_frame.isNull()) {
        p.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_frame);
}
