/*
 * Plays the saver's preview inside a host window. The constructor reads the project's media list,
 * show options and "Preview" section. It builds a panel holding a picture show, an optional movie
 * player and a video view, and wires their completion and failure signals back to the cycling
 * slots. On the first show it does one of two things. It can step through the media list item by
 * item with PlayItem, where TimerPicture, the TimerCheck/Timer1 pair or the video's finished
 * signal moves on through NextMovie. Or it brings in the single preview picture once. Failures go
 * through ItemFailed, which asks m_skips whether to try the next item after TimerSkip.
 */
#include "UnitPreviewWindow.h"

#include "IniFile.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "Startup.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include <chrono>

namespace vespra {

TFrmPreviewWindow::TFrmPreviewWindow(QWidget *parent) : QWidget(parent)
{
    // The default project is config.dat in WorkDir, so LocateWorkDir must have set WorkDir before
    // this form is built.
    create(WorkDir + QStringLiteral("config.dat"));
}

TFrmPreviewWindow::TFrmPreviewWindow(const QString &projectPath, QWidget *parent) : QWidget(parent)
{
    create(projectPath);
}

void TFrmPreviewWindow::create(const QString &projectPath)
{
    setObjectName(QStringLiteral("FrmPreviewWindow"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    PnlTV = new QWidget(this);
    PnlTV->setObjectName(QStringLiteral("PnlTV"));
    PnlTV->setAutoFillBackground(true);
    QPalette pal = PnlTV->palette();
    pal.setColor(QPalette::Window, PanelColor());
    PnlTV->setPalette(pal);
    auto *formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(PnlTV);

    Image_Show = new TPicShow(PnlTV);
    Image_Show->setObjectName(QStringLiteral("Image_Show"));
    Image_Show->setCursor(Qt::PointingHandCursor);
    Image_Show->setStretch(true);
    Image_Show->setCenter(true);
    Image_Show->setProportional(true);
    Image_Show->setColor(Qt::black);
    Image_Show->setDelay(50);
    Image_Show->setStep(5);

    connect(Image_Show, &TPicShow::completed, this, &TFrmPreviewWindow::pictureIn);

    // Timer1 and TimerCheck repeat, while TimerPicture and TimerSkip fire once; all but TimerCheck
    // lead to NextMovie.
    Timer1.setInterval(100);
    TimerCheck.setInterval(300);
    TimerPicture.setSingleShot(true);
    TimerSkip.setSingleShot(true);
    TimerSkip.setInterval(SkipRecord::SkipDelayMs);
    connect(&Timer1, &QTimer::timeout, this, &TFrmPreviewWindow::NextMovie);
    connect(&TimerCheck, &QTimer::timeout, this, &TFrmPreviewWindow::EndCheck);
    connect(&TimerPicture, &QTimer::timeout, this, &TFrmPreviewWindow::NextMovie);
    connect(&TimerSkip, &QTimer::timeout, this, &TFrmPreviewWindow::NextMovie);

    // Seeded from the clock so each run picks different transitions.
    m_rng.seed(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));

    // A missing or unreadable project loads as an empty document: no media, default options, and
    // in movie mode the bare panel.
    ini::IniFile file;
    file.load(projectPath);
    for (const project::MediaEntry &entry : project::readMedia(file))
        m_media << entry.path;
    if (const std::optional<project::ShowOptions> options = project::ShowOptions::read(file))
        m_options = *options;

    bool anyMovie = false;
    // The match is case-insensitive and anywhere in the path. Without such a path Flash stays
    // null, and PlayItem treats every movie item as failed.
    for (const QString &path : std::as_const(m_media))
        anyMovie = anyMovie || path.toLower().contains(QLatin1String(".swf"));
    // Both children fill the panel; only one is visible at a time.
    auto *panelLayout = new QVBoxLayout(PnlTV);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(Image_Show);
    if (anyMovie) {
        Flash = new TMyFlash(PnlTV);
        Flash->setQuality(TShockwaveFlash::QualityHigh);
        // Each movie plays once and stops on its last frame, so the end check
        // (current frame = frame count) always sees the end and moves on.
        Flash->setLoop(false);
        panelLayout->addWidget(Flash);
        // Queued: the next item must not start from inside the player's own signal.
        connect(Flash, &TShockwaveFlash::movieFailed, this, [this] {
            // Reset unloads the player by loading kUnloadPath, so a failure reported for that path
            // does not count against an item.
            if (Flash->Failed() && Flash->Movie() != kUnloadPath)
                ItemFailed();
        }, Qt::QueuedConnection);
    }
    Video = new TVideoView(PnlTV);
    Video->setObjectName(QStringLiteral("Video"));
    panelLayout->addWidget(Video);
    // Queued, as with the movie player, so the next item starts only after the video view's own
    // signal has returned.
    connect(Video, &TVideoView::finished, this, &TFrmPreviewWindow::NextMovie, Qt::QueuedConnection);
    connect(Video, &TVideoView::failed, this, &TFrmPreviewWindow::ItemFailed, Qt::QueuedConnection);
    // A video counts as played once its size is known; m_skips uses this when deciding whether
    // anything in the list plays.
    connect(Video, &TVideoView::videoSizeChanged, this, [this] { m_skips.Played(); });

    m_pictureFile = file.value(QStringLiteral("Preview"), QStringLiteral("EdtPicFile")).trimmed();
    // A value of 1, or no value at all, means cycling the media list; any other number means the
    // single picture.
    m_movieMode = file.intValue(QStringLiteral("Preview"), QStringLiteral("RadioCheck"), 1) == 1;
    // Hides every player before the first show.
    Reset();
}

// Timer1 and TimerCheck keep running here; the callers that need them stopped stop them
// themselves.
void TFrmPreviewWindow::Reset()
{
    Image_Show->hide();
    if (Flash) {
        Flash->setMovie(kUnloadPath);
        Flash->hide();
    }
    TimerPicture.stop();
    TimerSkip.stop();
    if (Video->HasFile())
        Video->Stop();
    Video->hide();
}

void TFrmPreviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A host may hide and show the form again; the sequence starts only on the first show.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    startShowing();
}

void TFrmPreviewWindow::startShowing()
{
    if (m_movieMode) {
        // An empty list starts nothing and leaves the bare panel.
        if (!m_media.isEmpty()) {
            m_currentIndex = 0;
            PlayItem(0);
            TimerCheck.start();
        }
        return;
    }
    Reset();
    if (!QFileInfo(m_pictureFile).isFile())
        return;
    Image_Show->show();
    if (!Image_Show->LoadPicture(m_pictureFile)) {
        // A damaged picture: the plain panel, like a missing one.
        Image_Show->hide();
        return;
    }
    // Any style from 0 to 149 inclusive, whereas PlayItem picks its style from the effects
    // options.
    Image_Show->setStyle(std::uniform_int_distribution<int>(0, 149)(m_rng));
    // Execute is skipped when the show is still busy or holds no picture.
    if (!Image_Show->Busy() && !Image_Show->Empty()) {
        // Style 0 is the custom style and has no drawing handler here: rather
        // than leave the picture out, bring it in with the first built-in one.
        if (!Image_Show->Execute()) {
            Image_Show->setStyle(1);
            Image_Show->Execute();
        }
    }
}

void TFrmPreviewWindow::PlayItem(int index)
{
    // An index out of range is ignored, and whatever is playing stays.
    if (index < 0 || index >= m_media.size())
        return;
    m_currentIndex = index;
    const QString path = m_media.at(index);
    // Only "Flash" and "Movie" pick a player; every other kind is loaded as a picture.
    m_currentKind = Share::GetMediaKind(path);
    Reset();
    if (m_currentKind == QLatin1String("Flash")) {
        // A missing movie unloads the player quietly; it is a failure all the same.
        if (!Flash || !QFileInfo(path).isFile()) {
            ItemFailed();
            return;
        }
        Flash->show();
        Flash->setMovie(path);
        Flash->Zoom(100);
        Flash->Play();
        Flash->setFocus();
    } else if (m_currentKind == QLatin1String("Movie")) {
        Video->show();
        Video->Play(path, m_options.videoMute);
    } else {
        Image_Show->show();
        if (!Image_Show->LoadPicture(path)) {
            Image_Show->hide();
            ItemFailed();
            return;
        }
        m_skips.Played();
        // The same transitions as the full-screen show, through the same map.
        const int style = ChooseTransitionStyle(m_options.effects, [this](int n) {
            return std::uniform_int_distribution<int>(0, n - 1)(m_rng);
        });
        Image_Show->Stop();
        Image_Show->setStyle(style);
        // On failure, style 1 is run and stopped at once. pictureIn is then called directly,
        // because no completed signal starts the display timer for this picture.
        if (!Image_Show->Execute()) {
            Image_Show->setStyle(1);
            if (Image_Show->Execute())
                Image_Show->Stop();
            pictureIn();
        }
    }
}

void TFrmPreviewWindow::pictureIn()
{
    // Completion signals from the single-picture mode, or from a picture already replaced by a
    // movie or video, must not start the item timer.
    if (!m_movieMode || m_currentKind != QLatin1String("Image") || Image_Show->isHidden())
        return;
    // A setting of 0 or less becomes 1 second; 5 gives 5000 ms.
    TimerPicture.start(std::max(1, m_options.imageSeconds) * 1000);
}

void TFrmPreviewWindow::ItemFailed()
{
    Timer1.stop();
    TimerPicture.stop();
    // Failed gets the index and list size. True means trying the next item after TimerSkip's
    // delay; false means Reset, which leaves the bare panel.
    if (m_skips.Failed(m_currentIndex, int(m_media.size()))) {
        TimerSkip.start();
        return;
    }
    // Nothing in the list plays: the panel alone.
    Reset();
}

void TFrmPreviewWindow::EndCheck()
{
    // Stopped now and restarted at the end, so the next check comes 300 ms after this one
    // finishes.
    TimerCheck.stop();
    if (m_currentKind == QLatin1String("Flash") && Flash && Flash->Movie() != kUnloadPath && !Flash->Failed()) {
        // Any frame past the first counts as the movie having played.
        if (Flash->CurrentFrame() > 1)
            m_skips.Played();
        // With TotalFrames 120 and CurrentFrame 120, Timer1 starts once and NextMovie follows 100
        // ms later. Later checks leave an active Timer1 alone, so the countdown is not pushed
        // back.
        const bool atEnd = Flash->TotalFrames() == Flash->CurrentFrame();
        if (atEnd && !Timer1.isActive())
            Timer1.start();
        else if (!atEnd)
            Timer1.stop();
    }
    TimerCheck.start();
}

void TFrmPreviewWindow::NextMovie()
{
    Timer1.stop();
    TimerPicture.stop();
    TimerSkip.stop();
    // Wraps to the start: with 3 items, index 2 goes to 0, and a single item replays itself.
    const int next = m_currentIndex + 1 >= m_media.size() ? 0 : m_currentIndex + 1;
    PlayItem(next);
}

} // namespace vespra
