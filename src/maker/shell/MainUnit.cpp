/*
 * Builds and drives the frameless main window: title bar, menus, toolbar, a left column of page
 * buttons, a dock area and a bottom bar with a progress gauge and Next/Close. A session object
 * holds the open document. The seven page forms are created on demand by createPages, docked into
 * PnlDock, and deleted together by CloseAll; HasProject is true exactly while the General page
 * exists. Commands that replace or leave a project run ConfirmSaveChanges first. Navigation flows
 * through SelectPage and EnterPage, which also start and stop previews and show the canvas.
 */
#include "MainUnit.h"

#include "Artwork.h"
#include "BuildSettings.h"
#include "ControlUnit.h"
#include "ErrorHandler.h"
#include "FileDialogs.h"
#include "GeneralUnit.h"
#include "Messages.h"
#include "PictureTextUnit.h"
#include "ProgramStarter.h"
#include "ProjectDocument.h"
#include "ProjectFolder.h"
#include "RecentProjects.h"
#include "Share.h"
#include "ShareWidgets.h"
#include "ShowUnit.h"
#include "TitleBar.h"
#include "UnitBuilder.h"
#include "UnitInstall.h"
#include "UnitMedia.h"
#include "UnitOption.h"
#include "UnitPreviewWindow.h"
#include "UnitSystemSaver.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace maker {

namespace {

// These use the pipe-separated "description|pattern" form that toQtFilter converts.
const QString OpenFilter = QStringLiteral("kzt ScreenSaver(*.qvp)|*.qvp");
const QString SaveFilter = QStringLiteral("Quorvex Screen Saver(.qvp)|*.qvp");

// Lets the window repaint (the gauge) while pages are made. Input waits:
// a click on Close or a page button half-way through would reach pages that
// do not all exist yet.
void pumpPaintEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// XScreenSaver's settings program, or empty when neither name is installed.
QString ScreenSaverSettingsProgram()
{
    // Names are tried in this order, and the first one found on the search path wins.
    for (const char *name : {"xscreensaver-settings", "xscreensaver-demo"})
        if (const QString found = QStandardPaths::findExecutable(QLatin1String(name)); !found.isEmpty())
            return found;
    return {};
}

// Both tables are indexed by page number from 1 to PageCount. Slot 0 is unused, and their eight
// entries fix PageCount at 7.
const char *PageButtonNames[TFrmMain::PageCount + 1] = {
    nullptr, "LblInformation", "LblMedia", "LblOptions", "LblPreWindow", "LblSetWindow", "LblOutput", "LblFinish"};
const char *PageCaptions[TFrmMain::PageCount + 1] = {nullptr,          "Information",    "Load Flash",
                                                      "Set Options",   "Preview Window", "Settings Window",
                                                      "Installer Settings", "Build Output"};

} // namespace

// The window is frameless, so TTitleBar and its buttons take over dragging, minimising and
// closing.
TFrmMain::TFrmMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Glimmora"));
    setWindowIcon(artwork::appWindowIcon());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // No project is open yet, so error reports carry no project path until setProjectPath sets
    // one.
    SetErrorProjectPath(QString());
    Share::RegisterFileType(QStringLiteral(".qvp"), QStringLiteral("QVPProject"), build::ProductName, 1,
                            QCoreApplication::applicationFilePath());

    setFixedSize(ClientWidth, ClientHeight);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Each create step appends its widget to the root layout through layout(), so the call order
    // below is the top-to-bottom order on screen.
    createTitleBar();
    createMenus();
    createToolBar();
    createBody();
    createBottomBar();

    // On a screen exactly 600 pixels high the window is pinned to the top-left corner; any other
    // height centres it on the primary screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        if (area.height() == 600)
            move(0, 0);
        else
            move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    }

    // Program files are seeded before the project folder is worked out and the recent list is
    // read.
    SeedProgramFiles();
    // The folder name is appended directly to the documents path. An empty documents path leaves
    // the project folder empty.
    m_projectFolder = Share::GetMyDocumentsPath().isEmpty()
        ? QString()
        : Share::GetMyDocumentsPath() + QStringLiteral("QVP Project/");
    CustomizeProjectFolder(m_projectFolder);
    RebuildRecentMenu();
    LblTitle->setText(build::ProductName);
}

TFrmMain::~TFrmMain() = default;

// --- Building the window --------------------------------------------------------

void TFrmMain::createTitleBar()
{
    TitleBar = new TTitleBar(this);
    TitleBar->setFixedHeight(28);
    auto *row = new QHBoxLayout(TitleBar);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(4);
    auto titleButton = [&](const char *name, const QString &art, const QString &tip) {
        auto *button = new QToolButton(TitleBar);
        button->setObjectName(QLatin1String(name));
        button->setIcon(artwork::titleButtonIcon(art));
        button->setIconSize(QSize(22, 18));
        button->setAutoRaise(true);
        button->setToolTip(tip);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0;background:transparent;}"));
        return button;
    };
    Ttl_BtnAbout = titleButton("Ttl_BtnAbout", QStringLiteral("about"), QStringLiteral("About"));
    row->addWidget(Ttl_BtnAbout);
    LblTitle = new QLabel(TitleBar);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold; background: transparent;"));
    // Presses on the title text drag the window like the bar itself.
    LblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(LblTitle, 1);
    Ttl_BtnHelp = titleButton("Ttl_BtnHelp", QStringLiteral("help"), QStringLiteral("Help"));
    Ttl_BtnMin = titleButton("Ttl_BtnMin", QStringLiteral("min"), QStringLiteral("Minimize"));
    Ttl_BtnExit = titleButton("Ttl_BtnExit", QStringLiteral("exit"), QStringLiteral("Exit"));
    row->addWidget(Ttl_BtnHelp);
    row->addWidget(Ttl_BtnMin);
    row->addWidget(Ttl_BtnExit);
    connect(Ttl_BtnAbout, &QToolButton::clicked, this, &TFrmMain::AboutClick);
    connect(Ttl_BtnHelp, &QToolButton::clicked, this, &TFrmMain::HelpClick);
    connect(Ttl_BtnMin, &QToolButton::clicked, this, [this] { showMinimized(); });
    connect(Ttl_BtnExit, &QToolButton::clicked, this, [this] { Exit(); });
    layout()->addWidget(TitleBar);
}

void TFrmMain::createMenus()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->setNativeMenuBar(false);
    MainMenu->setFixedHeight(24);
    MainMenu->setStyleSheet(QStringLiteral(
        "QMenuBar{background:#eceaf6;border-bottom:1px solid #c8c4e0;}"
        "QMenuBar::item{padding:3px 8px;background:transparent;}"
        "QMenuBar::item:selected{background:#6d4ac4;color:white;border-radius:3px;}"));
    // handler may be a lambda or a TFrmMain member pointer; connect accepts both with this as the
    // receiver context.
    auto item = [this](QMenu *menu, const char *name, const QString &caption, auto handler) {
        auto *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    ProjectMenu = MainMenu->addMenu(QStringLiteral(" &Project"));
    New1 = item(ProjectMenu, "New1", QStringLiteral("&New Project"), [this] { New(); });
    Open1 = item(ProjectMenu, "Open1", QStringLiteral("&Open Project"), [this] { Open(); });
    Repont1 = ProjectMenu->addMenu(QStringLiteral("&Repent"));
    Repont1->setObjectName(QStringLiteral("Repont1"));
    Repont1->setToolTipsVisible(true);
    // One connection on the submenu serves every recent entry, since the entries are rebuilt by
    // RebuildRecentMenu.
    connect(Repont1, &QMenu::triggered, this, &TFrmMain::RecentItemClick);
    ProjectMenu->addSeparator();
    Save1 = item(ProjectMenu, "Save1", QStringLiteral("&Save Project"), [this] { Save(); });
    MenuSaveas = item(ProjectMenu, "MenuSaveas", QStringLiteral("Save Project as ..."), [this] { SaveAs(); });
    MemuClose = item(ProjectMenu, "MemuClose", QStringLiteral("Close All"), [this] { CloseAll(); });
    MemuClose->setVisible(false);
    ProjectMenu->addSeparator();
    Exit1 = item(ProjectMenu, "Exit1", QStringLiteral("E&xit"), [this] { Exit(); });

    QMenu *tool = MainMenu->addMenu(QStringLiteral(" &Tool "));
    tool->setToolTipsVisible(true);
    // The desktop's screen-saver settings are XScreenSaver's settings program;
    // without it the item stays greyed and says what it needs.
    MenuDisplay = item(tool, "MenuDisplay", QStringLiteral("Display Properties"), [this] {
        const QString program = ScreenSaverSettingsProgram();
        if (!program.isEmpty())
            platform::startDetached(program);
    });
    // The lookup is repeated at click time, so the action still does nothing if the program
    // disappears after start-up.
    if (ScreenSaverSettingsProgram().isEmpty()) {
        MenuDisplay->setEnabled(false);
        MenuDisplay->setToolTip(QStringLiteral("Needs XScreenSaver's settings program (xscreensaver-settings)"));
    }
    SystemScreenSaverProperties1 =
        item(tool, "SystemScreenSaverProperties1", QStringLiteral("System Screen Saver Manage"), [this] {
            TFrmSystemSaver manager(this);
            manager.exec();
        });
    SystemScreenSaverProperties1->setToolTip(QStringLiteral("Preview or delete the installed screen savers"));
    MyScreenSaverDocument1 = item(tool, "MyScreenSaverDocument1", QStringLiteral("Screen Saver Librarian"),
                                  [this] { Share::ShellOpen(this, m_projectFolder); });
    MyScreenSaverDocument1->setToolTip(QStringLiteral("Open the folder of projects and built screen savers"));

    QMenu *build = MainMenu->addMenu(QStringLiteral(" &Build "));
    MenuTest = item(build, "MenuTest", QStringLiteral("&Test Screen Saver Full Screen"), &TFrmMain::FullScreenTest);
    PreviewSettingsDialogsBox1 = item(build, "PreviewSettingsDialogsBox1",
                                      QStringLiteral("&Preview Settings Dialogs Box... "), &TFrmMain::SettingsTest);
    build->addSeparator();
    BuildaprojectScreenSaver1 = item(build, "BuildaprojectScreenSaver1", QStringLiteral("Build a Project Screen Saver"),
                                     &TFrmMain::ProjectBuild);
    BuildaScreenSaverFileSRC1 = item(build, "BuildaScreenSaverFileSRC1",
                                     QStringLiteral("&Build a Standard Screen Saver File (SRC)"),
                                     &TFrmMain::StandardBuild);
    MenuInstall = item(build, "MenuInstall", QStringLiteral("Build an &Installable Screen Saver File (EXE)"),
                       &TFrmMain::InstallerBuild);

    QMenu *help = MainMenu->addMenu(QStringLiteral(" &Help "));
    Help = item(help, "Help", QStringLiteral("Help"), &TFrmMain::HelpClick);
    // F1 works wherever the focus is in the window, with the menu closed.
    Help->setShortcut(QKeySequence::HelpContents);
    addAction(Help);
    help->addSeparator();
    MainHttp = item(help, "MainHttp", QStringLiteral("WebHome"), &TFrmMain::HomePageClick);
    help->addSeparator();
    MyMail = item(help, "MyMail", QStringLiteral("Send Email to author"), &TFrmMain::MailClick);
    UpdateSoft = item(help, "UpdateSoft", QStringLiteral("Check new version"), &TFrmMain::HomePageClick);
    help->addSeparator();
    About = item(help, "About", QStringLiteral("&About"), &TFrmMain::AboutClick);

    layout()->addWidget(MainMenu);
}

void TFrmMain::createToolBar()
{
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setIconSize(QSize(24, 24));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar2->setMovable(false);
    ToolBar2->setFixedHeight(36);
    ToolBar2->setStyleSheet(QStringLiteral(
        "QToolBar{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #fbfaff,stop:1 #e3e1f0);"
        "border:none;border-bottom:1px solid #c8c4e0;spacing:2px;padding:1px 4px;}"
        "QToolButton{padding:2px 6px;border-radius:4px;color:#1b1f4b;}"
        "QToolButton:hover{background:#dcd5f5;}"));
    // Buttons with an empty caption, such as Save and Open, are switched to icon-only so no empty
    // text slot is drawn beside the icon.
    auto button = [this](const char *name, const QString &art, const QString &caption, const QString &hint,
                         auto handler) {
        auto *action = ToolBar2->addAction(artwork::toolIcon(art), caption);
        action->setObjectName(QLatin1String(name));
        action->setIconText(caption);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        connect(action, &QAction::triggered, this, handler);
        if (caption.isEmpty())
            if (auto *tb = qobject_cast<QToolButton *>(ToolBar2->widgetForAction(action)))
                tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return action;
    };
    BtnNew = button("BtnNew", QStringLiteral("new"), QStringLiteral("&New"), QStringLiteral("Create a new project"),
                    [this] { New(); });
    BtnSave = button("BtnSave", QStringLiteral("save"), QString(), QStringLiteral("Save project..."),
                     [this] { Save(); });
    BtnOpen = button("BtnOpen", QStringLiteral("open"), QString(), QStringLiteral("Open a exists project"),
                     [this] { Open(); });
    ToolBar2->addSeparator();
    BtnPreview = button("BtnPreview", QStringLiteral("preview"), QStringLiteral("Preview setting"),
                        QStringLiteral("Preview settings window..."), &TFrmMain::SettingsTest);
    BtnFullPre = button("BtnFullPre", QStringLiteral("fullscreen"), QStringLiteral("Full Screen Preview"),
                        QStringLiteral("Preview full screen saver"), &TFrmMain::FullScreenTest);
    ToolBar2->addSeparator();
    BtnBuilder = button("BtnBuilder", QStringLiteral("build"), QStringLiteral("Build ScreenSaver"),
                        QStringLiteral("Create a new Local Screen Saver file for existing media files."),
                        &TFrmMain::ProjectBuild);
    BtnInstall = button("BtnInstall", QStringLiteral("install"), QStringLiteral("&Install(.exe)"),
                        QStringLiteral("Create a new installable Screen Saver in an installable package(.EXE)"),
                        &TFrmMain::InstallerBuild);
    layout()->addWidget(ToolBar2);
}

void TFrmMain::createBody()
{
    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    PnlLeftBlk = new QWidget(body);
    PnlLeftBlk->setObjectName(QStringLiteral("PnlLeftBlk"));
    PnlLeftBlk->setFixedWidth(173);
    auto *picture = new QLabel(PnlLeftBlk);
    picture->setObjectName(QStringLiteral("ImgLeft"));
    picture->setGeometry(0, 0, 173, 560);
    picture->setPixmap(artwork::leftColumn(QSize(173, 560)));
    PnlLeftBlk->setStyleSheet(QStringLiteral(
        "QToolButton{border:none;border-radius:6px;padding:4px 10px;text-align:left;color:#2c2f55;"
        "font-size:13px;background:transparent;}"
        "QToolButton:hover{background:#efedfa;}"
        "QToolButton:checked{background:#e4defa;color:#3a2f8f;}"
        "QToolButton:disabled{color:#9a9cb0;}"));

    // Button ids equal page numbers, and PageButton is filled from index 1 to match.
    PageButtons = new QButtonGroup(this);
    PageButtons->setExclusive(true);
    for (int page = 1; page <= PageCount; ++page) {
        auto *button = new QToolButton(PnlLeftBlk);
        button->setObjectName(QLatin1String(PageButtonNames[page]));
        button->setText(QLatin1String(PageCaptions[page]));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Page p's button sits at y = 96 + (p - 1) * 40. For example, page 3 is at 176, and
        // SelectPage's arrow formula p * 40 + 60 puts the arrow at 180, just inside it.
        button->setGeometry(24, 96 + (page - 1) * 40, 140, 30);
        button->setCursor(Qt::PointingHandCursor);
        if (page == PageCount) {
            QFont bold = button->font();
            bold.setBold(true);
            button->setFont(bold);
        }
        PageButtons->addButton(button, page);
        PageButton[page] = button;
        connect(button, &QToolButton::clicked, this, [this, page] { EnterPage(page); });
    }
    ImgArrow = new QLabel(PnlLeftBlk);
    ImgArrow->setObjectName(QStringLiteral("ImgArrow"));
    ImgArrow->setPixmap(artwork::pageArrow());
    // This is the page-1 position of SelectPage's formula: 1 * 40 + 60 = 100.
    ImgArrow->setGeometry(6, 1 * 40 + 60, 14, 22);
    row->addWidget(PnlLeftBlk);

    PnlDock = new TDockPanel(body);
    row->addWidget(PnlDock, 1);
    static_cast<QVBoxLayout *>(layout())->addWidget(body, 1);
}

void TFrmMain::createBottomBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("PnlBottom"));
    bar->setFixedHeight(42);
    bar->setStyleSheet(QStringLiteral(
        "#PnlBottom{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #2a2566,stop:1 #15173a);}"
        "QPushButton{min-width:84px;padding:5px 12px;border-radius:5px;color:white;font-weight:bold;"
        "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #8a68dc,stop:1 #5a3bb0);border:1px solid #2b1f6a;}"
        "QPushButton:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #9c7ce8,stop:1 #6a4bc0);}"
        "QPushButton:disabled{background:#4a4870;color:#9a98b8;}"
        "QProgressBar{border:1px solid #6d4ac4;border-radius:4px;background:#1b1f4b;color:white;"
        "text-align:center;height:14px;}"
        "QProgressBar::chunk{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #1f9ea8,stop:1 #ffb43a);"
        "border-radius:3px;}"));
    auto *row = new QHBoxLayout(bar);
    // The 186-pixel left margin starts the gauge to the right of the 173-pixel left column.
    row->setContentsMargins(186, 6, 12, 6);
    Gauge1 = new QProgressBar(bar);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setFixedWidth(300);
    Gauge1->hide();
    row->addWidget(Gauge1);
    row->addStretch(1);
    BtnNext = new QPushButton(QStringLiteral("&Next"), bar);
    BtnNext->setObjectName(QStringLiteral("BtnNext"));
    BtnClose = new QPushButton(QStringLiteral("&Close"), bar);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    row->addWidget(BtnNext);
    row->addWidget(BtnClose);
    connect(BtnNext, &QPushButton::clicked, this, &TFrmMain::BtnNextClick);
    connect(BtnClose, &QPushButton::clicked, this, [this] { Exit(); });
    layout()->addWidget(bar);
}

// --- Start ----------------------------------------------------------------------

void TFrmMain::FormShow(const QStringList &arguments, bool splash)
{
    if (splash) {
        TFrmShow show(this);
        show.exec();
    }
    // Only a single argument is taken as a project path and made absolute. Zero or several
    // arguments start a new project instead.
    const QString named = arguments.size() == 1 ? QFileInfo(arguments.first()).absoluteFilePath() : QString();
    if (!named.isEmpty())
        setProjectPath(named);
    // Opening or creating the project waits 100 ms on the event loop, so FormShow returns before
    // any page is built.
    QTimer::singleShot(100, this, [this, named] {
        if (!named.isEmpty())
            OpenProject(named);
        else
            New();
    });
}

// --- Project state ---------------------------------------------------------------

bool TFrmMain::HasProject() const { return m_frmGeneral != nullptr; }

void TFrmMain::setProjectPath(const QString &path) { SetErrorProjectPath(path); }

bool TFrmMain::TestRequested(TestRun run) const
{
    // A conditional on two lvalues of the same type is itself an lvalue, so the same selection is
    // assigned through directly in SetTestRequested.
    return run == TestRun::FullScreen ? m_wantFullScreenTest : m_wantSettingsTest;
}

void TFrmMain::SetTestRequested(TestRun run, bool requested)
{
    (run == TestRun::FullScreen ? m_wantFullScreenTest : m_wantSettingsTest) = requested;
}

void TFrmMain::setTitleFor(const QString &path)
{
    LblTitle->setText(build::ProductName + QStringLiteral(" - ") + projectDisplayName(path));
}

void TFrmMain::showGauge(int maximum)
{
    // The gauge is repainted at once because page creation runs before control returns to the
    // event loop.
    Gauge1->setRange(0, maximum);
    Gauge1->setValue(0);
    Gauge1->show();
    repaint();
}

void TFrmMain::stepGauge(int value)
{
    // The value is clamped into the gauge's range, and only paint events are then processed so the
    // step becomes visible.
    Gauge1->setValue(std::clamp(value, Gauge1->minimum(), Gauge1->maximum()));
    pumpPaintEvents();
}

QWidget *TFrmMain::PageForm(int page) const
{
    // Page 5, "Settings Window", maps to the picture-text inspector. The canvas form has no page
    // number of its own.
    switch (page) {
    case 1: return m_frmGeneral;
    case 2: return m_frmMedia;
    case 3: return m_frmOption;
    case 4: return m_frmPreviewWindow;
    case 5: return m_frmPictureText;
    case 6: return m_frmInstall;
    case 7: return m_frmBuilder;
    default: return nullptr;
    }
}

TFrmGeneral *TFrmMain::FrmGeneral() const { return m_frmGeneral; }
TFrmMedia *TFrmMain::FrmMedia() const { return m_frmMedia; }
TFrmOption *TFrmMain::FrmOption() const { return m_frmOption; }
TFrmPreviewWindow *TFrmMain::FrmPreviewWindow() const { return m_frmPreviewWindow; }
TFrmPictureText *TFrmMain::FrmPictureText() const { return m_frmPictureText; }
TFrmControl *TFrmMain::FrmControl() const { return m_frmControl; }
TFrmInstall *TFrmMain::FrmInstall() const { return m_frmInstall; }
TFrmBuilder *TFrmMain::FrmBuilder() const { return m_frmBuilder; }

ProjectSections TFrmMain::sections() const
{
    // The order here follows page numbers 1 to 7, which is the order the session saves the
    // sections in.
    return {m_frmGeneral, m_frmMedia, m_frmOption, m_frmPreviewWindow, m_frmPictureText, m_frmInstall, m_frmBuilder};
}

// --- What pages ask of the window ---------------------------------------------------

QString TFrmMain::projectPath() const { return HasProject() ? ProjectPath() : QString(); }

QString TFrmMain::saverTitle() const { return m_frmGeneral ? m_frmGeneral->titleAsTyped() : QString(); }

QString TFrmMain::saverIcon() const { return m_frmGeneral ? m_frmGeneral->iconFile() : QString(); }

void TFrmMain::showProgress(int value, int maximum)
{
    // A negative maximum is raised to 0, and the value is clamped into the resulting range before
    // the gauge is shown.
    Gauge1->setRange(0, std::max(0, maximum));
    Gauge1->setValue(std::clamp(value, Gauge1->minimum(), Gauge1->maximum()));
    Gauge1->show();
    Gauge1->repaint();
}

int TFrmMain::progressValue() const { return Gauge1->value(); }

int TFrmMain::progressMaximum() const { return Gauge1->maximum(); }

void TFrmMain::hideProgress() { Gauge1->hide(); }

bool TFrmMain::takeTestRequest(TestRun run)
{
    // The request is read and cleared together, so each test request is handed out at most once.
    const bool requested = TestRequested(run);
    SetTestRequested(run, false);
    return requested;
}

void TFrmMain::clearTestRequests()
{
    m_wantFullScreenTest = false;
    m_wantSettingsTest = false;
}

QList<int> TFrmMain::checkedEffects() const { return m_frmOption ? m_frmOption->CheckedEffects() : QList<int>(); }

// --- Commands ---------------------------------------------------------------------

bool TFrmMain::New()
{
    // A cancelled save prompt leaves the current project and its pages untouched.
    if (!CloseAll())
        return false;
    // Save later recognises this default file name and asks for a real one.
    const QString path = m_projectFolder + NewProjectName + project::FileExtension;
    setProjectPath(path);
    setTitleFor(path);
    m_session.create(path);

    showGauge(8);
    createPages([](int) {});
    Gauge1->hide();
    SelectPage(1, true);
    return true;
}

void TFrmMain::createPages(const std::function<void(int)> &load)
{
    PageHost *host = this;
    // Only pages that do not exist yet are created. Each new page gets this window as its host and
    // is docked before it is loaded.
    const auto dockPage = [this, host]<class Page>(QPointer<Page> &page, const auto &...arguments) {
        if (!page) {
            page = new Page(arguments...);
            page->setHost(host);
            PnlDock->dock(page);
        }
    };
    dockPage(m_frmGeneral, ProjectPath());
    load(1);
    stepGauge(1);
    dockPage(m_frmMedia);
    load(2);
    stepGauge(2);
    dockPage(m_frmOption);
    load(3);
    // The gauge climbs 1, 2, 4, 5, 6, 7, 8 out of the maximum of 8 set by the callers.
    stepGauge(4);
    dockPage(m_frmPreviewWindow);
    load(4);
    stepGauge(5);
    dockPage(m_frmPictureText);
    stepGauge(6);
    if (!m_frmControl) {
        // The canvas is drawn as a window but lives on the inspector's grey
        // area, where it is shown with the "Settings Window" page.
        m_frmControl = new TFrmControl(m_frmPictureText->ScrollBoxBlk);
        m_frmControl->hide();
        m_frmControl->setInspector(m_frmPictureText);
        m_frmPictureText->setCanvas(m_frmControl);
    }
    // The loader is called with page numbers 1 through 6, each after that page exists.
    load(5);
    stepGauge(7);
    dockPage(m_frmInstall);
    load(6);
    dockPage(m_frmBuilder);
    stepGauge(8);
}

void TFrmMain::OpenProject(const QString &path)
{
    setProjectPath(path);
    setTitleFor(path);
    m_session.open(path);

    // The file was read once; every page loads from that one document.
    showGauge(8);
    createPages([this](int page) {
        // Pages that are not TProjectPage instances are skipped by the cast.
        if (auto *form = qobject_cast<TProjectPage *>(PageForm(page)))
            form->LoadFromProject(m_session.document());
    });
    SelectPage(1, true);
    Gauge1->hide();
}

bool TFrmMain::Open()
{
    if (!CloseAll())
        return false;
    const QString chosen = openFileDialog(this, m_projectFolder, OpenFilter);
    // CloseAll has already run, so cancelling here leaves the window with no project and no pages.
    if (chosen.isEmpty())
        return false;
    OpenProject(QFileInfo(chosen).absoluteFilePath());
    return true;
}

bool TFrmMain::saveUnderNewName(const QString &startFolder)
{
    QString name = saveFileDialog(this, startFolder, SaveFilter);
    if (name.isEmpty())
        return false;
    // The suffix test ignores case. "show" gains the project extension, while "show.QVP" is kept
    // as typed.
    if (QFileInfo(name).suffix().toLower() != QStringLiteral("qvp"))
        name += project::FileExtension;
    name = QFileInfo(name).absoluteFilePath();
    m_session.rename(name);
    setProjectPath(name);
    setTitleFor(name);
    return SaveProject();
}

bool TFrmMain::Save()
{
    // Without a project there is nothing to write.
    if (!HasProject())
        return false;
    // A project still under the default new-project name is saved through the save dialog,
    // starting in the project folder.
    if (fileNamePart(ProjectPath()) == NewProjectName + project::FileExtension)
        return saveUnderNewName(m_projectFolder);
    return SaveProject();
}

bool TFrmMain::SaveAs()
{
    if (!HasProject())
        return false;
    // A drive root has no counterpart here; the home folder is where a
    // freely chosen place starts.
    return saveUnderNewName(QDir::homePath());
}

bool TFrmMain::SaveProject()
{
    // On failure the session keeps the unsaved changes, and the recent list is not touched.
    if (!m_session.save(sections())) {
        Share::ShowMsg(1, QStringLiteral("The project %1 could not be saved. Check that the disk has room and "
                                         "that the file may be written; your changes are kept until it can be.")
                              .arg(QDir::toNativeSeparators(ProjectPath())));
        return false;
    }
    AddRecentProject(ProjectPath());
    RebuildRecentMenu();
    return true;
}

bool TFrmMain::ConfirmSaveChanges()
{
    // There is nothing to ask when nothing changed or no project is open, and the caller may go
    // on.
    if (!m_session.isModified() || !HasProject())
        return true;
    platform::MessageRequest request;
    request.caption = QStringLiteral("Information");
    request.text = QStringLiteral("Save changes to project [%1]?").arg(fileNamePart(ProjectPath()));
    request.icon = platform::MessageIcon::Question;
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    request.defaultButton = QMessageBox::Yes;
    request.owner = this;
    switch (platform::showMessage(request)) {
    case QMessageBox::Yes:
        // Going on after a cancelled save dialog would close the project
        // and lose the very work the author just asked to keep.
        return Save();
    case QMessageBox::No:
        // Reverting clears the session's changes, so the later close does not ask again.
        m_session.revert();
        return true;
    default:
        return false;
    }
}

bool TFrmMain::CloseAll()
{
    if (!ConfirmSaveChanges())
        return false;
    if (m_frmControl)
        m_frmControl->hide();
    // The page members are QPointer fields, so each becomes null after its delete, and deleting
    // one that was never created does nothing.
    delete m_frmGeneral;
    delete m_frmMedia;
    delete m_frmOption;
    delete m_frmPreviewWindow;
    delete m_frmControl; // before the inspector whose grey area holds it
    delete m_frmPictureText;
    delete m_frmInstall;
    delete m_frmBuilder;
    // Nothing is open any more, so there is nothing left to ask about.
    m_session.close();
    LblTitle->setText(build::ProductName);
    // An exclusive button group will not let its checked button be unchecked, so exclusivity is
    // lifted for that one step.
    if (QAbstractButton *checked = PageButtons->checkedButton()) {
        PageButtons->setExclusive(false);
        checked->setChecked(false);
        PageButtons->setExclusive(true);
    }
    return true;
}

bool TFrmMain::Exit()
{
    if (!ConfirmSaveChanges())
        return false;
    m_session.close();
    // The flag is set before close(), so the closeEvent that close() triggers accepts at once
    // instead of prompting a second time.
    m_exiting = true;
    close();
    QCoreApplication::quit();
    return true;
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // Closing by the window system takes the way of Exit, prompt included.
    if (m_exiting || Exit())
        event->accept();
    else
        event->ignore();
}

// --- Pages -------------------------------------------------------------------------

void TFrmMain::showPage(int page)
{
    QWidget *form = PageForm(page);
    // Every other page is hidden, so at most one page form is visible in the dock. A page number
    // without a form leaves the dock empty.
    for (int i = 1; i <= PageCount; ++i)
        if (QWidget *other = PageForm(i); other && other != form)
            other->hide();
    if (!form)
        return;
    form->setGeometry(PnlDock->rect());
    form->show();
    form->raise();
    form->update();
}

void TFrmMain::placeCanvas()
{
    if (!m_frmControl || !m_frmPictureText || !m_frmPictureText->ScrollBoxBlk)
        return;
    // The inspector area's origin is mapped to global coordinates. It is then used directly for a
    // top-level canvas, or mapped into the canvas parent's coordinates otherwise.
    const QPoint corner = m_frmPictureText->ScrollBoxBlk->mapToGlobal(QPoint(0, 0));
    m_frmControl->move(m_frmControl->isWindow() ? corner : m_frmControl->parentWidget()->mapFromGlobal(corner));
}

void TFrmMain::EnterPage(int page)
{
    if (page < 1 || page > PageCount)
        return;
    // After a cancelled open there are no pages; the buttons then only keep
    // their looks.
    if (!HasProject()) {
        SelectPage(m_currentPage, false);
        return;
    }
    // Entering the preview page stops the media page's preview and saves the project before the
    // preview starts.
    if (page == 4) {
        if (m_frmMedia)
            m_frmMedia->StopPreview();
        SaveProject();
    }
    m_currentPage = page;
    if (page != 4 && m_frmPreviewWindow)
        m_frmPreviewWindow->StopRequested = true;
    if (page != 2 && m_frmMedia)
        m_frmMedia->StopPreview();
    // Every page entry marks the session modified, so leaving the project afterwards always brings
    // up the save prompt.
    m_session.setModified(true);
    SelectPage(page, false);
    showPage(page);
    // SelectPage has just hidden the canvas, so it is shown again and repositioned only on page 5.
    if (page == 5 && m_frmControl) {
        m_frmControl->show();
        placeCanvas();
        m_frmControl->raise();
    }
    if (page == 4 && m_frmPreviewWindow) {
        m_frmPreviewWindow->StopRequested = false;
        // The picture time in seconds becomes milliseconds; without an options page this gives 4 *
        // 1000 = 4000.
        m_frmPreviewWindow->TimerCheck->setInterval((m_frmOption ? m_frmOption->PictureTimeSeconds() : 4) * 1000);
        m_frmPreviewWindow->RestartPending = true;
        m_frmPreviewWindow->StartPreviewCycle();
    }
}

void TFrmMain::SelectPage(int page, bool press)
{
    if (m_frmControl)
        m_frmControl->hide();
    // When called with press, this runs once with the old current page and again from EnterPage
    // with the new one, so the second call decides the Next button's state.
    BtnNext->setEnabled(m_currentPage < PageCount && HasProject());
    // The arrow follows y = page * 40 + 60; for example, page 7 is at 340.
    ImgArrow->move(ImgArrow->x(), page * 40 + 60);
    if (press) {
        // EnterPage calls SelectPage back with press false, so the recursion stops after one
        // level.
        EnterPage(page);
        if (HasProject())
            PageButton[page]->setChecked(true);
    }
}

void TFrmMain::BtnNextClick()
{
    if (!HasProject() || m_currentPage >= PageCount)
        return;
    m_currentPage = m_currentPage + 1;
    SelectPage(m_currentPage, true);
}

void TFrmMain::FullScreenTest()
{
    // The flag stays set until takeTestRequest or clearTestRequests clears it, including when
    // there is no builder page to start a build.
    m_wantFullScreenTest = true;
    if (m_frmBuilder)
        m_frmBuilder->BtnProClick();
}

void TFrmMain::SettingsTest()
{
    m_wantSettingsTest = true;
    if (m_frmBuilder)
        m_frmBuilder->BtnProClick();
}

void TFrmMain::enterBuildPage(bool pressButton)
{
    // PageCount is the build output page, number 7.
    EnterPage(PageCount);
    if (pressButton && HasProject())
        PageButton[PageCount]->setChecked(true);
}

void TFrmMain::ProjectBuild()
{
    enterBuildPage(true);
    if (m_frmBuilder)
        m_frmBuilder->BtnProClick();
}

void TFrmMain::InstallerBuild()
{
    enterBuildPage(true);
    if (m_frmBuilder)
        m_frmBuilder->BtnExeClick();
}

void TFrmMain::StandardBuild()
{
    // The pressed page button stays as it was.
    enterBuildPage(false);
    if (m_frmBuilder)
        m_frmBuilder->BtnStaClick();
}

// The help page is opened from the program's own folder as returned by GetAppPath.
void TFrmMain::HelpClick() { Share::ShellOpen(this, Share::GetAppPath() + QStringLiteral("Help.html")); }

void TFrmMain::HomePageClick() { Share::ShellOpen(this, build::HomePage); }

void TFrmMain::MailClick()
{
    Share::ShellOpen(this, QStringLiteral("mailto:") + build::HomeMail +
                               QStringLiteral("?Subject=About Quorvex Glimmora question..."));
}

void TFrmMain::AboutClick()
{
    TFrmShow show(this);
    show.exec();
}

// --- Recent projects ------------------------------------------------------------

void TFrmMain::RebuildRecentMenu()
{
    const std::optional<QStringList> entries = RecentMenuEntries();
    // When no entry list is available, the menu keeps its current entries instead of being
    // emptied.
    if (!entries)
        return;
    Repont1->clear();
    for (const QString &path : *entries) {
        // The tooltip and status tip keep the exact path, which RecentItemClick reads back.
        QAction *entry = Repont1->addAction(path);
        entry->setToolTip(path);
        entry->setStatusTip(path);
    }
}

void TFrmMain::RecentItemClick(QAction *item)
{
    // The caption may have gained an accelerator mark; the hint is exact.
    const QString path = item->toolTip();
    // The project is opened only after the current one closes. A cancelled prompt keeps the
    // current project open.
    if (!CloseAll())
        return;
    OpenProject(path);
}

} // namespace maker
