// TFrmMain: Glimmora's main window, the shell of the seven-page wizard. It
// owns the open project (path, snapshot, recent list), creates all page forms
// when a project is created or opened and frees them on Close All, switches
// pages, and hands the build and test commands to the Build Output page.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;

namespace maker {

class TFrmGeneral;
class TFrmMedia;
class TFrmOption;
class TFrmPreviewWindow;
class TFrmPictureText;
class TFrmControl;
class TFrmInstall;
class TFrmBuilder;
class TTitleBar;
class TDockPanel;

class TFrmMain : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 800;
    static constexpr int ClientHeight = 560;
    static constexpr int PageCount = 7;
    // The name a new project gets in the project folder.
    static inline const QString NewProjectName = QStringLiteral("Project1");

    // Window creation: file-type registration, project folder, recent menu.
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // The window has been shown: the splash (when asked for), the project
    // named by the arguments (exactly one), then, 100 ms later, that project
    // opens or a new one is made.
    void FormShow(const QStringList &arguments, bool splash = true);

    // --- Project state -----------------------------------------------------
    const QString &ProjectFolder() const { return m_projectFolder; }
    const QString &ProjectPath() const { return m_projectPath; }
    int CurrentPage = 1;
    bool Modified = false;
    bool WantFullScreenTest = false;
    bool WantSettingsTest = false;
    // True while the page forms exist (after New or Open, until Close All).
    bool HasProject() const;

    // --- Commands -------------------------------------------------------------
    // Each returns false when it was cancelled or abandoned.
    bool New();
    bool Open();
    bool Save();
    bool SaveAs();
    bool CloseAll();
    // Asks to save, drops the snapshot and ends the program.
    bool Exit();
    void OpenProject(const QString &path);
    // Every page writes into one document that is then written in one
    // atomic step. On failure the author is told, the project stays marked
    // modified and the result is false.
    bool SaveProject(const QString &path);
    // False when the calling command must be abandoned: Cancel at the prompt,
    // or Yes followed by a cancelled save dialog (nothing would be saved).
    bool ConfirmSaveChanges();

    // The action of page button n (1 to 7).
    void EnterPage(int page);
    void SelectPage(int page, bool press);
    void BtnNextClick();

    void FullScreenTest();
    void SettingsTest();
    void ProjectBuild();
    void InstallerBuild();
    void StandardBuild();
    void HelpClick();
    void HomePageClick();
    void MailClick();
    void AboutClick();

    void RebuildRecentMenu();
    void RecentItemClick(QAction *item);

    // The television picture that pages set their small previews into.
    QPixmap TelevisionPicture() const;
    // The page form of page n, or null.
    QWidget *PageForm(int page) const;

    // --- Page forms (null when absent) ---------------------------------------
    QPointer<TFrmGeneral> FrmGeneral;
    QPointer<TFrmMedia> FrmMedia;
    QPointer<TFrmOption> FrmOption;
    QPointer<TFrmPreviewWindow> FrmPreviewWindow;
    QPointer<TFrmPictureText> FrmPictureText;
    QPointer<TFrmControl> FrmControl;
    QPointer<TFrmInstall> FrmInstall;
    QPointer<TFrmBuilder> FrmBuilder;

    // --- Controls -------------------------------------------------------------
    TTitleBar *TitleBar = nullptr;
    QLabel *LblTitle = nullptr;
    QToolButton *Ttl_BtnAbout = nullptr;
    QToolButton *Ttl_BtnHelp = nullptr;
    QToolButton *Ttl_BtnMin = nullptr;
    QToolButton *Ttl_BtnExit = nullptr;
    QMenuBar *MainMenu = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QWidget *PnlLeftBlk = nullptr;
    TDockPanel *PnlDock = nullptr;
    QLabel *ImgArrow = nullptr;
    QButtonGroup *PageButtons = nullptr;
    QToolButton *PageButton[PageCount + 1] = {}; // 1-based: LblInformation ... LblFinish
    QProgressBar *Gauge1 = nullptr;
    QPushButton *BtnNext = nullptr;
    QPushButton *BtnClose = nullptr;

    QMenu *ProjectMenu = nullptr;
    QMenu *Repont1 = nullptr;
    QAction *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *MenuSaveas = nullptr, *MemuClose = nullptr,
            *Exit1 = nullptr;
    QAction *MenuDisplay = nullptr, *SystemScreenSaverProperties1 = nullptr, *MyScreenSaverDocument1 = nullptr;
    QAction *MenuTest = nullptr, *PreviewSettingsDialogsBox1 = nullptr, *BuildaprojectScreenSaver1 = nullptr,
            *BuildaScreenSaverFileSRC1 = nullptr, *MenuInstall = nullptr;
    QAction *Help = nullptr, *MainHttp = nullptr, *MyMail = nullptr, *UpdateSoft = nullptr, *About = nullptr;
    QAction *BtnNew = nullptr, *BtnSave = nullptr, *BtnOpen = nullptr, *BtnPreview = nullptr, *BtnFullPre = nullptr,
            *BtnBuilder = nullptr, *BtnInstall = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createTitleBar();
    void createMenus();
    void createToolBar();
    void createBody();
    void createBottomBar();
    void setProjectPath(const QString &path);
    void setTitleFor(const QString &path);
    void showGauge(int maximum);
    void stepGauge(int value);
    void showPage(int page);
    // The build commands of the menu and the tool bar run on the last page;
    // pressButton also shows that page's button pressed.
    void enterBuildPage(bool pressButton);
    void placeCanvas();
    // Save step 1: asks for a name starting in folder; false on Cancel.
    bool saveUnderNewName(const QString &startFolder);

    QString m_projectFolder;
    QString m_projectPath;
    bool m_exiting = false;
};

// The main window, while one exists.
TFrmMain *FrmMain();

} // namespace maker
