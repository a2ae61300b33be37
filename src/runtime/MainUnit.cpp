#include "MainUnit.h"

#include "IniFile.h"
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
#include <QScreen>

#include <chrono>

namespace vespra {

namespace {

const QString kOptions = QStringLiteral("Options");

QColor readColor(const ini::IniFile &file, const QString &key, const QColor &fallback)
{
    const std::optional<QString> text = file.find(kOptions, key);
    ShareFontUnit::TColor color = 0;
    if (!text || !ShareFontUnit::TryTextToColor(*text, color))
        return fallback;
    const QColor q = ShareFontUnit::ToQColor(color);
    return q.isValid() ? q : fallback;
}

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

ShowOptions ReadShowOptions(const QString &projectPath)
{
    ShowOptions o;
    ini::IniFile file;
    file.load(projectPath);
    if (!file.hasSection(kOptions))
        return o;
    o.hasOptions = true;
    auto integer = [&](const char *key, int fallback) { return file.intValue(kOptions, QLatin1String(key), fallback); };
    auto boolean = [&](const char *key, bool fallback) { return file.boolValue(kOptions, QLatin1String(key), fallback); };
    auto text = [&](const char *key) { return file.value(kOptions, QLatin1String(key)); };

    o.mediaOrder = integer("MediaOrder", 0);
    o.showCaption = boolean("G_CheckCaption", true);
    o.captionLine = boolean("G_CheckLine", true);
    o.captionLineColor = readColor(file, QStringLiteral("G_ColorCaption"), Qt::black);
    o.captionPlace = integer("G_ComCaption", 4);
    o.captionFont = text("G_LblCaptionFont");
    o.exit.onMove = boolean("G_CheckMove", true);
    o.exit.onClick = boolean("G_CheckClick", true);
    o.exit.onKey = boolean("G_CheckKey", true);
    o.useSplash = boolean("G_CheckBoxSplash", true);
    o.splashFile = text("G_EdtSplash");
    o.splashText = text("G_EdtLoad");
    o.backgroundKind = integer("B_RadioIndex", 1);
    o.solidColor = readColor(file, QStringLiteral("B_ColorSoild"), Qt::black);
    o.gradientFrom = readColor(file, QStringLiteral("B_ColorFrom"), QColor(0, 0, 128));
    o.gradientTo = readColor(file, QStringLiteral("B_ColorTo"), Qt::black);
    o.gradientStyle = integer("B_ComGradient", 4);
    o.wallpaper = text("B_EdtPic");
    o.wallpaperStyle = integer("B_ComImgStyle", 0);
    const int count = project::listCount(file, QStringLiteral("Media"));
    for (int i = 0; i < count; ++i) {
        o.media << file.value(QStringLiteral("Media"), QStringLiteral("Item") + QString::number(i));
        o.captions << file.value(QStringLiteral("Media"), QStringLiteral("ItemCaption") + QString::number(i));
    }
    o.flashColorMode = integer("F_RadioFlash", 1);
    o.flashColor = readColor(file, QStringLiteral("F_ColorFlash"), Qt::black);
    o.flashSize = integer("F_ComFlashSize", 0);
    return o;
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

    m_options = ReadShowOptions(projectPath);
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
}

void TFrmMain::applyOptions()
{
    if (!m_options.hasOptions) {
        // As designed: the layer's own gradient on a black form, nothing to play.
        return;
    }
    LblCaption->setTextStyle(m_options.captionLine ? TRzLabel::tsRaised : TRzLabel::tsNone);
    LblCaption->setHighlightColor(m_options.captionLineColor);
    LblCaption->setShadowColor(m_options.captionLineColor);
    if (!m_options.captionFont.trimmed().isEmpty()) {
        ShareFontUnit::Font f = ShareFontUnit::FromQFont(LblCaption->font(), LblCaption->TextColor());
        try {
            ShareFontUnit::TextToFont(m_options.captionFont, f);
            LblCaption->setFont(ShareFontUnit::ToQFont(f));
            const QColor c = ShareFontUnit::ToQColor(f.color);
            if (c.isValid())
                LblCaption->setTextColor(c);
        } catch (const ShareFontUnit::ConvertError &) {
            // A damaged font text keeps the designed font; the show goes on.
        }
    }

    applyBackground();

    bool anyMovie = false;
    for (const QString &path : m_options.media)
        anyMovie = anyMovie || path.toLower().contains(QLatin1String(".swf"));
    if (anyMovie) {
        Flash = CreateFlashHost(PnlTV, false);
        Flash->setMouseTracking(true);
        // Queued: a movie that fails while loading must not start the next one
        // from inside its own load.
        connect(Flash, &TShockwaveFlash::movieFailed, this, &TFrmMain::MovieFailed, Qt::QueuedConnection);
        if (m_options.flashColorMode == 1)
            Flash->setBackgroundColor(0);
        else if (m_options.flashColorMode == 2)
            Flash->setBackgroundColor(ColorNumber(m_options.flashColor));
    }
}

void TFrmMain::applyBackground()
{
    QPalette pal = palette();
    switch (m_options.backgroundKind) {
    case 1:
        BackGround->hide();
        pal.setColor(QPalette::Window, m_options.solidColor);
        break;
    case 2: {
        BackGround->show();
        BackGround->setShowImage(false);
        BackGround->setShowGradient(true);
        GradientDirection direction = BackGround->Direction();
        GradientFromIndex(m_options.gradientStyle, direction);
        BackGround->setGradient(m_options.gradientFrom, m_options.gradientTo, direction);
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
        m_cursorCheck.start();
        grabKeyboard();
        startWatchdog();
    }
    if (m_options.hasOptions && m_options.useSplash && QFileInfo(m_options.splashFile).isFile()) {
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

void TFrmMain::startWatchdog()
{
    const ExitRules rules = m_options.exit;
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
        return;
    }
    if (Flash)
        Flash->setInterruptCheck([watchdog = m_watchdog.get()] { return watchdog->exitRequested(); });
}

void TFrmMain::Start()
{
    Timer2.stop();
    LblCaption->setVisible(m_options.showCaption);
    const int count = int(m_options.media.size());
    if (count <= 0)
        return;
    PlayItem(FirstIndex(m_options.mediaOrder, count, m_random));
    if (!m_mediaThread) {
        m_mediaThread = std::make_unique<TMediaThread>([this] { PollFrame(); });
        m_mediaThread->start();
    }
}

void TFrmMain::PlayItem(int index)
{
    if (index < 0 || index >= m_options.media.size())
        return;
    m_currentIndex = index;
    const QString path = m_options.media.at(index);
    m_currentKind = Share::GetMediaKind(path);
    // Only movies are played; any other item leaves the screen as it is.
    if (m_currentKind != QLatin1String("Flash") || !Flash)
        return;
    LoadMovie(path, m_options.captions.value(index));
}

void TFrmMain::LoadMovie(const QString &path, const QString &caption)
{
    if (!Flash)
        return;
    Flash->setMovie(path);
    Flash->hide();
    m_currentCaption = caption;
    m_movieSize = QSize();
    if (m_options.flashSize == 6) {
        // An unreadable or damaged movie keeps the fallback size: a calm empty stage.
        MovieSize(path, m_movieSize);
    }
    layoutMovie();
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
    if (m_options.showCaption) {
        LblCaption->setCaption(m_currentCaption);
        if (LblCaption->parentWidget() != Flash) {
            LblCaption->setParent(Flash);
            LblCaption->setVisible(true);
        }
        LblCaption->raise();
        const QPoint at = CaptionPlace(m_options.captionPlace, Flash->size(), LblCaption->TextSize(),
                                       LblCaption->TextTopLeft());
        LblCaption->MoveTextTo(at);
    }
}

void TFrmMain::NextItem()
{
    Timer1.stop();
    const int count = int(m_options.media.size());
    PlayItem(NextIndex(m_options.mediaOrder, m_currentIndex, count, m_random));
}

void TFrmMain::PollFrame()
{
    if (m_currentKind != QLatin1String("Flash") || !Flash || Flash->Movie() == kUnloadPath)
        return;
    const int frame = Flash->CurrentFrame();
    if (frame != m_lastPolled && !Flash->Failed())
        m_failuresInARow = 0;
    m_lastPolled = frame;
    setTimerEnabled(Timer1, m_lastPolled > m_totalFrames - 10);
}

void TFrmMain::MovieFailed()
{
    if (m_closing || !Flash || !Flash->Failed() || Flash->Movie() == kUnloadPath)
        return;
    Timer1.stop();
    const int count = int(m_options.media.size());
    if (++m_failuresInARow < count) {
        NextItem();
        return;
    }
    TimerFlash.stop();
    Flash->setMovie(kUnloadPath);
    PnlTV->hide();
}

void TFrmMain::StallCheck()
{
    if (!Flash)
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
    if (!ExitTest(m_options.exit, message, cursor, m_startCursor))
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
    // A host window that changes size takes the movie area with it.
    if (PnlTV->isVisible())
        layoutMovie();
}

} // namespace vespra
