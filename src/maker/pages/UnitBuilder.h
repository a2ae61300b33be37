// TFrmBuilder: the "Build Output" page. Builds the stand-alone saver, the
// test copy in the system folder (and tries or installs it), and starts the
// installer build. The work itself is builder::SaverBuild; the page owns the
// buttons, the main window's gauge while a build runs, and the messages.
#pragma once

#include "ProjectPage.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace builder {
struct BuildRequest;
struct BuildResult;
} // namespace builder

namespace maker {

class TFrmBuilder : public TProjectPage
{
    Q_OBJECT
public:
    explicit TFrmBuilder(QWidget *parent = nullptr);

    // The page keeps nothing in the project.
    void WriteToProject(project::ProjectDocument &doc) override;
    void LoadFromProject(const project::ProjectDocument &doc) override;
    using TProjectPage::LoadFromProject;

    // The three builds: projectable (also the test runs), installer, standard.
    virtual void BtnProClick();
    // The installer build: the standard build, then the installer tail.
    virtual void BtnExeClick();
    // Blinks "Please wait..." while the installer compiler runs.
    void Timer1Timer();
    virtual void BtnStaClick();

    // --- Build state -----------------------------------------------------------
    // Side files of the last collection, config.dat copy last.
    QStringList SideFiles;
    // The payload index of the last build.
    QStringList PayloadIndex;
    // The saver the last build wrote.
    QString ScrFileName;
    // Set by the installer button: the standard build then continues into
    // the installer tail instead of showing the saver.
    bool InstallerMode = false;

    QGroupBox *GroupPro = nullptr;
    QGroupBox *GroupSta = nullptr;
    QGroupBox *GroupExe = nullptr;
    QPushButton *BtnPro = nullptr;
    QPushButton *BtnSta = nullptr;
    QPushButton *BtnExe = nullptr;
    QLabel *LblWait = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    // Entered after a standard build in installer mode, with the saver at
    // ScrFileName complete: packs it into an installer and shows that.
    virtual void InstallerTail();

    // Gauge of the main window (absent without one).
    void setGauge(int value, int maximum);
    void hideGauge();
    // A build that failed: the message, every button usable again, the gauge
    // hidden, installer mode and the test requests cleared.
    void failBuild(const QString &message);

private:
    // The request the pages describe; false when there is no project.
    bool prepareRequest(builder::BuildRequest &request);
    bool m_building = false;
};

} // namespace maker
