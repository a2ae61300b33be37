#include "MainUnit.h"

#include "Artwork.h"
#include "BuildSettings.h"
#include "ControlUnit.h"
#include "ErrorHandler.h"
#include "FileDialogs.h"
#include "GeneralUnit.h"
#include "Messages.h"
#include "PictureTextUnit.h"
#include "ProjectDocument.h"
#include "ProjectFolder.h"
#include "RecentProjects.h"
#include "Share.h"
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
#include <QProcess>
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

TFrmMain *g_main = nullptr;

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
    for (const char *name : {"xscreensaver-settings", "xscreensaver-demo"})
        if (const QString found = QStandardPaths::findExecutable(QLatin1String(name)); !found.isEmpty())
            return found;
    return {};
}

const char *PageButtonNames[TFrmMain::PageCount + 1] = {
    nullptr, "LblInformation", "LblMedia", "LblOptions", "LblPreWindow", "LblSetWindow", "LblOutput", "LblFinish"};
const char *PageCaptions[TFrmMain::PageCount + 1] = {nullptr,          "Information",    "Load Flash",
                                                      "Set Options",   "Preview Window", "Settings Window",
                                                      "Installer Settings", "Build Output"};

} // namespace

TFrmMain *FrmMain() { return g_main; }

TFrmMain::TFrmMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    g_main = this;
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Glimmora"));
    setWindowIcon(artwork::appWindowIcon());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    SetErrorProjectPath(QString());
    Share::RegisterFileType(QStringLiteral(".qvp"), QStringLiteral("QVPProject"), build::ProductName, 1,
                            QCoreApplication::applicationFilePath());

    setFixedSize(ClientWidth, ClientHeight);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    createTitleBar();
    createMenus();
    createToolBar();
    createBody();
    createBottomBar();

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        if (area.height() == 600)
            move(0, 0);
        else
            move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    }

    SeedProgramFiles();
    m_projectFolder = Share::GetMyDocumentsPath().isEmpty()
        ? QString()
        : Share::GetMyDocumentsPath() + QStringLiteral("QVP Project/");
    CustomizeProjectFolder(m_projectFolder);
    RebuildRecentMenu();
    LblTitle->setText(build::ProductName);
}

TFrmMain::~TFrmMain()
{
    if (g_main == this)
        g_main = nullptr;
}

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
            QProcess::startDetached(program, {});
    });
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

    PageButtons = new QButtonGroup(this);
    PageButtons->setExclusive(true);
    for (int page = 1; page <= PageCount; ++page) {
        auto *button = new QToolButton(PnlLeftBlk);
        button->setObjectName(QLatin1String(PageButtonNames[page]));
        button->setText(QLatin1String(PageCaptions[page]));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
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
    if (arguments.size() == 1)
        setProjectPath(QFileInfo(arguments.first()).absoluteFilePath());
    QTimer::singleShot(100, this, [this] {
        if (!m_projectPath.isEmpty())
            OpenProject(m_projectPath);
        else
            New();
    });
}

// --- Project state ---------------------------------------------------------------

bool TFrmMain::HasProject() const { return FrmGeneral != nullptr; }

void TFrmMain::setProjectPath(const QString &path)
{
    m_projectPath = path;
    SetErrorProjectPath(path);
}

void TFrmMain::setTitleFor(const QString &path)
{
    LblTitle->setText(build::ProductName + QStringLiteral(" - ") + projectDisplayName(path));
}

void TFrmMain::showGauge(int maximum)
{
    Gauge1->setRange(0, maximum);
    Gauge1->setValue(0);
    Gauge1->show();
    repaint();
}

void TFrmMain::stepGauge(int value)
{
    Gauge1->setValue(std::clamp(value, Gauge1->minimum(), Gauge1->maximum()));
    pumpPaintEvents();
}

QPixmap TFrmMain::TelevisionPicture() const { return artwork::television(); }

QWidget *TFrmMain::PageForm(int page) const
{
    switch (page) {
    case 1: return FrmGeneral;
    case 2: return FrmMedia;
    case 3: return FrmOption;
    case 4: return FrmPreviewWindow;
    case 5: return FrmPictureText;
    case 6: return FrmInstall;
    case 7: return FrmBuilder;
    default: return nullptr;
    }
}

// --- Commands ---------------------------------------------------------------------

bool TFrmMain::New()
{
    if (!CloseAll())
        return false;
    setProjectPath(m_projectFolder + NewProjectName + project::FileExtension);
    setTitleFor(m_projectPath);
    project::createNewProject(m_projectPath);

    // The pages are made by the first new project and stay docked after it.
    const auto dockPage = [this]<class Page>(QPointer<Page> &page, const auto &...arguments) {
        if (!page) {
            page = new Page(arguments...);
            PnlDock->dock(page);
        }
    };
    showGauge(8);
    dockPage(FrmGeneral, m_projectPath);
    stepGauge(1);
    dockPage(FrmMedia);
    stepGauge(2);
    dockPage(FrmOption);
    stepGauge(4);
    dockPage(FrmPreviewWindow);
    stepGauge(5);
    dockPage(FrmPictureText);
    stepGauge(6);
    if (!FrmControl)
        FrmControl = new TFrmControl(this);
    stepGauge(7);
    dockPage(FrmInstall);
    dockPage(FrmBuilder);
    stepGauge(8);
    Gauge1->hide();
    SelectPage(1, true);
    return true;
}

void TFrmMain::OpenProject(const QString &path)
{
    setProjectPath(path);
    setTitleFor(path);
    project::ensureSnapshotOnOpen(path);

    showGauge(8);
    if (!FrmGeneral) {
        FrmGeneral = new TFrmGeneral(path);
        PnlDock->dock(FrmGeneral);
    }
    FrmGeneral->LoadFromProject(path);
    stepGauge(1);
    if (!FrmMedia) {
        FrmMedia = new TFrmMedia;
        PnlDock->dock(FrmMedia);
    }
    FrmMedia->LoadFromProject(path);
    stepGauge(2);
    if (!FrmOption) {
        FrmOption = new TFrmOption;
        PnlDock->dock(FrmOption);
    }
    FrmOption->LoadFromProject(path);
    stepGauge(4);
    if (!FrmPreviewWindow) {
        FrmPreviewWindow = new TFrmPreviewWindow;
        PnlDock->dock(FrmPreviewWindow);
    }
    FrmPreviewWindow->LoadFromProject(path);
    stepGauge(5);
    if (!FrmPictureText) {
        FrmPictureText = new TFrmPictureText;
        PnlDock->dock(FrmPictureText);
    }
    stepGauge(6);
    if (!FrmControl)
        FrmControl = new TFrmControl(this);
    FrmPictureText->LoadDescription(path);
    stepGauge(7);
    if (!FrmInstall) {
        FrmInstall = new TFrmInstall;
        PnlDock->dock(FrmInstall);
    }
    FrmInstall->LoadFromProject(path);
    if (!FrmBuilder) {
        FrmBuilder = new TFrmBuilder;
        PnlDock->dock(FrmBuilder);
    }
    stepGauge(8);
    SelectPage(1, true);
    Gauge1->hide();
}

bool TFrmMain::Open()
{
    if (!CloseAll())
        return false;
    const QString chosen = openFileDialog(this, m_projectFolder, OpenFilter);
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
    if (QFileInfo(name).suffix().toLower() != QStringLiteral("qvp"))
        name += project::FileExtension;
    name = QFileInfo(name).absoluteFilePath();
    if (name != m_projectPath)
        project::copyFileAtomic(m_projectPath, name);
    setProjectPath(name);
    project::commitSnapshot(name);
    setTitleFor(name);
    return SaveProject(name);
}

bool TFrmMain::Save()
{
    // Without a project there is nothing to write.
    if (!HasProject())
        return false;
    if (fileNamePart(m_projectPath) == NewProjectName + project::FileExtension)
        return saveUnderNewName(m_projectFolder);
    return SaveProject(m_projectPath);
}

bool TFrmMain::SaveAs()
{
    if (!HasProject())
        return false;
    // A drive root has no counterpart here; the home folder is where a
    // freely chosen place starts.
    return saveUnderNewName(QDir::homePath());
}

bool TFrmMain::SaveProject(const QString &path)
{
    // Read afresh: the designer writes its sections straight into the file.
    project::ProjectDocument doc(path);
    const bool readable = doc.reload() || !QFileInfo::exists(path);
    const std::initializer_list<TProjectPage *> pages = {FrmGeneral, FrmMedia, FrmOption, FrmPreviewWindow,
                                                          FrmPictureText, FrmInstall, FrmBuilder};
    for (TProjectPage *page : pages) {
        if (page)
            page->WriteToProject(doc);
    }
    // An unreadable file is never replaced by the pages' keys alone: that
    // would throw away every section no page writes.
    if (!readable || !doc.save()) {
        Modified = true;
        Share::ShowMsg(1, QStringLiteral("The project %1 could not be saved. Check that the disk has room and "
                                         "that the file may be written; your changes are kept until it can be.")
                              .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    Modified = false;
    project::commitSnapshot(path);
    AddRecentProject(path);
    RebuildRecentMenu();
    return true;
}

bool TFrmMain::ConfirmSaveChanges()
{
    if (!Modified || !HasProject())
        return true;
    platform::MessageRequest request;
    request.caption = QStringLiteral("Information");
    request.text = QStringLiteral("Save changes to project [%1]?").arg(fileNamePart(m_projectPath));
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
        project::restoreSnapshot(m_projectPath);
        return true;
    default:
        return false;
    }
}

bool TFrmMain::CloseAll()
{
    if (!ConfirmSaveChanges())
        return false;
    if (FrmControl)
        FrmControl->hide();
    delete FrmGeneral;
    delete FrmMedia;
    delete FrmOption;
    delete FrmPreviewWindow;
    delete FrmPictureText;
    delete FrmControl;
    delete FrmInstall;
    delete FrmBuilder;
    if (!m_projectPath.isEmpty())
        project::dropSnapshot(m_projectPath);
    // Nothing is open any more, so there is nothing left to ask about.
    Modified = false;
    LblTitle->setText(build::ProductName);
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
    if (!m_projectPath.isEmpty())
        project::dropSnapshot(m_projectPath);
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
    if (!FrmControl || !FrmPictureText || !FrmPictureText->ScrollBoxBlk)
        return;
    const QPoint corner = FrmPictureText->ScrollBoxBlk->mapToGlobal(QPoint(0, 0));
    FrmControl->move(FrmControl->isWindow() ? corner : FrmControl->parentWidget()->mapFromGlobal(corner));
}

void TFrmMain::EnterPage(int page)
{
    if (page < 1 || page > PageCount)
        return;
    // After a cancelled open there are no pages; the buttons then only keep
    // their looks.
    if (!HasProject()) {
        SelectPage(CurrentPage, false);
        return;
    }
    if (page == 4) {
        if (FrmMedia)
            FrmMedia->StopPreview();
        SaveProject(m_projectPath);
    }
    CurrentPage = page;
    if (page != 4 && FrmPreviewWindow)
        FrmPreviewWindow->StopRequested = true;
    if (page != 2 && FrmMedia)
        FrmMedia->StopPreview();
    Modified = true;
    SelectPage(page, false);
    showPage(page);
    if (page == 5 && FrmControl) {
        FrmControl->show();
        placeCanvas();
        FrmControl->raise();
    }
    if (page == 4 && FrmPreviewWindow) {
        FrmPreviewWindow->StopRequested = false;
        FrmPreviewWindow->TimerCheck->setInterval((FrmOption ? FrmOption->PictureTimeSeconds() : 4) * 1000);
        FrmPreviewWindow->RestartPending = true;
        FrmPreviewWindow->StartPreviewCycle();
    }
}

void TFrmMain::SelectPage(int page, bool press)
{
    if (FrmControl)
        FrmControl->hide();
    BtnNext->setEnabled(CurrentPage < PageCount && HasProject());
    ImgArrow->move(ImgArrow->x(), page * 40 + 60);
    if (press) {
        EnterPage(page);
        if (HasProject())
            PageButton[page]->setChecked(true);
    }
}

void TFrmMain::BtnNextClick()
{
    if (!HasProject() || CurrentPage >= PageCount)
        return;
    CurrentPage = CurrentPage + 1;
    SelectPage(CurrentPage, true);
}

void TFrmMain::FullScreenTest()
{
    WantFullScreenTest = true;
    if (FrmBuilder)
        FrmBuilder->BtnProClick();
}

void TFrmMain::SettingsTest()
{
    WantSettingsTest = true;
    if (FrmBuilder)
        FrmBuilder->BtnProClick();
}

void TFrmMain::enterBuildPage(bool pressButton)
{
    EnterPage(PageCount);
    if (pressButton && HasProject())
        PageButton[PageCount]->setChecked(true);
}

void TFrmMain::ProjectBuild()
{
    enterBuildPage(true);
    if (FrmBuilder)
        FrmBuilder->BtnProClick();
}

void TFrmMain::InstallerBuild()
{
    enterBuildPage(true);
    if (FrmBuilder)
        FrmBuilder->BtnExeClick();
}

void TFrmMain::StandardBuild()
{
    // The pressed page button stays as it was.
    enterBuildPage(false);
    if (FrmBuilder)
        FrmBuilder->BtnStaClick();
}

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
    if (!entries)
        return;
    Repont1->clear();
    for (const QString &path : *entries) {
        QAction *entry = Repont1->addAction(path);
        entry->setToolTip(path);
        entry->setStatusTip(path);
    }
}

void TFrmMain::RecentItemClick(QAction *item)
{
    // The caption may have gained an accelerator mark; the hint is exact.
    const QString path = item->toolTip();
    if (!CloseAll())
        return;
    OpenProject(path);
}

} // namespace maker
