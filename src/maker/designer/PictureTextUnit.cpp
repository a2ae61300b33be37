/*
 * Builds and runs the settings-window inspector page: a vertical splitter on the left holds the
 * element list above the stacked property pages, and the tool palette sits above the grey drawing
 * area on the right. Element rows are inserted at row 0 above the window row ("Background"), which
 * is added first, and SaveDescription turns that order into a bottom-up index. Window-page fields
 * push edits to the canvas through their signals. Values coming from the canvas or from a
 * description are written with signals blocked, so they do not bounce back. LoadFromProject fills
 * m_work, eraseElementSection collects names in m_erased, and WriteToProject applies both to the
 * project document.
 */
#include "PictureTextUnit.h"

#include "ControlUnit.h"
#include "DesignerArt.h"
#include "FileDialogs.h"
#include "OptionControls.h"
#include "PageHeading.h"
#include "PageHost.h"
#include "ProjectDocument.h"
#include "ShareWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace maker {

using namespace designer;
using namespace ShareFontUnit;
namespace key = description::key;

namespace {

// Grey filling the drawing area behind the canvas; TitleGrey backs the white "Select a Control"
// heading above the list.
const QColor GreyArea(0xc4, 0xc7, 0xd2);
const QColor TitleGrey(0x80, 0x80, 0x80);

// One palette button: its Tool, whose integer value serves as both the button-group id and the
// list-image index, plus its object name and tooltip.
struct ToolButtonSpec
{
    Tool tool;
    const char *name;
    const char *hint;
};

// The palette in tool order; each creation tool shows its kind's list image.
const ToolButtonSpec ToolButtons[] = {
    {Tool::Select, "BtnSelect", "Select"},      {Tool::SkinPic, "BtnFrameBmp", "FormImage"},
    {Tool::Picture, "BtnPic", "Image"},         {Tool::StaticText, "BtnText", "StaticText"},
    {Tool::AniText, "BtnKrText", "WelterText"}, {Tool::UrlText, "BtnURLText", "URLText"},
    {Tool::Bevel, "BtnBevel", "Bevel"},         {Tool::Shape, "BtnShape", "Shape"},
    {Tool::Button, "BtnButton", "Button"},
};

QComboBox *dropDown(const QString &name, const QStringList &entries, int start, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(entries);
    box->setCurrentIndex(start);
    return box;
}

// Signals are blocked so that a value set from a description or the canvas does not run the page's
// handlers. An index outside the box's entries, such as 5 in a two-entry box, leaves the current
// entry as it is.
void setEntry(QComboBox *box, int index)
{
    const QSignalBlocker block(box);
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

// Like setEntry, writes without emitting valueChanged; QSpinBox clamps to its range, so a width of
// 2000 shows as 1024.
void setSpin(QSpinBox *spin, int value)
{
    const QSignalBlocker block(spin);
    spin->setValue(value);
}

QToolButton *toolButton(const QString &name, const QString &hint, const QIcon &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    return button;
}

// Defaults a fresh canvas starts from; randomMove 1 is the "False" entry of the Random Move box,
// which is also that box's start index.
description::WindowDescription newWindow()
{
    description::WindowDescription w;
    w.width = TFrmControl::DesignWidth;
    w.height = TFrmControl::DesignHeight;
    w.color = clActiveBorder;
    w.title = TFrmControl::DefaultTitle;
    w.randomMove = 1;
    return w;
}

// The target section is erased first, so a key that is in to but not in from does not survive the
// copy.
void copySection(const ini::IniFile &from, ini::IniFile &to, const QString &name)
{
    to.eraseSection(name);
    for (const QString &k : from.keyNames(name))
        to.setValue(name, k, from.value(name, k));
}

// Picks the sections a description consists of: the index and the window by case-insensitive name,
// and any section that kindFromElementName recognises as an element.
bool isDescriptionSection(const QString &name)
{
    return name.compare(description::section::PictureText, Qt::CaseInsensitive) == 0
        || name.compare(description::section::PnlMain, Qt::CaseInsensitive) == 0
        || description::kindFromElementName(name).has_value();
}

} // namespace

TFrmPictureText::TFrmPictureText(QWidget *parent)
    : TProjectPage(parent)
{
    setObjectName(QStringLiteral("FrmPictureText"));
    buildPlainPage(this, 5, QStringLiteral("Settings Window"));
    QVBoxLayout *body = pageBody(this);
    // The body's last item is taken out and deleted before the row is added, so the row with
    // stretch 1 becomes the body's last item.
    delete body->takeAt(body->count() - 1);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    body->addLayout(row, 1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(buildListArea());
    Splitter1->addWidget(buildPropertyArea());
    Splitter1->setStretchFactor(1, 1);
    // The list starts at ListHeight pixels; stretch factor 1 gives only the property area the
    // extra height when the page grows.
    Splitter1->setSizes({ListHeight, 400});
    connect(Splitter1, &QSplitter::splitterMoved, this, &TFrmPictureText::SplitterMoved);
    // The splitter sets its own width limits from its parts; the column
    // around it keeps the drawing area wide enough for a new canvas.
    auto *left = new QWidget(this);
    left->setFixedWidth(LeftColumnWidth);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(Splitter1);
    row->addWidget(left);

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(buildPalette());
    right->addWidget(buildDrawingArea(), 1);
    row->addLayout(right, 1);

    // What a new canvas shows, until the page is shown or a project loaded.
    fillWindowPage(newWindow());
    // The window row goes in first, and because AddListRow inserts at row 0, every later element
    // row lands above it.
    AddListRow(WindowRowCaption, 0, WindowRowName);
    NoteBook->setCurrentWidget(NoteMain);
    selectAllOnClick(NoteMain_EdtName);
    selectAllOnClick(EdtIco);
}

QWidget *TFrmPictureText::buildListArea()
{
    auto *area = new QWidget(this);
    // Shrinkable below its contents, so the splitter can be dragged too far.
    area->setMinimumHeight(1);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    LblObject = new QLabel(QStringLiteral("Control Tree"), area);
    LblObject->setObjectName(QStringLiteral("LblObject"));
    column->addWidget(LblObject);

    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    auto *tools = new QVBoxLayout;
    tools->setSpacing(1);
    BtnDelete = toolButton(QStringLiteral("BtnDelete"), QStringLiteral("Delete control"),
                           style()->standardIcon(QStyle::SP_TrashIcon), area);
    BtnDown = toolButton(QStringLiteral("BtnDown"), QStringLiteral("Back"), style()->standardIcon(QStyle::SP_ArrowDown),
                         area);
    BtnUp = toolButton(QStringLiteral("BtnUp"), QStringLiteral("Front"), style()->standardIcon(QStyle::SP_ArrowUp),
                       area);
    for (QToolButton *b : {BtnDelete, BtnDown, BtnUp})
        tools->addWidget(b);
    tools->addStretch(1);
    row->addLayout(tools);

    auto *listColumn = new QVBoxLayout;
    listColumn->setSpacing(0);
    PnlControlTitle = new QLabel(QStringLiteral("Select a Control"), area);
    PnlControlTitle->setObjectName(QStringLiteral("PnlControlTitle"));
    PnlControlTitle->setAutoFillBackground(true);
    fillBackground(PnlControlTitle, TitleGrey);
    QPalette white = PnlControlTitle->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    PnlControlTitle->setPalette(white);
    listColumn->addWidget(PnlControlTitle);

    ListViewTitle = new QTreeWidget(area);
    ListViewTitle->setObjectName(QStringLiteral("ListViewTitle"));
    ListViewTitle->setColumnCount(3);
    ListViewTitle->setHeaderHidden(true);
    ListViewTitle->setRootIsDecorated(false);
    ListViewTitle->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewTitle->setIconSize(QSize(16, 16));
    ListViewTitle->setProperty(Share::ListImagesProperty, QVariant::fromValue(art::listImages()));
    ListViewTitle->setColumnWidth(ColCaption, 120);
    ListViewTitle->setColumnWidth(ColMark, 24);
    // The element-name column is hidden; rowName reads it to link a row to its canvas element.
    ListViewTitle->hideColumn(ColName);
    ListViewTitle->setMinimumHeight(0);
    listColumn->addWidget(ListViewTitle, 1);
    row->addLayout(listColumn, 1);
    column->addLayout(row, 1);

    // Code that changes rows itself blocks the tree's signals, so only the author's selections
    // reach ListViewTitleSelect.
    connect(ListViewTitle, &QTreeWidget::itemSelectionChanged, this, &TFrmPictureText::ListViewTitleSelect);
    connect(BtnDelete, &QToolButton::clicked, this, &TFrmPictureText::BtnDeleteClick);
    connect(BtnDown, &QToolButton::clicked, this, &TFrmPictureText::BtnDownClick);
    connect(BtnUp, &QToolButton::clicked, this, &TFrmPictureText::BtnUpClick);
    return area;
}

QWidget *TFrmPictureText::buildPropertyArea()
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    LblProperties = new QLabel(QStringLiteral("Control Property"), area);
    LblProperties->setObjectName(QStringLiteral("LblProperties"));
    column->addWidget(LblProperties);

    NoteBook = new QStackedWidget;
    NoteBook->setObjectName(QStringLiteral("NoteBook"));
    NoteMain = buildWindowPage();
    NoteBook->addWidget(NoteMain);
    // NoteMain is added before the property pages are created, so it is the stack's first page.
    m_pages = new TPropertyPages(*this, NoteBook);
    // The fields narrow to the column instead of scrolling sideways: only the
    // list of properties scrolls.
    NoteBook->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *scroll = new QScrollArea(area);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(NoteBook);
    column->addWidget(scroll, 1);
    return area;
}

QWidget *TFrmPictureText::buildWindowPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("NoteMain"));
    auto *form = new QFormLayout(page);
    form->setContentsMargins(4, 4, 4, 4);
    form->setVerticalSpacing(3);
    NoteMain_EdtWidth = new QSpinBox(page);
    NoteMain_EdtWidth->setObjectName(QStringLiteral("NoteMain_EdtWidth"));
    // The ranges cap a typed width at 1024 and a height at 768.
    NoteMain_EdtWidth->setRange(0, 1024);
    NoteMain_EdtHeight = new QSpinBox(page);
    NoteMain_EdtHeight->setObjectName(QStringLiteral("NoteMain_EdtHeight"));
    NoteMain_EdtHeight->setRange(0, 768);
    NoteMain_ColorBox = new TColorPicker(true, false, page);
    NoteMain_ColorBox->setObjectName(QStringLiteral("NoteMain_ColorBox"));
    // Index 0 "Dialog" shows the frame and index 1 "None" hides it; windowFromPage stores the
    // index as frameStyle.
    NoteMain_ComStyle = dropDown(QStringLiteral("NoteMain_ComStyle"),
                                 {QStringLiteral("Dialog"), QStringLiteral("None")},
                                 0, page);
    NoteMain_EdtName = new QLineEdit(page);
    NoteMain_EdtName->setObjectName(QStringLiteral("NoteMain_EdtName"));
    NoteMain_EdtName->setToolTip(QStringLiteral("Please click the Enter key"));
    // The selected index, not the text, is saved as startPosition, written as a decimal string.
    NoteMain_ComStart = dropDown(QStringLiteral("NoteMain_ComStart"),
                                 {QStringLiteral("Center"), QStringLiteral("LeftTop"), QStringLiteral("RightTop"),
                                  QStringLiteral("LeftBottom"), QStringLiteral("RightBottom")},
                                 0, page);
    NoteMain_ComRadcom =
        dropDown(QStringLiteral("NoteMain_ComRadcom"), {QStringLiteral("True"), QStringLiteral("False")}, 1, page);
    NoteMain_ComAni = dropDown(QStringLiteral("NoteMain_ComAni"),
                               {QStringLiteral("Standard"), QStringLiteral("Rapidness"), QStringLiteral("Slow")}, 0,
                               page);
    auto *icon = new QWidget(page);
    auto *iconRow = new QHBoxLayout(icon);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->setSpacing(2);
    EdtIco = new QLineEdit(icon);
    EdtIco->setObjectName(QStringLiteral("EdtIco"));
    BtnIco = new QToolButton(icon);
    BtnIco->setObjectName(QStringLiteral("BtnIco"));
    BtnIco->setText(QStringLiteral("..."));
    iconRow->addWidget(EdtIco, 1);
    iconRow->addWidget(BtnIco);

    form->addRow(QStringLiteral("Width Pix"), NoteMain_EdtWidth);
    form->addRow(QStringLiteral("Height Pix"), NoteMain_EdtHeight);
    form->addRow(QStringLiteral("Blk Color"), NoteMain_ColorBox);
    form->addRow(QStringLiteral("FormStyle"), NoteMain_ComStyle);
    form->addRow(QStringLiteral("TitleText"), NoteMain_EdtName);
    form->addRow(QStringLiteral("Show Location"), NoteMain_ComStart);
    form->addRow(QStringLiteral("Random Move"), NoteMain_ComRadcom);
    form->addRow(QStringLiteral("Move Velocity"), NoteMain_ComAni);
    form->addRow(QStringLiteral("Icon"), icon);
    connectWindowPage();
    return page;
}

void TFrmPictureText::connectWindowPage()
{
    // Both spin boxes feed one lambda, so a change to either resizes the canvas to the current
    // width and height together; with no canvas it does nothing.
    const auto resizeCanvas = [this] {
        if (m_canvas)
            m_canvas->setClientSize(QSize(NoteMain_EdtWidth->value(), NoteMain_EdtHeight->value()));
    };
    connect(NoteMain_EdtWidth, &QSpinBox::valueChanged, this, resizeCanvas);
    connect(NoteMain_EdtHeight, &QSpinBox::valueChanged, this, resizeCanvas);
    connect(NoteMain_ColorBox, &TColorPicker::colorChanged, this, [this](TColor color) {
        if (m_canvas)
            m_canvas->setContentColor(color);
    });
    // Choosing "None" (index 1) calls ShowFrame(false), which also shows the close-button note.
    connect(NoteMain_ComStyle, &QComboBox::currentIndexChanged, this, [this](int index) { ShowFrame(index == 0); });
    connect(NoteMain_EdtName, &QLineEdit::textChanged, this, [this](const QString &title) {
        if (m_canvas)
            m_canvas->setTitle(title);
    });
    connect(BtnIco, &QToolButton::clicked, this, &TFrmPictureText::BtnIcoClick);
}

QWidget *TFrmPictureText::buildPalette()
{
    auto *palette = new QWidget(this);
    auto *row = new QHBoxLayout(palette);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    ToolGroup = new QButtonGroup(this);
    ToolGroup->setExclusive(true);
    for (const ToolButtonSpec &spec : ToolButtons) {
        // Each button's group id is its Tool value, so checkedId() maps straight back to a Tool.
        // Select uses its own icon; the others use the list image of that id.
        const int id = static_cast<int>(spec.tool);
        const QIcon icon = spec.tool == Tool::Select ? art::selectTool() : art::listImage(id);
        QToolButton *button = toolButton(QLatin1String(spec.name), QLatin1String(spec.hint), icon, palette);
        button->setCheckable(true);
        button->setFixedSize(26, 26);
        ToolGroup->addButton(button, id);
        row->addWidget(button);
    }
    row->addStretch(1);
    ToolGroup->button(static_cast<int>(Tool::Select))->setChecked(true);
    return palette;
}

QWidget *TFrmPictureText::buildDrawingArea()
{
    ScrollBoxArea = new QScrollArea(this);
    ScrollBoxArea->setObjectName(QStringLiteral("ScrollBoxArea"));
    ScrollBoxArea->setFrameShape(QFrame::StyledPanel);
    ScrollBoxArea->setFrameShadow(QFrame::Sunken);
    // widgetResizable lets ScrollBoxBlk fill the viewport. The minimum size set by fitDrawingArea
    // makes it larger than the viewport, and so scrollable, when the canvas extends past it.
    ScrollBoxArea->setWidgetResizable(true);
    ScrollBoxBlk = new QWidget;
    ScrollBoxBlk->setObjectName(QStringLiteral("ScrollBoxBlk"));
    fillBackground(ScrollBoxBlk, GreyArea);
    ScrollBoxArea->setWidget(ScrollBoxBlk);
    // The filter sees children as they are added, so a canvas placed in this area later is tracked
    // for size and position.
    ScrollBoxBlk->installEventFilter(this);
    return ScrollBoxArea;
}

// --- The canvas and the working description -----------------------------------------------

void TFrmPictureText::setCanvas(CanvasSide *canvas)
{
    // Only stores the pointer. Every use of m_canvas in this page checks it for null, so the page
    // works on its fields alone until a canvas is set.
    m_canvas = canvas;
}

void TFrmPictureText::descriptionChanged()
{
    // Marks the project modified through the host page, if the page has one.
    if (PageHost *h = host())
        h->markModified();
}

void TFrmPictureText::LoadFromProject(const project::ProjectDocument &doc)
{
    // Both the working copy and the erased names start empty, so deletions made under a previous
    // project are not replayed into the next one.
    m_work = ini::IniFile();
    m_erased.clear();
    for (const QString &name : doc.sectionNames())
        if (isDescriptionSection(name))
            copySection(doc, m_work, name);
    // The canvas is loaded from the working copy, not from doc; if no "PnlMain" section was
    // copied, nothing changes.
    LoadDescription(m_work);
}

void TFrmPictureText::LoadDescription(const QString &path)
{
    // Reads the file into a temporary project document and loads through LoadFromProject, which
    // copies what it needs into m_work.
    LoadFromProject(project::ProjectDocument(path));
}

void TFrmPictureText::WriteToProject(project::ProjectDocument &doc)
{
    // Erased sections are removed before the working sections are copied. An element deleted and
    // then recreated under the same name therefore ends up in doc with its new section.
    for (const QString &name : std::as_const(m_erased))
        doc.eraseSection(name);
    // Only element sections come from m_work; SaveDescription writes the index and the window
    // afresh from the list and the window page.
    for (const QString &name : m_work.sectionNames())
        if (description::kindFromElementName(name))
            copySection(m_work, doc, name);
    SaveDescription(doc);
}

description::WindowDescription TFrmPictureText::windowFromPage() const
{
    description::WindowDescription w;
    w.width = NoteMain_EdtWidth->value();
    w.height = NoteMain_EdtHeight->value();
    w.color = NoteMain_ColorBox->Color();
    w.frameStyle = NoteMain_ComStyle->currentIndex();
    // The title is trimmed, so leading or trailing spaces typed in the field are not saved.
    w.title = NoteMain_EdtName->text().trimmed();
    w.startPosition = QString::number(NoteMain_ComStart->currentIndex());
    w.randomMove = NoteMain_ComRadcom->currentIndex();
    w.speed = NoteMain_ComAni->currentIndex();
    w.iconPath = EdtIco->text();
    return w;
}

void TFrmPictureText::SaveDescription(ini::IniFile &doc) const
{
    // The list runs from the front-most element down; the index from the
    // bottom-most up.
    QList<description::IndexEntry> entries;
    // Rows run from windowRow()-1 down to 0. With rows [C, B, A, Background], the index lists A,
    // B, C, the bottom-most element first.
    for (int row = windowRow() - 1; row >= 0; --row) {
        const QString name = rowName(row);
        entries.append({description::itemClassOfName(name), name, ListViewTitle->topLevelItem(row)->text(ColCaption)});
    }
    description::writeIndex(doc, entries);
    description::writeWindow(doc, windowFromPage());
}

void TFrmPictureText::fillWindowPage(const description::WindowDescription &w)
{
    setSpin(NoteMain_EdtWidth, w.width);
    setSpin(NoteMain_EdtHeight, w.height);
    {
        const QSignalBlocker block(NoteMain_ColorBox);
        NoteMain_ColorBox->setColor(w.color);
    }
    // With signals blocked, a frameStyle of 1 selects "None" without triggering ShowFrame(false)
    // and its note; applyWindow handles the frame afterwards.
    setEntry(NoteMain_ComStyle, w.frameStyle);
    {
        const QSignalBlocker block(NoteMain_EdtName);
        NoteMain_EdtName->setText(w.title);
    }
    // startPosition is the decimal string written by windowFromPage, turned back into the box's
    // index.
    setEntry(NoteMain_ComStart, ini::toInt(w.startPosition, 0));
    setEntry(NoteMain_ComRadcom, w.randomMove);
    setEntry(NoteMain_ComAni, w.speed);
    EdtIco->setText(w.iconPath);
}

void TFrmPictureText::applyWindow(const description::WindowDescription &w)
{
    if (!m_canvas)
        return;
    m_canvas->setClientSize(QSize(w.width, w.height));
    m_canvas->setContentColor(w.color);
    // A shown frame goes straight to the canvas; a hidden one goes through the page's ShowFrame,
    // which also shows the close-button note.
    if (w.showsFrame())
        m_canvas->ShowFrame(true);
    else
        ShowFrame(false);
    m_canvas->setTitle(w.title);
    if (!w.iconPath.isEmpty())
        m_canvas->setTitleIcon(w.iconPath);
}

void TFrmPictureText::LoadDescription(const ini::IniFile &doc)
{
    if (!doc.hasSection(description::section::PnlMain))
        return;
    // The canvas elements and the list's element rows are cleared first, so the description
    // replaces them; the window row stays.
    if (m_canvas)
        m_canvas->clearElements();
    removeElementRows();
    const description::Description d = description::readDescription(doc, description::Reader::Designer);
    // A width or height the section lacks would otherwise show as 1 and be
    // saved so; the window's own size is the sensible stand-in.
    fillWindowPage(d.window);
    applyWindow(d.window);
    if (!m_canvas)
        return;
    for (const description::Element &element : d.elements)
        m_canvas->LoadElement(element);
    // The window page is brought forward after loading, whichever element page was showing before.
    NoteBook->setCurrentWidget(NoteMain);
}

void TFrmPictureText::ShowFrame(bool visible)
{
    if (m_canvas)
        m_canvas->ShowFrame(visible);
    // Only hiding shows the note, and it appears even when there is no canvas.
    if (!visible)
        Share::ShowMsg(3, FrameNote);
}

void TFrmPictureText::showFrameStyleNone()
{
    // Sets the box to "None" with signals blocked; the frame itself is not touched here.
    setEntry(NoteMain_ComStyle, 1);
}

void TFrmPictureText::sendCurrentToBack()
{
    // This is at least as many presses as any element needs to reach the last element row; a press
    // beyond that only disables Back.
    const int presses = ListViewTitle->topLevelItemCount() - 1;
    for (int i = 0; i < presses; ++i)
        BtnDownClick();
}

void TFrmPictureText::showEvent(QShowEvent *event)
{
    TProjectPage::showEvent(event);
    if (!m_canvas)
        return;
    // On each show, the fields are refreshed from the canvas with signals blocked, so the canvas
    // is not resized, renamed or recoloured by its own values.
    const QSize size = m_canvas->clientSize();
    setSpin(NoteMain_EdtWidth, size.width());
    setSpin(NoteMain_EdtHeight, size.height());
    {
        const QSignalBlocker block(NoteMain_EdtName);
        NoteMain_EdtName->setText(m_canvas->title());
    }
    const QSignalBlocker block(NoteMain_ColorBox);
    NoteMain_ColorBox->setColor(m_canvas->contentColor());
}

bool TFrmPictureText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBoxBlk && event->type() == QEvent::ChildAdded) {
        // A widget added to the grey area gets this page as its filter, so its own geometry events
        // reach the branch below.
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    } else if (watched != ScrollBoxBlk && qobject_cast<QWidget *>(watched)
               && static_cast<QWidget *>(watched)->parentWidget() == ScrollBoxBlk) {
        const QEvent::Type t = event->type();
        // Any size, position or visibility change of a child refits the grey area; every event
        // still goes on to the base filter.
        if (t == QEvent::Resize || t == QEvent::Move || t == QEvent::Show || t == QEvent::Hide)
            fitDrawingArea();
    }
    return TProjectPage::eventFilter(watched, event);
}

void TFrmPictureText::fitDrawingArea()
{
    // childrenRect covers the visible children. A canvas at (10, 10) sized 400 x 300 has right 409
    // and bottom 309, so the minimum becomes 410 x 310; with no visible child, the minimum falls
    // to 0 x 0.
    const QRect used = ScrollBoxBlk->childrenRect();
    ScrollBoxBlk->setMinimumSize(std::max(0, used.right() + 1), std::max(0, used.bottom() + 1));
}

// --- Element list ----------------------------------------------------------------------------

int TFrmPictureText::windowRow() const
{
    // The window row is the last row, so its index equals the number of element rows; an empty
    // list gives -1.
    return ListViewTitle->topLevelItemCount() - 1;
}

QString TFrmPictureText::rowName(int row) const
{
    const QTreeWidgetItem *item = ListViewTitle->topLevelItem(row);
    return item ? item->text(ColName) : QString();
}

int TFrmPictureText::rowImage(int row) const
{
    const QTreeWidgetItem *item = ListViewTitle->topLevelItem(row);
    // The image index is read from the caption column's UserRole data; a missing row gives -1.
    return item ? item->data(ColCaption, Qt::UserRole).toInt() : -1;
}

int TFrmPictureText::markedRow() const
{
    for (int row = 0; row < ListViewTitle->topLevelItemCount(); ++row)
        if (ListViewTitle->topLevelItem(row)->text(ColMark) == QLatin1String("Y"))
            return row;
    return -1;
}

void TFrmPictureText::removeElementRows()
{
    // Deletes from the top until one row is left, which keeps the bottom row, the window row.
    while (ListViewTitle->topLevelItemCount() > 1)
        delete ListViewTitle->takeTopLevelItem(0);
}

void TFrmPictureText::AddListRow(const QString &caption, int listImage, const QString &name)
{
    // The mark column starts empty. The row goes in at the top with signals blocked, so inserting
    // it does not count as a selection.
    auto *item = new QTreeWidgetItem(QStringList{caption, QString(), name});
    const QSignalBlocker block(ListViewTitle);
    ListViewTitle->insertTopLevelItem(0, item);
    Share::SetListItemImage(ListViewTitle, 0, listImage);
}

void TFrmPictureText::MarkListRow(const QString &name)
{
    for (int row = 0; row < ListViewTitle->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = ListViewTitle->topLevelItem(row);
        // Every row is rewritten: rows with the given name get "Y" and all others lose it, so an
        // unknown name clears every mark.
        item->setText(ColMark, item->text(ColName) == name ? QStringLiteral("Y") : QString());
    }
}

void TFrmPictureText::DeleteListRow(const QString &name)
{
    // Only the first row with that name is removed.
    for (int row = 0; row < ListViewTitle->topLevelItemCount(); ++row)
        if (rowName(row) == name) {
            const QSignalBlocker block(ListViewTitle);
            delete ListViewTitle->takeTopLevelItem(row);
            return;
        }
}

void TFrmPictureText::selectRow(int row)
{
    // Signals are blocked, so ListViewTitleSelect does not run and the marks are not rewritten by
    // this selection.
    const QSignalBlocker block(ListViewTitle);
    ListViewTitle->setCurrentItem(ListViewTitle->topLevelItem(row));
}

void TFrmPictureText::swapRows(int upper, int lower)
{
    // The images are passed along because they live in each item's data, not in its text.
    Share::SwapListItems(ListViewTitle, upper, lower, rowImage(upper), rowImage(lower));
}

void TFrmPictureText::ListViewTitleSelect()
{
    QTreeWidgetItem *item = ListViewTitle->currentItem();
    // Runs only for a current item that is also selected; a cleared selection changes nothing.
    if (!item || !item->isSelected())
        return;
    // Both move buttons are enabled again; BtnUpClick and BtnDownClick disable one when the marked
    // row cannot move further.
    BtnUp->setEnabled(true);
    BtnDown->setEnabled(true);
    const int row = ListViewTitle->indexOfTopLevelItem(item);
    MarkListRow(rowName(row));
    if (m_canvas)
        m_canvas->SelectByName(rowName(row), rowImage(row));
}

void TFrmPictureText::BtnDeleteClick()
{
    // Only element rows are checked, so a marked window row deletes nothing. The canvas deletes
    // its current element rather than the row by name.
    for (int row = 0; row < windowRow(); ++row)
        if (ListViewTitle->topLevelItem(row)->text(ColMark) == QLatin1String("Y")) {
            if (m_canvas)
                m_canvas->DeleteCurrent();
            return;
        }
}

void TFrmPictureText::BtnUpClick()
{
    const int marked = markedRow();
    if (marked < 0)
        return;
    // Row 0 is already front-most and the window row cannot move, so both cases only disable
    // Front.
    if (marked == 0 || marked == windowRow()) {
        BtnUp->setEnabled(false);
        BtnDown->setEnabled(true);
        return;
    }
    BtnUp->setEnabled(true);
    // The marked row moves up one place, and the element now in that row is brought to the front
    // on the canvas.
    swapRows(marked - 1, marked);
    selectRow(marked - 1);
    if (m_canvas)
        if (QWidget *element = m_canvas->elementByName(rowName(marked - 1)))
            m_canvas->bringToFront(element);
}

void TFrmPictureText::BtnDownClick()
{
    const int marked = markedRow();
    if (marked < 0)
        return;
    // The last element row is windowRow()-1; a marked row there, or the window row itself, only
    // disables Back.
    if (marked >= windowRow() - 1) {
        BtnUp->setEnabled(true);
        BtnDown->setEnabled(false);
        return;
    }
    BtnUp->setEnabled(true);
    // The name is taken before the swap, because afterwards row marked+1 holds the marked element;
    // the risen element is the one brought to the front.
    const QString risen = rowName(marked + 1);
    swapRows(marked, marked + 1);
    selectRow(marked + 1);
    if (m_canvas)
        if (QWidget *element = m_canvas->elementByName(risen))
            m_canvas->bringToFront(element);
}

void TFrmPictureText::SplitterMoved()
{
    const QList<int> sizes = Splitter1->sizes();
    // A list part dragged below ListMinimum snaps back to ListHeight, and the property part takes
    // the rest: sizes {30, 500} become {120, 410}.
    if (sizes.size() == 2 && sizes.at(0) < ListMinimum)
        Splitter1->setSizes({ListHeight, sizes.at(0) + sizes.at(1) - ListHeight});
}

void TFrmPictureText::BtnIcoClick()
{
    const QString path =
        openFileDialog(this, Share::GetAppPath() + QStringLiteral("Stuff/ICONS/"), QStringLiteral("All(*.ico)|*.ico"));
    // An empty path leaves the field and the title icon as they were.
    if (path.isEmpty())
        return;
    EdtIco->setText(path);
    if (m_canvas)
        m_canvas->setTitleIcon(path);
}

// --- InspectorSide ---------------------------------------------------------------------------

Tool TFrmPictureText::activeTool() const
{
    const int id = ToolGroup->checkedId();
    // checkedId() is -1 when no button is checked, which is read as Select.
    return id < 0 ? Tool::Select : static_cast<Tool>(id);
}

void TFrmPictureText::pressTool(Tool tool)
{
    // A tool with no button leaves the palette as it was.
    if (QAbstractButton *button = ToolGroup->button(static_cast<int>(tool)))
        button->setChecked(true);
}

void TFrmPictureText::ShowPage(const QString &kindName)
{
    if (kindName == QLatin1String("Select")) {
        NoteBook->setCurrentWidget(NoteMain);
        return;
    }
    QWidget *element = m_canvas ? m_canvas->currentElement() : nullptr;
    // The kind comes from kindName with '_' appended. An unknown kind, or no current element,
    // leaves the stack on its present page.
    const std::optional<ElementKind> kind = description::kindFromElementName(kindName + u'_');
    if (!element || !kind)
        return;
    NoteBook->setCurrentWidget(m_pages->page(*kind));
    // The page is shown first, then its fields are read for the element named by its object name.
    m_pages->ReadProps(*kind, element->objectName());
}

void TFrmPictureText::StoreElement(QWidget *element, const QString &caption)
{
    m_pages->Store(element, caption);
}

QString TFrmPictureText::nameFieldText(ElementKind kind) const
{
    return m_pages->nameFieldText(kind);
}

void TFrmPictureText::canvasResized(int clientWidth, int clientHeight)
{
    // Written with signals blocked, so the canvas's new size does not come back to it as a resize.
    setSpin(NoteMain_EdtWidth, clientWidth);
    setSpin(NoteMain_EdtHeight, clientHeight);
}

void TFrmPictureText::eraseElementSection(const QString &name)
{
    m_work.eraseSection(name);
    // The name is remembered so the next WriteToProject also removes the section from the project
    // document.
    m_erased.insert(name);
    descriptionChanged();
}

QImage TFrmPictureText::builtInPicture(ElementKind kind) const
{
    if (kind == ElementKind::SkinPic)
        return art::builtInFormPicture();
    if (kind == ElementKind::Picture)
        return art::builtInPicture();
    // Other kinds have no built-in picture and get a null image.
    return QImage();
}

} // namespace maker
