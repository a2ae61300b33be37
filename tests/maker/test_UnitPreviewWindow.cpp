// The "Preview Window" page: the "Preview" section, the two options and the
// preview cycle over the saved play list. The timers are driven by hand: each
// test calls the check and step handlers the timers would call.
#include <vector>
#include "MakerFlash.h"
#include "MakerTestEnv.h"
#include "PicShow.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "UnitOption.h"
#include "UnitPreviewWindow.h"
#include "PicShowList.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>

using maker::TFrmOption;
using maker::TFrmPreviewWindow;

namespace {

// The page is a plain member, so it exists before the constructor body runs. The constructor then
// creates the project, points the page at it and sets the check interval to 4000;
// EntriesPlayInTurnAsEachFinishes shows that starting the cycle keeps that interval.
class PreviewPage : public ::testing::Test
{
protected:
    TempHome home;
    QString project = home.root() + QStringLiteral("/Rain.qvp");
    TFrmPreviewWindow page;

    PreviewPage()
    {
        project::createNewProject(project);
        page.setProjectPath(project);
        page.TimerCheck->setInterval(4000);
    }
    // Writes a 40x30 picture filled with one colour, so a test can tell which entry is on the
    // screen.
    QString picture(const QString &name, QColor color = Qt::red)
    {
        const QString path = home.root() + u'/' + name;
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(color);
        img.save(path);
        return path;
    }
    // Writes a movie file with the given number of frames, so a test can move to its last frame.
    QString movie(const QString &name, int frames)
    {
        const QString path = home.root() + u'/' + name;
        writeBytes(path, plainMovie(frames));
        return path;
    }
    // Replaces the project's play list with one entry per path, leaving the second field of each
    // entry empty.
    void playList(const QStringList &paths)
    {
        project::ProjectDocument doc(project);
        QList<project::MediaEntry> entries;
        for (const QString &p : paths)
            entries.append({p, QString()});
        doc.setMedia(entries);
        doc.save();
    }
    // Lets the entry shown now finish and runs the check and the step.
    void finishAndStep()
    {
        // Stopping the show makes the shown entry count as finished, so the check starts the step
        // timer. If the ASSERT fails, it returns from this helper only, and the calling test goes
        // on.
        page.Image_Show->Stop();
        page.TimerCheckTimer();
        ASSERT_TRUE(page.Timer1->isActive());
        page.Timer1Timer();
    }
};

// On a new page the path controls are disabled, and the edit's base colour equals its text colour,
// so the path cannot be read. No timer runs until a cycle starts.
TEST_F(PreviewPage, NewPageStartsWithTheMovieOptionAndAnUnreadablePath)
{
    EXPECT_TRUE(page.RzRadioButton1->isChecked());
    EXPECT_TRUE(page.MovieOption());
    EXPECT_FALSE(page.RestartPending);
    EXPECT_FALSE(page.EdtPicFile->isEnabled());
    EXPECT_FALSE(page.BtnDefault->isEnabled());
    EXPECT_FALSE(page.LblPicPath->isEnabled());
    const QPalette pal = page.EdtPicFile->palette();
    EXPECT_EQ(pal.color(QPalette::Base), pal.color(QPalette::Text));
    EXPECT_FALSE(page.TimerCheck->isActive());
    EXPECT_FALSE(page.Timer1->isActive());
}

// The same page saves twice. Each save leaves exactly the two keys, in this order, with 1 for the
// movie option, 2 for the picture option and the path trimmed.
TEST_F(PreviewPage, SavesOptionAndTrimmedPath)
{
    const struct { bool movie; const char *typed; QStringList lines; } cases[] = {
        {true, "", {"RadioCheck=1", "EdtPicFile="}},
        {false, "  /pics/tv.jpg ", {"RadioCheck=2", "EdtPicFile=/pics/tv.jpg"}},
    };
    for (const auto &c : cases) {
        (c.movie ? page.RzRadioButton1 : page.RzRadioButton2)->setChecked(true);
        page.EdtPicFile->setText(QString::fromLatin1(c.typed));
        page.SaveToProject(project);
        project::ProjectDocument doc(project);
        EXPECT_EQ(doc.keyNames(project::section::Preview), (QStringList{"RadioCheck", "EdtPicFile"}));
        for (const QString &line : c.lines) {
            // The key is the text before the first '='; the line is rebuilt from that key and the
            // stored value and compared as a whole.
            const QString key = line.section(u'=', 0, 0);
            EXPECT_EQ(key + u'=' + doc.value(project::section::Preview, key), line);
        }
    }
}

// The cases run in turn on one page. Any number other than 1 selects the picture option, while 1,
// an empty value and unreadable text select the movie option. The path loads unchanged every time.
TEST_F(PreviewPage, LoadTreatsEveryValueButOneAsThePicture)
{
    const struct { const char *value; bool movie; } cases[] = {
        {"2", false}, {"1", true}, {"0", false}, {"7", false}, {"1", true}, {"", true}, {"x", true},
    };
    for (const auto &c : cases) {
        project::ProjectDocument doc(project);
        doc.setValue(project::section::Preview, QStringLiteral("RadioCheck"), QString::fromLatin1(c.value));
        doc.setValue(project::section::Preview, QStringLiteral("EdtPicFile"), QStringLiteral("/p/x.jpg"));
        doc.save();
        page.LoadFromProject(project);
        EXPECT_EQ(page.MovieOption(), c.movie) << c.value;
        EXPECT_EQ(page.EdtPicFile->text(), QStringLiteral("/p/x.jpg"));
    }
}

// Loading the picture option enables the path edit, shows it in black on white and sets
// RestartPending.
TEST_F(PreviewPage, PictureOptionShowsThePathInBlackOnWhite)
{
    project::ProjectDocument doc(project);
    doc.setInt(project::section::Preview, QStringLiteral("RadioCheck"), 2);
    doc.save();
    page.LoadFromProject(project);
    EXPECT_TRUE(page.EdtPicFile->isEnabled());
    EXPECT_TRUE(page.BtnDefault->isEnabled());
    EXPECT_EQ(page.EdtPicFile->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(page.EdtPicFile->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_TRUE(page.RestartPending);
}

// RestartPending is set beforehand. Starting with an empty play list still finds no entries,
// starts no timer and shows neither display.
TEST_F(PreviewPage, EmptyPlayListShowsNothingAndStartsNoTimer)
{
    page.RestartPending = true;
    page.StartPreviewCycle();
    EXPECT_EQ(page.CycleCount, 0);
    EXPECT_FALSE(page.TimerCheck->isActive());
    EXPECT_FALSE(page.Image_Show->isVisibleTo(&page));
    EXPECT_FALSE(page.Flash->isVisibleTo(&page));
}

// The check timer polls the entry shown now; once it has finished, the step timer moves on. Four
// steps over three entries wrap around after the last one: 0, 1, 2, 0, 1.
TEST_F(PreviewPage, EntriesPlayInTurnAsEachFinishes)
{
    playList({picture("a.bmp", Qt::red), picture("b.bmp", Qt::green), picture("c.bmp", Qt::blue)});
    page.StartPreviewCycle();
    EXPECT_EQ(page.CycleCount, 3);
    EXPECT_TRUE(page.TimerCheck->isActive());
    EXPECT_EQ(page.TimerCheck->interval(), 4000);
    std::vector<int> shown{page.CycleIndex};
    for (int step = 0; step < 4; ++step) {
        finishAndStep();
        shown.push_back(page.CycleIndex);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(page.CurrentKind, QStringLiteral("Image"));
    page.Image_Show->Stop();
    // The second entry (green) is on the screen, fitted to the control.
    const QImage screen = page.Image_Show->Screen();
    EXPECT_EQ(QColor(screen.pixel(screen.width() / 2, screen.height() / 2)), QColor(Qt::green));
}

// Frame 1 of 3 does not finish the entry, so no step is scheduled. At frame 3 the step runs: it
// moves to the picture, unloads the movie and hides the Flash control.
TEST_F(PreviewPage, FlashEntryFinishesOnItsLastFrame)
{
    playList({movie("m.swf", 3), picture("b.bmp")});
    page.StartPreviewCycle();
    EXPECT_EQ(page.CurrentKind, QStringLiteral("Flash"));
    EXPECT_TRUE(page.Flash->isVisibleTo(&page));
    ASSERT_EQ(page.Flash->TotalFrames(), 3);
    page.Flash->GotoFrame(1);
    page.TimerCheckTimer();
    EXPECT_FALSE(page.Timer1->isActive());
    page.Flash->GotoFrame(3);
    page.TimerCheckTimer();
    EXPECT_TRUE(page.Timer1->isActive());
    page.Timer1Timer();
    EXPECT_EQ(page.CycleIndex, 1);
    EXPECT_EQ(page.CurrentKind, QStringLiteral("Image"));
    EXPECT_EQ(page.Flash->Movie(), maker::UnloadMoviePath);
    EXPECT_FALSE(page.Flash->isVisibleTo(&page));
}

// A stop request is acted on at the next check: the movie is unloaded and both timers stop.
TEST_F(PreviewPage, StopRequestEndsTheCycleAtTheNextCheck)
{
    playList({movie("m.swf", 3)});
    page.StartPreviewCycle();
    page.StopRequested = true;
    page.TimerCheckTimer();
    EXPECT_EQ(page.Flash->Movie(), maker::UnloadMoviePath);
    EXPECT_FALSE(page.TimerCheck->isActive());
    EXPECT_FALSE(page.Timer1->isActive());
}

// Choosing the picture option shows that picture straight away. The next check then stops the
// check timer. Going back to the movie option restarts the cycle from entry 0 and clears
// RestartPending.
TEST_F(PreviewPage, PictureOptionStopsTheCheckAndShowsThePicture)
{
    playList({picture("a.bmp")});
    page.StartPreviewCycle();
    page.EdtPicFile->setText(picture("tv.bmp", Qt::yellow));
    page.RzRadioButton2->setChecked(true);
    EXPECT_TRUE(page.Image_Show->isVisibleTo(&page));
    EXPECT_FALSE(page.Image_Show->Empty());
    page.TimerCheckTimer();
    EXPECT_FALSE(page.TimerCheck->isActive());

    // Back to the movie option: the cycle starts again from the first entry.
    page.RzRadioButton1->setChecked(true);
    EXPECT_TRUE(page.TimerCheck->isActive());
    EXPECT_EQ(page.CycleIndex, 0);
    EXPECT_FALSE(page.RestartPending);
}

TEST_F(PreviewPage, PictureOptionWithAWrongPathShowsNothing)
{
    // An empty path, blanks and a missing file each leave the display hidden. Each pass goes back
    // to the movie option so the next pass switches again.
    for (const char *path : {"", "   ", "/no/such/picture.jpg"}) {
        page.EdtPicFile->setText(QString::fromLatin1(path));
        page.RzRadioButton2->setChecked(true);
        page.StartPreviewCycle();
        EXPECT_FALSE(page.Image_Show->isVisibleTo(&page)) << path;
        page.RzRadioButton1->setChecked(true);
    }
}

// withEffects writes the given number of effect names to the configuration, builds an options page
// and hands it to the preview page. The effects checked on that page decide which transition
// styles can be drawn.
class PreviewEffects : public PreviewPage
{
protected:
    std::unique_ptr<TFrmOption> options;
    void withEffects(int count)
    {
        QString names;
        for (int i = 0; i < count; ++i)
            names += QStringLiteral("E%1;").arg(i);
        Share::WriteConfig(QStringLiteral("FrmPicture"), QStringLiteral("StyleName1"), names);
        options = std::make_unique<TFrmOption>();
        page.setOptionsPage(options.get());
    }
    // Sets every row's check state, so exactly the given positions are checked.
    void checkOnly(const QList<int> &positions)
    {
        for (int i = 0; i < options->CheckListBox1->count(); ++i)
            options->CheckListBox1->item(i)->setCheckState(positions.contains(i) ? Qt::Checked : Qt::Unchecked);
    }
};

// Of the checked positions, 155 is at or above 150 and is never drawn across 200 draws with a
// fixed seed. Only positions 3 and 7 show up, mapped to styles by styleAtPosition.
TEST_F(PreviewEffects, StylesComeOnlyFromCheckedEffectsBelow150)
{
    withEffects(160);
    checkOnly({3, 7, 155});
    page.seedRandom(42);
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i)
        drawn.insert(page.ChooseEffectStyle());
    // The list positions' styles, by the map the saver's show uses too.
    EXPECT_EQ(drawn, (std::set<int>{picshow::styleAtPosition(3), picshow::styleAtPosition(7)}));
}

// With nothing checked, the style is -1 and the picture is shown without a transition: it is
// showing and not busy.
TEST_F(PreviewEffects, NoCheckedEffectShowsThePictureAtOnce)
{
    withEffects(5);
    checkOnly({});
    EXPECT_EQ(page.ChooseEffectStyle(), -1);
    playList({picture("a.bmp")});
    page.StartPreviewCycle();
    EXPECT_FALSE(page.Image_Show->Busy());
    EXPECT_TRUE(page.Image_Show->Showing());
}

// The single checked position 12 decides the style the show runs, and the transition is still
// running right after the cycle starts.
TEST_F(PreviewEffects, ImageEntryRunsTheChosenTransition)
{
    withEffects(20);
    checkOnly({12});
    playList({picture("a.bmp")});
    page.StartPreviewCycle();
    EXPECT_EQ(page.Image_Show->Style(), picshow::styleAtPosition(12));
    EXPECT_TRUE(page.Image_Show->Busy());
}

// The step timer is started by hand. While the transition is busy, the check stops it again, so
// the cycle stays on entry 0 and the check timer keeps running.
TEST_F(PreviewEffects, RunningTransitionHoldsTheEntry)
{
    withEffects(3);
    checkOnly({2});
    playList({picture("a.bmp"), picture("b.bmp")});
    page.StartPreviewCycle();
    ASSERT_TRUE(page.Image_Show->Busy());
    page.Timer1->start();
    page.TimerCheckTimer();
    EXPECT_FALSE(page.Timer1->isActive());
    EXPECT_TRUE(page.TimerCheck->isActive());
    EXPECT_EQ(page.CycleIndex, 0);
}

} // namespace
