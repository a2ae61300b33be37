// The "Settings Window" page: the element list and its buttons, the window
// page, the whole-window save and load, and the working description that
// the project's save hands over.
#include "FakeCanvas.h"
#include "FileDialogs.h"
#include "MakerTestEnv.h"
#include "Messages.h"
#include "MainUnit.h"
#include "PictureTextUnit.h"
#include "ProjectDocument.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using maker::TFrmPictureText;
using maker::designer::Tool;
using description::ElementKind;
namespace key = description::key;

namespace {

// Each test gets its own temporary home, a recorder for message boxes, a page and a fake canvas.
// Members are built in declaration order, so the page already exists when the canvas is built from
// it. The constructor then attaches that canvas, so every element a test creates goes through the
// page's list and description.
class PictureTextPage : public ::testing::Test
{
protected:
    TempHome home;
    // Tests count the entries recorded here to check how many notes the page posted, for example
    // exactly one when the frame is hidden.
    platform::MessageRecorder messages;
    TFrmPictureText page;
    // Declared after the page on purpose: the canvas is built from the page, which has to be
    // constructed first.
    FakeCanvas canvas{page};

    PictureTextPage() { page.setCanvas(&canvas); }

    // Rows are read top to bottom, so index 0 is the top row, which holds the newest element, and
    // the last entry is the window row "Background".
    QStringList captions() const
    {
        QStringList rows;
        for (int i = 0; i < page.ListViewTitle->topLevelItemCount(); ++i)
            rows << page.ListViewTitle->topLevelItem(i)->text(TFrmPictureText::ColCaption);
        return rows;
    }
    // The mark column holds "Y" on the one row the page treats as current and is empty elsewhere;
    // the list buttons act on that row.
    QStringList marks() const
    {
        QStringList rows;
        for (int i = 0; i < page.ListViewTitle->topLevelItemCount(); ++i)
            rows << page.ListViewTitle->topLevelItem(i)->text(TFrmPictureText::ColMark);
        return rows;
    }
    // Setting the current item is enough to select the row's element on the canvas and to move the
    // mark, as the next test checks.
    void clickRow(int row)
    {
        page.ListViewTitle->setCurrentItem(page.ListViewTitle->topLevelItem(row));
    }
    // Three bevels made one after the other: A (oldest), B, C.
    void makeThree()
    {
        // Each create goes through the canvas, which puts a new row on top of the list and marks
        // it, so after these three calls C is the top row and the marked one.
        canvas.create(ElementKind::Bevel, QStringLiteral("Bevel_1"), QStringLiteral("A"));
        canvas.create(ElementKind::Bevel, QStringLiteral("Bevel_2"), QStringLiteral("B"));
        canvas.create(ElementKind::Bevel, QStringLiteral("Bevel_3"), QStringLiteral("C"));
    }
    // Saves the whole description into a fresh file and keeps only the PictureText section, as
    // key=value lines in the file's own key order, so tests can also check the order in which keys
    // are written.
    QStringList savedIndex()
    {
        ini::IniFile doc;
        page.SaveDescription(doc);
        QStringList lines;
        for (const QString &k : doc.keyNames(description::section::PictureText))
            lines << k + u'=' + doc.value(description::section::PictureText, k);
        return lines;
    }
};

} // namespace

// The window row exists before any element is made. The saved index counts from the bottom of the
// list: with rows C, B, A, Background, index 0 is Bevel_1 (A) and index 2 is Bevel_3 (C). Number
// is 3 because the window row is not part of the index.
TEST_F(PictureTextPage, NewRowsGoOnTopAndTheIndexRunsBottomUp)
{
    EXPECT_EQ(captions(), QStringList{QStringLiteral("Background")});
    makeThree();
    EXPECT_EQ(captions(), (QStringList{"C", "B", "A", "Background"}));
    // Only the newest row, C, carries the mark.
    EXPECT_EQ(marks(), (QStringList{"Y", "", "", ""}));
    EXPECT_EQ(savedIndex(), (QStringList{"Number=3", "ItemName0=Bevel_1", "ItemClass0=TBevel", "ItemCaption0=A",
                                         "ItemName1=Bevel_2", "ItemClass1=TBevel", "ItemCaption1=B",
                                         "ItemName2=Bevel_3", "ItemClass2=TBevel", "ItemCaption2=C"}));
}

TEST_F(PictureTextPage, FrontAndBackMoveRowsAndRaiseTheUpperElement)
{
    makeThree();
    // With rows C, B, A, Background, row 1 is B.
    clickRow(1); // B
    EXPECT_EQ(canvas.currentElement()->objectName(), QStringLiteral("Bevel_2"));
    // Front swaps B with the row above it, C, so B becomes the top row and its element ends up
    // last in the canvas stacking, which is the front-most place.
    page.BtnUpClick();
    EXPECT_EQ(captions(), (QStringList{"B", "C", "A", "Background"}));
    EXPECT_EQ(marks(), (QStringList{"Y", "", "", ""})) << "the mark moves with its row";
    EXPECT_EQ(canvas.stacking().last(), QStringLiteral("Bevel_2"));
    // The current item follows the row it moved, so a second Front acts on B again.
    EXPECT_EQ(page.ListViewTitle->currentItem(), page.ListViewTitle->topLevelItem(0));

    // At the top Front only switches itself off.
    page.BtnUpClick();
    EXPECT_EQ(captions(), (QStringList{"B", "C", "A", "Background"}));
    // Front stays disabled while the marked row is at the top.
    EXPECT_FALSE(page.BtnUp->isEnabled());

    clickRow(2); // A, just above the window row
    // The record of raised elements is cleared so that only what the next click raises is checked.
    canvas.raised.clear();
    // Back on the row just above the window row does nothing: nothing moves past the window row
    // and nothing is raised. Back turns off, and Front stays on because row 2 can still move up.
    page.BtnDownClick();
    EXPECT_EQ(captions(), (QStringList{"B", "C", "A", "Background"}));
    EXPECT_TRUE(canvas.raised.isEmpty());
    EXPECT_FALSE(page.BtnDown->isEnabled());
    EXPECT_TRUE(page.BtnUp->isEnabled());

    // Back on B: C moves up and comes to the front.
    clickRow(0);
    // Back on B at the top swaps it with C. The element that is now higher, C, is raised, so
    // Bevel_3 is the only name recorded.
    page.BtnDownClick();
    EXPECT_EQ(captions(), (QStringList{"C", "B", "A", "Background"}));
    EXPECT_EQ(canvas.raised, QStringList{QStringLiteral("Bevel_3")});
    // The mark stays with B, which is now row 1.
    EXPECT_EQ(marks(), (QStringList{"", "Y", "", ""}));
}

// A mark request for a name that matches no row leaves no row marked. After that, Front, Back and
// Delete each change nothing: the rows are the same, nothing is raised and all three elements stay
// on the canvas.
TEST_F(PictureTextPage, ListButtonsWithoutAMarkedRowDoNothing)
{
    makeThree();
    page.MarkListRow(QStringLiteral("nothing"));
    page.BtnUpClick();
    page.BtnDownClick();
    page.BtnDeleteClick();
    EXPECT_EQ(captions(), (QStringList{"C", "B", "A", "Background"}));
    EXPECT_TRUE(canvas.raised.isEmpty());
    EXPECT_EQ(canvas.stacking().size(), 3);
}

// Delete drops the row and also the element's section from the working description; the other
// elements keep their sections.
TEST_F(PictureTextPage, DeleteRemovesTheMarkedElementRowAndSection)
{
    makeThree();
    // Row 1 is B, whose element is Bevel_2.
    clickRow(1);
    page.BtnDeleteClick();
    EXPECT_EQ(captions(), (QStringList{"C", "A", "Background"}));
    EXPECT_FALSE(page.WorkingDescription().hasSection(QStringLiteral("Bevel_2")));
    EXPECT_TRUE(page.WorkingDescription().hasSection(QStringLiteral("Bevel_1")));
    // The window row is never deleted, even when marked.
    clickRow(2);
    // After B is gone the rows are C, A, Background, so row 2 is the window row.
    page.BtnDeleteClick();
    EXPECT_EQ(captions(), (QStringList{"C", "A", "Background"}));
}

// When the page is shown and no description has been loaded, it takes the window values from the
// canvas: 316 by 238, titled "ScreenSaver". A save then writes these values into the PnlMain
// section.
TEST_F(PictureTextPage, AFreshPageShowTakesTheCanvasWindowAndTheSaveWritesIt)
{
    // The page is given its design size before it is shown, so the layout matches the one the page
    // was built for.
    page.resize(TFrmPictureText::ClientWidth, TFrmPictureText::ClientHeight);
    page.show();
    EXPECT_EQ(page.NoteMain_EdtWidth->value(), 316);
    EXPECT_EQ(page.NoteMain_EdtHeight->value(), 238);
    EXPECT_EQ(page.NoteMain_EdtName->text(), QStringLiteral("ScreenSaver"));
    ini::IniFile doc;
    page.SaveDescription(doc);
    const QString s = description::section::PnlMain;
    // The key list is compared as a whole, so the order of the window keys is part of what is
    // saved.
    EXPECT_EQ(doc.keyNames(s), (QStringList{key::WinWidth, key::WinHeight, key::WinColor, key::WinStyle, key::WinTitle,
                                            key::WinStart, key::WinRandom, key::WinSpeed, key::WinIcon}));
    EXPECT_EQ(doc.value(s, key::WinWidth), QStringLiteral("316"));
    EXPECT_EQ(doc.value(s, key::WinHeight), QStringLiteral("238"));
    EXPECT_EQ(doc.value(s, key::WinTitle), QStringLiteral("ScreenSaver"));
    EXPECT_EQ(doc.value(s, key::WinColor), QStringLiteral("clActiveBorder"));
    // The stored value is the list index and not the text shown, so 1 stands for the entry the
    // list shows at start.
    EXPECT_EQ(doc.value(s, key::WinRandom), QStringLiteral("1")) << "\"False\" at start";
    // No icon has been chosen, so the key is written with an empty value.
    EXPECT_EQ(doc.value(s, key::WinIcon), QString());
}

// Each window field is applied to the canvas as soon as it changes, with no separate apply step.
TEST_F(PictureTextPage, WindowPageEditsReachTheCanvas)
{
    page.NoteMain_EdtWidth->setValue(400);
    page.NoteMain_EdtHeight->setValue(300);
    page.NoteMain_EdtName->setText(QStringLiteral("Mine"));
    EXPECT_EQ(canvas.clientSize(), QSize(400, 300));
    EXPECT_EQ(canvas.title(), QStringLiteral("Mine"));
    // Style index 1 hides the frame and posts one note with the page's FrameNote text; going back
    // to index 0 shows the frame again and posts nothing.
    page.NoteMain_ComStyle->setCurrentIndex(1);
    EXPECT_FALSE(canvas.frameShown());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages().front().text, TFrmPictureText::FrameNote);
    page.NoteMain_ComStyle->setCurrentIndex(0);
    EXPECT_TRUE(canvas.frameShown());
    EXPECT_EQ(messages.messages().size(), 1u) << "showing the frame says nothing";

    // Here the canvas reports a new size to the page. The page updates its size fields but does
    // not send the size back to the canvas; otherwise following the canvas would resize it again,
    // which is what the last check rules out.
    page.canvasResized(500, 350);
    EXPECT_EQ(page.NoteMain_EdtWidth->value(), 500);
    EXPECT_EQ(page.NoteMain_EdtHeight->value(), 350);
    EXPECT_EQ(canvas.clientSize(), QSize(400, 300)) << "following the canvas does not resize it again";
}

// The script answers the next file request with the given path and records the request. The icon
// dialog starts in the program's Stuff/ICONS/ folder with an .ico filter, and the chosen path goes
// both to the icon field and to the canvas.
TEST_F(PictureTextPage, IconButtonOpensInTheIconFolder)
{
    maker::FileDialogScript dialogs({QStringLiteral("/icons/star.ico")});
    page.BtnIcoClick();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests().front().directory, Share::GetAppPath() + QStringLiteral("Stuff/ICONS/"));
    EXPECT_EQ(dialogs.requests().front().filter, QStringLiteral("All(*.ico)|*.ico"));
    EXPECT_EQ(page.EdtIco->text(), QStringLiteral("/icons/star.ico"));
    EXPECT_EQ(canvas.iconPath, QStringLiteral("/icons/star.ico"));
}

// Window keys are named after the fields they fill. A style of 1 hides the frame and posts exactly
// one note for the whole load. The index items are loaded in order 0, 1, but the rows come out
// newest on top, so Button1 is listed above Shape1.
TEST_F(PictureTextPage, LoadingANoneStyleHidesTheFrameAndSaysSoOnce)
{
    // The text uses CRLF line ends, the same form in which the tests compare written files.
    const ini::IniFile doc = ini::IniFile::fromText(QStringLiteral(
        "[PnlMain]\r\nNoteMain_EdtWidth=300\r\nNoteMain_EdtHeight=200\r\nNoteMain_ColorBox=clNavy\r\n"
        "NoteMain_ComStyle=1\r\nNoteMain_EdtName=Night\r\nNoteMain_ComStart=2\r\nNoteMain_ComRadcom=0\r\n"
        "NoteMain_ComAni=2\r\nNoteMain_LblIco=/i/a.ico\r\n"
        "[PictureText]\r\nNumber=2\r\nItemClass0=TShape\r\nItemName0=Shape_1\r\nItemCaption0=Shape1\r\n"
        "ItemClass1=TButton\r\nItemName1=Button_1\r\nItemCaption1=Button1\r\n"));
    page.LoadDescription(doc);
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_FALSE(canvas.frameShown());
    EXPECT_EQ(page.NoteMain_ComStyle->currentIndex(), 1);
    EXPECT_EQ(canvas.clientSize(), QSize(300, 200));
    // The colour name in the file is turned into the matching ShareFontUnit colour.
    EXPECT_EQ(canvas.contentColor(), ShareFontUnit::clNavy);
    EXPECT_EQ(canvas.title(), QStringLiteral("Night"));
    EXPECT_EQ(canvas.iconPath, QStringLiteral("/i/a.ico"));
    EXPECT_EQ(page.NoteMain_ComStart->currentIndex(), 2);
    EXPECT_EQ(page.NoteMain_ComRadcom->currentIndex(), 0);
    EXPECT_EQ(page.NoteMain_ComAni->currentIndex(), 2);
    // The canvas receives the elements in index order, oldest first.
    EXPECT_EQ(canvas.loaded, (QStringList{"Shape_1", "Button_1"}));
    EXPECT_EQ(captions(), (QStringList{"Button1", "Shape1", "Background"}));
}

// A description without a PnlMain section is ignored as a whole, even though it has an element
// index: the three bevels stay, nothing is loaded and the canvas keeps the new-canvas size of 316
// by 238.
TEST_F(PictureTextPage, ADescriptionWithoutAWindowSectionLoadsNothing)
{
    makeThree();
    page.LoadDescription(ini::IniFile::fromText(
        QStringLiteral("[PictureText]\r\nNumber=1\r\nItemClass0=TShape\r\nItemName0=Shape_1\r\n")));
    EXPECT_TRUE(canvas.loaded.isEmpty());
    EXPECT_EQ(captions(), (QStringList{"C", "B", "A", "Background"}));
    EXPECT_EQ(canvas.clientSize(), QSize(316, 238));
}

// A list pane set below 50 pixels is put back to 120, while 50 and more are kept. For example,
// asking for 30 or 49 gives 120, and asking for 50 or 90 keeps that width.
TEST_F(PictureTextPage, ShrinkingTheListBelowFiftySnapsItBack)
{
    page.resize(TFrmPictureText::ClientWidth, TFrmPictureText::ClientHeight);
    page.show();
    // The total of both panes stays the same on every try, so only the split point moves.
    const int total = page.Splitter1->sizes().at(0) + page.Splitter1->sizes().at(1);
    for (const auto &[asked, kept] : {std::pair{30, 120}, std::pair{49, 120}, std::pair{50, 50}, std::pair{90, 90}}) {
        page.Splitter1->setSizes({asked, total - asked});
        // The snap check is called directly after the sizes are set from code.
        page.SplitterMoved();
        EXPECT_EQ(page.Splitter1->sizes().at(0), kept) << asked;
    }
}

// The tool buttons form one exclusive group that starts on Select. Pressing another tool unchecks
// Select, and clicking the BtnKrText button picks the AniText tool.
TEST_F(PictureTextPage, ToolPaletteIsOneExclusiveGroup)
{
    EXPECT_EQ(page.activeTool(), Tool::Select);
    page.pressTool(Tool::Shape);
    EXPECT_EQ(page.activeTool(), Tool::Shape);
    EXPECT_FALSE(part<QToolButton>(page, "BtnSelect")->isChecked());
    part<QToolButton>(page, "BtnKrText")->click();
    EXPECT_EQ(page.activeTool(), Tool::AniText);
    EXPECT_EQ(part<QToolButton>(page, "BtnKrText")->toolTip(), QStringLiteral("WelterText"));
    EXPECT_EQ(part<QToolButton>(page, "BtnDown")->toolTip(), QStringLiteral("Back"));
}

// The inner ScrollBoxBlk grows to hold whatever is placed on it, and the outer ScrollBoxArea
// scrolls over it. A new 316 by 238 canvas fits in the view; a 1024 by 768 child can still be
// scrolled into view in full.
TEST_F(PictureTextPage, TheGreyAreaScrollsALargeCanvas)
{
    page.resize(TFrmPictureText::ClientWidth, TFrmPictureText::ClientHeight);
    page.show();
    // A new canvas shows whole without scrolling.
    EXPECT_GE(page.ScrollBoxArea->viewport()->width(), 316);
    EXPECT_GE(page.ScrollBoxArea->viewport()->height(), 238);
    // The child has the inner box as its parent, so it is deleted together with the page.
    auto *big = new QWidget(page.ScrollBoxBlk);
    big->setGeometry(0, 0, 400, 300);
    big->show();
    // Pending resize and layout events are processed first, so the sizes measured next are
    // current.
    QCoreApplication::processEvents();
    EXPECT_GE(page.ScrollBoxBlk->width(), 400);
    big->resize(1024, 768);
    QCoreApplication::processEvents();
    // The scroll maximum plus the visible width covers at least the child's 1024 pixels, so every
    // part of it can be scrolled into view.
    EXPECT_GE(page.ScrollBoxArea->horizontalScrollBar()->maximum() + page.ScrollBoxArea->viewport()->width(), 1024);
    EXPECT_GE(page.ScrollBoxArea->verticalScrollBar()->maximum() + page.ScrollBoxArea->viewport()->height(), 768);
}

// Each property page of the NoteBook is shown in turn, and none of them may need a horizontal
// scroll bar in the scroll area two levels above the NoteBook.
TEST_F(PictureTextPage, EveryPropertyPageFitsTheColumnWithoutSidewaysScrolling)
{
    page.resize(TFrmPictureText::ClientWidth, TFrmPictureText::ClientHeight);
    page.show();
    auto *scroll = qobject_cast<QScrollArea *>(page.NoteBook->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    for (int i = 0; i < page.NoteBook->count(); ++i) {
        page.NoteBook->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // Failure messages name the property page being checked.
        SCOPED_TRACE(page.NoteBook->currentWidget()->objectName().toStdString());
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(page.NoteBook->width(), scroll->viewport()->width());
    }
}

// Loading from a project brings in the window and the elements but not other sections such as
// General. Deleting and creating elements changes only memory until WriteToProject and a save.
// After that the file loses the deleted element's section, keeps General, and has a new index.
TEST_F(PictureTextPage, TheProjectGetsElementSectionsAndLosesDeletedOnes)
{
    const QString path = home.root() + QStringLiteral("/Rain.qvp");
    // The project file is created first, so the document below opens a file that exists.
    project::createNewProject(path);
    {
        project::ProjectDocument doc(path);
        doc.setValue(QStringLiteral("General"), QStringLiteral("EdtTitle"), QStringLiteral("Rain"));
        doc.setValue(QStringLiteral("PnlMain"), key::WinWidth, QStringLiteral("350"));
        doc.setValue(QStringLiteral("PictureText"), key::Number, QStringLiteral("1"));
        doc.setValue(QStringLiteral("PictureText"), QStringLiteral("ItemClass0"), QStringLiteral("TShape"));
        doc.setValue(QStringLiteral("PictureText"), QStringLiteral("ItemName0"), QStringLiteral("Shape_1"));
        doc.setValue(QStringLiteral("PictureText"), QStringLiteral("ItemCaption0"), QStringLiteral("Shape1"));
        doc.setValue(QStringLiteral("Shape_1"), key::ShapeBrushStyle, QStringLiteral("6"));
        ASSERT_TRUE(doc.save());
    }
    // A temporary document read from the path is enough, since the page keeps its own working
    // copy.
    page.LoadFromProject(project::ProjectDocument(path));
    EXPECT_EQ(canvas.loaded, QStringList{QStringLiteral("Shape_1")});
    EXPECT_FALSE(page.WorkingDescription().hasSection(QStringLiteral("General")));

    // The loaded shape goes, a button comes.
    clickRow(0);
    // Row 0 is the only element, Shape1, so this deletes it.
    page.BtnDeleteClick();
    canvas.create(ElementKind::Button, QStringLiteral("Button_1"), QStringLiteral("Button1"));

    project::ProjectDocument unsaved(path);
    // A fresh read of the file still has Shape_1 because nothing has been written yet.
    EXPECT_TRUE(unsaved.hasSection(QStringLiteral("Shape_1"))) << "nothing reaches the file before a save";
    page.WriteToProject(unsaved);
    ASSERT_TRUE(unsaved.save());

    const project::ProjectDocument saved(path);
    EXPECT_FALSE(saved.hasSection(QStringLiteral("Shape_1")));
    EXPECT_EQ(saved.value(QStringLiteral("Button_1"), key::ButtonCaption), QStringLiteral("Button1"));
    EXPECT_EQ(saved.value(QStringLiteral("General"), QStringLiteral("EdtTitle")), QStringLiteral("Rain"));
    EXPECT_EQ(saved.value(QStringLiteral("PictureText"), QStringLiteral("ItemName0")), QStringLiteral("Button_1"));
    // Number is 1 because the button is the only element left.
    EXPECT_EQ(saved.value(QStringLiteral("PictureText"), key::Number), QStringLiteral("1"));

    // And back: a fresh page on a fresh canvas shows what was saved.
    TFrmPictureText again;
    FakeCanvas otherCanvas(again);
    again.setCanvas(&otherCanvas);
    again.LoadFromProject(saved);
    EXPECT_EQ(otherCanvas.loaded, QStringList{QStringLiteral("Button_1")});
    EXPECT_EQ(again.NoteMain_EdtWidth->value(), 350);
}

// No canvas is attached and the page is never shown, yet a save still writes the window values of
// a new canvas and an empty index with Number=0.
TEST(PictureTextAlone, APageNeverShownSavesTheWindowOfANewCanvas)
{
    TempHome home;
    TFrmPictureText page;
    ini::IniFile doc;
    page.SaveDescription(doc);
    const QString s = description::section::PnlMain;
    EXPECT_EQ(doc.value(s, key::WinWidth), QStringLiteral("316"));
    EXPECT_EQ(doc.value(s, key::WinHeight), QStringLiteral("238"));
    EXPECT_EQ(doc.value(s, key::WinColor), QStringLiteral("clActiveBorder"));
    EXPECT_EQ(doc.value(s, key::WinTitle), QStringLiteral("ScreenSaver"));
    EXPECT_EQ(doc.value(description::section::PictureText, key::Number), QStringLiteral("0"));
}

// Inside the main window, creating an element on the page marks the project as modified. The flag
// is cleared first, so the create alone must set it again. Saving the project writes the element's
// section and the index entry to the file.
TEST(PictureTextInWindow, AnEditOfTheDescriptionCountsAsUnsavedWork)
{
    TempHome home;
    platform::MessageRecorder prompts;
    maker::TFrmMain main;
    ASSERT_TRUE(main.New());
    TFrmPictureText *page = main.FrmPictureText();
    ASSERT_NE(page, nullptr);
    FakeCanvas canvas(*page);
    page->setCanvas(&canvas);
    main.SetModified(false);
    canvas.create(ElementKind::Shape, QStringLiteral("Shape_1"), QStringLiteral("Shape1"));
    EXPECT_TRUE(main.Modified());

    // The main window's save hands the element and the index to the project file.
    ASSERT_TRUE(main.SaveProject());
    const project::ProjectDocument saved(main.ProjectPath());
    EXPECT_EQ(saved.value(QStringLiteral("Shape_1"), key::ShapeName), QStringLiteral("Shape1"));
    EXPECT_EQ(saved.value(description::section::PictureText, QStringLiteral("ItemName0")), QStringLiteral("Shape_1"));
    // The canvas is declared after the main window and so is destroyed first; detaching it here
    // keeps the page from pointing to a destroyed canvas.
    page->setCanvas(nullptr);
}
