/*
 * A design canvas for a saver's settings window: a framed widget whose content area holds the
 * element widgets. One event filter watches the frame parts, the content area and every element.
 * Presses on the title bar and borders move or resize the canvas, a click on the content area
 * creates an element of the inspector's active tool, and a click on an element only selects it. A
 * slot table hands out the per-kind numbers that name elements and takes them back on delete,
 * while the Creators and Loaders tables, indexed by kind, build new and loaded elements. The
 * selection is shown through the size handles, whose releases and arrow keys store the current
 * element through the inspector, which may be absent.
 */
#include "ControlUnit.h"

#include "Clock.h"
#include "ControlElements.h"
#include "ElementWidgets.h"
#include "KrFullPicture.h"
#include "KrPanel.h"
#include "RzLabel.h"
#include "SettingsFrameArt.h"
#include "Share.h"
#include "ShareWidgets.h"
#include "BuildSettings.h"
#include "krBevel.h"
#include "krHandles.h"
#include "krImgBtn.h"
#include "krShape.h"
#include "krURLLabel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTimer>

namespace maker {

using namespace description;
using designer::Tool;
using ShareFontUnit::ToQColor;

namespace {

// A new picture element at the size of its built-in picture (or the given
// size when there is none), which it then shows stretched.
TElementImage *newStretchedImage(QWidget *parent, const QImage &picture, QSize fallback)
{
    auto *image = new TElementImage(parent);
    image->setPicture(picture);
    // A null built-in picture falls back to the given size; a Picture element without one starts
    // at 105x105.
    image->resize(picture.isNull() ? fallback : picture.size());
    image->setStretch(true);
    return image;
}


// The inspector list's row for the window itself. It is marked when a click on the canvas makes no
// element.
const QString WindowRow = QStringLiteral("PnlMain");

// The kinds whose widgets are windows of their own where designs come from,
// and so always lie above the drawn ones.
bool liesOnTop(ElementKind kind) { return kind == ElementKind::AniText || kind == ElementKind::Button; }

QString captionOf(ElementKind kind, int number)
{
    const KindInfo &info = kindInfo(kind);
    // A SkinPic caption is the bare prefix; every other kind adds its number, e.g. prefix + "3".
    return kind == ElementKind::SkinPic ? info.captionPrefix : info.captionPrefix + QString::number(number);
}

} // namespace

// Both tables are indexed with static_cast<size_t>(kind), so their order must follow the
// ElementKind values; at() throws on an index past KindCount.
const std::array<TFrmControl::Creator, KindCount> TFrmControl::Creators = {
    &TFrmControl::createSkinPic, &TFrmControl::createPicture, &TFrmControl::createStaticText,
    &TFrmControl::createAniText, &TFrmControl::createUrlText, &TFrmControl::createBevel,
    &TFrmControl::createShape,   &TFrmControl::createButton};

const std::array<TFrmControl::Loader, KindCount> TFrmControl::Loaders = {
    &TFrmControl::LoadSkinPic, &TFrmControl::LoadPicture, &TFrmControl::LoadStaticText,
    &TFrmControl::LoadAniText, &TFrmControl::LoadUrlText, &TFrmControl::LoadBevel,
    &TFrmControl::LoadShape,   &TFrmControl::LoadButton};

TFrmControl::TFrmControl(QWidget *parent)
    : QWidget(parent)
    , m_contentColor(ShareFontUnit::clActiveBorder)
{
    setObjectName(QStringLiteral("FrmControl"));
    // The smallest canvas still leaves one pixel of content inside the borders and the title bar.
    setMinimumSize(2 * BorderWidth + 1, TitleHeight + BorderWidth + 1);
    resize(DesignWidth, DesignHeight);
    createFrame();
    createMenu();
    krControlSize = new designer::TkrControlSize(this);
    // A grid of 1 lets the handles move and size elements pixel by pixel.
    krControlSize->setGridX(1);
    krControlSize->setGridY(1);
    connect(krControlSize, &designer::TkrControlSize::OnMouseDown, this, [this] { handlesMouseDown(); });
    connect(krControlSize, &designer::TkrControlSize::OnMouseUp, this, [this] { handlesMouseUp(); });
    connect(krControlSize, &designer::TkrControlSize::OnKeyDown, this, [this](int key) { handlesKeyDown(key); });
    layoutFrame();
}

TFrmControl::~TFrmControl()
{
    // The handles may sit on the content area; they go first so that no
    // element's end reaches them half gone.
    delete krControlSize;
}

void TFrmControl::createFrame()
{
    const SettingsFrameArt::Parts parts = SettingsFrameArt::createParts(this);
    PnlTop = parts.top;
    Ttl_BtnExit = parts.close;
    KrPicLeft = parts.left;
    KrPicRight = parts.right;
    PnlBottom = parts.bottom;
    PnlMain = parts.content;
    PnlMain->setColor(ToQColor(m_contentColor));
    // The close glyph has no action here: a press on it drags the title bar.
    Ttl_BtnExit->setAttribute(Qt::WA_TransparentForMouseEvents);
    KrPicLeft->setCursor(Qt::SizeHorCursor);
    KrPicRight->setCursor(Qt::SizeHorCursor);
    PnlBottom->setCursor(Qt::SizeVerCursor);

    Image1 = new QLabel(PnlTop);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(6, 7, 16, 16);
    Image1->setScaledContents(true);
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The black label sits one pixel lower left of the white one, which is made later and so lies
    // above it, giving a shadowed title. title() reads the white label.
    Label35 = SettingsFrameArt::titleLabel(PnlTop, "Label35", DefaultTitle, {29, 10}, Qt::black);
    Label36 = SettingsFrameArt::titleLabel(PnlTop, "Label36", DefaultTitle, {30, 9}, Qt::white);
    for (QLabel *label : {Label35, Label36}) {
        QFont f = label->font();
        f.setPointSize(9);
        label->setFont(f);
        label->adjustSize();
    }

    // Every frame part reports to eventFilter, which tells them apart by pointer.
    for (QWidget *part : {static_cast<QWidget *>(PnlTop), static_cast<QWidget *>(KrPicLeft),
                          static_cast<QWidget *>(KrPicRight), static_cast<QWidget *>(PnlBottom),
                          static_cast<QWidget *>(PnlMain)})
        part->installEventFilter(this);
}

void TFrmControl::createMenu()
{
    ControlMenu = new QMenu(this);
    ControlMenu->setObjectName(QStringLiteral("ControlMenu"));
    Copy1 = ControlMenu->addAction(QStringLiteral("Copy"));
    Copy1->setObjectName(QStringLiteral("Copy1"));
    Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = ControlMenu->addAction(QStringLiteral("Paste"));
    Paste1->setObjectName(QStringLiteral("Paste1"));
    Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    ControlMenu->addSeparator();
    MenuDelete = ControlMenu->addAction(QStringLiteral("Delete"));
    MenuDelete->setObjectName(QStringLiteral("MenuDelete"));
    MenuDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    for (QAction *action : {Copy1, Paste1, MenuDelete}) {
        // The shortcuts fire only while the focus is inside the canvas, so Ctrl+C elsewhere in the
        // maker is left alone.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    connect(Copy1, &QAction::triggered, this, &TFrmControl::Copy);
    connect(MenuDelete, &QAction::triggered, this, &TFrmControl::DeleteCurrent);
    // From the menu the new element goes where the menu was asked for; from
    // the keyboard, under the mouse.
    connect(Paste1, &QAction::triggered, this, [this] {
        Paste(m_menuOpen ? m_menuPoint : mapFromGlobal(QCursor::pos()));
    });
    connect(ControlMenu, &QMenu::aboutToHide, this, [this] {
        // The reset is deferred to the event loop so that an action chosen from this menu, which
        // can fire after the menu starts hiding, still sees it as open and pastes at the menu's
        // point.
        QTimer::singleShot(0, this, [this] { m_menuOpen = false; });
    });
}

QRect TFrmControl::contentRect() const
{
    return PnlMain->geometry();
}

void TFrmControl::layoutFrame()
{
    SettingsFrameArt::layout({PnlTop, Ttl_BtnExit, KrPicLeft, KrPicRight, PnlBottom, PnlMain}, size(), m_frameShown);
    // The form picture is resized on every layout, so it keeps covering the content area when the
    // canvas or frame changes.
    if (m_fillingElement)
        m_fillingElement->setGeometry(PnlMain->rect());
}

void TFrmControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrame();
    if (m_inspector)
        m_inspector->canvasResized(width(), height());
}

// --- The window being designed -------------------------------------------------------------

void TFrmControl::ShowFrame(bool visible)
{
    m_frameShown = visible;
    SettingsFrameArt::showFrame({PnlTop, Ttl_BtnExit, KrPicLeft, KrPicRight, PnlBottom, PnlMain}, visible);
    layoutFrame();
}

void TFrmControl::setClientSize(const QSize &size)
{
    resize(size.expandedTo(minimumSize()));
    // A hidden canvas gets its resize event only when shown; the inspector's
    // fields must follow now, the project may be saved before that.
    if (m_inspector)
        m_inspector->canvasResized(width(), height());
}

void TFrmControl::setInspector(designer::InspectorSide *inspector)
{
    m_inspector = inspector;
    if (m_inspector)
        m_inspector->canvasResized(width(), height());
}

QString TFrmControl::title() const
{
    return Label36->text();
}

void TFrmControl::setTitle(const QString &title)
{
    for (QLabel *label : {Label35, Label36}) {
        label->setText(title);
        label->adjustSize();
    }
}

void TFrmControl::setContentColor(TColor color)
{
    m_contentColor = color;
    // The loaded picture is cleared so that the plain colour shows.
    PnlMain->setKrLoadPicture(QPixmap());
    PnlMain->setColor(ToQColor(color));
}

void TFrmControl::setTitleIcon(const QString &path)
{
    const QIcon icon(path);
    // Both an empty path and a file QIcon cannot read leave the title icon blank.
    if (path.isEmpty() || icon.availableSizes().isEmpty())
        Image1->clear();
    else
        Image1->setPixmap(icon.pixmap(QSize(16, 16)));
}

QWidget *TFrmControl::contentArea() const
{
    return PnlMain;
}

// --- Window edges --------------------------------------------------------------------------

// The title bar moves the canvas over the grey area (never out of it); the
// borders resize it from their edge.
bool TFrmControl::frameEvent(QWidget *part, QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Moves without the left button are ignored. A release always passes this test but is then
    // left unhandled below.
    if (!(mouse->buttons() & Qt::LeftButton) && event->type() != QEvent::MouseButtonRelease)
        return false;
    const QPoint global = mouse->globalPosition().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        // A press stores both the title-bar drag offset and the start geometry and point for a
        // border resize, because at this point the part alone decides which one follows.
        m_dragOffset = global - pos();
        m_resizeStart = geometry();
        m_resizePress = global;
        return true;
    }
    if (event->type() != QEvent::MouseMove)
        return false;
    // d is the whole movement since the press, applied to the start geometry, so steps do not add
    // up rounding drift.
    const QPoint d = global - m_resizePress;
    QRect g = m_resizeStart;
    if (part == PnlTop) {
        QPoint to = global - m_dragOffset;
        if (parentWidget())
            to = QPoint(std::clamp(to.x(), 0, std::max(0, parentWidget()->width() - width())),
                        std::clamp(to.y(), 0, std::max(0, parentWidget()->height() - height())));
        move(to);
        return true;
    }
    if (part == KrPicLeft)
        g.setLeft(std::min(g.left() + d.x(), g.right() + 1 - minimumWidth()));
    else if (part == KrPicRight)
        g.setWidth(std::max(minimumWidth(), g.width() + d.x()));
    else if (part == PnlBottom)
        g.setHeight(std::max(minimumHeight(), g.height() + d.y()));
    setGeometry(g);
    update();
    return true;
}

// --- Events --------------------------------------------------------------------------------

bool TFrmControl::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::ContextMenu && widget == PnlMain) {
        // The menu's point is kept in canvas coordinates for Paste.
        m_menuPoint = PnlMain->mapTo(this, static_cast<QContextMenuEvent *>(event)->pos());
        m_menuOpen = true;
        ControlMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                       || type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    if (!mouse)
        return false;
    // The events are routed by where they happened: the content area, then its direct children
    // (the elements), then the frame parts.
    if (widget == PnlMain)
        return contentEvent(static_cast<QMouseEvent *>(event));
    if (widget->parentWidget() == PnlMain)
        return elementEvent(widget, event);
    return frameEvent(widget, event);
}

// A click on the content area: a left press there and the release inside it.
bool TFrmControl::contentEvent(QMouseEvent *event)
{
    // This filter always returns false, so the content area still receives its own events; only a
    // press followed by a release inside counts as a click.
    if (event->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        m_contentPressed = true;
    } else if (event->type() == QEvent::MouseButtonRelease && m_contentPressed) {
        m_contentPressed = false;
        if (PnlMain->rect().contains(event->position().toPoint()))
            CanvasClick(PnlMain->mapTo(this, event->position().toPoint()));
    }
    return false;
}

// Elements do not act on the canvas (a button does not press, a link does
// not open): a click selects them, and nothing else reaches them.
bool TFrmControl::elementEvent(QWidget *element, QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A move carries no button, so every move reaches the element and hover still shows. Presses
    // and releases of other buttons are swallowed.
    if (mouse->button() != Qt::LeftButton)
        return event->type() != QEvent::MouseMove;
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressedElement = element;
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressedElement == element) {
        m_pressedElement = nullptr;
        if (element->rect().contains(mouse->position().toPoint()))
            ElementClick(element, element->mapTo(this, mouse->position().toPoint()));
    }
    // Left-button events never reach the element.
    return true;
}

void TFrmControl::handlesMouseDown()
{
    // Pictures show without grips while they are pressed and dragged.
    const std::optional<ElementKind> kind = m_current ? kindFromElementName(m_current->objectName()) : std::nullopt;
    // The grips are hidden only for picture kinds; an empty optional matches neither.
    if (kind == ElementKind::SkinPic || kind == ElementKind::Picture)
        krControlSize->HideGrips();
}

void TFrmControl::handlesMouseUp()
{
    storeCurrent();
}

void TFrmControl::handlesKeyDown(int key)
{
    if (key == Qt::Key_Delete)
        DeleteCurrent();
    else if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
        storeCurrent();
}

// Refresh-and-store with the caption the kind's name field shows.
void TFrmControl::storeCurrent()
{
    if (!m_current || !m_inspector)
        return;
    // Only an element whose name parses as a kind is stored.
    if (const std::optional<ElementKind> kind = kindFromElementName(m_current->objectName()))
        m_inspector->StoreElement(m_current, m_inspector->nameFieldText(*kind));
}

// --- Creating ------------------------------------------------------------------------------

TFrmControl::FreeSlot TFrmControl::CheckFreeSlot() const
{
    FreeSlot slot;
    // Without an inspector the tool is Select, which has no kind.
    slot.tool = m_inspector ? m_inspector->activeTool() : Tool::Select;
    const std::optional<ElementKind> kind = designer::kindOf(slot.tool);
    if (!kind) {
        slot.kindName = QStringLiteral("Select");
        return slot;
    }
    const KindInfo &info = kindInfo(*kind);
    slot.kindName = info.kindName;
    slot.listImage = info.listImage;
    const std::optional<int> number = m_slots.firstFree(*kind);
    // An empty firstFree means every number of this kind is in use, and the click will only warn.
    slot.allowed = number.has_value();
    slot.number = number.value_or(0);
    return slot;
}

QPoint TFrmControl::newElementCorner(QPoint windowPoint) const
{
    // With the frame shown, the fixed ClickOffset is taken off the canvas point; with the frame
    // hidden, the point is mapped into the content area's coordinates.
    return m_frameShown ? windowPoint - ClickOffset : PnlMain->mapFrom(this, windowPoint);
}

void TFrmControl::CanvasClick(QPoint windowPoint)
{
    // Every click drops the selection first, so a click on empty content with the Select tool
    // deselects.
    ClearSelection();
    const FreeSlot slot = CheckFreeSlot();
    if (!slot.allowed) {
        Share::ShowMsg(2, FullKindWarning);
        return;
    }
    const std::optional<ElementKind> kind = designer::kindOf(slot.tool);
    if (!kind && m_inspector)
        m_inspector->MarkListRow(WindowRow);
    QWidget *created = kind ? createElement(*kind, slot.number, newElementCorner(windowPoint)) : nullptr;
    if (!m_inspector)
        return;
    // The tool returns to Select after each click, so one click makes at most one element.
    m_inspector->pressTool(Tool::Select);
    if (created) {
        m_inspector->AddListRow(captionOf(*kind, slot.number), slot.listImage, created->objectName());
        m_inspector->MarkListRow(created->objectName());
    }
    m_inspector->ShowPage(slot.kindName);
}

QWidget *TFrmControl::createElement(ElementKind kind, int number, QPoint corner)
{
    const QString caption = captionOf(kind, number);
    QWidget *element = (this->*Creators.at(static_cast<size_t>(kind)))(caption);
    // AniText elements are named by time; the others by kind and number, e.g. "Button_2".
    const QString name = kind == ElementKind::AniText ? uniqueAniTextName()
                                                      : kindInfo(kind).kindName + u'_' + QString::number(number);
    // The slot is taken before the widget gets its name, so the number and name are reserved
    // together.
    m_slots.take(kind, number, name);
    adoptElement(element, name);
    element->move(corner);
    // Through restack, the new element is raised while animated texts and buttons still stay above
    // the drawn kinds.
    bringToFront(element);
    SelectElement(element);
    // The text file is named after the element, so it is written only once the name is set.
    if (kind == ElementKind::AniText)
        saveAniText(static_cast<TKrPanel *>(element));
    if (m_inspector)
        m_inspector->StoreElement(element, caption);
    return element;
}

// Animated texts are named by the time they are made. A second one made in
// the same second (or any name already taken) moves on one second at a
// time until the name is free, so names stay unique and still sort by age.
QString TFrmControl::uniqueAniTextName() const
{
    const QDateTime now = platform::currentDateTime();
    // Only finitely many names are taken, so the loop always ends on a free one.
    for (int step = 0;; ++step) {
        const QString name =
            QStringLiteral("AniText_") + now.addSecs(step).toString(QStringLiteral("yyyyMMddhhmmss"));
        if (!elementByName(name) && !m_slots.contains(name))
            return name;
    }
}

// The panel's text goes to its side file at once: the section names that
// file, and the saver carries it.
void TFrmControl::saveAniText(TKrPanel *panel)
{
    // One level at a time: a program folder may lack "Stuff" itself.
    const QString folder = Share::GetAppPath() + QStringLiteral("Stuff/Res/");
    Share::MakeDir(Share::GetAppPath() + QStringLiteral("Stuff/"));
    Share::MakeDir(folder);
    QSaveFile file(folder + panel->objectName() + QStringLiteral(".txt"));
    if (!file.open(QIODevice::WriteOnly))
        return; // the text is only lost on disk; the element stays
    // The lines are joined with CRLF and written as UTF-8. QSaveFile replaces the file only on
    // commit, so a failed write leaves the earlier file.
    file.write(panel->KrText().join(QStringLiteral("\r\n")).toUtf8());
    file.commit();
}

void TFrmControl::adoptElement(QWidget *element, const QString &name)
{
    element->setObjectName(name);
    element->setFocusPolicy(Qt::NoFocus); // the keys belong to the handles
    // Through this filter a click on the element selects it and never acts.
    element->installEventFilter(this);
    element->show();
}

ShareFontUnit::Font TFrmControl::canvasFontText() const
{
    return ShareFontUnit::FromQFont(canvasFont(), palette().color(QPalette::WindowText));
}

QImage TFrmControl::builtInPicture(ElementKind kind) const
{
    return m_inspector ? m_inspector->builtInPicture(kind) : QImage();
}

QWidget *TFrmControl::createSkinPic(const QString &)
{
    return newStretchedImage(PnlMain, builtInPicture(ElementKind::SkinPic), QSize(128, 95));
}

QWidget *TFrmControl::createPicture(const QString &)
{
    TElementImage *image = newStretchedImage(PnlMain, builtInPicture(ElementKind::Picture), QSize(105, 105));
    image->setTransparent(true);
    return image;
}

QWidget *TFrmControl::createStaticText(const QString &caption)
{
    StaticTextElement e;
    e.caption = caption;
    return ElementWidgets::staticText(PnlMain, e, canvasFontText(), true, PnlMain->Color());
}

QWidget *TFrmControl::createAniText(const QString &)
{
    auto *panel = new TKrPanel(PnlMain); // its size and greeting are the panel's own
    panel->setKrFont(canvasFontText());
    panel->setKrTransparent(true);
    return panel;
}

QWidget *TFrmControl::createUrlText(const QString &)
{
    UrlTextElement e;
    // A new link shows and opens the maker's web address, in the canvas font turned blue and
    // underlined.
    e.caption = build::MakerWebAddress;
    e.url = build::MakerWebAddress;
    ShareFontUnit::Font font = canvasFontText();
    font.color = ShareFontUnit::clBlue;
    font.style |= ShareFontUnit::fsUnderline;
    e.font = font;
    auto *label = ElementWidgets::urlText(PnlMain, e, canvasFont());
    label->setDesigning(true);
    return label;
}

QWidget *TFrmControl::createBevel(const QString &)
{
    BevelElement e;
    e.bounds = {0, 0, 50, 50};
    return ElementWidgets::bevel(PnlMain, e);
}

QWidget *TFrmControl::createShape(const QString &)
{
    ShapeElement e;
    e.bounds = {0, 0, 65, 65};
    e.shape = ShapeStyle::Rectangle;
    return ElementWidgets::shape(PnlMain, e);
}

QWidget *TFrmControl::createButton(const QString &caption)
{
    ButtonElement e;
    e.bounds = {0, 0, 75, 25};
    e.caption = caption;
    e.color = ShareFontUnit::clBtnFace;
    e.hotTrack = false;
    return ElementWidgets::button(PnlMain, e, canvasFontText());
}

// --- Selection -----------------------------------------------------------------------------

void TFrmControl::SelectElement(QWidget *element)
{
    if (!element)
        return;
    // Only one element is current; the handles swap the old one for the new.
    if (m_current)
        krControlSize->RemoveControl(m_current);
    m_current = element;
    krControlSize->AddControl(element);
}

void TFrmControl::ClearSelection()
{
    m_current = nullptr;
    krControlSize->ClearControls();
}

void TFrmControl::ElementClick(QWidget *element, QPoint windowPoint)
{
    // The QPointer turns null if the element is deleted during CanvasClick, which ends the click
    // here.
    QPointer<QWidget> clicked = element;
    // With a creation tool, a click on an element first creates a new one at that point; the
    // clicked element is then selected in its place.
    CanvasClick(windowPoint);
    if (!clicked)
        return;
    SelectElement(clicked);
    if (!m_inspector)
        return;
    m_inspector->MarkListRow(clicked->objectName());
    const QString name = clicked->objectName();
    // The page is named by the text before the first "_": "Button_2" shows "Button", and
    // "AniText_..." shows "AniText".
    m_inspector->ShowPage(name.left(name.indexOf(u'_')));
}

void TFrmControl::SelectByName(const QString &name, int listImage)
{
    if (m_current)
        krControlSize->RemoveControl(m_current);
    // List image 0 is the window row; images 1 to KindCount index allKinds, and other values
    // select the element without turning a page.
    if (listImage == 0) {
        // The window row: no element is current any more.
        m_current = nullptr;
        if (m_inspector)
            m_inspector->ShowPage(QStringLiteral("Select"));
        return;
    }
    QWidget *element = elementByName(name);
    if (!element)
        return;
    m_current = element;
    krControlSize->AddControl(element);
    if (m_inspector && listImage >= 1 && listImage <= KindCount)
        m_inspector->ShowPage(allKinds().at(listImage - 1).kindName);
}

QList<QWidget *> TFrmControl::elements() const
{
    QList<QWidget *> result;
    // Only children whose names parse as a kind count, so the handles and any other child are left
    // out.
    for (QObject *child : PnlMain->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && kindFromElementName(w->objectName()))
            result.append(w);
    return result;
}

QWidget *TFrmControl::elementByName(const QString &name) const
{
    for (QWidget *element : elements())
        if (element->objectName() == name)
            return element;
    return nullptr;
}

void TFrmControl::bringToFront(QWidget *element)
{
    if (element)
        element->raise();
    restack();
}

void TFrmControl::restack()
{
    for (QWidget *element : elements())
        if (liesOnTop(*kindFromElementName(element->objectName())))
            element->raise();
    // The handles are raised last so that they stay above every element.
    if (krControlSize->parentWidget() == PnlMain)
        krControlSize->raise();
}

// --- Commands ------------------------------------------------------------------------------

void TFrmControl::DeleteCurrent()
{
    if (!m_current)
        return;
    QWidget *element = m_current;
    // The handles let go of the element before it is deleted. Its section, slot and list row are
    // all found by its name, so they go before the delete.
    krControlSize->ClearControls();
    m_current = nullptr;
    if (m_inspector)
        m_inspector->eraseElementSection(element->objectName());
    ReleaseSlot(element);
    delete element;
}

// The number goes back by the element's name, which the slot table keeps.
void TFrmControl::ReleaseSlot(QWidget *element)
{
    if (!element)
        return;
    m_slots.release(element->objectName());
    if (m_inspector)
        m_inspector->DeleteListRow(element->objectName());
}

void TFrmControl::Copy()
{
    // Only the kind is copied, not the element's settings; Paste makes a fresh element of that
    // kind.
    if (m_current)
        m_copiedKind = kindFromElementName(m_current->objectName());
}

void TFrmControl::Paste(QPoint windowPoint)
{
    if (!m_copiedKind)
        return;
    // Pressing the kind's tool makes the following click create it, and that click returns the
    // tool to Select.
    if (m_inspector)
        m_inspector->pressTool(designer::toolOf(*m_copiedKind));
    CanvasClick(windowPoint);
}

// --- Loading -------------------------------------------------------------------------------

void TFrmControl::LoadElement(const Element &element)
{
    const ElementKind kind = element.kind();
    QWidget *widget = (this->*Loaders.at(static_cast<size_t>(kind)))(element);
    // An element whose number is out of range or taken twice still shows
    // (the file holds it), it only has no number to give back.
    if (const std::optional<int> number = element.number())
        m_slots.take(kind, *number, element.name);
    adoptElement(widget, element.name);
    bringToFront(widget);
    if (m_inspector) {
        // Without a stored list caption, the row shows the element's edit name.
        const QString caption = element.itemCaption.isEmpty() ? element.editName() : element.itemCaption;
        m_inspector->AddListRow(caption, kindInfo(kind).listImage, element.name);
    }
}

void TFrmControl::clearElements()
{
    ClearSelection();
    for (QWidget *element : elements())
        delete element;
    // The slot table is emptied with the elements, so every number is free for the next project.
    m_slots.clear();
}

QWidget *TFrmControl::LoadSkinPic(const Element &element)
{
    const SkinPicElement &e = *element.as<SkinPicElement>();
    auto *image = new TElementImage(PnlMain);
    // An element without a picture file shows the built-in picture.
    if (e.picture.isEmpty())
        image->setPicture(builtInPicture(ElementKind::SkinPic));
    else
        image->LoadPicture(e.picture);
    image->setStretch(true);
    // The form picture covers the whole content area, whatever its size.
    m_fillingElement = image;
    image->setGeometry(PnlMain->rect());
    return image;
}

QWidget *TFrmControl::LoadPicture(const Element &element)
{
    return ElementWidgets::picture(PnlMain, *element.as<PictureElement>(), builtInPicture(ElementKind::Picture));
}

QWidget *TFrmControl::LoadStaticText(const Element &element)
{
    return ElementWidgets::staticText(PnlMain, *element.as<StaticTextElement>(), canvasFontText(), true,
                                      PnlMain->Color());
}

QWidget *TFrmControl::LoadAniText(const Element &element)
{
    return ElementWidgets::aniText(PnlMain, *element.as<AniTextElement>(), canvasFontText(), {QString()});
}

QWidget *TFrmControl::LoadUrlText(const Element &element)
{
    auto *label = ElementWidgets::urlText(PnlMain, *element.as<UrlTextElement>(), canvasFont());
    label->setDesigning(true);
    return label;
}

QWidget *TFrmControl::LoadBevel(const Element &element)
{
    return ElementWidgets::bevel(PnlMain, *element.as<BevelElement>());
}

QWidget *TFrmControl::LoadShape(const Element &element)
{
    return ElementWidgets::shape(PnlMain, *element.as<ShapeElement>());
}

QWidget *TFrmControl::LoadButton(const Element &element)
{
    return ElementWidgets::button(PnlMain, *element.as<ButtonElement>(), canvasFontText());
}

} // namespace maker
