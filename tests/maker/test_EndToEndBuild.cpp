// From the author's clicks to a running saver: the maker's main window makes
// a project with two generated movies, a caption, a solid background and a
// title, builds the standard saver through the Build Output page, and the
// saver that comes out carries exactly the payload the format asks for and
// runs on the test X display (GLIMMORA_TEST_DISPLAY): full screen with the
// background and the movie, and with its default settings window. The test
// build into the system folder then runs from there with the movies where the
// project names them.
#include "ProgramStarter.h"
#include "MakerTestEnv.h"
#include "runtime/support/SaverDisplay.h"

#include "GeneralUnit.h"
#include "MainUnit.h"
#include "PictureTextUnit.h"
#include "OptionControls.h"
#include "ShareFontUnit.h"
#include "SwfBuilder.h"
#include "UnitBuilder.h"
#include "UnitMedia.h"
#include "UnitOption.h"
#include "krExtDlgs.h"

#include "Messages.h"
#include "Shell.h"
#include "builder/ScreenSaverSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>

using maker::TFrmMain;
using saver_display::SaverDisplay;
using saver_display::allOf;
using saver_display::findArea;
using saver_display::pixelAt;

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0);

// A movie whose whole 500 x 400 stage is one colour (the screen's aspect, so
// it fills its area exactly).
QByteArray solidMovie(const QColor &color)
{
    using flash::testing::SwfBuilder;
    const flash::Rect stage{0, 500 * 20, 0, 400 * 20};
    const flash::Rgba fill{uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()), 255};
    SwfBuilder b(6, stage, 24);
    b.setBackgroundColor(fill);
    b.defineShape(SwfBuilder::rectangle(1, stage, fill));
    b.place(1, 1);
    for (int i = 0; i < 48; ++i)
        b.showFrame();
    return b.bytes(SwfBuilder::None);
}

QByteArray indexTail(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + "\r\n";
    const qint32 length = qToLittleEndian<qint32>(qint32(text.size() + 4));
    return text + QByteArray(reinterpret_cast<const char *>(&length), 4);
}

class EndToEndBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!screen.usable() || !QFileInfo(screen.bin() + QStringLiteral("/vespra")).isExecutable())
            GTEST_SKIP() << "needs GLIMMORA_TEST_DISPLAY, the X utilities and the built vespra";
        // The savers' extraction markers stay in the private tree too.
        screen.setEnv(QStringLiteral("TMPDIR"), home.root() + QStringLiteral("/tmp"));
        QDir().mkpath(home.root() + QStringLiteral("/tmp"));
        platform::setProgramStartInterceptor([this](const QString &program, const QStringList &arguments) {
            started << (QStringList{program} + arguments);
            return true;
        });
        platform::setShellInterceptor([this](const QUrl &url, bool) { shown << url.toLocalFile(); });
        main = std::make_unique<TFrmMain>();
    }
    void TearDown() override
    {
        main.reset();
        platform::setProgramStartInterceptor({});
        platform::setShellInterceptor({});
        if (saver.state() != QProcess::NotRunning) {
            saver.kill();
            saver.waitForFinished(5000);
        }
    }

    void run(const QString &program, const QStringList &arguments)
    {
        saver.setProcessEnvironment(screen.env());
        saver.start(program, arguments);
        ASSERT_TRUE(saver.waitForStarted(5000));
    }
    bool endsWithin(int ms) { return saver.state() == QProcess::NotRunning || saver.waitForFinished(ms); }
    void stop()
    {
        ::kill(saver.processId(), SIGTERM);
        EXPECT_TRUE(endsWithin(5000));
        EXPECT_EQ(saver.exitCode(), 0);
    }

    // The full-screen show at 50 %: red background, the blue movie in the
    // middle (640 x 512 at 320, 256), its caption at the bottom of the movie.
    void expectShow()
    {
        QImage shot;
        ASSERT_TRUE(screen.waitForScreen([](const QImage &s) {
            return pixelAt(s, {5, 5}) == kRed && pixelAt(s, {640, 300}) == kBlue;
        }, &shot)) << saver.readAllStandardError().toStdString();
        EXPECT_TRUE(allOf(shot, QRect(0, 0, 1280, 250), kRed, 0));
        EXPECT_TRUE(allOf(shot, QRect(0, 774, 1280, 250), kRed, 0));
        EXPECT_TRUE(allOf(shot, QRect(0, 256, 314, 512), kRed, 0));
        EXPECT_TRUE(allOf(shot, QRect(966, 256, 314, 512), kRed, 0));
        EXPECT_TRUE(allOf(shot, QRect(323, 259, 634, 400), kBlue, 0));
        // The caption "Northern lights" sits at the bottom centre of the movie.
        EXPECT_FALSE(allOf(shot, QRect(323, 660, 634, 105), kBlue, 0));
    }

    TempHome home;
    platform::MessageRecorder messages{QMessageBox::Yes};
    SaverDisplay screen{home.root() + QStringLiteral("/shots")};
    std::unique_ptr<TFrmMain> main;
    QList<QStringList> started;
    QStringList shown;
    QProcess saver;
};

TEST_F(EndToEndBuild, AuthorBuildsAndRunsTheSaver)
{
    // The author's movies live in a folder of their own.
    const QString movies = home.root() + QStringLiteral("/Movies/");
    const QByteArray blue = solidMovie(kBlue), green = solidMovie(kGreen);
    writeBytes(movies + QStringLiteral("aurora.swf"), blue);
    writeBytes(movies + QStringLiteral("meadow.swf"), green);

    // ---- The author's session.
    ASSERT_TRUE(main->New());
    main->FrmGeneral()->EdtTitle->setText(QStringLiteral("Northern Sky"));

    main->EnterPage(2);
    auto previousDialog = maker::TOpenMediaDialog::setInterceptor([&](maker::TOpenMediaDialog &) {
        return std::optional<QStringList>(QStringList{movies + QStringLiteral("aurora.swf"),
                                                      movies + QStringLiteral("meadow.swf")});
    });
    main->FrmMedia()->AddMideaClick();
    maker::TOpenMediaDialog::setInterceptor(previousDialog);
    ASSERT_EQ(main->FrmMedia()->Count(), 2);
    main->FrmMedia()->krListBox1->setCurrentRow(0);
    main->FrmMedia()->EdtTitle->setText(QStringLiteral("Northern lights"));

    main->EnterPage(3);
    main->FrmOption()->RadioSoild->setChecked(true);
    main->FrmOption()->ColorSoild->setColor(ShareFontUnit::clRed);
    main->FrmOption()->ComFlashSize->setCurrentIndex(5); // 50 % of the screen
    main->FrmOption()->CheckBoxSplash->setChecked(false);

    // The settings window as the author sizes and colours it on the designer's page.
    main->FrmPictureText()->NoteMain_EdtWidth->setValue(320);
    main->FrmPictureText()->NoteMain_EdtHeight->setValue(240);
    main->FrmPictureText()->NoteMain_ColorBox->setColor(ShareFontUnit::clWhite);

    // ---- Standard build through the main window's command.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    main->StandardBuild();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    for (const auto &m : messages.messages())
        ADD_FAILURE() << "message: " << m.text.toStdString();

    const QString scr = home.projectFolder() + QStringLiteral("SCR/Northern Sky.scr");
    ASSERT_TRUE(QFileInfo(scr).isExecutable());
    EXPECT_EQ(shown, QStringList{scr}) << "the finished saver is shown in the file manager";
    EXPECT_TRUE(part<QProgressBar>(*main, "Gauge1")->isHidden());

    // The payload: the runtime Glimmora carries, both movies in list order, config.dat (the
    // saved project, byte for byte) last, then the index and its length.
    const QByteArray project = readBytes(main->ProjectPath());
    const QStringList index = main->FrmBuilder()->PayloadIndex;
    ASSERT_EQ(index.size(), 8) << index.join(u'|').toStdString();
    const QDateTime stamp = QDateTime::fromString(index[1], QStringLiteral("yyyyMMddHHmmss"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}$")).match(index[1]).hasMatch());
    EXPECT_TRUE(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after) << index[1].toStdString();
    const QStringList expectedIndex{"1", index[1], "aurora.swf", QString::number(blue.size()), "meadow.swf",
                                    QString::number(green.size()), "config.dat", QString::number(project.size())};
    EXPECT_EQ(index, expectedIndex);
    EXPECT_EQ(readBytes(scr), readBytes(QStringLiteral(":/ExeFile/Vespra")) + blue + green + project
                                  + indexTail(expectedIndex));
    // What the pages wrote and the runtime reads.
    const QString text = QString::fromUtf8(project);
    for (const char *line : {"Number=2", "ItemCaption0=Northern lights", "B_ColorSoild=clRed", "F_ComFlashSize=5",
                             "Title=Northern Sky", "NoteMain_EdtWidth=320", "NoteMain_ColorBox=clWhite"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;

    // ---- The saver full screen.
    screen.mouseTo(1275, 1019);
    run(scr, {QStringLiteral("/s")});
    expectShow();
    const QString workDir = qEnvironmentVariable("GLIMMORA_SYSTEM_DIR") + QStringLiteral("/Northern Sky/");
    EXPECT_EQ(readBytes(workDir + QStringLiteral("aurora.swf")), blue);
    EXPECT_EQ(readBytes(workDir + QStringLiteral("meadow.swf")), green);
    // The first movement of the mouse ends it.
    screen.mouseTo(1200, 1000);
    EXPECT_TRUE(endsWithin(5000));
    EXPECT_EQ(saver.exitCode(), 0);

    // ---- Its settings window: the designed 320 x 240 window with a white
    // content area of 312 x 208.
    run(scr, {QStringLiteral("/c")});
    QRect content;
    EXPECT_TRUE(screen.waitForScreen([&](const QImage &s) {
        content = findArea(s, Qt::white, 300);
        return content.size() == QSize(312, 208);
    })) << content.width() << "x" << content.height();
    stop();

    // ---- The test build in the system folder, started full screen: it
    // carries nothing and plays the movies from the author's folder.
    started.clear();
    main->FullScreenTest();
    const QString testCopy = qEnvironmentVariable("GLIMMORA_SYSTEM_DIR") + QStringLiteral("/Northern Sky.scr");
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], (QStringList{testCopy, "/s"}));
    EXPECT_EQ(readBytes(testCopy), readBytes(QStringLiteral(":/ExeFile/Vespra")) + indexTail({"0"}));
    EXPECT_EQ(QDir(workDir).entryList(QDir::Files), QStringList{"config.dat"})
        << "the test build starts its data folder afresh and puts only config.dat there";
    EXPECT_EQ(readBytes(workDir + QStringLiteral("config.dat")), readBytes(main->ProjectPath()));

    screen.mouseTo(1275, 1019);
    run(started[0][0], started[0].mid(1));
    expectShow();
    stop();
    EXPECT_FALSE(QFileInfo::exists(workDir + QStringLiteral("aurora.swf"))) << "nothing is unpacked";
    EXPECT_FALSE(main->TestRequested(maker::TestRun::FullScreen)) << "the request is used up";

    // ---- The settings test rebuilds the test copy and opens its settings window.
    started.clear();
    main->SettingsTest();
    EXPECT_EQ(started, QList<QStringList>{(QStringList{testCopy, "/c"})});
    EXPECT_FALSE(main->TestRequested(maker::TestRun::Settings));
    EXPECT_EQ(readBytes(workDir + QStringLiteral("config.dat")), readBytes(main->ProjectPath()))
        << "a fresh config.dat, not the one the last run relocated";
}

// The example project built from the command line gives a saver that runs:
// its first scene's hills (a solid band across the bottom of the stage)
// show. Around the stage, whose shape differs from the screen's, the show's
// black background stays.
TEST_F(EndToEndBuild, ExampleBuiltFromTheCommandLineRuns)
{
    const QString example = home.root() + QStringLiteral("/example");
    QProcess tool;
    tool.start(screen.bin() + QStringLiteral("/mkexample"), {example});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const QString scr = home.root() + QStringLiteral("/out/Example.scr");
    tool.start(screen.bin() + QStringLiteral("/glimmora"),
               {QStringLiteral("--build-scr"), example + QStringLiteral("/Example.qvp"), QStringLiteral("--out"), scr});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    screen.mouseTo(1275, 1019);
    run(scr, {QStringLiteral("/s")});
    const QColor hills(14, 16, 48);
    QRect band;
    EXPECT_TRUE(screen.waitForScreen([&](const QImage &s) {
        band = findArea(s, hills, 150);
        return band.width() > 150 && band.height() > 60 && pixelAt(s, {5, 5}) == Qt::black;
    })) << saver.readAllStandardError().toStdString();
    screen.mouseTo(1200, 1000);
    EXPECT_TRUE(endsWithin(5000));
    EXPECT_EQ(saver.exitCode(), 0);
}

} // namespace
