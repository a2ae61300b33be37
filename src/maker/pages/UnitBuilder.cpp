/*
 * The build page: three group boxes, each with a text and a Build button, hand the work to the
 * builder library. Each build first fills a BuildRequest from the host (project path, title, icon,
 * a save callback and a progress callback to the host's gauge) and does nothing without a host or
 * a project. The standard build runs to its end inside the click; in installer mode it goes on
 * into InstallerTail, where a blinking label and processed events keep the window painting.
 * m_building turns away a second build while one runs, and failBuild makes every button usable
 * again and clears installer mode and the test requests.
 */
#include "UnitBuilder.h"

#include "PageHeading.h"
#include "PageHost.h"
#include "Share.h"
#include "ShareWidgets.h"
#include "builder/InstallerBuild.h"
#include "builder/SaverBuild.h"
#include "builder/ScreenSaverSetup.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>


namespace maker {

namespace {

// Sets button through the reference, so the caller's member points at the new button; the button
// sits bottom-aligned to the right of the wrapping label, which takes the spare width.
QGroupBox *buildGroup(QWidget *page, const QString &caption, const QString &text, QPushButton *&button,
                      const char *buttonName)
{
    auto *group = new QGroupBox(caption, page);
    auto *layout = new QHBoxLayout(group);
    auto *label = new QLabel(text, group);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    button = new QPushButton(QStringLiteral("&Build >>"), group);
    button->setObjectName(QLatin1String(buttonName));
    layout->addWidget(button, 0, Qt::AlignBottom);
    return group;
}

} // namespace

TFrmBuilder::TFrmBuilder(QWidget *parent)
    : TProjectPage(parent)
{
    setObjectName(QStringLiteral("FrmBuilder"));
    buildPlainPage(this, 7, QStringLiteral("Build your ScreenSaver"));
    QVBoxLayout *layout = pageBody(this);
    // Inserts in front of the body's last item, the stretch that buildPlainPage added, so the
    // groups and the label stack at the top in the order they are added.
    const auto add = [layout](QWidget *w) { layout->insertWidget(layout->count() - 1, w); };

    GroupPro = buildGroup(this, QStringLiteral("Projectable Screen Saver  "),
                          QStringLiteral("You are about to Create a new projectable Screen Saver file. This type of "
                                         "Screen Savers only can be pointed to the Local for existing media files and "
                                         "can't distributed."),
                          BtnPro, "BtnPro");
    GroupSta = buildGroup(this, QStringLiteral("Standard Screen Saver  "),
                          QStringLiteral("You are about to Create a new stand-alone Screen Saver file. The  file format "
                                         "will be compatible with windows Screen Saver(.SCR)"),
                          BtnSta, "BtnSta");
    GroupExe = buildGroup(this, QStringLiteral("Installable Screen Saver  "),
                          QStringLiteral("You are about to Create a new stand-alone installable Screen Saver . First, "
                                         "the Screen Saver will be Create as a SCR file, then included in an "
                                         "installable package(.EXE)"),
                          BtnExe, "BtnExe");
    add(GroupPro);
    add(GroupSta);
    add(GroupExe);

    LblWait = new QLabel(QStringLiteral("Please wait..."), this);
    LblWait->setObjectName(QStringLiteral("LblWait"));
    QFont bold = LblWait->font();
    bold.setBold(true);
    LblWait->setFont(bold);
    LblWait->hide();
    add(LblWait);

    Timer1 = new QTimer(this);
    // Each half-second tick flips the label's colour, so one blink takes a second.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TFrmBuilder::Timer1Timer);

    // The lambdas call the virtual handlers, so an override in a subclass runs on a click.
    connect(BtnPro, &QPushButton::clicked, this, [this] { BtnProClick(); });
    connect(BtnSta, &QPushButton::clicked, this, [this] { BtnStaClick(); });
    connect(BtnExe, &QPushButton::clicked, this, [this] { BtnExeClick(); });
}

void TFrmBuilder::WriteToProject(project::ProjectDocument &) {}

void TFrmBuilder::LoadFromProject(const project::ProjectDocument &) {}

void TFrmBuilder::setGauge(int value, int maximum)
{
    if (host())
        host()->showProgress(value, maximum);
}

void TFrmBuilder::hideGauge()
{
    if (host())
        host()->hideProgress();
}

void TFrmBuilder::failBuild(const QString &message)
{
    BtnPro->setEnabled(true);
    BtnSta->setEnabled(true);
    BtnExe->setEnabled(true);
    Timer1->stop();
    LblWait->hide();
    hideGauge();
    // Installer mode is dropped, so the next standard build shows its saver instead of packing it.
    InstallerMode = false;
    // The requests belong to the build that failed; they must not fire after
    // some later, unrelated build.
    if (host())
        host()->clearTestRequests();
    Share::ShowMsg(1, message);
}

bool TFrmBuilder::prepareRequest(builder::BuildRequest &request)
{
    PageHost *main = host();
    // No host or an empty project path: the caller returns at once, before touching buttons or the
    // gauge.
    if (!main || main->projectPath().isEmpty())
        return false;
    request.projectPath = main->projectPath();
    request.title = main->saverTitle();
    request.icon = main->saverIcon();
    // Saving and progress go through callbacks, so the builder reaches the host and the gauge
    // without knowing either.
    request.saveProject = [main] { return main->saveProject(); };
    request.progress = [this](int value, int maximum) { setGauge(value, maximum); };
    return true;
}

void TFrmBuilder::BtnStaClick()
{
    builder::BuildRequest request;
    // m_building turns away a second click that arrives while a build is still running.
    if (m_building || !prepareRequest(request))
        return;
    m_building = true;
    BtnSta->setEnabled(false);
    // The standard build counts in 8 steps and moves the gauge through the progress callback.
    setGauge(0, 8);

    builder::SaverBuild build(request);
    const builder::BuildResult result = build.buildStandard();
    m_building = false;
    // The side files and the payload index are stored even when the build failed.
    SideFiles = result.sideFiles;
    PayloadIndex = result.payloadIndex;
    if (!result.ok) {
        failBuild(result.error);
        return;
    }
    ScrFileName = result.saverPath;
    BtnSta->setEnabled(true);
    if (!result.warning.isEmpty())
        Share::ShowMsg(2, result.warning);

    // In installer mode the gauge stays up and InstallerTail carries on from its current value.
    if (InstallerMode) {
        InstallerTail();
        return;
    }
    if (host())
        setGauge(host()->progressMaximum(), host()->progressMaximum());
    builder::ShowInExplorer(ScrFileName);
    hideGauge();
}

void TFrmBuilder::Timer1Timer()
{
    // "Please wait..." blinks between black and red while the compiler runs.
    QPalette pal = LblWait->palette();
    // Any colour other than red counts as black, so the first tick turns the default text red.
    const bool black = pal.color(QPalette::WindowText) != QColor(Qt::red);
    pal.setColor(QPalette::WindowText, black ? QColor(Qt::red) : QColor(Qt::black));
    LblWait->setPalette(pal);
}

void TFrmBuilder::InstallerTail()
{
    PageHost *main = host();
    builder::InstallerRequest request;
    request.projectPath = main ? main->projectPath() : QString();
    request.saverPath = ScrFileName;
    // Each installer step raises the value by one from where the standard build left it, against
    // the same maximum.
    int value = main ? main->progressValue() : 0;
    const int maximum = main ? main->progressMaximum() : 0;
    request.step = [this, &value, maximum] { setGauge(++value, maximum); };
    // Handles waiting events but no user input while the installer compiler runs, so the window
    // repaints and the label blinks without taking new clicks.
    request.waiting = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    LblWait->show();
    Timer1->start();
    // Returns only when the installer build is done; BtnExe stays disabled until then.
    const builder::InstallerResult result = builder::BuildInstaller(request);

    BtnExe->setEnabled(true);
    setGauge(maximum, maximum);
    Timer1->stop();
    LblWait->hide();
    hideGauge();
    InstallerMode = false;
    if (result.ok) {
        builder::ShowInExplorer(result.installerPath);
        return;
    }
    Share::ShowMsg(1, result.error);
}

void TFrmBuilder::BtnExeClick()
{
    // The probe only checks that there is a project; BtnStaClick fills its own request.
    builder::BuildRequest probe;
    if (m_building || !prepareRequest(probe))
        return;
    BtnExe->setEnabled(false);
    InstallerMode = true;
    Share::MakeDir(builder::StandardInstallerFolder());
    // Runs the standard build, which sees InstallerMode and goes on into InstallerTail; if it
    // fails, failBuild enables BtnExe again.
    BtnStaClick();
}

void TFrmBuilder::BtnProClick()
{
    builder::BuildRequest request;
    if (m_building || !prepareRequest(request))
        return;
    m_building = true;
    BtnPro->setEnabled(false);
    // The projectable build counts in 7 steps.
    setGauge(0, 7);

    builder::SaverBuild build(request);
    const builder::BuildResult result = build.buildProjectable();
    m_building = false;
    PayloadIndex = result.payloadIndex;
    if (!result.ok) {
        failBuild(result.error);
        return;
    }
    ScrFileName = result.saverPath;
    BtnPro->setEnabled(true);
    hideGauge();
    if (!result.warning.isEmpty())
        Share::ShowMsg(2, result.warning);

    PageHost *main = host();
    // At most one request is taken per build: a full-screen test wins, and a settings request then
    // stays pending for a later build. With neither request, the saver is installed.
    if (main && main->takeTestRequest(TestRun::FullScreen))
        builder::StartFullScreenTest(ScrFileName);
    else if (main && main->takeTestRequest(TestRun::Settings))
        builder::StartSettingsTest(ScrFileName);
    else
        builder::InstallAsScreenSaver(ScrFileName);
}

} // namespace maker
