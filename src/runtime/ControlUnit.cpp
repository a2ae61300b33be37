/*
 * Builds and runs a frameless, always-on-top window from an ini description. The constructor
 * creates the frame art. BuildWindow then reads the file, sizes, titles and places the window, and
 * creates one widget per element inside the content panel. Each widget is recorded with its kind
 * and, when it is the first of its name, in a name index; animated texts and buttons are raised
 * above the rest. When the description asks for random movement, a single-shot timer calls
 * MoveStep again and again, turning the window at the screen edges. A button click rereads the
 * file to choose between closing and showing a message.
 */
#include "ControlUnit.h"

#include "ControlElements.h"
#include "ElementWidgets.h"
#include "FormDrag.h"
#include "KrFullPicture.h"
#include "KrPanel.h"
#include "KrSkinForm.h"
#include "Messages.h"
#include "RzLabel.h"
#include "SettingsFrameArt.h"
#include "ShareWidgets.h"
#include "Startup.h"
#include "krBevel.h"
#include "krImgBtn.h"
#include "krShape.h"
#include "krURLLabel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <random>

namespace vespra {

using namespace description;
using ShareFontUnit::ToQColor;

namespace {

// A window larger than this is a damaged description, not a design: its
// backing store alone would exhaust the memory.
constexpr int MaxWindowSide = 10000;

} // namespace

// --- TMoviePictureTextThread -------------------------------------------------------------

TMoviePictureTextThread::TMoviePictureTextThread(TFrmControl *form, int speed)
    : QObject(form)
    , m_form(form)
{
    // The timer is single-shot and restarted by step only after MoveStep returns, so a slow step
    // never stacks timeouts.
    m_timer.setSingleShot(true);
    m_timer.setInterval(IntervalForSpeed(speed));
    connect(&m_timer, &QTimer::timeout, this, &TMoviePictureTextThread::step);
}

// Maps the description's pace number to milliseconds between steps: speed 2 moves every 200 ms,
// and every value other than 1 and 2 gets 100 ms.
int TMoviePictureTextThread::IntervalForSpeed(int speed)
{
    switch (speed) {
    case 1: return 50;  // "Rapidness"
    case 2: return 200; // "Slow"
    default: return 100; // "Standard"; an unknown pace must not spin without pause
    }
}

void TMoviePictureTextThread::Start()
{
    // Clearing the flag lets a terminated mover be started again.
    m_terminated = false;
    m_timer.start();
}

void TMoviePictureTextThread::Terminate()
{
    m_terminated = true;
    m_timer.stop();
}

void TMoviePictureTextThread::step()
{
    if (m_terminated)
        return;
    // When m_form is null the mover stops itself instead of stepping.
    if (!m_form) {
        Terminate();
        return;
    }
    m_form->MoveStep();
    // This is checked again so that a Terminate during MoveStep is not undone by a restart.
    if (!m_terminated)
        m_timer.start();
}

// --- TFrmControl ---------------------------------------------------------------------------

TFrmControl::TFrmControl(QWidget *parent)
    : TFrmControl(WorkDir + QStringLiteral("config.dat"), parent)
{
}

TFrmControl::TFrmControl(const QString &configPath, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // This geometry only holds until BuildWindow applies the description's size and start
    // position.
    resize(InitialWidth, InitialHeight);
    move(InitialLeft, InitialTop);
    // The frame panels must exist before BuildWindow, which resizes them, colours PnlMain and puts
    // every element into PnlMain.
    createFrame();
    BuildWindow(configPath);
}

TFrmControl::~TFrmControl() = default;

void TFrmControl::createFrame()
{
    // The parts are kept as members so layoutFrame and ShowFrame can hand the same six widgets to
    // SettingsFrameArt.
    const SettingsFrameArt::Parts parts = SettingsFrameArt::createParts(this);
    PnlTop = parts.top;
    Ttl_BtnExit = parts.close;
    KrPicLeft = parts.left;
    KrPicRight = parts.right;
    PnlBottom = parts.bottom;
    PnlMain = parts.content;
    // The close button goes through close(), so closeEvent stops the mover.
    connect(Ttl_BtnExit, &TkrImgBtn::OnClick, this, &QWidget::close);

    Image1 = new QLabel(PnlTop);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(5, 5, 18, 18);
    Image1->setScaledContents(true);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    const QString greeting = QStringLiteral("Welcome to you");
    // Two copies of the title, one pixel apart, with the later-created white one on top, draw a
    // shadowed caption; applyWindow replaces both texts.
    Label35 = SettingsFrameArt::titleLabel(PnlTop, "Label35", greeting, {27, 9}, ToQColor(ShareFontUnit::clWindowText));
    Label36 = SettingsFrameArt::titleLabel(PnlTop, "Label36", greeting, {28, 8}, Qt::white);

    // The window has no system frame, so dragging the top panel moves it.
    FormDrag::attach(PnlTop);
    layoutFrame();
}

void TFrmControl::layoutFrame()
{
    SettingsFrameArt::layout({PnlTop, Ttl_BtnExit, KrPicLeft, KrPicRight, PnlBottom, PnlMain}, size(), m_frameShown);
}

void TFrmControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrame();
}

void TFrmControl::ShowFrame(bool show)
{
    m_frameShown = show;
    SettingsFrameArt::showFrame({PnlTop, Ttl_BtnExit, KrPicLeft, KrPicRight, PnlBottom, PnlMain}, show);
    layoutFrame();
}

ShareFontUnit::Font TFrmControl::windowFont() const
{
    return ShareFontUnit::FromQFont(font(), palette().color(QPalette::WindowText));
}

QRect TFrmControl::ScreenRect() const
{
    // Falls back to the primary screen before the window has a screen of its own, and to 1024 by
    // 768 when there is no screen at all; placement and movement both measure against this
    // rectangle.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QList<QWidget *> TFrmControl::ElementsOfKind(ElementKind kind) const
{
    QList<QWidget *> result;
    // m_elements and m_kinds are parallel lists appended together in addElement, so index i in one
    // matches index i in the other.
    for (qsizetype i = 0; i < m_elements.size(); ++i)
        if (m_kinds.at(i) == kind)
            result.append(m_elements.at(i));
    return result;
}

// --- Building -------------------------------------------------------------------------------

void TFrmControl::BuildWindow(const QString &path)
{
    m_path = path;
    ini::IniFile file;
    file.load(path); // a missing file reads as an empty description: the default window
    const Description d = readDescription(file, Reader::Runtime);

    applyWindow(d.window);
    // The mover is created after applyWindow because it takes the speed that applyWindow stores in
    // m_speed.
    if (d.window.movesAtRandom()) {
        m_mover = new TMoviePictureTextThread(this, m_speed);
        m_mover->Start();
    }
    for (const description::Element &element : d.elements)
        createElement(element);
    // Restacking runs after all elements exist, since each addElement raised its widget above the
    // earlier ones.
    restack();
}

void TFrmControl::applyWindow(const WindowDescription &window)
{
    if (!window.showsFrame())
        ShowFrame(false);
    // Width and height are held between 1 and MaxWindowSide: a width of 0 becomes 1, and 50000
    // becomes 10000.
    resize(std::clamp(window.width, 1, MaxWindowSide), std::clamp(window.height, 1, MaxWindowSide));
    layoutFrame(); // a hidden window gets its resize event only when shown
    const QColor content = ToQColor(window.color);
    // An invalid description colour falls back to white for the content area.
    PnlMain->setColor(content.isValid() ? content : QColor(Qt::white));

    for (QLabel *label : {Label35, Label36}) {
        label->setText(window.title);
        // adjustSize lets each label grow to fit the new title.
        label->adjustSize();
    }
    setWindowTitle(window.title);

    if (!window.iconPath.isEmpty()) {
        // Nothing to show when the file is gone or is no picture.
        const QIcon icon(window.iconPath);
        if (!icon.availableSizes().isEmpty()) {
            Image1->setPixmap(icon.pixmap(QSize(16, 16)));
            setWindowIcon(icon);
        }
    }

    // Placement comes after the resize, so the centred, right and bottom positions use the final
    // width and height.
    placeWindow(window.startPosition);
    m_speed = window.speed;
}

void TFrmControl::placeWindow(const QString &startPosition)
{
    const QRect s = ScreenRect();
    // A throwaway WindowDescription is used only to run its start() parser on the given text.
    WindowDescription probe;
    probe.startPosition = startPosition;
    const std::optional<StartPosition> start = probe.start();
    if (!start)
        return; // an unknown value keeps the place the window was created at
    switch (*start) {
    case StartPosition::Center:
        // Example: on a 1920 by 1080 screen at (0,0), a 400 by 300 window moves to (760, 390).
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
        break;
    case StartPosition::LeftTop: move(s.left(), s.top()); break;
    case StartPosition::RightTop: move(s.left() + s.width() - width(), s.top()); break;
    case StartPosition::LeftBottom: move(s.left(), s.top() + s.height() - height()); break;
    case StartPosition::RightBottom:
        move(s.left() + s.width() - width(), s.top() + s.height() - height());
        break;
    }
}

void TFrmControl::createElement(const description::Element &element)
{
    // Dispatches on the element's variant type; a type not listed here creates nothing.
    std::visit(
        [&](const auto &e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, SkinPicElement>)
                createSkinPic(element, e);
            else if constexpr (std::is_same_v<T, PictureElement>)
                createPicture(element, e);
            else if constexpr (std::is_same_v<T, StaticTextElement>)
                createStaticText(element, e);
            else if constexpr (std::is_same_v<T, AniTextElement>)
                createAniText(element, e);
            else if constexpr (std::is_same_v<T, UrlTextElement>)
                createUrlText(element, e);
            else if constexpr (std::is_same_v<T, BevelElement>)
                createBevel(element, e);
            else if constexpr (std::is_same_v<T, ShapeElement>)
                createShape(element, e);
            else if constexpr (std::is_same_v<T, ButtonElement>)
                createButton(element, e);
        },
        element.data);
}

void TFrmControl::addElement(const description::Element &element, QWidget *widget)
{
    widget->setObjectName(element.name);
    // Each widget is raised as it is added, so later elements in the description lie above earlier
    // ones.
    widget->show();
    widget->raise();
    m_elements.append(widget);
    m_kinds.append(element.kind());
    // The first element of a name counts, as the description's index does.
    if (!m_byName.contains(element.name))
        m_byName.insert(element.name, widget);
}

// Animated texts and buttons are windows of their own on the platform the
// designs come from, and so always lie above the drawn elements.
void TFrmControl::restack()
{
    for (qsizetype i = 0; i < m_elements.size(); ++i)
        if (m_kinds.at(i) == ElementKind::AniText || m_kinds.at(i) == ElementKind::Button)
            m_elements.at(i)->raise();
}

void TFrmControl::createSkinPic(const description::Element &element, const SkinPicElement &e)
{
    // An element with no picture path creates no widget and gets no name entry.
    if (e.picture.isEmpty())
        return;
    QImageReader reader(e.picture);
    const QImage picture = reader.read();
    if (picture.isNull())
        return; // an unreadable picture neither shapes nor hides anything
    // A skin is the whole window: without the frame the bitmap's top-left
    // pixel is the window's, so the shape and the picture line up.
    ShowFrame(false);
    // Only a .bmp file, in any letter case, becomes a window-shaping skin. Any other picture is
    // drawn as a plain image of the element's bounds, with negative sizes taken as 0.
    if (!e.picture.toLower().endsWith(QStringLiteral(".bmp"))) {
        auto *image = new TElementImage(PnlMain);
        image->setGeometry(0, 0, std::max(0, e.bounds.width), std::max(0, e.bounds.height));
        image->setPicture(picture);
        addElement(element, image);
        return;
    }
    // Made with the window as its owner, so that it shapes the window, then
    // placed into the content area like every other element.
    auto *skin = new TKrSkinForm(this);
    skin->setParent(PnlMain);
    // A new skin region changes the window's outline, so the frame layout is redone.
    connect(skin, &TKrSkinForm::OnRegionChanged, this, [this] { layoutFrame(); });
    skin->setTransparentColor(ToQColor(e.transparentColor));
    skin->setGlyph(picture);
    addElement(element, skin);
}

void TFrmControl::createPicture(const description::Element &element, const PictureElement &e)
{
    // A picture element without a file path creates no widget and gets no name entry.
    if (e.picture.isEmpty())
        return;
    addElement(element, ElementWidgets::picture(PnlMain, e));
}

void TFrmControl::createStaticText(const description::Element &element, const StaticTextElement &e)
{
    // The designs always show raised text here, whatever the designer's style list says.
    addElement(element, ElementWidgets::staticText(PnlMain, e, windowFont(), false, PnlMain->Color()));
}

void TFrmControl::createAniText(const description::Element &element, const AniTextElement &e)
{
    addElement(element, ElementWidgets::aniText(PnlMain, e, windowFont(), {}));
}

void TFrmControl::createUrlText(const description::Element &element, const UrlTextElement &e)
{
    addElement(element, ElementWidgets::urlText(PnlMain, e, font()));
}

void TFrmControl::createBevel(const description::Element &element, const BevelElement &e)
{
    addElement(element, ElementWidgets::bevel(PnlMain, e));
}

void TFrmControl::createShape(const description::Element &element, const ShapeElement &e)
{
    addElement(element, ElementWidgets::shape(PnlMain, e));
}

void TFrmControl::createButton(const description::Element &element, const ButtonElement &e)
{
    auto *button = ElementWidgets::button(PnlMain, e, windowFont());
    // The button pointer is captured so ButtonClick can find its section by objectName, which
    // addElement sets to the element's name just after.
    connect(button, &QPushButton::clicked, this, [this, button] { ButtonClick(button); });
    addElement(element, button);
}

// --- Behaviour --------------------------------------------------------------------------------

void TFrmControl::ButtonClick(QWidget *button)
{
    if (!button)
        return;
    // Read when clicked, from the file as it is now.
    ini::IniFile file;
    // Reloading on each click picks up edits made while the window is open. With a missing file,
    // the event falls back to ClickDoClose, so the click closes the window.
    file.load(m_path);
    const QString section = button->objectName();
    const QString message = file.value(section, key::ButtonClickMsg);
    const QString title = file.value(section, key::ButtonClickMsgTitle);
    const int event = file.intValue(section, key::ButtonClickEvent, ClickDoClose);
    // Any event value other than ClickDoClose and ClickShowMessage does nothing.
    if (event == ClickDoClose) {
        close();
    } else if (event == ClickShowMessage) {
        platform::MessageRequest request;
        request.caption = title;
        request.text = message;
        request.icon = platform::MessageIcon::Warning;
        request.buttons = QMessageBox::Ok;
        request.owner = this;
        platform::showMessage(request);
    }
}

void TFrmControl::MoveStep()
{
    // Positions are taken relative to the screen's top-left, so the edge tests compare against the
    // screen's width and height.
    const QRect s = ScreenRect();
    int left = x() - s.left();
    int top = y() - s.top();
    const int w = width(), h = height();
    const int step = MoveStepPixels;
    // Without a mover the window heads up.
    int direction = m_mover ? m_mover->Direction : int(TMoviePictureTextThread::DirUp);
    // Touching or crossing any edge picks a new direction: from m_directionSource when it is set,
    // otherwise uniformly at random among the DirectionCount values.
    if (left <= 0 || top <= 0 || left + w >= s.width() || top + h >= s.height()) {
        if (m_directionSource) {
            direction = m_directionSource();
        } else {
            // The generator is seeded once per process and shared by all windows.
            static std::mt19937 rng{std::random_device{}()};
            direction = std::uniform_int_distribution<int>(0, TMoviePictureTextThread::DirectionCount - 1)(rng);
        }
        if (m_mover)
            m_mover->Direction = direction;
        // Each push sees the position after the pushes before it.
        if (left <= 0)
            left += step;
        if (top <= 0)
            top += step;
        if (left + w >= s.width())
            left -= step;
        if (top + h >= s.height())
            top -= step;
    }
    // Example with a step of 5: a window at left 0, top 100 is pushed to left 5, and DirDownLeft
    // then takes it to left 0, top 105.
    switch (direction) {
    case TMoviePictureTextThread::DirUp: top -= step; break;
    case TMoviePictureTextThread::DirLeft: left -= step; break;
    case TMoviePictureTextThread::DirDown: top += step; break;
    case TMoviePictureTextThread::DirRight: left += step; break;
    case TMoviePictureTextThread::DirUpLeft: left -= step; top -= step; break;
    case TMoviePictureTextThread::DirUpRight: left += step; top -= step; break;
    case TMoviePictureTextThread::DirDownLeft: left -= step; top += step; break;
    case TMoviePictureTextThread::DirDownRight: left += step; top += step; break;
    // A direction outside the eight leaves the window where the pushes put it.
    default: break;
    }
    move(s.left() + left, s.top() + top);
}

void TFrmControl::closeEvent(QCloseEvent *event)
{
    // The mover stops before the base handler runs, so no further step moves the closing window.
    if (m_mover)
        m_mover->Terminate();
    QWidget::closeEvent(event);
}

} // namespace vespra
