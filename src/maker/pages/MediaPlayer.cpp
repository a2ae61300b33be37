#include "MediaPlayer.h"

#include "VideoView.h"

#include <QFileInfo>

namespace maker {

TMediaPlayer::TMediaPlayer(QObject *parent)
    : QObject(parent)
{
}

TMediaPlayer::~TMediaPlayer()
{
    // The video view lives in whatever display it was given last; it is ours.
    delete m_video;
}

void TMediaPlayer::ensurePlayer()
{
    if (m_video)
        return;
    m_video = new TVideoView(m_display);
    m_video->hide();
    connect(m_video, &TVideoView::failed, this, [this] {
        if (m_open)
            Q_EMIT Failed();
    });
}

void TMediaPlayer::Open()
{
    ensurePlayer();
    m_open = true;
    // The file starts loading at Play: a video that is opened and never
    // played costs nothing.
    m_video->Stop();
    placeVideo();
}

void TMediaPlayer::Close()
{
    if (m_video) {
        m_video->Stop();
        m_video->hide();
    }
    m_open = false;
}

void TMediaPlayer::Play()
{
    if (!m_open)
        return;
    placeVideo();
    if (!m_video->HasFile() || m_video->FileName() != m_fileName || m_video->AtEnd()) {
        // First play, or played once already: from the start, as the platform player does.
        m_video->Play(m_fileName, false);
        return;
    }
    m_video->Resume();
}

void TMediaPlayer::Pause()
{
    if (m_open)
        m_video->Pause();
}

void TMediaPlayer::Seek(qint64 milliseconds)
{
    if (m_open)
        m_video->Seek(milliseconds);
}

bool TMediaPlayer::IsPlaying() const { return m_open && m_video->IsPlaying(); }

qint64 TMediaPlayer::Length() const { return m_open ? m_video->Length() : 0; }

qint64 TMediaPlayer::Position() const { return m_open ? m_video->Position() : 0; }

bool TMediaPlayer::AtEnd() const
{
    if (!m_open)
        return false;
    // A file the back end cannot play would otherwise hold the cycle forever.
    if (m_video->AtEnd() || m_video->HasFailed())
        return true;
    return m_video->Length() > 0 && m_video->Position() >= m_video->Length();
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
