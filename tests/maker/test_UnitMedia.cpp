// The "Load Flash" page: the play list rules (duplicates, captions, moves,
// removal), thumbnails, the add command through the media open dialog and
// the "Media" section it writes and reads.
#include "MakerFlash.h"
#include "MakerTestEnv.h"
#include "Messages.h"
#include "ProjectDocument.h"
#include "UnitMedia.h"
#include "krExtDlgs.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <gtest/gtest.h>

using maker::TFrmMedia;
using maker::TOpenMediaDialog;

namespace {

class MediaPage : public ::testing::Test
{
protected:
    TempHome home;
    QString project = home.root() + QStringLiteral("/Rain.qvp");
    // Declared above page so the recorder is in place before the page is built; it answers Yes to
    // every question unless a test changes it.
    platform::MessageRecorder messages{QMessageBox::Yes};
    TFrmMedia page;

    MediaPage() { project::createNewProject(project); }

    // The default content is one byte, enough for Flash and video entries, which are only checked
    // for existence and not parsed as pictures.
    QString file(const QString &name, const QByteArray &bytes = QByteArrayLiteral("x"))
    {
        const QString path = home.root() + QStringLiteral("/media/") + name;
        writeBytes(path, bytes);
        return path;
    }
    QString picture(const QString &name, int w, int h)
    {
        const QString path = home.root() + QStringLiteral("/media/") + name;
        // Writes an empty file, which QImage::save then replaces with a red picture of the given
        // size.
        writeBytes(path, QByteArray());
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(path);
        return path;
    }
    QStringList entryTexts() const
    {
        // Gathers each row's shown text so whole lists can be compared.
        QStringList texts;
        for (int i = 0; i < page.krListBox1->count(); ++i)
            texts << page.EntryText(i);
        return texts;
    }
    // Three Flash entries a, b, c with entry 1 selected.
    void addThree()
    {
        // The last argument true makes the page take the caption from the file name, so these
        // entries get the captions a, b and c.
        for (const char *name : {"a.swf", "b.swf", "c.swf"})
            page.AddMediaFile(file(QString::fromLatin1(name)), QString(), true);
    }
};

TEST(MediaCaption, DefaultCaptionIsTheNameUpToItsFirstDot)
{
    const struct { const char *path; const char *caption; } cases[] = {
        {"/m/my.movie.swf", "my"},
        {"/m/README", ""},
        {"C:\\Media\\Sun.Set.swf", "Sun"},
        {"/dir.with.dots/clip.swf", "clip"},
        {"/m/.hidden.swf", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFrmMedia::DefaultCaption(QString::fromLatin1(c.path)), QString::fromLatin1(c.caption)) << c.path;
}

TEST(MediaThumbnail, GeometryFollowsTheShapeOfThePicture)
{
    // The thumbnail is 64 by 48. A tall picture gets a narrow box, 44 high at y 2, centred across
    // the width: 300x600 gives x 23 and width 18. A wide one gets width 60 at x 2, centred up and
    // down: 640x480 gives y 3 and height 41. A square picture follows the wide rule and gets y -4
    // and height 56.
    const struct { int w, h; QRect expected; } cases[] = {
        {300, 600, QRect(23, 2, 18, 44)},
        {640, 480, QRect(2, 3, 60, 41)},
        {100, 100, QRect(2, -4, 60, 56)},
        {64, 32, QRect(2, 11, 60, 26)},
        {33, 100, QRect(27, 2, 10, 44)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFrmMedia::ThumbnailRect(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(MediaThumbnail, PictureIsDrawnInsideTheFrame)
{
    QImage red(640, 480, QImage::Format_RGB32);
    red.fill(Qt::red);
    // For 640x480 the drawn box starts at y 3, so the centre (32,24) is red and (32,1) is still
    // frame.
    const QImage thumb = TFrmMedia::MakeThumbnail(red);
    ASSERT_EQ(thumb.size(), QSize(64, 48));
    EXPECT_EQ(QColor(thumb.pixel(32, 24)), QColor(Qt::red));
    // Above the drawn area (y < 3) the frame shows.
    EXPECT_NE(QColor(thumb.pixel(32, 1)), QColor(Qt::red));
    // A picture too flat for the formula leaves just the frame.
    QImage flat(1000, 10, QImage::Format_RGB32);
    flat.fill(Qt::red);
    EXPECT_NE(QColor(TFrmMedia::MakeThumbnail(flat).pixel(32, 24)), QColor(Qt::red));
}

TEST_F(MediaPage, EntriesGetCaptionsImagesAndPathsTogether)
{
    // The third argument true makes the page ignore "ignored"; false keeps "Kept caption". README
    // cannot be read as a picture, so five of the six calls add an entry.
    page.AddMediaFile(file(QStringLiteral("my.movie.swf")), QString(), true);
    page.AddMediaFile(file(QStringLiteral("README")), QString(), true); // no extension: a picture, unreadable
    page.AddMediaFile(picture(QStringLiteral("land.bmp"), 640, 480), QString(), true);
    page.AddMediaFile(file(QStringLiteral("clip.WMV")), QString(), true);
    page.AddMediaFile(picture(QStringLiteral("tall.jpg"), 300, 600), QStringLiteral("ignored"), true);
    page.AddMediaFile(file(QStringLiteral("old.swf")), QStringLiteral("Kept caption"), false);

    EXPECT_EQ(entryTexts(), (QStringList{"Caption: my", "Caption: land", "Caption: clip", "Caption: tall",
                                         "Caption: Kept caption"}));
    EXPECT_EQ(page.MediaCaptions, (QStringList{"my", "land", "clip", "tall", "Kept caption"}));
    ASSERT_EQ(page.MediaPaths.size(), 5);
    EXPECT_TRUE(page.MediaPaths[1].endsWith(QStringLiteral("land.bmp")));
    // Flash 0, video 1, each picture a thumbnail of its own after them.
    const int images[] = {0, 2, 1, 3, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page.EntryImage(i), images[i]) << i;
    // Two built-in images plus one thumbnail for each picture that was read; the failed README
    // added none.
    EXPECT_EQ(page.ImgLstMedia.size(), 4);
}

TEST_F(MediaPage, ListedPathIsNotAddedAgainInAnyLetterCase)
{
    const QString path = file(QStringLiteral("Rain.swf"));
    page.AddMediaFile(path, QString(), true);
    // Duplicates are found without regard to letter case, even when a different caption is passed
    // with false.
    page.AddMediaFile(path.toUpper(), QString(), true);
    page.AddMediaFile(path.toLower(), QStringLiteral("other"), false);
    EXPECT_EQ(page.Count(), 1);
    EXPECT_EQ(page.krListBox1->count(), 1);
}

TEST_F(MediaPage, UnreadablePictureIsNotAdded)
{
    page.AddMediaFile(file(QStringLiteral("broken.jpg"), "not a picture"), QString(), true);
    EXPECT_EQ(page.Count(), 0);
    // The unreadable picture leaves only the two built-in images in the list.
    EXPECT_EQ(page.ImgLstMedia.size(), 2);
}

TEST_F(MediaPage, MovingUpAndDownSwapsAllThreeLists)
{
    addThree();
    // d.bmp is the only picture, so its thumbnail is image 2, and it sits in row 3.
    page.AddMediaFile(picture(QStringLiteral("d.bmp"), 40, 30), QString(), true);
    page.krListBox1->setCurrentRow(3);
    // Moving up swaps captions, paths, row texts and image indexes together, and the selection
    // follows the moved row. After the swap c's Flash image 0 is in row 3 and d's image 2 is in
    // row 2.
    page.BtnUpClick();
    EXPECT_EQ(page.krListBox1->currentRow(), 2);
    EXPECT_EQ(page.MediaCaptions, (QStringList{"a", "b", "d", "c"}));
    EXPECT_EQ(entryTexts(), (QStringList{"Caption: a", "Caption: b", "Caption: d", "Caption: c"}));
    EXPECT_EQ(page.EntryImage(2), 2);
    EXPECT_EQ(page.EntryImage(3), 0);
    EXPECT_TRUE(page.MediaPaths[2].endsWith(QStringLiteral("d.bmp")));

    page.BtnDownClick();
    EXPECT_EQ(page.krListBox1->currentRow(), 3);
    EXPECT_EQ(page.MediaCaptions, (QStringList{"a", "b", "c", "d"}));
}

TEST_F(MediaPage, MovingPastEitherEndOnlyDisablesTheButton)
{
    addThree();
    page.krListBox1->setCurrentRow(0);
    // At the top, Up changes nothing in the lists; it only disables itself and keeps row 0
    // selected.
    page.BtnUpClick();
    EXPECT_FALSE(page.BtnUp->isEnabled());
    EXPECT_TRUE(page.BtnDown->isEnabled());
    EXPECT_EQ(page.MediaCaptions, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(page.krListBox1->currentRow(), 0);

    page.krListBox1->setCurrentRow(2);
    page.BtnDownClick();
    EXPECT_FALSE(page.BtnDown->isEnabled());
    EXPECT_TRUE(page.BtnUp->isEnabled());
    EXPECT_EQ(page.MediaCaptions, (QStringList{"a", "b", "c"}));
}

TEST_F(MediaPage, SelectionEnablesTheCommandsByPosition)
{
    EXPECT_FALSE(page.BtnDel->isEnabled());
    EXPECT_FALSE(page.DeleteAll1->isEnabled());
    addThree();
    // Up is enabled except on the first row and Down except on the last; the delete commands are
    // enabled whenever a row is selected.
    const struct { int row; bool up, down; } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const auto &c : cases) {
        page.krListBox1->setCurrentRow(c.row);
        EXPECT_TRUE(page.BtnDel->isEnabled());
        EXPECT_TRUE(page.RemoveFile->isEnabled());
        EXPECT_TRUE(page.DeleteAll1->isEnabled());
        EXPECT_EQ(page.BtnUp->isEnabled(), c.up) << c.row;
        EXPECT_EQ(page.BtnDown->isEnabled(), c.down) << c.row;
        // Selecting a row copies its path into LblFileName and its caption into EdtTitle.
        EXPECT_EQ(page.LblFileName->text(), page.MediaPaths[c.row]);
        EXPECT_EQ(page.EdtTitle->text(), page.MediaCaptions[c.row]);
        EXPECT_TRUE(page.BtnSet->isEnabled());
    }
}

TEST_F(MediaPage, SelectedFileThatWentAwayShowsItsPathOnly)
{
    addThree();
    page.krListBox1->setCurrentRow(0);
    // The file behind row 1 is deleted from disk while row 0 is selected.
    QFile::remove(page.MediaPaths[1]);
    page.krListBox1->setCurrentRow(1);
    EXPECT_EQ(page.LblFileName->text(), page.MediaPaths[1]);
    // EdtTitle keeps row 0's caption "a" because the missing file is not loaded; BtnSet is
    // disabled.
    EXPECT_EQ(page.EdtTitle->text(), QStringLiteral("a"));
    EXPECT_FALSE(page.BtnSet->isEnabled());
}

TEST_F(MediaPage, RemovingAnEntryAsksAndSelectsTheOneBefore)
{
    addThree();
    page.krListBox1->setCurrentRow(0);
    // No leaves the list untouched, but the question is still recorded once.
    messages.setAnswer(QMessageBox::No);
    page.BtnDelClick();
    EXPECT_EQ(page.Count(), 3);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Do you remove this document?"));
    EXPECT_EQ(messages.messages()[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(messages.messages()[0].icon, platform::MessageIcon::Question);

    messages.setAnswer(QMessageBox::Yes);
    // Removing row 0 selects the new row 0, since there is no row before it. Removing row 1
    // afterwards selects row 0, the row before.
    page.BtnDelClick();
    EXPECT_EQ(page.MediaCaptions, (QStringList{"b", "c"}));
    EXPECT_EQ(page.krListBox1->currentRow(), 0);
    EXPECT_EQ(page.LblFileName->text(), page.MediaPaths[0]);

    page.krListBox1->setCurrentRow(1);
    page.BtnDelClick();
    EXPECT_EQ(page.MediaCaptions, (QStringList{"b"}));
    EXPECT_EQ(page.krListBox1->currentRow(), 0);

    page.BtnDelClick();
    EXPECT_EQ(page.Count(), 0);
    EXPECT_FALSE(page.BtnDel->isEnabled());
    // Removing the last entry leaves no selection, so the delete commands are disabled.
    EXPECT_FALSE(page.DeleteAll1->isEnabled());
}

TEST_F(MediaPage, RemoveAllEmptiesEverythingAndStopsThePreview)
{
    addThree();
    page.krListBox1->setCurrentRow(1);
    messages.setAnswer(QMessageBox::No);
    // The No answer keeps all three entries.
    page.DeleteAll1Click();
    EXPECT_EQ(page.Count(), 3);
    messages.setAnswer(QMessageBox::Yes);
    page.DeleteAll1Click();
    EXPECT_EQ(messages.messages().back().text, QStringLiteral("Do you remove these documents?"));
    EXPECT_EQ(page.Count(), 0);
    EXPECT_EQ(page.krListBox1->count(), 0);
    EXPECT_TRUE(page.MediaCaptions.isEmpty());
    EXPECT_FALSE(page.RemoveFile->isEnabled());
    EXPECT_FALSE(page.DeleteAll1->isEnabled());
    EXPECT_FALSE(page.Flash->isVisibleTo(&page));
    EXPECT_FALSE(page.Image_Show->isVisibleTo(&page));
    // The Flash preview is given TMyFlash::UnloadPath as its movie, and both previews are hidden.
    EXPECT_EQ(page.Flash->Movie(), TMyFlash::UnloadPath);
}

TEST_F(MediaPage, CaptionEditTakesOnlyRealChanges)
{
    addThree();
    page.krListBox1->setCurrentRow(1);
    // The typed text is trimmed, then compared with the caption ignoring case. A real change is
    // stored trimmed; the fourth case differs from "Night sky" only in case, so the caption stays.
    const struct { const char *typed; const char *caption; } cases[] = {
        {"B", "b"},                  // letter case alone
        {"  b  ", "b"},              // blanks alone
        {"  Night sky ", "Night sky"},
        {"NIGHT SKY", "Night sky"},
    };
    for (const auto &c : cases) {
        page.EdtTitle->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(page.MediaCaptions[1], QString::fromLatin1(c.caption)) << c.typed;
        EXPECT_EQ(page.EntryText(1), QStringLiteral("Caption: ") + QString::fromLatin1(c.caption));
    }
    // Only the selected row's caption changes.
    EXPECT_EQ(page.MediaCaptions[0], QStringLiteral("a"));
}

TEST_F(MediaPage, PictureSelectionShowsItFittedInTheTelevision)
{
    page.AddMediaFile(picture(QStringLiteral("wide.bmp"), 400, 100), QString(), true);
    page.krListBox1->setCurrentRow(0);
    EXPECT_TRUE(page.Image_Show->isVisibleTo(&page));
    // The 400x100 picture is fitted to the television panel's width.
    EXPECT_EQ(page.Image_Show->width(), page.PnlTV->width());
    page.StopPreview();
    EXPECT_FALSE(page.Image_Show->isVisibleTo(&page));
}

TEST_F(MediaPage, AddCommandTakesTheDialogsFilesInOrder)
{
    const QString a = file(QStringLiteral("one.swf")), b = file(QStringLiteral("two.swf"));
    QString filter;
    // The interceptor replaces running the dialog and records its filter. It returns b, a and b in
    // upper case; the upper-case copy is dropped as a duplicate.
    auto previous = TOpenMediaDialog::setInterceptor([&](TOpenMediaDialog &dialog) -> std::optional<QStringList> {
        filter = dialog.Filter();
        return QStringList{b, a, b.toUpper()};
    });
    page.AddMideaClick();
    EXPECT_EQ(filter, QStringLiteral("Swf Flash (*.swf)|*.swf"));
    EXPECT_EQ(page.MediaCaptions, (QStringList{"two", "one"}));
    // Files are added in the order the dialog returns them, and the first added (row 0, "two") is
    // selected.
    EXPECT_EQ(page.krListBox1->currentRow(), 0);
    EXPECT_EQ(page.LblFileName->text(), b);

    // An empty optional stands for a cancelled dialog and adds nothing.
    TOpenMediaDialog::setInterceptor([](TOpenMediaDialog &) { return std::optional<QStringList>(); });
    page.AddMideaClick();
    EXPECT_EQ(page.Count(), 2);
    // Puts back the interceptor that was there before this test. EXPECT failures do not stop the
    // test, so this line still runs.
    TOpenMediaDialog::setInterceptor(previous);
}

TEST_F(MediaPage, SavesNumberThenEachItemAndCaption)
{
    addThree();
    // Captions are changed straight in MediaCaptions with no widget involved; the saved Item2
    // caption shows that saving reads this list.
    page.MediaCaptions[2] = QStringLiteral("Last one");
    page.SaveToProject(project);
    const QStringList lines = sectionLines(project, QStringLiteral("Media"));
    // Number comes first, then one pair of ItemN and ItemCaptionN for each entry, counted from 0.
    EXPECT_EQ(lines, (QStringList{"Number=3", "Item0=" + page.MediaPaths[0], "ItemCaption0=a",
                                  "Item1=" + page.MediaPaths[1], "ItemCaption1=b",
                                  "Item2=" + page.MediaPaths[2], "ItemCaption2=Last one"}));
}

TEST_F(MediaPage, LoadReadsOnlyTheEntriesBelowNumber)
{
    project::ProjectDocument doc(project);
    QList<project::MediaEntry> entries;
    for (const char *name : {"p.swf", "q.swf", "r.swf", "s.swf", "t.swf"})
        entries.append({file(QString::fromLatin1(name)), QStringLiteral("Cap ") + QString::fromLatin1(name)});
    doc.setMedia(entries);
    // Number is overwritten with 2 after five entries are stored, so Item2 to Item4 remain in the
    // file.
    doc.setInt(project::section::Media, QStringLiteral("Number"), 2);
    doc.save();

    page.LoadFromProject(project);
    EXPECT_EQ(page.MediaCaptions, (QStringList{"Cap p.swf", "Cap q.swf"}));
    // Loading selects no row: BtnDel stays disabled while DeleteAll1 is enabled, and no message is
    // shown.
    EXPECT_EQ(page.krListBox1->currentRow(), -1);
    EXPECT_FALSE(page.BtnDel->isEnabled());
    EXPECT_TRUE(page.DeleteAll1->isEnabled());
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(MediaPage, LoadDropsAMissingFileWithOneMessage)
{
    const QString a = file(QStringLiteral("a.swf")), c = file(QStringLiteral("c.swf"));
    const QString gone = home.root() + QStringLiteral("/media/gone.swf");
    project::ProjectDocument doc(project);
    doc.setMedia({{a, QStringLiteral("A")}, {gone, QStringLiteral("B")}, {c, QStringLiteral("C")}});
    doc.save();

    page.LoadFromProject(project);
    EXPECT_EQ(page.MediaCaptions, (QStringList{"A", "C"}));
    ASSERT_EQ(messages.messages().size(), 1u);
    // The missing path is added to the message straight after the text, with no space; the other
    // entries keep their order.
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("Can not open the file!") + gone);
    EXPECT_EQ(messages.messages()[0].caption, QStringLiteral("Error"));
}

TEST_F(MediaPage, ProjectWithoutMediaSectionLeavesTheListAlone)
{
    addThree();
    // The fresh project has no Media section, so loading keeps the three entries already listed.
    page.LoadFromProject(project);
    EXPECT_EQ(page.Count(), 3);
}

TEST_F(MediaPage, SaveAndLoadRoundTrip)
{
    addThree();
    page.AddMediaFile(picture(QStringLiteral("pic.jpg"), 20, 10), QString(), true);
    page.SaveToProject(project);
    TFrmMedia other;
    other.LoadFromProject(project);
    EXPECT_EQ(other.MediaPaths, page.MediaPaths);
    EXPECT_EQ(other.MediaCaptions, page.MediaCaptions);
    // In the reloaded page pic.jpg is again the first picture, so row 3 gets thumbnail image 2.
    EXPECT_EQ(other.EntryImage(3), 2);
}

// --- Media open dialog ---------------------------------------------------------------

TEST(MediaOpenDialog, KindOfAFileNameByItsExtension)
{
    // The kind is chosen by extension, ignoring letter case. Unknown extensions and names with no
    // extension give an empty kind.
    const struct { const char *name; const char *kind; } cases[] = {
        {"a.GIF", "Image"}, {"a.jpeg", "Image"}, {"a.bmp", "Image"}, {"a.SwF", "Flash"}, {"a.wm", "Movie"},
        {"a.MPEG", "Movie"}, {"a.asf", "Movie"}, {"a.txt", ""},       {"README", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TOpenMediaDialog::MediaKindOf(QString::fromLatin1(c.name)), QString::fromLatin1(c.kind)) << c.name;
}

class MediaDialog : public ::testing::Test
{
protected:
    TempHome home;
    TOpenMediaDialog dialog;
    // DoShow runs before each test, so the selection changes below act on a dialog that is already
    // set up.
    MediaDialog() { dialog.DoShow(); }
    QString path(const QString &name) const { return home.root() + u'/' + name; }
};

TEST_F(MediaDialog, PictureShowsWithItsPath)
{
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(path(QStringLiteral("p.bmp")));
    dialog.DoSelectionChange(path(QStringLiteral("p.bmp")));
    EXPECT_EQ(dialog.PictureLabel->text(), path(QStringLiteral("p.bmp")));
    EXPECT_TRUE(dialog.PaintBox->isVisibleTo(&dialog));
    // The picture is held at its own size, 30x20, and the panel caption stays empty.
    EXPECT_EQ(dialog.PaintBox->Picture().size(), QSize(30, 20));
    EXPECT_TRUE(dialog.PaintPanel->Caption().isEmpty());
}

TEST_F(MediaDialog, OtherFilesAndFoldersShowOnlyTheirPath)
{
    writeBytes(path(QStringLiteral("notes.txt")), "text");
    dialog.DoSelectionChange(path(QStringLiteral("notes.txt")));
    EXPECT_EQ(dialog.PictureLabel->text(), path(QStringLiteral("notes.txt")));
    EXPECT_FALSE(dialog.PaintBox->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.FFlash->isVisibleTo(&dialog));

    // A folder is treated like any other non-media name: only its path is shown.
    dialog.DoSelectionChange(home.root());
    EXPECT_EQ(dialog.PictureLabel->text(), home.root());
    EXPECT_FALSE(dialog.PaintBox->isVisibleTo(&dialog));
}

TEST_F(MediaDialog, MissingNameKeepsTheLabelAndDamagedPictureShowsNone)
{
    writeBytes(path(QStringLiteral("notes.txt")), "text");
    dialog.DoSelectionChange(path(QStringLiteral("notes.txt")));
    // A name that does not exist leaves the label as it was, but RememberedName still takes the
    // new name.
    dialog.DoSelectionChange(path(QStringLiteral("nothing.bmp")));
    EXPECT_EQ(dialog.PictureLabel->text(), path(QStringLiteral("notes.txt")));
    EXPECT_EQ(dialog.RememberedName(), path(QStringLiteral("nothing.bmp")));

    writeBytes(path(QStringLiteral("bad.jpg")), "broken");
    dialog.DoSelectionChange(path(QStringLiteral("bad.jpg")));
    // A picture that cannot be read clears the label, hides the box and shows "(None)" on the
    // panel.
    EXPECT_TRUE(dialog.PictureLabel->text().isEmpty());
    EXPECT_EQ(dialog.PaintPanel->Caption(), QStringLiteral("(None)"));
    EXPECT_FALSE(dialog.PaintBox->isVisibleTo(&dialog));
}

TEST_F(MediaDialog, SameNameTwiceDoesNotRestartThePreview)
{
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(path(QStringLiteral("p.bmp")));
    dialog.DoSelectionChange(path(QStringLiteral("p.bmp")));
    // The box's picture is cleared after the first selection. The same name is then selected
    // again; if it were loaded again, the picture would no longer be null.
    dialog.PaintBox->setPicture(QImage()); // a restart would load it again
    dialog.DoSelectionChange(path(QStringLiteral("p.bmp")));
    EXPECT_TRUE(dialog.PaintBox->Picture().isNull());
}

} // namespace
