// The manager of installed savers, headless: which files it lists, what its
// buttons do to files, folders and processes. Stand-in savers are small
// programs: a script that sleeps for the preview, and copies of sleep(1) for
// savers that run from their own file.
#include "MakerTestEnv.h"
#include "Processes.h"
#include "Share.h"
#include "UnitSystemSaver.h"
#include "KrFullPicture.h"
#include "krImgBtn.h"

#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using maker::TFrmSystemSaver;

namespace {

QStringList listed(const TFrmSystemSaver &form)
{
    QStringList names;
    for (int i = 0; i < form.FileListBox1->count(); ++i)
        names << form.FileListBox1->item(i)->text();
    return names;
}

// Finds the item by exact text and makes it current; a missing or duplicated name fails the
// ASSERT, which returns from this helper only, so the test goes on with the selection unchanged.
void select(TFrmSystemSaver &form, const QString &name)
{
    const auto found = form.FileListBox1->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    form.FileListBox1->setCurrentItem(found.first());
}

// A preview stand-in: records its arguments, then sleeps.
void writeScriptSaver(const QString &path)
{
    // $0 is the script's own path, so the arguments land in a file named after the saver plus
    // ".args"; exec puts sleep in place of the shell, so the pid the form records stays alive for
    // the whole preview.
    writeBytes(path, "#!/bin/sh\necho \"$@\" > \"$0.args\"\nexec sleep 60\n");
    // Adds the owner execute bit to whatever permissions the file has, so it can be started
    // directly.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

// A saver that runs from its own file (so the kernel names it as the
// process's executable): a copy of sleep.
void writeBinarySaver(const QString &path)
{
    // sleep is looked up on PATH; a copy run from the saver's path has that path as its
    // executable, which a script does not have, since the shell is its executable.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    ASSERT_TRUE(QFile::copy(sleep, path));
}

// Each test gets a fresh TempHome, the two saver folders and a list of processes it started
// outside the form, which TearDown ends.
class SystemSaver : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Every outside process is killed, waited for up to 3 s and deleted, whether or not it is
        // still running.
        for (QProcess *p : others) {
            p->kill();
            p->waitForFinished(3000);
            delete p;
        }
    }
    // The argument "60" is the sleep length in seconds. The process is recorded before it starts,
    // so TearDown ends it even if a later check fails; a failed start is only an EXPECT, and
    // processId is then 0.
    qint64 runFrom(const QString &file)
    {
        auto *p = new QProcess;
        others << p;
        p->start(file, {QStringLiteral("60")});
        EXPECT_TRUE(p->waitForStarted(3000));
        return p->processId();
    }

    TempHome home;
    // Members are built in declaration order, so these are read after home exists. The tests
    // append file names directly, so both paths are expected to end with a separator.
    QString system = Share::GetSystemPath();
    QString windows = Share::GetWindowsPath();
    QList<QProcess *> others;
};

TEST_F(SystemSaver, ListsTheSaversOfTheChosenFolder)
{
    // Only .scr files may be listed: notes.txt, the extensionless Rain and the folder Folder.scr
    // must all be left out. The expected list is sorted, with Aurora before Rain even though Rain
    // is written first.
    for (const char *name : {"Rain.scr", "Aurora.scr", "notes.txt", "Rain"})
        writeBytes(system + QLatin1String(name), "x");
    writeBytes(windows + "Snow.scr", "x");
    QDir().mkpath(system + "Folder.scr");

    TFrmSystemSaver form;
    EXPECT_EQ(form.Caption(), "System Screen Saver Progerties");
    EXPECT_EQ(form.ClientArea()->size(), QSize(466, 359));
    EXPECT_EQ(form.RzRadioButton1->text(), system);
    EXPECT_EQ(form.RzRadioButton2->text(), windows);
    EXPECT_TRUE(form.RzRadioButton1->isChecked());
    EXPECT_EQ(form.SaverFolder(), system);
    EXPECT_EQ(listed(form), QStringList({"Aurora.scr", "Rain.scr"}));
    // Nothing is selected yet, so both buttons start disabled.
    EXPECT_FALSE(form.BtnPreview->isEnabled());
    EXPECT_FALSE(form.BtnDelete->isEnabled());

    // Changing the radio button lists the other folder's savers in place of the first.
    form.RzRadioButton2->click();
    EXPECT_EQ(form.SaverFolder(), windows);
    EXPECT_EQ(listed(form), QStringList({"Snow.scr"}));
    select(form, "Snow.scr");
    EXPECT_EQ(form.SelectedSaver(), windows + "Snow.scr");
    EXPECT_TRUE(form.BtnPreview->isEnabled());
    EXPECT_TRUE(form.BtnDelete->isEnabled());

    form.RzRadioButton1->click();
    EXPECT_EQ(listed(form), QStringList({"Aurora.scr", "Rain.scr"}));
}

TEST_F(SystemSaver, DeleteRemovesTheSaverAndItsWorkingFolderOnly)
{
    writeBytes(system + "Rain.scr", "x");
    writeBytes(system + "Rain/movie.swf", "movie");
    writeBytes(system + "Rain/sub/deep.txt", "deep");
    // Rainbow begins with Rain, so deleting Rain must not remove Rainbow.scr or the Rainbow
    // folder.
    writeBytes(system + "Rainbow.scr", "x");
    writeBytes(system + "Rainbow/movie.swf", "movie");
    // A working folder that is a link: the link goes, what it names stays.
    writeBytes(system + "Storm.scr", "x");
    writeBytes(home.root() + "/elsewhere/keep.txt", "keep");
    ASSERT_TRUE(QFile::link(home.root() + "/elsewhere", system + "Storm"));

    TFrmSystemSaver form;
    select(form, "Rain.scr");
    // The working folder is the saver's name without ".scr"; it is removed with its subfolders,
    // down to sub/deep.txt.
    form.BtnDelete->click();
    EXPECT_FALSE(exists(system + "Rain.scr"));
    EXPECT_FALSE(exists(system + "Rain"));
    EXPECT_TRUE(exists(system + "Rainbow/movie.swf"));
    EXPECT_EQ(listed(form), QStringList({"Rainbow.scr", "Storm.scr"}));
    // The button stays enabled, so an entry is still selected after the delete.
    EXPECT_TRUE(form.BtnDelete->isEnabled());

    select(form, "Storm.scr");
    form.BtnDelete->click();
    // The link itself is gone, while keep.txt in the folder it named survives.
    EXPECT_FALSE(QFileInfo(system + "Storm").isSymLink());
    EXPECT_TRUE(exists(home.root() + "/elsewhere/keep.txt"));
    EXPECT_EQ(listed(form), QStringList({"Rainbow.scr"}));
}

TEST_F(SystemSaver, PreviewRunsOneSaverInThePanelAndEveryCloseEndsIt)
{
    writeScriptSaver(system + "Rain.scr");
    writeScriptSaver(system + "Snow.scr");
    // Held by a unique_ptr so the test can destroy the form midway and check that destruction ends
    // the preview.
    auto form = std::make_unique<TFrmSystemSaver>();
    form->show();
    // 0 means no preview is running.
    EXPECT_EQ(form->PreviewProcessId(), 0);

    select(*form, "Rain.scr");
    form->BtnPreview->click();
    const qint64 first = form->PreviewProcessId();
    ASSERT_GT(first, 0);
    EXPECT_EQ(form->PreviewedSaver(), system + "Rain.scr");
    EXPECT_TRUE(form->BtnPreview->isEnabled());
    // The script writes its arguments after it starts, so the check polls for up to 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(exists(system + "Rain.scr.args"), 5000);
    // The saver gets "/p" and the native id of PnlScreen, so it draws inside that panel.
    EXPECT_EQ(readBytes(system + "Rain.scr.args").trimmed(),
              "/p " + QByteArray::number(form->PnlScreen->winId()));

    select(*form, "Snow.scr");
    form->BtnPreview->click();
    const qint64 second = form->PreviewProcessId();
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    // Checked right after the click, with no wait, so the first preview has already ended by the
    // time the second has started.
    EXPECT_FALSE(platform::processRunning(first));
    EXPECT_EQ(form->PreviewedSaver(), system + "Snow.scr");

    // The close button, the title bar's close button and destruction all end it.
    form->BtnClose->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(platform::processRunning(second));
    // Closing hid the form; it is shown again and Snow.scr, still selected, is previewed anew.
    form->show();
    form->BtnPreview->click();
    const qint64 third = form->PreviewProcessId();
    ASSERT_GT(third, 0);
    form->show();
    // Emitting the title bar exit button's OnClick stands for a click on the title bar's close
    // button.
    emit form->Ttl_BtnExit()->OnClick();
    EXPECT_FALSE(platform::processRunning(third));
    form->show();
    form->BtnPreview->click();
    const qint64 fourth = form->PreviewProcessId();
    ASSERT_GT(fourth, 0);
    form.reset();
    EXPECT_FALSE(platform::processRunning(fourth));
}

TEST_F(SystemSaver, StopsOnlyItsOwnPreviewAndTheSaverBeingDeleted)
{
    writeScriptSaver(system + "Rain.scr");
    writeBinarySaver(system + "Rainy.scr");
    writeBinarySaver(system + "Raindrops.scr");
    // Programs whose names share the first four letters are not ours to end.
    const qint64 neighbour = runFrom(system + "Raindrops.scr");
    const qint64 sameFile = runFrom(system + "Rainy.scr");
    ASSERT_TRUE(platform::processRunning(neighbour));

    TFrmSystemSaver form;
    select(form, "Rain.scr");
    form.BtnPreview->click();
    const qint64 preview = form.PreviewProcessId();
    ASSERT_GT(preview, 0);
    // A second click ends the running preview before it starts the next one.
    form.BtnPreview->click(); // ends the first preview, starts another
    EXPECT_FALSE(platform::processRunning(preview));
    EXPECT_TRUE(platform::processRunning(neighbour));
    EXPECT_TRUE(platform::processRunning(sameFile));

    // Deleting a saver ends the copies that run from that very file.
    select(form, "Rainy.scr");
    // Deleting Rainy.scr ends only the processes whose executable is that very file, and also
    // stops the form's own preview, so its pid goes back to 0.
    form.BtnDelete->click();
    EXPECT_FALSE(platform::processRunning(sameFile));
    EXPECT_FALSE(exists(system + "Rainy.scr"));
    EXPECT_TRUE(platform::processRunning(neighbour));
    EXPECT_EQ(form.PreviewProcessId(), 0);
}

} // namespace
