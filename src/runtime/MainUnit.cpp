#include "MainUnit.h"

#include "IniFile.h"
#include "PicShowList.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "ShareFontUnit.h"
#include "ShowUnit.h"
#include "Startup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <chrono>

namespace vespra {

namespace {

QColor qcolor(ShareFontUnit::TColor color, const QColor &fallback)
{
    const QColor q = ShareFontUnit::ToQColor(color);
    return q.isValid() ? q : fallback;
}

ExitRules exitRules(const project::ShowOptions &o) { return ExitRules{o.exitOnMove, o.exitOnClick, o.exitOnKey}; }

bool isKind(const QString &kind, const char *name) { return kind == QLatin1String(name); }

// Timer1's countdown must survive polls that keep asking for it: only a
// change from off to on starts a new one.
void setTimerEnabled(QTimer &timer, bool on)
{
    if (on && !timer.isActive())
        timer.start();
    else if (!on)
        timer.stop();
}

// The watchdog's view of an input as the exit test's message.
InputMessage messageOf(const platform::WatchedInput &input)
{
    InputMessage message;
    message.modifiers = input.modifiers;
    if (input.kind == platform::WatchedInput::ButtonDown) {
        message.kind = InputMessage::ButtonDown;
        message.button = input.button;
    } else if (input.kind == platform::WatchedInput::KeyDown) {
        message.kind = InputMessage::KeyDown;
        message.key = input.key;
    }
    return message;
}

} // namespace

int ColorNumber(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

ShowSetup ReadShowSetup(const QString &projectPath)
{
    ShowSetup setup;
    ini::IniFile file;
    file.load(projectPath);
    const std::optional<project::ShowOptions> options = project::ShowOptions::read(file);
    if (!options)
        return setup;
    setup.hasOptions = true;
    setup.options = *options;
    setup.media = project::readMedia(file);
    return setup;
}

TFrmMain::TFrmMain(bool embedded, QWidget *parent) : QWidget(parent), m_embedded(embedded)
{
    create(WorkDir + QStringLiteral("config.dat"));
}

TFrmMain::TFrmMain(const QString &projectPath, bool embedded, QWidget *parent)
    : QWidget(parent), m_embedded(embedded)
{
    create(projectPath);
}

void TFrmMain::create(const QString &projectPath)
{
    setObjectName(QStringLiteral("FrmMain"));
    if (!m_embedded)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setMouseTracking(true);

    m_rng.seed(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    m_random = [this](int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); };

    // The cursor has no business over a screen saver; a host window hides its own.
    if (!m_embedded) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        m_cursorHidden = true;
    }

    BackGround = new TRzBackground(this);
    BackGround->setObjectName(QStringLiteral("BackGround"));
    BackGround->setMouseTracking(true);
    BackGround->setAttribute(Qt::WA_TransparentForMouseEvents);

    PnlTV = new QWidget(this);
    PnlTV->setObjectName(QStringLiteral("PnlTV"));
    PnlTV->hide();
    PnlTV->setMouseTracking(true);

    LblCaption = new TRzLabel(this);
    LblCaption->setObjectName(QStringLiteral("LblCaption"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(21);
    LblCaption->setFont(font);
    LblCaption->setTextColor(Qt::red);
    LblCaption->setTextStyle(TRzLabel::tsRecessed);
    LblCaption->setHighlightColor(Qt::black);
    LblCaption->setShadowColor(Qt::black);
    LblCaption->setCaption(QStringLiteral("welcome to you"));
    LblCaption->MoveTextTo(QPoint(46, -100));
    LblCaption->hide();

    Timer1.setInterval(4000);
    Timer2.setInterval(10);
    Timer2.setSingleShot(true);
    TimerFlash.setInterval(1500);
    connect(&Timer1, &QTimer::timeout, this, &TFrmMain::NextItem);
    connect(&Timer2, &QTimer::timeout, this, &TFrmMain::Start);
    connect(&TimerFlash, &QTimer::timeout, this, &TFrmMain::StallCheck);

    m_cursorCheck.setInterval(100);
    connect(&m_cursorCheck, &QTimer::timeout, this, [this] { ExitCheck(InputMessage{}, QCursor::pos()); });

    Image_Show = new TPicShow(this);
    Image_Show->setObjectName(QStringLiteral("Image_Show"));
    Image_Show->setMouseTracking(true);
    Image_Show->hide();
    connect(Image_Show, &TPicShow::completed, this, &TFrmMain::pictureIn);

    Video = new TVideoView(this);
    Video->setObjectName(QStringLiteral("Video"));
    Video->setMouseTracking(true);
    Video->hide();
    // Queued: the next item must not start from inside the player's own signal.
    connect(Video, &TVideoView::finished, this, &TFrmMain::NextItem, Qt::QueuedConnection);
    connect(Video, &TVideoView::failed, this, &TFrmMain::ItemFailed, Qt::QueuedConnection);
    connect(Video, &TVideoView::videoSizeChanged, this, [this] {
        m_skips.Played();
        layoutVideo();
    });

    TimerPicture.setSingleShot(true);
    TimerSkip.setSingleShot(true);
    TimerSkip.setInterval(SkipRecord::SkipDelayMs);
    connect(&TimerPicture, &QTimer::timeout, this, &TFrmMain::NextItem);
    connect(&TimerSkip, &QTimer::timeout, this, &TFrmMain::NextItem);

    m_setup = ReadShowSetup(projectPath);
    loadMasks(QFileInfo(projectPath).absolutePath() + QLatin1Char('/'));
    applyOptions();
}

TFrmMain::~TFrmMain()
{
    if (m_hookInstalled)
        QCoreApplication::instance()->removeEventFilter(this);
    m_mediaThread.reset(); // asks the worker to stop; it is gone within one poll
    if (m_watchdog)
        m_watchdog->stop();
    if (m_cursorHidden)
        QGuiApplication::restoreOverrideCursor();
    Timer1.stop();
    TimerFlash.stop();
    TimerPicture.stop();
    TimerSkip.stop();
}

void TFrmMain::applyOptions()
{
    if (!m_setup.hasOptions) {
        // As designed: the layer's own gradient on a black form, nothing to play.
        return;
    }
    LblCaption->setTextStyle(m_options.captionLine ? TRzLabel::tsRaised : TRzLabel::tsNone);
    const QColor lineColor = qcolor(m_options.captionLineColor, Qt::black);
    LblCaption->setHighlightColor(lineColor);
    LblCaption->setShadowColor(lineColor);
    // A damaged font text keeps the designed font; the show goes on.
    ShareFontUnit::Font f = ShareFontUnit::FromQFont(LblCaption->font(), LblCaption->TextColor());
    if (!m_options.captionFont.trimmed().isEmpty() && m_options.readCaptionFont(f)) {
        LblCaption->setFont(ShareFontUnit::ToQFont(f));
        const QColor c = ShareFontUnit::ToQColor(f.color);
        if (c.isValid())
            LblCaption->setTextColor(c);
    }

    applyBackground();

    bool anyMovie = false;
    for (const project::MediaEntry &entry : m_setup.media)
        anyMovie = anyMovie || entry.path.toLower().contains(QLatin1String(".swf"));
    if (anyMovie) {
        Flash = CreateFlashHost(PnlTV, false);
        Flash->setMouseTracking(true);
        // Queued: a movie that fails while loading must not start the next one
        // from inside its own load.
        connect(Flash, &TShockwaveFlash::movieFailed, this, &TFrmMain::MovieFailed, Qt::QueuedConnection);
        if (m_options.flashColorMode == 1)
            Flash->setBackgroundColor(0);
        else if (m_options.flashColorMode == 2)
            Flash->setBackgroundColor(ColorNumber(qcolor(m_options.flashColor, Qt::black)));
    }
}

void TFrmMain::applyBackground()
{
    QPalette pal = palette();
    switch (m_options.backgroundKind) {
    case 1:
        BackGround->hide();
        pal.setColor(QPalette::Window, qcolor(m_options.solidColor, Qt::black));
        break;
    case 2: {
        BackGround->show();
        BackGround->setShowImage(false);
        BackGround->setShowGradient(true);
        GradientDirection direction = BackGround->Direction();
        GradientFromIndex(m_options.gradientStyle, direction);
        BackGround->setGradient(qcolor(m_options.gradientFrom, QColor(0, 0, 128)), qcolor(m_options.gradientTo, Qt::black),
                                direction);
        break;
    }
    case 3: {
        QImage picture;
        if (QFileInfo(m_options.wallpaper).isFile())
            picture = QImageReader(m_options.wallpaper).read();
        if (!picture.isNull()) {
            BackGround->show();
            BackGround->setShowGradient(false);
            BackGround->setShowImage(true);
            ImageStyle style = ImageStyle::Center;
            if (m_options.wallpaperStyle == 1)
                style = ImageStyle::Stretch;
            else if (m_options.wallpaperStyle == 2)
                style = ImageStyle::Tile;
            BackGround->setImage(picture, style);
        } else {
            // A missing or unreadable wallpaper leaves a plain black screen
            // rather than the layer's leftover default gradient.
            BackGround->hide();
            pal.setColor(QPalette::Window, Qt::black);
        }
        break;
    }
    default:
        break;
    }
    setPalette(pal);
}

QSize TFrmMain::ScreenSize() const
{
    if (m_screenOverride.isValid())
        return m_screenOverride;
    if (m_embedded)
        return size();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return size();
}

void TFrmMain::ShowShow()
{
    if (m_embedded) {
        show();
        return;
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    showFullScreen();
    raise();
    activateWindow();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The splash waits in a nested loop; that must not run inside the show event.
    QTimer::singleShot(0, this, &TFrmMain::afterShow);
}

void TFrmMain::afterShow()
{
    if (m_closing)
        return;
    m_startCursor = QCursor::pos();
    if (!m_embedded) {
        QCoreApplication::instance()->installEventFilter(this);
        m_hookInstalled = true;
        grabKeyboard();
        // The watchdog sees every move on the display; without it the
        // pointer is looked at here, ten times a second.
        if (!startWatchdog())
            m_cursorCheck.start();
    }
    if (m_setup.hasOptions && m_options.useSplash && QFileInfo(m_options.splashFile).isFile()) {
        auto *splash = new TFrmShow(m_embedded ? this : nullptr);
        m_splash = splash;
        if (splash->LoadPicture(m_options.splashFile)) {
            splash->SetText(m_options.splashText);
            splash->ShowModal();
        }
        delete splash;
        if (m_closing)
            return;
        if (!m_embedded)
            grabKeyboard(); // the splash may have taken the keyboard's focus
    }
    Timer2.start();
}

bool TFrmMain::startWatchdog()
{
    const ExitRules rules = exitRules(m_options);
    // The watchdog's thread tells the show as soon as it sees input that
    // ends it (the show is closed on its own thread); nothing is polled.
    m_watchdog = std::make_unique<platform::InputWatchdog>([rules, this](const platform::WatchedInput &input) {
        const bool exit = ExitTest(rules, messageOf(input), input.pointer, input.startPointer);
        if (exit) {
            QMetaObject::invokeMethod(this, [this] {
                if (!m_closing)
                    close();
            }, Qt::QueuedConnection);
        }
        return exit;
    });
    if (!m_watchdog->start()) {
        m_watchdog.reset(); // no display of our own: the event hook alone decides
        return false;
    }
    if (Flash)
        Flash->setInterruptCheck([watchdog = m_watchdog.get()] { return watchdog->exitRequested(); });
    return true;
}

void TFrmMain::Start()
{
    Timer2.stop();
    LblCaption->setVisible(m_options.showCaption);
    const int count = int(m_setup.media.size());
    if (count <= 0)
        return;
    PlayItem(FirstIndex(m_options.mediaOrder, count, m_random));
    if (!m_mediaThread) {
        // A still movie's frame never changes: the poll sleeps until the
        // next item plays.
        m_mediaThread = std::make_unique<TMediaThread>([this] {
            PollFrame();
            return !(isKind(m_currentKind, "Flash") && Flash && Flash->player().isStill());
        });
        m_mediaThread->start();
    }
}

void TFrmMain::PlayItem(int index)
{
    if (m_closing || index < 0 || index >= m_setup.media.size())
        return;
    m_currentIndex = index;
    const project::MediaEntry &entry = m_setup.media.at(index);
    m_currentKind = Share::GetMediaKind(entry.path);
    if (m_mediaThread)
        m_mediaThread->Wake();
    if (isKind(m_currentKind, "Flash")) {
        if (movieShowing(entry.path)) {
            // The movie on screen again (a list of one): it starts over in
            // place, and what its first frame leaves as it was stays.
            Timer1.stop();
            TimerSkip.stop();
            LoadMovie(entry.path, entry.caption);
            return;
        }
        stopCurrent(false);
        // A missing movie unloads the player quietly; it is a failure all the same.
        if (!Flash || !QFileInfo(entry.path).isFile()) {
            ItemFailed();
            return;
        }
        LoadMovie(entry.path, entry.caption);
    } else if (isKind(m_currentKind, "Movie")) {
        stopCurrent(false);
        ShowVideo(entry.path, entry.caption);
    } else {
        // The picture on screen stays until the new one is read: the
        // transition starts from it.
        if (!ShowPicture(entry.path, entry.caption))
            ItemFailed();
    }
}

void TFrmMain::stopCurrent(bool keepPicture)
{
    Timer1.stop();
    TimerPicture.stop();
    TimerSkip.stop();
    if (Flash && !Flash->MovieUnloaded()) {
        // A movie left running behind another item would still use the CPU and play its sound.
        Flash->UnloadMovie();
    }
    PnlTV->hide();
    if (Video->HasFile())
        Video->Stop();
    Video->hide();
    if (!keepPicture) {
        Image_Show->Stop();
        Image_Show->hide();
    }
}

bool TFrmMain::movieShowing(const QString &path) const
{
    return Flash && !Flash->MovieUnloaded() && !Flash->Failed() && Flash->Movie() == path &&
           PnlTV->isVisible() && Flash->isVisible();
}

void TFrmMain::LoadMovie(const QString &path, const QString &caption)
{
    if (!Flash)
        return;
    const bool again = movieShowing(path);
    Flash->setMovie(path);
    m_currentCaption = caption;
    QSize size;
    if (m_options.flashSize == 6) {
        // An unreadable or damaged movie keeps the fallback size: a calm empty stage.
        MovieSize(path, size);
    }
    if (again && size == m_movieSize) {
        placeCaption(Flash); // the area stays: nothing to hide and lay out again
    } else {
        Flash->hide();
        m_movieSize = size;
        layoutMovie();
    }
    m_lastPolled = 0;
    m_totalFrames = Flash->TotalFrames();
    Flash->Play();
    if (!TimerFlash.isActive())
        TimerFlash.start();
}

void TFrmMain::layoutMovie()
{
    if (!Flash)
        return;
    const QRect area = MovieArea(m_options.flashSize, ScreenSize(), m_movieSize);
    PnlTV->setGeometry(area);
    PnlTV->show();
    Flash->setGeometry(0, 0, area.width(), area.height());
    Flash->show();
    Flash->Zoom(100);
    placeCaption(Flash);
}

void TFrmMain::placeCaption(QWidget *host)
{
    if (!m_options.showCaption || !host)
        return;
    LblCaption->setCaption(m_currentCaption);
    if (LblCaption->parentWidget() != host) {
        LblCaption->setParent(host);
        LblCaption->setVisible(true);
    }
    LblCaption->raise();
    const QPoint at = CaptionPlace(m_options.captionPlace, host->size(), LblCaption->TextSize(),
                                   LblCaption->TextTopLeft());
    LblCaption->MoveTextTo(at);
}

QImage TFrmMain::screenNow()
{
    const bool pictureShown = !Image_Show->isHidden();
    Image_Show->hide();
    QImage image = grab().toImage().convertToFormat(QImage::Format_RGB32);
    Image_Show->setVisible(pictureShown);
    if (image.size() != size())
        image = image.scaled(size());
    return image;
}

QImage TFrmMain::backgroundImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    if (BackGround->isVisibleTo(this)) {
        QPainter p(&image);
        BackGround->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

bool TFrmMain::ShowPicture(const QString &path, const QString &caption)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    m_skips.Played();
    // The transition starts from what is on screen now: the last picture, or
    // the movie or video that played before, or the bare background.
    const bool fromPicture = !Image_Show->isHidden();
    const QImage before = fromPicture ? QImage() : screenNow();
    stopCurrent(true);
    m_currentCaption = caption;
    Image_Show->setGeometry(rect());
    if (!fromPicture) {
        Image_Show->setCustomDraw({});
        Image_Show->setPicture(before);
        Image_Show->setStyle(1);
        if (Image_Show->Execute())
            Image_Show->Stop();
    }

    // The picture is placed on the saver's background, so a picture of its
    // own size sits on the chosen colour, gradient or wallpaper.
    const QSize screen = size();
    QImage composed = backgroundImage(screen);
    {
        QPainter p(&composed);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(PictureArea(m_options.imageSize, screen, picture.size()), picture);
    }
    Image_Show->show();
    Image_Show->raise();
    Image_Show->Stop();
    Image_Show->setPicture(composed);
    placeCaption(Image_Show);

    const int style = NextTransitionStyle();
    if (style == picshow::CustomStyle && m_maskIndex >= 0) {
        const QImage mask = m_masks.at(m_maskIndex);
        Image_Show->setCustomDraw([mask](const QImage &from, const QImage &to, int progress) {
            return MaskedFrame(from, to, mask, progress);
        });
    } else {
        Image_Show->setCustomDraw({});
    }
    Image_Show->setStyle(style);
    if (!Image_Show->Execute()) {
        // Nothing chosen to bring it in with: the picture shows at once.
        Image_Show->setStyle(1);
        if (Image_Show->Execute())
            Image_Show->Stop();
        pictureIn();
    }
    return true;
}

int TFrmMain::NextTransitionStyle()
{
    m_maskIndex = -1;
    if (m_options.useMasks && !m_masks.isEmpty()) {
        m_maskIndex = std::clamp(m_random(int(m_masks.size())), 0, int(m_masks.size()) - 1);
        return picshow::CustomStyle;
    }
    return ChooseTransitionStyle(m_options.effects, m_random);
}

void TFrmMain::pictureIn()
{
    if (m_closing || Image_Show->isHidden())
        return;
    // At least a second: a zero or negative time would turn the show into a flicker.
    TimerPicture.start(std::max(1, m_options.imageSeconds) * 1000);
}

void TFrmMain::loadMasks(const QString &folder)
{
    m_masks.clear();
    if (!m_setup.options.useMasks)
        return;
    for (const QString &name : m_setup.options.masks) {
        // The builder packs each chosen mask as its bare name + ".jpg".
        const QString file = folder + FileNamePart(name.trimmed()) + QStringLiteral(".jpg");
        QImageReader reader(file);
        const QImage mask = reader.read();
        if (!mask.isNull())
            m_masks << mask.convertToFormat(QImage::Format_Grayscale8);
    }
}

void TFrmMain::ShowVideo(const QString &path, const QString &caption)
{
    m_currentCaption = caption;
    Video->Play(path, m_options.videoMute);
    layoutVideo();
    Video->show();
    Video->raise();
}

void TFrmMain::layoutVideo()
{
    if (!Video->HasFile())
        return;
    // Until the first picture tells the video's own size, the movie's fallback size stands in.
    const QSize own = Video->VideoSize().isValid() ? Video->VideoSize() : QSize(480, 320);
    Video->setGeometry(MovieArea(m_options.videoSize, ScreenSize(), own));
    placeCaption(Video);
}

void TFrmMain::NextItem()
{
    if (m_closing)
        return;
    Timer1.stop();
    TimerPicture.stop();
    TimerSkip.stop();
    const int count = int(m_setup.media.size());
    PlayItem(NextIndex(m_options.mediaOrder, m_currentIndex, count, m_random));
}

void TFrmMain::PollFrame()
{
    if (m_currentKind != QLatin1String("Flash") || !Flash || Flash->MovieUnloaded())
        return;
    const int frame = Flash->CurrentFrame();
    if (frame != m_lastPolled && !Flash->Failed())
        m_skips.Played();
    m_lastPolled = frame;
    setTimerEnabled(Timer1, m_lastPolled > m_totalFrames - 10);
}

void TFrmMain::MovieFailed()
{
    if (m_closing || !Flash || !Flash->Failed() || Flash->MovieUnloaded())
        return;
    ItemFailed();
}

void TFrmMain::ItemFailed()
{
    if (m_closing)
        return;
    Timer1.stop();
    TimerPicture.stop();
    const int count = int(m_setup.media.size());
    if (m_skips.Failed(m_currentIndex, count)) {
        // A failed movie or video leaves its area; a failed picture leaves
        // the last one on screen. The next item comes after a short time, so
        // a list of damaged files never spins.
        if (!isKind(m_currentKind, "Image"))
            stopCurrent(true);
        TimerSkip.start();
        return;
    }
    // Nothing in the list plays: the background alone, until the user ends the show.
    stopCurrent(false);
    TimerFlash.stop();
    LblCaption->hide();
}

void TFrmMain::StallCheck()
{
    if (!Flash || m_currentKind != QLatin1String("Flash"))
        return;
    if (m_lastPolled == m_lastStallCheck) {
        if (m_lastPolled + 10 > m_totalFrames)
            return;
        Flash->GotoFrame(m_lastPolled + 10);
        Flash->Play();
    }
    m_lastStallCheck = m_lastPolled;
}

bool TFrmMain::ExitCheck(const InputMessage &message, QPoint cursor)
{
    if (m_closing || !m_shownOnce)
        return false;
    if (!ExitTest(exitRules(m_options), message, cursor, m_startCursor))
        return false;
    close();
    return true;
}

bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    InputMessage message;
    QPoint cursor = m_startCursor;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        message.kind = InputMessage::ButtonDown;
        message.button = e->button();
        cursor = e->globalPosition().toPoint();
        break;
    }
    case QEvent::MouseMove:
        cursor = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        break;
    case QEvent::KeyPress: {
        auto *e = static_cast<QKeyEvent *>(event);
        message.kind = InputMessage::KeyDown;
        message.key = e->key();
        message.modifiers = e->modifiers();
        break;
    }
    default:
        // Other messages only matter for the movement rule, which the cursor check covers.
        return QWidget::eventFilter(watched, event);
    }
    // The hook never swallows the message: the show just closes.
    ExitCheck(message, cursor);
    return QWidget::eventFilter(watched, event);
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    m_cursorCheck.stop();
    if (m_splash)
        m_splash->Abort();
    if (!m_embedded)
        releaseKeyboard();
    QWidget::closeEvent(event);
    // The show is the program: closing it ends the run.
    QCoreApplication::exit(0);
}

void TFrmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    BackGround->setGeometry(rect());
    BackGround->lower();
    // A host window that changes size takes the item's area with it.
    if (PnlTV->isVisible())
        layoutMovie();
    if (!Video->isHidden())
        layoutVideo();
    if (!Image_Show->isHidden())
        Image_Show->setGeometry(rect());
}

} // namespace vespra
