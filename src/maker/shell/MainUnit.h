// TFrmMain: Glimmora's main window, the shell of the seven-page wizard. It
// owns the project session (the open project, its document and snapshot) and
// the recent list, creates all page forms when a project is created or opened
// and frees them on Close All, switches pages, and hands the build and test
// commands to the Build Output page. Pages see it only as their PageHost.
#pragma once

#include "PageHost.h"
#include "ProjectSession.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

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

class TFrmMain : public QWidget, private PageHost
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
    const QString &ProjectPath() const { return m_session.path(); }
    int CurrentPage() const { return m_currentPage; }
    bool Modified() const { return m_session.isModified(); }
    void SetModified(bool modified) { m_session.setModified(modified); }
    // A test run asked for from the menu or the tool bar, before the build
    // that serves it.
    bool TestRequested(TestRun run) const;
    void SetTestRequested(TestRun run, bool requested);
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
    // Every page writes into the session's one document, which is then
    // written in one atomic step. On failure the author is told, the project
    // stays marked modified and the result is false.
    bool SaveProject();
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

    // --- Page forms (null when absent) ---------------------------------------
    // The page form of page n, or null.
    QWidget *PageForm(int page) const;
    TFrmGeneral *FrmGeneral() const;
    TFrmMedia *FrmMedia() const;
    TFrmOption *FrmOption() const;
    TFrmPreviewWindow *FrmPreviewWindow() const;
    TFrmPictureText *FrmPictureText() const;
    TFrmControl *FrmControl() const;
    TFrmInstall *FrmInstall() const;
    TFrmBuilder *FrmBuilder() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // --- PageHost ----------------------------------------------------------------
    QString projectPath() const override;
    const project::ProjectDocument &projectDocument() const override { return m_session.document(); }
    bool saveProject() override { return SaveProject(); }
    void markModified() override { m_session.setModified(true); }
    QString saverTitle() const override;
    QString saverIcon() const override;
    void showProgress(int value, int maximum) override;
    int progressValue() const override;
    int progressMaximum() const override;
    void hideProgress() override;
    bool takeTestRequest(TestRun run) override;
    void clearTestRequests() override;
    QList<int> checkedEffects() const override;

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
    // The pages in the order they load and save.
    ProjectSections sections() const;
    // Makes the page forms that do not exist yet (docked, with this window
    // as their host) and calls load with each page's number as it comes;
    // the gauge steps on meanwhile.
    void createPages(const std::function<void(int page)> &load);
    // The build commands of the menu and the tool bar run on the last page;
    // pressButton also shows that page's button pressed.
    void enterBuildPage(bool pressButton);
    void placeCanvas();
    // Save step 1: asks for a name starting in folder; false on Cancel.
    bool saveUnderNewName(const QString &startFolder);

    QString m_projectFolder;
    ProjectSession m_session;
    int m_currentPage = 1;
    bool m_wantFullScreenTest = false;
    bool m_wantSettingsTest = false;
    bool m_exiting = false;

    // --- Page forms ----------------------------------------------------------------
    QPointer<TFrmGeneral> m_frmGeneral;
    QPointer<TFrmMedia> m_frmMedia;
    QPointer<TFrmOption> m_frmOption;
    QPointer<TFrmPreviewWindow> m_frmPreviewWindow;
    QPointer<TFrmPictureText> m_frmPictureText;
    QPointer<TFrmControl> m_frmControl;
    QPointer<TFrmInstall> m_frmInstall;
    QPointer<TFrmBuilder> m_frmBuilder;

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
};

} // namespace maker
