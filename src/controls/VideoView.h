// TVideoView: a widget that plays one video file and paints its frames
// itself, stretched over the whole widget. Both programs show videos with it:
// the maker's previews and the saver's show.
//
// Frames come from Qt Multimedia through a video sink and are painted like
// any other picture, so the view needs no OpenGL and works wherever widgets
// paint (a host window, Xvfb, the offscreen platform). The media back end is
// the FFmpeg one (UseBundledMediaBackend), which decodes every format through
// the FFmpeg libraries the programs already use, without GStreamer plug-ins.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

class TVideoView : public QWidget
{
    Q_OBJECT
public:
    explicit TVideoView(QWidget *parent = nullptr);
    ~TVideoView() override;

    // Chooses Qt Multimedia's FFmpeg back end unless QT_MEDIA_BACKEND says
    // otherwise. Must run before anything of Qt Multimedia is used (first
    // thing in main); later calls change nothing.
    static void UseBundledMediaBackend();

    // Starts playing path from its beginning; muted plays no sound. A file
    // that cannot be opened or decoded, or that shows nothing for
    // StartTimeoutMs, ends in failed().
    void Play(const QString &path, bool muted);
    // Stops and forgets the file; the view shows its background colour.
    void Stop();
    void Pause();
    void Resume();
    void Seek(qint64 milliseconds);

    QString FileName() const { return m_fileName; }
    bool IsPlaying() const;
    bool HasFile() const { return !m_fileName.isEmpty(); }
    // The video has played to its end.
    bool AtEnd() const { return m_atEnd; }
    // The video could not be played.
    bool HasFailed() const { return m_failed; }
    // Size of the video's pictures; invalid until the first frame (or the
    // file's metadata) is known.
    QSize VideoSize() const { return m_videoSize; }
    qint64 Length() const;
    qint64 Position() const;
    // The last frame shown (null before the first).
    QImage CurrentFrame() const { return m_frame; }

    static constexpr int StartTimeoutMs = 5000;

Q_SIGNALS:
    // The video size became known (or changed).
    void videoSizeChanged(QSize size);
    // Played to its end.
    void finished();
    // Could not be played; emitted once per Play.
    void failed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ensurePlayer();
    void frameArrived(const QVideoFrame &frame);
    void fail();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoSink *m_sink = nullptr;
    QString m_fileName;
    QImage m_frame;
    QSize m_videoSize;
    QTimer m_startCheck;
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_gotFrame = false;
};
