#include "MediaPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace maker {

TMediaPlayer::TMediaPlayer(QObject *parent)
    : QObject(parent)
{
}

TMediaPlayer::~TMediaPlayer()
{
    if (m_player)
        m_player->stop();
    // The video widget lives in whatever display it was given last; it is ours.
    delete m_video;
}

void TMediaPlayer::ensurePlayer()
{
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        connect(m_player, &QMediaPlayer::errorOccurred, this, [this] {
            if (m_open)
                Q_EMIT Failed();
        });
        // Some back ends fail when audio is attached on a machine without any
        // sound device, so sound is only wired up where there is somewhere to play it.
        if (!QMediaDevices::audioOutputs().isEmpty()) {
            m_audio = new QAudioOutput(this);
            m_player->setAudioOutput(m_audio);
        }
    }
    if (!m_video) {
        m_video = new QVideoWidget(m_display);
        m_video->setAspectRatioMode(Qt::IgnoreAspectRatio);
        m_video->hide();
        m_player->setVideoOutput(m_video);
    }
}

void TMediaPlayer::Open()
{
    ensurePlayer();
    m_player->setSource(QUrl::fromLocalFile(QFileInfo(m_fileName).absoluteFilePath()));
    m_open = true;
    placeVideo();
}

void TMediaPlayer::Close()
{
    if (m_player) {
        m_player->stop();
        m_player->setSource(QUrl());
    }
    if (m_video)
        m_video->hide();
    m_open = false;
}

void TMediaPlayer::Play()
{
    if (!m_open)
        return;
    placeVideo();
    m_player->play();
}

void TMediaPlayer::Pause()
{
    if (m_open)
        m_player->pause();
}

void TMediaPlayer::Seek(qint64 milliseconds)
{
    if (m_open)
        m_player->setPosition(milliseconds);
}

bool TMediaPlayer::IsPlaying() const
{
    return m_open && m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 TMediaPlayer::Length() const { return m_open ? m_player->duration() : 0; }

qint64 TMediaPlayer::Position() const { return m_open ? m_player->position() : 0; }

bool TMediaPlayer::AtEnd() const
{
    if (!m_open)
        return false;
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia)
        return true;
    // A file the back end cannot play would otherwise hold the cycle forever.
    if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia)
        return true;
    return m_player->duration() > 0 && m_player->position() >= m_player->duration();
}

void TMediaPlayer::setDisplay(QWidget *display, const QRect &rect)
{
    m_display = display;
    m_rect = rect;
    placeVideo();
}

void TMediaPlayer::placeVideo()
{
    if (!m_video)
        return;
    if (m_video->parentWidget() != m_display)
        m_video->setParent(m_display);
    if (!m_display || !m_open) {
        m_video->hide();
        return;
    }
    m_video->setGeometry(m_rect);
    m_video->show();
    m_video->raise();
}

} // namespace maker
