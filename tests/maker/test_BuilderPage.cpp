// The Build Output page inside the main window: the standard build shows its
// saver, a failed build hands every control back, and the test copy is tried
// or installed as the main window's requests say.
#include "ProgramStarter.h"
#include "MakerTestEnv.h"

#include "GeneralUnit.h"
#include "MainUnit.h"
#include "Messages.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "Shell.h"
#include "UnitBuilder.h"
#include "builder/SaverBuild.h"
#include "builder/ScreenSaverSetup.h"

#include "IniFile.h"
#include "Payload.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

using maker::TFrmMain;

namespace {

// Each test gets a fresh temporary home, a message recorder and a main window with the Rain
// project open. Program starts and shell requests are caught and recorded rather than carried out.
class BuilderPage : public ::testing::Test
{
protected:
    TempHome home;
    platform::MessageRecorder messages{QMessageBox::Yes};
    // Members are destroyed in reverse order of declaration, so the main window is gone before the
    // recorder and the temporary home it used.
    std::unique_ptr<TFrmMain> main = std::make_unique<TFrmMain>();
    // Each intercepted start is recorded as the program and its arguments joined by single spaces,
    // e.g. "<saver> /s".
    QStringList started;
    QList<QUrl> shown;
    // Holds the interceptor that was installed before this test, so TearDown can put it back.
    platform::ProgramStartInterceptor previousStarter;

    void SetUp() override
    {
        // The lambda captures this, so TearDown must replace it before the fixture is destroyed.
        // Returning true reports every start as successful.
        previousStarter = platform::setProgramStartInterceptor([this](const QString &program, const QStringList &args) {
            started << program + u' ' + args.join(u' ');
            return true;
        });
        // The bool argument is ignored; only the URL is kept.
        platform::setShellInterceptor([this](const QUrl &url, bool) { shown << url; });

        // The project lists this file as its only media item, so the builder has one file to pack.
        const QString movie = home.root() + QStringLiteral("/media/intro.swf");
        writeBytes(movie, "FWS-movie");
        const QString rain = main->ProjectFolder() + QStringLiteral("Rain.qvp");
        // The new project file is edited on disk below and only then opened, so OpenProject reads
        // the edited title and media list.
        project::createNewProject(rain);
        ini::IniFile doc;
        doc.load(rain);
        doc.setValue(QStringLiteral("General"), QStringLiteral("Title"), QStringLiteral("Rain"));
        // Number must match the single Item0/ItemCaption0 pair written below.
        doc.setInt(QStringLiteral("Media"), QStringLiteral("Number"), 1);
        doc.setValue(QStringLiteral("Media"), QStringLiteral("Item0"), movie);
        doc.setValue(QStringLiteral("Media"), QStringLiteral("ItemCaption0"), QStringLiteral("intro"));
        doc.save(rain);
        main->OpenProject(rain);
        // A fatal assertion in SetUp skips the test body, so page() can dereference the builder
        // without a check.
        ASSERT_TRUE(main->FrmBuilder());
    }

    void TearDown() override
    {
        // The previous start interceptor is put back, and the shell interceptor is cleared with an
        // empty function.
        platform::setProgramStartInterceptor(previousStarter);
        platform::setShellInterceptor({});
    }

    maker::TFrmBuilder &page() { return *main->FrmBuilder(); }
    // Keeps only the recorded messages captioned "Error", in the order they were shown.
    QStringList errors() const
    {
        QStringList texts;
        for (const auto &m : messages.messages())
            if (m.caption == QLatin1String("Error"))
                texts << m.text;
        return texts;
    }
    // After any build the three build buttons must be enabled again, the gauge hidden and
    // InstallerMode reset to false.
    void expectControlsHandedBack()
    {
        EXPECT_TRUE(page().BtnSta->isEnabled());
        EXPECT_TRUE(page().BtnPro->isEnabled());
        EXPECT_TRUE(page().BtnExe->isEnabled());
        EXPECT_TRUE(part<QProgressBar>(*main, "Gauge1")->isHidden());
        EXPECT_FALSE(page().InstallerMode);
    }
};

TEST_F(BuilderPage, StandardBuildWritesTheSaverAndShowsIt)
{
    main->FrmGeneral()->EdtTitle->setText(QStringLiteral("Rain"));
    // The standard build should write SCR/Rain.scr under the project folder and show it through
    // the shell exactly once.
    page().BtnStaClick();

    const QString saver = home.projectFolder() + QStringLiteral("SCR/Rain.scr");
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
    EXPECT_EQ(page().ScrFileName, saver);
    const Payload::Walk walk = Payload::walkPayloadFile(saver);
    ASSERT_EQ(walk.status, Payload::WalkStatus::Entries);
    // The payload holds two entries. The second carries the media file under its bare name,
    // without its folder.
    ASSERT_EQ(walk.entries.size(), 2u);
    EXPECT_EQ(walk.entries[1].name, QStringLiteral("intro.swf"));
    EXPECT_EQ(page().PayloadIndex.first(), QStringLiteral("1"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QUrl::fromLocalFile(saver));
    expectControlsHandedBack();
}

TEST_F(BuilderPage, FailedBuildNamesTheFileAndHandsBackEverything)
{
    const QString missing = home.root() + QStringLiteral("/media/intro.swf");
    // Removing the only media file makes the build fail. InstallerMode and a full-screen test
    // request are set first to check that a failure resets both.
    QFile::remove(missing);
    page().InstallerMode = true;
    main->SetTestRequested(maker::TestRun::FullScreen, true);

    page().BtnStaClick();

    ASSERT_EQ(errors().size(), 1);
    // The single error must name the full path of the missing file.
    EXPECT_TRUE(errors()[0].contains(missing)) << errors()[0].toStdString();
    EXPECT_FALSE(exists(home.projectFolder() + QStringLiteral("SCR/Rain.scr")));
    EXPECT_TRUE(shown.isEmpty());
    expectControlsHandedBack();
    EXPECT_FALSE(main->TestRequested(maker::TestRun::FullScreen));
}

// The three outcomes of the projectable build.
TEST_F(BuilderPage, ProjectableBuildTriesOrInstallsTheTestCopy)
{
    const QString saver = builder::SaverBuild::projectableSaverPath(QStringLiteral("Rain"));
    // Each case sets the two test requests and gives the command line expected to be started. An
    // empty string means nothing starts and the saver is installed instead.
    const struct {
        const char *name;
        bool fullScreen, settings;
        QString started;
    } cases[] = {
        {"full screen", true, false, saver + QStringLiteral(" /s")},
        {"settings", false, true, saver + QStringLiteral(" /c")},
        {"both asked: full screen wins", true, true, saver + QStringLiteral(" /s")},
        {"neither: installed", false, false, QString()},
    };
    for (const auto &c : cases) {
        started.clear();
        // The desktop settings file is deleted before each case, so the install case sees only
        // this run's write and the started cases can check that nothing was written.
        QFile::remove(builder::DesktopSettingsPath());
        main->SetTestRequested(maker::TestRun::FullScreen, c.fullScreen);
        main->SetTestRequested(maker::TestRun::Settings, c.settings);

        page().BtnProClick();

        EXPECT_TRUE(errors().isEmpty()) << c.name;
        EXPECT_EQ(page().ScrFileName, saver) << c.name;
        // The length 7 is passed explicitly because the literal holds zero bytes, which would
        // otherwise end it early.
        EXPECT_EQ(readBytes(saver).right(7), QByteArray("0\r\n\x07\0\0\0", 7)) << c.name;
        EXPECT_TRUE(exists(builder::SaverBuild::dataFolder(QStringLiteral("Rain")) + QStringLiteral("config.dat")));
        EXPECT_FALSE(main->TestRequested(maker::TestRun::FullScreen)) << c.name;
        // Trace for "both asked": fullScreen && settings is true, so Settings stays requested
        // while FullScreen, the request actually used, is cleared.
        EXPECT_EQ(main->TestRequested(maker::TestRun::Settings), c.fullScreen && c.settings) << c.name << ": only the request used is cleared";
        // With neither request set, the SCRNSAVE.EXE key in the desktop section of the settings
        // file must point at the built saver.
        if (c.started.isEmpty()) {
            EXPECT_EQ(Share::ReadIniString(builder::DesktopSection, QStringLiteral("SCRNSAVE.EXE"),
                                           builder::DesktopSettingsPath()),
                      saver)
                << c.name;
        } else {
            ASSERT_EQ(started.size(), 1) << c.name;
            EXPECT_EQ(started[0], c.started) << c.name;
            // A tried copy must leave the desktop settings file absent, so testing never installs
            // the saver.
            EXPECT_FALSE(exists(builder::DesktopSettingsPath())) << c.name;
        }
        EXPECT_TRUE(page().BtnPro->isEnabled());
        EXPECT_TRUE(part<QProgressBar>(*main, "Gauge1")->isHidden());
        // Clears the Settings request the "both asked" case leaves set, so the window does not
        // carry it past the loop.
        main->SetTestRequested(maker::TestRun::Settings, false);
    }
    // Checked once after all four cases: no case asked the shell to show anything.
    EXPECT_TRUE(shown.isEmpty()) << "the projectable build shows no folder";
}

} // namespace
