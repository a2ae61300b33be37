// The Flash control as the forms use it: a widget that plays one movie with
// our own player, offering the calls the forms make on the control.
#pragma once

#include "FlashAudioOutput.h"
#include "Player.h"

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class TShockwaveFlash : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Movie READ Movie WRITE setMovie)
    Q_PROPERTY(int Quality READ Quality WRITE setQuality)
    Q_PROPERTY(bool Loop READ Loop WRITE setLoop)
    Q_PROPERTY(int BackgroundColor READ BackgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(int TotalFrames READ TotalFrames)

public:
    // Quality values as the control numbers them.
    enum QualityValue { QualityLow = 0, QualityHigh = 1, QualityAutoLow = 2, QualityAutoHigh = 3,
                        QualityMedium = 4, QualityBest = 5 };

    explicit TShockwaveFlash(QWidget *parent = nullptr);
    ~TShockwaveFlash() override;

    // Writing a movie's path loads it and shows its first frame; a path that
    // names no file unloads the current movie and shows nothing. The path of
    // the movie playing, with its file as it was loaded, starts it over
    // without reading it again, and draws and paints only what its first
    // frame changes on screen.
    QString Movie() const { return m_moviePath; }
    void setMovie(const QString &path);

    int Quality() const { return m_quality; }
    void setQuality(int quality);

    // On by default: the movie starts again at its end.
    bool Loop() const { return m_player.loop(); }
    void setLoop(bool loop) { m_player.setLoop(loop); }

    // A colour number (red in the low byte); -1, the default, keeps the movie's own.
    int BackgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(int color);

    int TotalFrames() const { return m_player.totalFrames(); }

    // The movie could not be played or was ended while playing (it needed
    // more memory than allowed, or was no movie at all). The control then
    // shows the background only and its clock does no more work.
    bool Failed() const { return m_player.hasError(); }
    QString FailureText() const { return m_player.errorText(); }
    // Polled while the movie's scripts run; true drops the rest of that
    // frame's scripts (see flash::Player::setInterruptCheck).
    void setInterruptCheck(std::function<bool()> check) { m_player.setInterruptCheck(std::move(check)); }

    // 100 (or 0) shows the whole movie frame scaled to the control, aspect kept
    // and centred; other percentages zoom that view, smaller numbers magnifying.
    void Zoom(int factor);
    void Play();
    // Frames are numbered from 1, as CurrentFrame reports them; the movie
    // holds there until Play.
    void GotoFrame(int frame);
    int CurrentFrame() const { return m_player.currentFrame(); }

    // The headless core and the last frame drawn, for hosts and tests.
    flash::Player &player() { return m_player; }
    const QImage &frameImage() const { return m_frame; }
    // The device matrix the current zoom gives at this size.
    flash::Matrix stageToDevice() const;
    // Advances one frame now, as the clock does.
    void advanceFrame();
    // The clock runs: it stops for good once the movie is still (see
    // flash::Player::isStill), as no frame could change the picture.
    bool clockRunning() const { return m_clock.isActive(); }
    // The movie's sound goes to an audio device (it has sound, and the
    // machine has an output). Without one the movie plays silent.
    bool soundOutputOpen() const { return m_audio.isOpen(); }

signals:
    // Sent once when loading or a frame ends the movie with an error.
    void movieFailed(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The pointer and keys go to the movie (its buttons and listeners), and
    // on to the parent as well: a host that ends on input still sees them.
    // Subclasses swallow right-button presses here; the control opens no menu.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void redraw();
    // The device position in stage pixels; false when the view is degenerate.
    bool toStage(const QPointF &device, double &x, double &y) const;
    void forwardKey(QKeyEvent *event, bool down);
    bool restartSameMovie(const QString &path);
    void restartClock();
    void onClock();
    void openSound();
    void feedSound();
    // After loading or a frame: a movie that was ended stops here.
    bool checkFailure();

    flash::Player m_player;
    QString m_moviePath;
    QString m_loadedStamp; // size and time of the movie's file when it was read
    int m_quality = QualityHigh;
    int m_backgroundColor = -1;
    int m_zoom = 100;
    QTimer m_clock;
    QImage m_frame;
    FlashAudioOutput m_audio;
    QElapsedTimer m_sinceTick;
    bool m_failureSent = false;
};
