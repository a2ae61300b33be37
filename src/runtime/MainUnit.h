// TFrmMain: the full-screen show. It paints the chosen background, shows the
// splash, plays the project's Flash movies in the chosen order with their
// captions, hands over to the next movie once one has stayed at its end, and
// closes on the first input the options allow.
#pragma once

#include "Background.h"
#include "FlashHost.h"
#include "InputWatchdog.h"
#include "MediaThread.h"
#include "RzLabel.h"
#include "ShowRules.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <random>

namespace vespra {

class TFrmShow;

// Options of the show as the project holds them; the defaults are those of a
// key that is missing.
struct ShowOptions {
    bool hasOptions = false; // the section "Options" exists; otherwise nothing else is read
    int mediaOrder = 0;
    bool showCaption = true;
    bool captionLine = true;
    QColor captionLineColor = Qt::black;
    int captionPlace = 4;
    QString captionFont;
    ExitRules exit;
    bool useSplash = true;
    QString splashFile;
    QString splashText;
    int backgroundKind = 1;
    QColor solidColor = Qt::black;
    QColor gradientFrom = QColor(0, 0, 128);
    QColor gradientTo = Qt::black;
    int gradientStyle = 4;
    QString wallpaper;
    int wallpaperStyle = 0;
    QStringList media;
    QStringList captions;
    int flashColorMode = 1;
    QColor flashColor = Qt::black;
    int flashSize = 0;
};

// Reads the show's options from a project file (missing file: no options).
ShowOptions ReadShowOptions(const QString &projectPath);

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
    QTimer Timer1;     // 4000 ms: next item
    QTimer Timer2;     // 10 ms: start once the form is up
    QTimer TimerFlash; // 1500 ms: stall recovery

    const ShowOptions &Options() const { return m_options; }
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
    void NextItem();              // Timer1
    void PollFrame();             // the work TMediaThread hands over
    void StallCheck();            // TimerFlash
    // The player ended the current movie (damaged, or it overran what a movie
    // may use): the next item plays; when none is left that plays, the
    // background stays alone.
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
    void startWatchdog();
    void layoutMovie();

    ShowOptions m_options;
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
    int m_failuresInARow = 0;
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
