// The main window's project lifecycle: New, Open, Save, Save As, Close All,
// Exit, the save prompt, the snapshot beside the project and page switching.
#include "FileDialogs.h"
#include "GeneralUnit.h"
#include "MainUnit.h"
#include "MakerTestEnv.h"
#include "Messages.h"
#include "ProcessLimits.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "Shell.h"
#include "ControlUnit.h"
#include "PictureTextUnit.h"
#include "UnitBuilder.h"
#include "UnitInstall.h"
#include "UnitMedia.h"
#include "UnitOption.h"
#include "UnitPreviewWindow.h"
#include "UnitSystemSaver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using maker::FileDialogKind;
using maker::FileDialogScript;
using maker::TFrmMain;
using platform::MessageRecorder;

namespace {

// The members are built in order, so the private home exists before the window is made and the
// recorder answers every box the window shows; they are destroyed in reverse, the window first.
class MainWindow : public ::testing::Test
{
protected:
    TempHome home;
    // Answers every question box; Yes unless a test says otherwise.
    MessageRecorder prompts{QMessageBox::Yes};
    std::unique_ptr<TFrmMain> main = std::make_unique<TFrmMain>();

    QString folder() const { return main->ProjectFolder(); }
    // The name New gives its project; Save treats this exact name as still needing one.
    QString project1() const { return folder() + QStringLiteral("Project1.qvp"); }
    // The last saved copy beside a project, e.g. Rain.qvp.tmp for Rain.qvp.
    QString snapshot(const QString &path) const { return path + QStringLiteral(".tmp"); }

    // A saved project on disk with a title, as an earlier run left it.
    QString makeProject(const QString &name, const QString &title)
    {
        const QString path = folder() + name;
        // The project file is made first, then its title is written into [General].
        project::createNewProject(path);
        Share::WriteIniString(QStringLiteral("General"), QStringLiteral("Title"), title, path);
        return path;
    }
    QString storedTitle(const QString &path) const
    {
        return Share::ReadIniString(QStringLiteral("General"), QStringLiteral("Title"), path);
    }
    // Counts only the save prompts, so error boxes and other questions recorded by prompts do not
    // count.
    int promptCount() const
    {
        int n = 0;
        for (const auto &m : prompts.messages())
            n += m.text.startsWith(QStringLiteral("Save changes to project"));
        return n;
    }
};

TEST_F(MainWindow, StartsWithTheProjectFolderMadeAndNoProject)
{
    // The window makes the private home's project folder when it is built.
    EXPECT_EQ(folder(), home.projectFolder());
    EXPECT_TRUE(exists(folder()));
    EXPECT_FALSE(main->HasProject());
    EXPECT_EQ(part<QLabel>(*main, "LblTitle")->text(), QStringLiteral("Quorvex Glimmora"));
    // The window's starting size is 800 by 560.
    EXPECT_EQ(main->size(), QSize(800, 560));
}

TEST_F(MainWindow, NewReplacesProject1AndShowsTheInformationPage)
{
    // A stale Project1.qvp must be replaced, not reused.
    writeBytes(project1(), "[General]\r\nTitle=old\r\n");
    ASSERT_TRUE(main->New());

    EXPECT_EQ(main->ProjectPath(), project1());
    // The new file holds nothing but the header comment.
    EXPECT_EQ(readBytes(project1()), project::headerComment());
    EXPECT_FALSE(exists(snapshot(project1()))) << "a new project has no snapshot until it is saved";
    EXPECT_EQ(part<QLabel>(*main, "LblTitle")->text(), QStringLiteral("Quorvex Glimmora - Project1"));
    // A new project gets the default title "QVP Project1".
    EXPECT_EQ(main->FrmGeneral()->EdtTitle->text(), QStringLiteral("QVP Project1"));
    for (int page = 1; page <= TFrmMain::PageCount; ++page)
        EXPECT_NE(main->PageForm(page), nullptr) << page;
    EXPECT_EQ(main->CurrentPage(), 1);
    EXPECT_TRUE(pageButton(*main, 1)->isChecked());
    EXPECT_TRUE(main->FrmGeneral()->isVisibleTo(main.get()));
    EXPECT_FALSE(main->PageForm(2)->isVisibleTo(main.get()));
    EXPECT_TRUE(main->Modified()) << "entering page 1 marks the project modified";
    EXPECT_TRUE(part<QProgressBar>(*main, "Gauge1")->isHidden());
}

// The snapshot is written on open, rewritten on each save and deleted on close, whatever the
// answer.
TEST_F(MainWindow, SnapshotFollowsOpenSaveDeclineAndClose)
{
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("Rain"));

    main->OpenProject(rain);
    EXPECT_EQ(part<QLabel>(*main, "LblTitle")->text(), QStringLiteral("Quorvex Glimmora - Rain"));
    EXPECT_EQ(readBytes(snapshot(rain)), readBytes(rain)) << "open makes the snapshot";

    main->FrmGeneral()->EdtTitle->setText(QStringLiteral("Rain saved"));
    ASSERT_TRUE(main->Save());
    EXPECT_EQ(storedTitle(rain), QStringLiteral("Rain saved"));
    EXPECT_EQ(readBytes(snapshot(rain)), readBytes(rain)) << "every save refreshes the snapshot";

    // Something written into the file after the save (as the designer does)
    // is unsaved work: No at the prompt throws it away.
    Share::WriteIniString(QStringLiteral("General"), QStringLiteral("Title"), QStringLiteral("scribble"), rain);
    // Forcing the modified flag makes CloseAll ask.
    main->SetModified(true);
    prompts.setAnswer(QMessageBox::No);
    ASSERT_TRUE(main->CloseAll());
    // No restores the file from the snapshot, so the scribbled title is gone.
    EXPECT_EQ(storedTitle(rain), QStringLiteral("Rain saved"));
    EXPECT_FALSE(exists(snapshot(rain)));
    EXPECT_FALSE(main->HasProject());

    // Closing without a prompt deletes the snapshot too.
    main->OpenProject(rain);
    main->SetModified(false);
    ASSERT_TRUE(main->CloseAll());
    EXPECT_FALSE(exists(snapshot(rain)));
    // Only the first CloseAll asked; the second found nothing modified.
    EXPECT_EQ(promptCount(), 1);
}

// A snapshot left by an earlier run is kept on open, and No at exit restores the file from it.
TEST_F(MainWindow, OpenLeavesASnapshotOfAnEarlierRunUntouched)
{
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("edited"));
    writeBytes(snapshot(rain), "[General]\r\nTitle=last saved\r\n");
    main->OpenProject(rain);
    EXPECT_EQ(readBytes(snapshot(rain)), QByteArray("[General]\r\nTitle=last saved\r\n"));
    prompts.setAnswer(QMessageBox::No);
    ASSERT_TRUE(main->Exit());
    EXPECT_EQ(storedTitle(rain), QStringLiteral("last saved"));
}

// The prompt's three answers, seen from each command that closes a project.
struct PromptCase {
    const char *name;
    // A QMessageBox button value given as the answer to the save prompt.
    int answer;
    // Whether the command (New or Exit) went ahead after that answer.
    bool goesOn;
    const char *titleAfter; // stored title of Rain.qvp afterwards
};

class SavePrompt : public MainWindow, public ::testing::WithParamInterface<PromptCase>
{
};

TEST_P(SavePrompt, AnswerDecidesWhatHappensToTheWorkAndTheCommand)
{
    const PromptCase c = GetParam();
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("saved"));
    main->OpenProject(rain);
    main->FrmGeneral()->EdtTitle->setText(QStringLiteral("typed"));
    // The page holds "typed" and the file "scribble", so the three answers are told apart: Yes
    // writes "typed", No restores the snapshot's "saved", and Cancel leaves "scribble".
    Share::WriteIniString(QStringLiteral("General"), QStringLiteral("Title"), QStringLiteral("scribble"), rain);
    prompts.setAnswer(c.answer);

    // Each answer is tried first with New, then with Exit.
    for (int command = 0; command < 2; ++command) {
        SCOPED_TRACE(command == 0 ? "New" : "Exit");
        // After New went ahead the open project is Project1, so Rain is opened and edited again
        // for Exit to ask about it; after Cancel, Rain is still open from the first round.
        if (command == 1 && c.goesOn) {
            main->OpenProject(rain);
            main->FrmGeneral()->EdtTitle->setText(QStringLiteral("typed"));
            Share::WriteIniString(QStringLiteral("General"), QStringLiteral("Title"), QStringLiteral("scribble"), rain);
        }
        // Cleared so the count and the box checked below are those of this command only.
        prompts.clear();
        const bool went = command == 0 ? main->New() : main->Exit();
        ASSERT_EQ(promptCount(), 1);
        const auto &box = prompts.messages().front();
        EXPECT_EQ(box.text, QStringLiteral("Save changes to project [Rain.qvp]?"));
        EXPECT_EQ(box.caption, QStringLiteral("Information"));
        EXPECT_EQ(box.icon, platform::MessageIcon::Question);
        EXPECT_EQ(box.buttons, int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
        EXPECT_EQ(went, c.goesOn);
        // The file's title after the answer, per the table below.
        EXPECT_EQ(storedTitle(rain), QLatin1String(c.titleAfter));
        if (c.goesOn) {
            EXPECT_FALSE(exists(snapshot(rain)));
        } else {
            EXPECT_EQ(main->ProjectPath(), rain);
            EXPECT_TRUE(main->HasProject());
            EXPECT_EQ(main->FrmGeneral()->EdtTitle->text(), QStringLiteral("typed"));
            EXPECT_TRUE(exists(snapshot(rain)));
        }
    }
}

// Each case's name becomes its test name, e.g.
// SavePrompt.AnswerDecidesWhatHappensToTheWorkAndTheCommand/Cancel.
INSTANTIATE_TEST_SUITE_P(Answers, SavePrompt,
                         ::testing::Values(PromptCase{"Yes", QMessageBox::Yes, true, "typed"},
                                           PromptCase{"No", QMessageBox::No, true, "saved"},
                                           PromptCase{"Cancel", QMessageBox::Cancel, false, "scribble"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindow, NothingButASaveSinceTheLastPageChangeAsksNothing)
{
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("t"));
    main->OpenProject(rain);
    // Opening enters page 1, which marks the project modified.
    EXPECT_TRUE(main->Modified());
    ASSERT_TRUE(main->Save());
    // The save clears the flag, and with no page change since, Exit has nothing to ask.
    EXPECT_FALSE(main->Modified());
    ASSERT_TRUE(main->Exit());
    EXPECT_EQ(promptCount(), 0);
}

TEST_F(MainWindow, SaveOnProject1AsksForANameAndCancelSavesNothing)
{
    ASSERT_TRUE(main->New());
    const QByteArray before = readBytes(project1());
    // A script with no answers queued cancels every dialog it is asked for.
    FileDialogScript dialogs; // cancels
    EXPECT_FALSE(main->Save());
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.requests()[0].directory, folder());
    // The filter is given as description and pattern separated by "|".
    EXPECT_EQ(dialogs.requests()[0].filter, QStringLiteral("Quorvex Screen Saver(.qvp)|*.qvp"));
    EXPECT_EQ(readBytes(project1()), before);
    EXPECT_EQ(main->ProjectPath(), project1());

    // The typed name has no extension; Save adds ".qvp".
    dialogs.push(folder() + QStringLiteral("Sunset"));
    main->FrmGeneral()->EdtTitle->setText(QStringLiteral("Sunset"));
    ASSERT_TRUE(main->Save());
    const QString sunset = folder() + QStringLiteral("Sunset.qvp");
    EXPECT_EQ(main->ProjectPath(), sunset);
    EXPECT_EQ(part<QLabel>(*main, "LblTitle")->text(), QStringLiteral("Quorvex Glimmora - Sunset"));
    EXPECT_EQ(storedTitle(sunset), QStringLiteral("Sunset"));
    // The new file starts from Project1.qvp, so it keeps the header comment.
    EXPECT_TRUE(readBytes(sunset).startsWith(project::headerComment())) << "saved from a copy of Project1.qvp";
    EXPECT_EQ(readBytes(snapshot(sunset)), readBytes(sunset));
    // The saved project becomes the first entry of the Finished list in the configuration.
    EXPECT_EQ(Share::ReadConfig(QStringLiteral("Finished"), QStringLiteral("Item0")), sunset);
}

// A full disk (here: a file size limit): nothing is written, the author is
// told, the project stays modified, and leaving asks again instead of
// throwing the work away.
TEST_F(MainWindow, FailedSaveSaysSoAndKeepsTheWork)
{
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("before"));
    main->OpenProject(rain);
    const QByteArray saved = readBytes(rain);
    main->FrmGeneral()->EdtTitle->setText(QStringLiteral("after"));
    const auto errors = [&] {
        int n = 0;
        for (const auto &m : prompts.messages())
            n += m.text.contains(QStringLiteral("could not be saved")) && m.text.contains(rain);
        return n;
    };
    {
        // The limit holds only within this block; its destructor lifts it again.
        const FileSizeLimit full(16);
        EXPECT_FALSE(main->Save());
        EXPECT_TRUE(main->Modified());
        // The failure is reported once, with the project's path in the message.
        EXPECT_EQ(errors(), 1);
        // Leaving: Yes at the prompt saves, which fails again, so the program stays.
        EXPECT_FALSE(main->Exit());
        EXPECT_EQ(errors(), 2);
        EXPECT_TRUE(main->HasProject());
    }
    // Neither the file nor the snapshot was touched by the failed saves; both still hold the bytes
    // from open.
    EXPECT_EQ(readBytes(rain), saved);
    EXPECT_EQ(readBytes(snapshot(rain)), saved);

    // With room again the same work is saved whole.
    ASSERT_TRUE(main->Save());
    EXPECT_FALSE(main->Modified());
    EXPECT_EQ(storedTitle(rain), QStringLiteral("after"));
    EXPECT_EQ(readBytes(snapshot(rain)), readBytes(rain));
}

// All pages go into one write: a file that cannot be read is not replaced by
// what the pages hold (that would drop every section no page writes).
TEST_F(MainWindow, UnreadableProjectIsNotOverwritten)
{
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("before"));
    main->OpenProject(rain);
    ASSERT_TRUE(QFile::remove(rain));
    ASSERT_TRUE(QDir().mkpath(rain)); // a folder where the project was: nothing can read it
    // Save must fail rather than write the pages' contents over a file it could not read.
    EXPECT_FALSE(main->Save());
    EXPECT_TRUE(main->Modified());
    EXPECT_TRUE(QFileInfo(rain).isDir());
    ASSERT_TRUE(QDir(rain).removeRecursively());
    // Cleared so the folder standing in for the project is not saved or asked about again.
    main->SetModified(false);
}

TEST_F(MainWindow, SaveOnAnyOtherNameSavesInPlaceWithoutADialog)
{
    // The lowercase "project1.qvp" is not taken for Project1.qvp, so the name check tells case
    // apart.
    for (const QString name : {QStringLiteral("Rain.qvp"), QStringLiteral("project1.qvp")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = makeProject(name, QStringLiteral("before"));
        main->OpenProject(path);
        main->FrmGeneral()->EdtTitle->setText(QStringLiteral("after"));
        FileDialogScript dialogs;
        ASSERT_TRUE(main->Save());
        EXPECT_TRUE(dialogs.requests().empty());
        EXPECT_EQ(storedTitle(path), QStringLiteral("after"));
        // Cleared so CloseAll asks nothing and the next round starts with no project.
        main->SetModified(false);
        ASSERT_TRUE(main->CloseAll());
    }
}

TEST_F(MainWindow, SaveAsNamesTheFileAndKeepsThePreviousOne)
{
    struct Case {
        QString typed;
        QString expected;
    };
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("rain"));
    main->OpenProject(rain);
    // ".qvp" is added unless the typed name already ends in it, in any case: "STORM2.QVP" stays as
    // typed, "Mist.txt" becomes "Mist.txt.qvp".
    const Case cases[] = {{QStringLiteral("Storm"), QStringLiteral("Storm.qvp")},
                          {QStringLiteral("STORM2.QVP"), QStringLiteral("STORM2.QVP")},
                          {QStringLiteral("Mist.txt"), QStringLiteral("Mist.txt.qvp")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each Save As starts from the file the previous one made, Rain.qvp first.
        const QString before = main->ProjectPath();
        FileDialogScript dialogs({folder() + c.typed});
        ASSERT_TRUE(main->SaveAs());
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].kind, FileDialogKind::Save);
        EXPECT_EQ(main->ProjectPath(), folder() + c.expected);
        EXPECT_TRUE(exists(folder() + c.expected));
        EXPECT_TRUE(exists(snapshot(folder() + c.expected)));
        EXPECT_TRUE(exists(before));
        EXPECT_TRUE(exists(snapshot(before))) << "the previous snapshot stays";
    }
}

TEST_F(MainWindow, YesThenCancelledSaveDialogAbandonsTheCommand)
{
    // Project1.qvp needs a name; the author says Yes and then cancels the name.
    ASSERT_TRUE(main->New());
    main->FrmGeneral()->EdtTitle->setText(QStringLiteral("unsaved work"));
    FileDialogScript dialogs; // every dialog cancelled
    prompts.setAnswer(QMessageBox::Yes);

    EXPECT_FALSE(main->Exit());
    EXPECT_FALSE(main->New());
    EXPECT_FALSE(main->Open());
    // Each command asked, got Yes, showed the save dialog for Project1.qvp and gave up when it was
    // cancelled; Open stopped before its open dialog.
    EXPECT_EQ(dialogs.requests().size(), 3u) << "only the save dialogs; Open never got to its own";
    EXPECT_TRUE(main->HasProject());
    EXPECT_EQ(main->FrmGeneral()->EdtTitle->text(), QStringLiteral("unsaved work"));
}

TEST_F(MainWindow, OpenUsesTheDialogAndACancelledOneLeavesNoProject)
{
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("Rain title"));
    {
        FileDialogScript dialogs({rain});
        ASSERT_TRUE(main->Open());
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].kind, FileDialogKind::Open);
        EXPECT_EQ(dialogs.requests()[0].directory, folder());
        // The open dialog's filter text differs from the save dialog's.
        EXPECT_EQ(dialogs.requests()[0].filter, QStringLiteral("kzt ScreenSaver(*.qvp)|*.qvp"));
        EXPECT_EQ(main->FrmGeneral()->EdtTitle->text(), QStringLiteral("Rain title"));
    }
    // No lets Open close Rain without saving; the cancelled open dialog then leaves no project at
    // all.
    prompts.setAnswer(QMessageBox::No);
    FileDialogScript dialogs; // cancel
    EXPECT_FALSE(main->Open());
    EXPECT_FALSE(main->HasProject());

    // Every command must bear the empty state.
    for (int page = 1; page <= TFrmMain::PageCount; ++page)
        pageButton(*main, page)->click();
    part<QPushButton>(*main, "BtnNext")->click();
    for (const char *name : {"Save1", "MenuSaveas", "MenuTest", "PreviewSettingsDialogsBox1",
                             "BuildaprojectScreenSaver1", "BuildaScreenSaverFileSRC1", "MenuInstall"})
        part<QAction>(*main, name)->trigger();
    EXPECT_FALSE(main->HasProject());
    EXPECT_FALSE(part<QPushButton>(*main, "BtnNext")->isEnabled());
    const auto before = prompts.messages().size();
    // With nothing open, Exit goes ahead without a box.
    EXPECT_TRUE(main->Exit());
    EXPECT_EQ(prompts.messages().size(), before) << "nothing open, nothing to ask";
}

TEST_F(MainWindow, PageButtonsMoveTheArrowAndNextStopsAtTheLastPage)
{
    ASSERT_TRUE(main->New());
    // Next steps one page at a time from page 1.
    for (int page = 2; page <= TFrmMain::PageCount; ++page) {
        ASSERT_TRUE(part<QPushButton>(*main, "BtnNext")->isEnabled()) << page;
        part<QPushButton>(*main, "BtnNext")->click();
        EXPECT_EQ(main->CurrentPage(), page);
        EXPECT_TRUE(pageButton(*main, page)->isChecked());
        // The arrow beside the page buttons sits at page * 40 + 60, e.g. 180 for page 3.
        EXPECT_EQ(part<QLabel>(*main, "ImgArrow")->y(), page * 40 + 60);
        EXPECT_TRUE(main->PageForm(page)->isVisibleTo(main.get()));
    }
    // Next is disabled on the last page.
    EXPECT_FALSE(part<QPushButton>(*main, "BtnNext")->isEnabled());
    pageButton(*main, 3)->click();
    EXPECT_EQ(main->CurrentPage(), 3);
    EXPECT_TRUE(part<QPushButton>(*main, "BtnNext")->isEnabled());
    // Leaving the preview page for page 3 hides it and asks its playback to stop.
    EXPECT_FALSE(main->FrmPreviewWindow()->isVisibleTo(main.get()));
    EXPECT_TRUE(main->FrmPreviewWindow()->StopRequested);
}

TEST_F(MainWindow, TheCanvasLiesOnTheGreyAreaAndShowsWithTheSettingsWindowPageOnly)
{
    ASSERT_TRUE(main->New());
    maker::TFrmControl *canvas = main->FrmControl();
    ASSERT_NE(canvas, nullptr);
    // The canvas is a child of the picture-text page's ScrollBoxBlk, not a window of its own.
    EXPECT_EQ(canvas->parentWidget(), main->FrmPictureText()->ScrollBoxBlk);
    EXPECT_FALSE(canvas->isWindow());
    EXPECT_FALSE(canvas->isVisibleTo(main.get()));
    canvas->move(40, 30);
    pageButton(*main, 5)->click();
    EXPECT_TRUE(canvas->isVisibleTo(main.get()));
    // Showing the canvas on page 5 puts it back at the top-left, whatever position it had.
    EXPECT_EQ(canvas->pos(), QPoint(0, 0));
    pageButton(*main, 6)->click();
    EXPECT_FALSE(canvas->isVisibleTo(main.get()));
    // The QPointer turns null once the canvas is destroyed, which CloseAll must do.
    QPointer<maker::TFrmControl> gone = canvas;
    prompts.setAnswer(QMessageBox::No);
    ASSERT_TRUE(main->CloseAll());
    EXPECT_TRUE(gone.isNull());
}

TEST_F(MainWindow, EnteringThePreviewWindowPageSavesFirst)
{
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("old"));
    // Other is saved first so it heads the Finished list; Rain's later save pushes it to Item1.
    const QString other = makeProject(QStringLiteral("Other.qvp"), QStringLiteral("o"));
    main->OpenProject(other);
    ASSERT_TRUE(main->Save());
    ASSERT_TRUE(main->CloseAll());
    main->OpenProject(rain);
    main->FrmGeneral()->EdtTitle->setText(QStringLiteral("new"));

    // Page 4 is the preview page, and entering it saves the project before anything is shown.
    pageButton(*main, 4)->click();
    EXPECT_EQ(storedTitle(rain), QStringLiteral("new"));
    EXPECT_EQ(readBytes(snapshot(rain)), readBytes(rain));
    EXPECT_EQ(Share::ReadConfig(QStringLiteral("Finished"), QStringLiteral("Item0")), rain);
    EXPECT_EQ(Share::ReadConfig(QStringLiteral("Finished"), QStringLiteral("Item1")), other);
    EXPECT_TRUE(main->Modified()) << "entering the page marks it modified again after the save";
    EXPECT_FALSE(main->FrmPreviewWindow()->StopRequested);
    // The preview is set to restart, with its check timer at 4000 ms.
    EXPECT_TRUE(main->FrmPreviewWindow()->RestartPending);
    EXPECT_EQ(main->FrmPreviewWindow()->TimerCheck->interval(), 4000);
}

TEST_F(MainWindow, CommandLineWithExactlyOneArgumentOpensIt)
{
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("from the command line"));
    // The project is opened after the call returns, hence the wait.
    main->FormShow({rain}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->HasProject(); }));
    EXPECT_EQ(main->ProjectPath(), rain);
    EXPECT_EQ(main->FrmGeneral()->EdtTitle->text(), QStringLiteral("from the command line"));

    TFrmMain second;
    // Two arguments are not taken as a project; the window starts a new Project1 instead.
    second.FormShow({rain, rain}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.HasProject(); }));
    EXPECT_EQ(second.ProjectPath(), project1());
}

TEST_F(MainWindow, RecentEntryClosesAndOpensTheProjectItNames)
{
    const QString rain = makeProject(QStringLiteral("Rain.qvp"), QStringLiteral("rain"));
    // The recent list still gets one entry, for the one project saved, with Number set to 5.
    Share::WriteConfig(QStringLiteral("Finished"), QStringLiteral("Number"), QStringLiteral("5"));
    main->OpenProject(rain);
    ASSERT_TRUE(main->Save());
    // New closes Rain, so the recent entry must open it again.
    ASSERT_TRUE(main->New());
    const QList<QAction *> entries = part<QMenu>(*main, "Repont1")->actions();
    ASSERT_EQ(entries.size(), 1);
    // The entry's tooltip is the full path of the project.
    EXPECT_EQ(entries[0]->toolTip(), rain);

    // No answers the prompt for the modified Project1 the entry closes.
    prompts.setAnswer(QMessageBox::No);
    entries[0]->trigger();
    EXPECT_EQ(main->ProjectPath(), rain);
    EXPECT_EQ(main->FrmGeneral()->EdtTitle->text(), QStringLiteral("rain"));
}

} // namespace

namespace {

TEST_F(MainWindow, ToolMenuOpensTheManagerAndTheProjectFolder)
{
    EXPECT_EQ(part<QAction>(*main, "MenuDisplay")->text(), QStringLiteral("Display Properties"));
    EXPECT_EQ(part<QAction>(*main, "SystemScreenSaverProperties1")->text(), QStringLiteral("System Screen Saver Manage"));
    EXPECT_EQ(part<QAction>(*main, "MyScreenSaverDocument1")->text(), QStringLiteral("Screen Saver Librarian"));
    // The manager of installed savers opens modally and goes when closed.
    ASSERT_TRUE(part<QAction>(*main, "SystemScreenSaverProperties1")->isEnabled());
    QString shown;
    // The zero-delay timer runs inside the modal loop the trigger starts: it finds the visible
    // manager, keeps its caption and closes it.
    QTimer::singleShot(0, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *manager = qobject_cast<maker::TFrmSystemSaver *>(w); manager && manager->isVisible()) {
                shown = manager->Caption();
                manager->BtnClose->click();
            }
    });
    part<QAction>(*main, "SystemScreenSaverProperties1")->trigger();
    EXPECT_EQ(shown, QStringLiteral("System Screen Saver Progerties"));
    // Closing the manager destroys it, so none is left among the top-level windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<maker::TFrmSystemSaver *>(w), nullptr);
    // The desktop's screen-saver settings need XScreenSaver's program.
    const bool settingsProgram = !QStandardPaths::findExecutable(QStringLiteral("xscreensaver-settings")).isEmpty() ||
                                 !QStandardPaths::findExecutable(QStringLiteral("xscreensaver-demo")).isEmpty();
    // Display Properties is enabled exactly when one of the two settings programs is on the PATH;
    // otherwise its tooltip says why.
    EXPECT_EQ(part<QAction>(*main, "MenuDisplay")->isEnabled(), settingsProgram);
    if (!settingsProgram) {
        EXPECT_FALSE(part<QAction>(*main, "MenuDisplay")->toolTip().isEmpty());
    }

    QList<QUrl> opened;
    // The interceptor takes the URL instead of opening it, and is reset to empty afterwards so
    // later tests open nothing.
    platform::setShellInterceptor([&opened](const QUrl &url, bool) { opened.append(url); });
    part<QAction>(*main, "MyScreenSaverDocument1")->trigger();
    platform::setShellInterceptor({});
    ASSERT_EQ(opened.size(), 1);
    // Canonical paths are compared so a trailing slash or a symbolic link does not make the same
    // folder differ.
    EXPECT_EQ(QFileInfo(opened.first().toLocalFile()).canonicalFilePath(), QFileInfo(folder()).canonicalFilePath());
}

TEST_F(MainWindow, HelpAndF1OpenTheUserGuideOfTheProgramFolder)
{
    QList<QUrl> opened;
    platform::setShellInterceptor([&opened](const QUrl &url, bool) { opened.append(url); });
    part<QAction>(*main, "Help")->trigger();
    // F1 reaches the window only when it is shown and active.
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F1);
    platform::setShellInterceptor({});

    ASSERT_EQ(opened.size(), 2);
    for (const QUrl &url : opened) {
        // Both the menu entry and F1 open the same Help.html in the program folder.
        EXPECT_EQ(url.toLocalFile(), home.appFolder() + QStringLiteral("Help.html"));
        EXPECT_TRUE(readBytes(url.toLocalFile()).contains("Glimmora user guide"));
    }
}

} // namespace
