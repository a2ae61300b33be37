// TFrmMain: the full-screen show. It paints the chosen background, shows the
// splash, plays the project's media in the chosen order with their captions
// (Flash movies, pictures brought in with a transition, videos), hands over
// to the next item once one has ended, skips items that cannot be played, and
// closes on the first input the options allow.
#pragma once

#include "Background.h"
#include "FlashHost.h"
#include "InputWatchdog.h"
#include "MediaThread.h"
#include "PicShow.h"
#include "RzLabel.h"
#include "ShowOptions.h"
#include "ShowRules.h"
#include "VideoView.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <random>

namespace vespra {

class TFrmShow;

// The show's options and play list as the project holds them (read through
// project::ShowOptions, the reader the maker's options page shares).
struct ShowSetup {
    bool hasOptions = false; // the section "Options" exists; otherwise nothing else is read
    project::ShowOptions options;
    QList<project::MediaEntry> media; // read only when the options exist
};

// Reads the show's options from a project file (missing file: no options).
ShowSetup ReadShowSetup(const QString &projectPath);

// A colour number of the control (red in the low byte) for a colour.
int ColorNumber(const QColor &color);

class TFrmMain : public QWidget {
    Q_OBJECT
public:
    // Reads WorkDir + "config.dat". `embedded`: the show draws into a host
    // window that owns the input, so there is no exit test and no cursor
    // hiding of our own; the host's size stands for the screen.
    explicit TFrmMain(bool embedded = false, QWidget *parent = nullptr);
    // The same for a given project file (tests).
    TFrmMain(const QString &projectPath, bool embedded, QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Shows the form covering the primary screen (own window) or as it is
    // placed (embedded).
    void ShowShow();

    // The pieces of the form, as designed.
    TRzBackground *BackGround = nullptr;
    TRzLabel *LblCaption = nullptr;
    QWidget *PnlTV = nullptr;
    TMyFlash *Flash = nullptr; // null when no media path names a movie
    TPicShow *Image_Show = nullptr; // pictures, over the whole form
    TVideoView *Video = nullptr;    // videos, in their area
    QTimer Timer1;     // 4000 ms: next item
    QTimer Timer2;     // 10 ms: start once the form is up
    QTimer TimerFlash; // 1500 ms: stall recovery
    QTimer TimerPicture; // "I_EdtTime" seconds after a picture is in: next item
    QTimer TimerSkip;    // SkipRecord::SkipDelayMs after an item failed: next item

    bool HasOptions() const { return m_setup.hasOptions; }
    const project::ShowOptions &Options() const { return m_setup.options; }
    const QList<project::MediaEntry> &Media() const { return m_setup.media; }
    int CurrentIndex() const { return m_currentIndex; }
    QString CurrentKind() const { return m_currentKind; }
    int TotalFramesSeen() const { return m_totalFrames; }
    int LastPolledFrame() const { return m_lastPolled; }
    // The size the show lays out against: the primary screen, or the host.
    QSize ScreenSize() const;
    // Replaces the random source (tests): answers 0..n-1.
    void SetRandom(RandomFn random) { m_random = std::move(random); }
    // Overrides the screen size (tests on a screen of another size).
    void SetScreenSize(QSize size) { m_screenOverride = size; }

    // The steps of the show, public so that tests can drive them.
    void Start();                 // Timer2
    void PlayItem(int index);
    void LoadMovie(const QString &path, const QString &caption);
    // The control shows this movie now, playing.
    bool movieShowing(const QString &path) const;
    // A picture item: loaded, placed by "I_ComImagesize" and brought in with
    // a transition; false when it cannot be read.
    bool ShowPicture(const QString &path, const QString &caption);
    // A video item: played at "V_ComVideoSize" until its end.
    void ShowVideo(const QString &path, const QString &caption);
    // The current item cannot be played: the next one plays after a short
    // time; when every item has failed, the background stays alone.
    void ItemFailed();
    // The transition style the next picture comes in with (CustomStyle: a
    // mask, or at once when nothing is chosen).
    int NextTransitionStyle();
    // Masks the show draws transitions with (loaded from the working folder).
    const QList<QImage> &Masks() const { return m_masks; }
    void NextItem();              // Timer1
    void PollFrame();             // the work TMediaThread hands over
    void StallCheck();            // TimerFlash
    // The player ended the current movie (damaged, or it overran what a movie
    // may use): ItemFailed.
    void MovieFailed();
    // The exit test for one event; closes the form when it says so.
    bool ExitCheck(const InputMessage &message, QPoint cursor);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void create(const QString &projectPath);
    void applyOptions();
    void applyBackground();
    void afterShow();
    // false: no display of its own could be opened.
    bool startWatchdog();
    void layoutMovie();
    void layoutVideo();
    void placeCaption(QWidget *host);
    // Hides what the previous item showed; `keepPicture` leaves the picture
    // on screen for the next transition to start from.
    void stopCurrent(bool keepPicture);
    // What the form shows now, without the picture control.
    QImage screenNow();
    // The background alone (colour, gradient or wallpaper) at size.
    QImage backgroundImage(QSize size);
    void pictureIn();
    void loadMasks(const QString &folder);

    ShowSetup m_setup;
    const project::ShowOptions &m_options = m_setup.options;
    bool m_embedded = false;
    bool m_shownOnce = false;
    bool m_closing = false;
    bool m_cursorHidden = false;
    bool m_hookInstalled = false;
    int m_currentIndex = 0;
    QString m_currentKind;
    QString m_currentCaption;
    QSize m_movieSize;
    int m_totalFrames = 0;
    int m_lastPolled = 0;
    int m_lastStallCheck = 0;
    SkipRecord m_skips;
    QList<QImage> m_masks;
    int m_maskIndex = -1;
    QPoint m_startCursor;
    QSize m_screenOverride;
    QTimer m_cursorCheck;
    // Keeps the show dismissable while the movie holds the main thread.
    std::unique_ptr<platform::InputWatchdog> m_watchdog;
    std::mt19937 m_rng;
    RandomFn m_random;
    std::unique_ptr<TMediaThread> m_mediaThread;
    QPointer<TFrmShow> m_splash;
};

} // namespace vespra
