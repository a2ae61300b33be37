// TMediaPlayer: the hidden video player of the media page, the media open
// dialog and the preview-window page. Like the platform player the forms were
// designed around, it opens one file, plays, pauses, seeks and closes it, and
// draws into whatever widget and rectangle it is given as its display.
//
// The video view (TVideoView, shared with the saver's show) is made on the
// first Open, so forms that never show a video never start a media back end.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "VideoView.h"

class QWidget;

namespace maker {

class TMediaPlayer : public QObject
{
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject *parent = nullptr);
    ~TMediaPlayer() override;

    // The file the next Open opens.
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }

    // A file is open (between Open and Close).
    bool HasFile() const { return m_open; }
    // Opens FileName; the video shows in the display once one is set.
    void Open();
    // Stops and forgets the file; the display shows nothing of it any more.
    void Close();
    void Play();
    void Pause();
    void Seek(qint64 milliseconds);
    bool IsPlaying() const;

    // Length and position in milliseconds (0 while nothing is open or known).
    qint64 Length() const;
    qint64 Position() const;
    // The video has played to its end (position reached the length, or the
    // back end reported the end of the media).
    bool AtEnd() const;

    // The widget the video is drawn into and the rectangle inside it.
    void setDisplay(QWidget *display, const QRect &rect);
    QWidget *Display() const { return m_display; }

    // For tests and hosts: the view the video plays in, or null before the first Open.
    TVideoView *view() const { return m_video; }

Q_SIGNALS:
    // The back end could not open or play the file.
    void Failed();

private:
    void ensurePlayer();
    void placeVideo();

    QString m_fileName;
    bool m_open = false;
    QPointer<TVideoView> m_video;
    QPointer<QWidget> m_display;
    QRect m_rect;
};

} // namespace maker
