// The designer's canvas: creating elements with the tools, numbering, the
// full-kind warning, selection by click, delete, copy and paste, storing
// after drags and nudges, loading stored elements, and the window's edges.
#include "ControlUnit.h"

#include "BuildSettings.h"
#include "Clock.h"
#include "ControlElements.h"
#include "ElementSlots.h"
#include "FakeInspector.h"
#include "KrFullPicture.h"
#include "KrPanel.h"
#include "MakerTestEnv.h"
#include "Messages.h"
#include "RzLabel.h"
#include "krBevel.h"
#include "krHandles.h"
#include "krShape.h"
#include "krURLLabel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using description::ElementKind;
using maker::TFrmControl;
using maker::designer::ElementSlots;
using maker::designer::Tool;

namespace {

// --- The slot table ------------------------------------------------------------------------

TEST(ElementSlots, LowestFreeNumberIsTakenAndFreedNumbersComeBack)
{
    // Numbers run from 1 to 20 for each kind. take refuses a number already held, 0 and 21. After
    // taking 1 to 3, firstFree gives 4.
    ElementSlots table;
    EXPECT_EQ(table.firstFree(ElementKind::Picture), 1);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(table.take(ElementKind::Picture, n, QStringLiteral("Picture_%1").arg(n)));
    // A second take of number 2 for the same kind fails even under a different name.
    EXPECT_FALSE(table.take(ElementKind::Picture, 2, QStringLiteral("Other"))) << "taken twice";
    EXPECT_FALSE(table.take(ElementKind::Picture, 0, QStringLiteral("Picture_0")));
    EXPECT_FALSE(table.take(ElementKind::Picture, 21, QStringLiteral("Picture_21")));
    EXPECT_EQ(table.firstFree(ElementKind::Picture), 4);
    EXPECT_EQ(table.firstFree(ElementKind::Bevel), 1) << "each kind counts on its own";

    // Release works by name. Releasing the same name a second time returns false because nothing
    // holds it any more.
    EXPECT_TRUE(table.release(QStringLiteral("Picture_2")));
    EXPECT_FALSE(table.release(QStringLiteral("Picture_2")));
    // The freed 2 is handed out before 4, because firstFree returns the lowest number not held.
    EXPECT_EQ(table.firstFree(ElementKind::Picture), 2);
    EXPECT_EQ(table.nameAt(ElementKind::Picture, 3), QStringLiteral("Picture_3"));

    for (int n = 1; n <= 20; ++n)
        table.take(ElementKind::Shape, n, QStringLiteral("Shape_%1").arg(n));
    // With all twenty Shape numbers held, firstFree has nothing to offer and returns nullopt.
    EXPECT_EQ(table.firstFree(ElementKind::Shape), std::nullopt);

    // SkinPic has a single number: once 1 is held, firstFree is nullopt and taking 2 is refused.
    EXPECT_TRUE(table.take(ElementKind::SkinPic, 1, QStringLiteral("SkinPic_1")));
    EXPECT_EQ(table.firstFree(ElementKind::SkinPic), std::nullopt) << "one form picture";
    EXPECT_FALSE(table.take(ElementKind::SkinPic, 2, QStringLiteral("SkinPic_2")));

    // clear empties every kind at once, so both Shape and Picture numbering start over.
    table.clear();
    EXPECT_EQ(table.firstFree(ElementKind::Shape), 1);
    EXPECT_FALSE(table.contains(QStringLiteral("Picture_3")));
}

// --- The canvas ----------------------------------------------------------------------------

class Canvas : public ::testing::Test
{
protected:
    // The 800x600 area is the canvas's parent. The inspector is attached before the area is shown,
    // and the name fields the fake reports for Shape and Picture are set here.
    Canvas()
    {
        area.resize(800, 600);
        canvas->setInspector(&inspector);
        inspector.nameFields[ElementKind::Shape] = QStringLiteral("Shape1");
        inspector.nameFields[ElementKind::Picture] = QStringLiteral("Image1");
        // Showing the area lets checks such as handles()->isVisible() come out true.
        area.show();
    }

    // A left click at a point of the canvas window, delivered to whatever
    // lies topmost there (an element, the handles or the content area).
    void click(QPoint windowPoint)
    {
        // childAt returns the topmost visible child under the point. An ASSERT failure here
        // returns only from this helper; the calling test keeps running.
        QWidget *target = canvas->childAt(windowPoint);
        ASSERT_NE(target, nullptr);
        // The point is converted from canvas coordinates into the target's own coordinates before
        // the click is sent.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(canvas, windowPoint));
    }

    // Creates an element with a tool by clicking the content area.
    QWidget *place(Tool tool, QPoint windowPoint)
    {
        inspector.tool = tool;
        // This calls CanvasClick directly instead of dispatching through childAt, so elements
        // already lying at the point do not catch the click. If creation is refused, the element
        // returned is whatever was current before.
        canvas->CanvasClick(windowPoint);
        return canvas->currentElement();
    }

    // Returns only the inspector calls made after index first, which isolates the calls of one
    // action.
    QStringList callsSince(qsizetype first) const { return inspector.calls.mid(first); }
    maker::designer::TkrControlSize *handles() const { return canvas->krControlSize; }

    TempHome home;
    platform::MessageRecorder messages;
    FakeInspector inspector;
    QWidget area;
    // The area owns the canvas and deletes it. Because members are destroyed in reverse order,
    // this happens while the inspector, recorder and home still exist.
    TFrmControl *canvas = new TFrmControl(&area);
};

TEST_F(Canvas, ANewCanvasLooksLikeAFreshSettingsWindow)
{
    EXPECT_EQ(canvas->size(), QSize(316, 238));
    EXPECT_FALSE(canvas->isWindow());
    EXPECT_EQ(canvas->title(), QStringLiteral("ScreenSaver"));
    EXPECT_EQ(canvas->Label35->text(), QStringLiteral("ScreenSaver"));
    EXPECT_EQ(canvas->contentColor(), ShareFontUnit::clActiveBorder);
    // The content starts 4 pixels in from the sides and 28 pixels down from the top: 316 - 8 = 308
    // wide and 238 - 28 - 4 = 206 high.
    EXPECT_EQ(canvas->contentRect(), QRect(4, 28, 308, 206));
    EXPECT_EQ(handles()->GridX(), 1);
    EXPECT_EQ(handles()->GridY(), 1);
    EXPECT_EQ(inspector.canvasSize, QSize(316, 238)) << "the inspector learns the size at once";
    canvas->hide();
    // setClientSize reports the new size to the inspector even though the canvas is hidden.
    canvas->setClientSize(QSize(400, 300));
    EXPECT_EQ(inspector.canvasSize, QSize(400, 300)) << "even while the canvas is hidden";
    canvas->ShowFrame(false);
    // With the frame off, the content covers the whole 400x300 client area and the title panel is
    // hidden.
    EXPECT_EQ(canvas->contentRect(), QRect(0, 0, 400, 300));
    EXPECT_FALSE(canvas->PnlTop->isVisible());
}

TEST_F(Canvas, APictureClickCreatesPicture1AndPressesSelectAgain)
{
    inspector.tool = Tool::Picture;
    click(QPoint(105, 130));
    QWidget *picture = canvas->elementByName(QStringLiteral("Picture_1"));
    ASSERT_NE(picture, nullptr);
    // With the frame on, the click point (105, 130) becomes the corner (100, 102): 5 off x and 28
    // off y. The same offsets hold in the paste and kind tests.
    EXPECT_EQ(picture->geometry(), QRect(100, 102, 105, 105));
    EXPECT_EQ(canvas->currentElement(), picture);
    EXPECT_EQ(inspector.tool, Tool::Select);
    // The middle number of AddListRow is int(tool), as EachKindIsCreatedWithItsDefaults checks.
    // "pressTool 0" comes with the inspector's tool returning to Select.
    EXPECT_EQ(inspector.calls,
              QStringList({QStringLiteral("StoreElement Picture_1 Image1"), QStringLiteral("pressTool 0"),
                           QStringLiteral("AddListRow Image1 2 Picture_1"), QStringLiteral("MarkListRow Picture_1"),
                           QStringLiteral("ShowPage Picture")}));
    EXPECT_TRUE(static_cast<TElementImage *>(picture)->Stretch());
    EXPECT_TRUE(handles()->isVisible());
}

TEST_F(Canvas, WithoutTheFrameTheClickPointIsTheCorner)
{
    canvas->ShowFrame(false);
    inspector.tool = Tool::Bevel;
    // Without the frame no offset is applied, so the element's corner lands exactly at (105, 130).
    click(QPoint(105, 130));
    QWidget *bevel = canvas->elementByName(QStringLiteral("Bevel_1"));
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->geometry(), QRect(105, 130, 50, 50));
}

TEST_F(Canvas, ASelectClickClearsTheSelectionAndShowsTheWindowPage)
{
    place(Tool::Shape, QPoint(30, 60));
    const qsizetype first = inspector.calls.size();
    // A click on bare content with the Select tool drops the selection, hides the handles, marks
    // the PnlMain row and shows the Select page.
    click(QPoint(250, 200)); // on the bare content area
    EXPECT_EQ(canvas->currentElement(), nullptr);
    EXPECT_FALSE(handles()->isVisible());
    EXPECT_EQ(callsSince(first), QStringList({QStringLiteral("MarkListRow PnlMain"), QStringLiteral("pressTool 0"),
                                              QStringLiteral("ShowPage Select")}));
}

TEST_F(Canvas, EachKindIsCreatedWithItsDefaults)
{
    struct Case
    {
        Tool tool;
        const char *name;
        const char *caption;
        // QSize() is invalid, so the loop skips the size check for kinds sized to their text.
        QSize size; // empty: sized to its text
    };
    const Case cases[] = {
        {Tool::SkinPic, "SkinPic_1", "FormImage", {128, 95}}, {Tool::Picture, "Picture_1", "Image1", {105, 105}},
        {Tool::StaticText, "StaticText_1", "StaticText1", {}}, {Tool::AniText, nullptr, "MoveText1", {180, 100}},
        {Tool::UrlText, "UrlText_1", "RULText1", {}},          {Tool::Bevel, "Bevel_1", "Bevel1", {50, 50}},
        {Tool::Shape, "Shape_1", "Shape1", {65, 65}},          {Tool::Button, "Button_1", "Button1", {75, 25}},
    };
    for (const Case &c : cases) {
        // Every kind goes to the same window point (40, 60), which becomes (35, 32). Because place
        // bypasses hit testing, earlier elements there do not interfere.
        QWidget *e = place(c.tool, QPoint(40, 60));
        ASSERT_NE(e, nullptr) << c.caption;
        if (c.name)
            EXPECT_EQ(e->objectName(), QLatin1String(c.name));
        EXPECT_EQ(inspector.stores.last().caption, QLatin1String(c.caption));
        EXPECT_EQ(e->pos(), QPoint(35, 32)) << c.caption;
        if (c.size.isValid())
            EXPECT_EQ(e->size(), c.size) << c.caption;
        // Each creation adds a row formatted as caption, int(tool) and object name.
        EXPECT_TRUE(inspector.calls.contains(QStringLiteral("AddListRow %1 %2 %3")
                                                 .arg(QLatin1String(c.caption))
                                                 .arg(int(c.tool))
                                                 .arg(e->objectName())));
    }
    // findChild returns the first matching child. This is unambiguous because each kind was placed
    // exactly once.
    auto *label = canvas->findChild<TRzLabel *>();
    EXPECT_EQ(label->Caption(), QStringLiteral("StaticText1"));
    EXPECT_EQ(label->textStyle(), TRzLabel::tsRaised);
    auto *link = canvas->findChild<TkrURLLabel *>();
    EXPECT_EQ(link->text(), build::MakerWebAddress);
    EXPECT_EQ(link->URL(), build::MakerWebAddress);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->FontColor(), QColor(Qt::blue));
    auto *shape = canvas->findChild<TkrShape *>();
    EXPECT_EQ(shape->Shape(), stRectangle);
    EXPECT_EQ(shape->Brush(), QBrush(Qt::white));
    auto *bevel = canvas->findChild<TkrBevel *>();
    EXPECT_EQ(bevel->Shape(), bsBox);
    EXPECT_EQ(bevel->Style(), bsLowered);
    auto *button = canvas->findChild<TElementButton *>();
    EXPECT_EQ(button->text(), QStringLiteral("Button1"));
    EXPECT_FALSE(button->HotTrack());
    auto *panel = canvas->findChild<TKrPanel *>();
    EXPECT_TRUE(panel->KrTransparent());
    // The windowed kinds lie above the drawn ones, the handles above all.
    const QObjectList &stack = canvas->PnlMain->children();
    // children() order is the stacking order, later lying above. The panel lies above the shape,
    // and the handles above the button.
    EXPECT_GT(stack.indexOf(panel), stack.indexOf(shape));
    EXPECT_GT(stack.indexOf(handles()), stack.indexOf(button));
}

TEST_F(Canvas, ADeletedNumberIsTheNextOneGivenOut)
{
    for (int i = 0; i < 3; ++i)
        place(Tool::Picture, QPoint(20 + 40 * i, 60));
    // Selects the middle of Picture_1 to Picture_3 so that deleting it frees number 2.
    canvas->SelectByName(QStringLiteral("Picture_2"), 2);
    const qsizetype first = inspector.calls.size();
    canvas->DeleteCurrent();
    EXPECT_EQ(canvas->elementByName(QStringLiteral("Picture_2")), nullptr);
    EXPECT_EQ(canvas->currentElement(), nullptr);
    // Deletion erases the element's stored section and then removes its list row, in that order.
    EXPECT_EQ(callsSince(first), QStringList({QStringLiteral("eraseElementSection Picture_2"),
                                              QStringLiteral("DeleteListRow Picture_2")}));
    QWidget *again = place(Tool::Picture, QPoint(200, 150));
    // The freed 2 is lower than the next unused 4, so the new picture reuses both the name
    // Picture_2 and the caption Image2.
    EXPECT_EQ(again->objectName(), QStringLiteral("Picture_2"));
    EXPECT_EQ(inspector.stores.last().caption, QStringLiteral("Image2"));
}

TEST_F(Canvas, ATwentyFirstBevelIsRefusedWithAWarning)
{
    // Twenty bevels fill every number the kind has.
    for (int i = 0; i < 20; ++i)
        place(Tool::Bevel, QPoint(10 + 10 * i, 40));
    const QList<QWidget *> before = canvas->elements();
    const qsizetype first = inspector.calls.size();
    inspector.tool = Tool::Bevel;
    click(QPoint(150, 200));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(messages.messages()[0].text, TFrmControl::FullKindWarning);
    // The refused click leaves the element list unchanged, and no inspector call at all is made.
    EXPECT_EQ(canvas->elements(), before);
    EXPECT_EQ(inspector.tool, Tool::Bevel) << "the tool stays pressed";
    EXPECT_TRUE(callsSince(first).isEmpty());

    // The form picture has a single place.
    place(Tool::SkinPic, QPoint(10, 40));
    // The first form picture takes the single SkinPic number. The second triggers the same
    // warning, bringing the count to two.
    place(Tool::SkinPic, QPoint(60, 40));
    EXPECT_EQ(messages.messages().size(), 2u);
}

TEST_F(Canvas, ClickingAnElementWithTheShapeToolCreatesAShapeThenSelectsTheElement)
{
    // Window (55, 78) minus the frame offsets (5, 28) puts the bevel at content (50, 50).
    QWidget *bevel = place(Tool::Bevel, QPoint(55, 78)); // at (50, 50) of the content
    canvas->ClearSelection();
    inspector.tool = Tool::Shape;
    click(QPoint(75, 98));
    QWidget *shape = canvas->elementByName(QStringLiteral("Shape_1"));
    ASSERT_NE(shape, nullptr);
    // Window (75, 98) falls inside the bevel. The shape is still created at (70, 70), and the
    // click then selects the bevel rather than the new shape.
    EXPECT_EQ(shape->pos(), QPoint(70, 70));
    EXPECT_EQ(canvas->currentElement(), bevel);
    EXPECT_EQ(handles()->Controls(), QList<QWidget *>{bevel});
    EXPECT_EQ(inspector.calls.last(), QStringLiteral("ShowPage Bevel"));
    // The last two calls mark the bevel's row and show its page, so the inspector follows the
    // selected bevel, not the created shape.
    EXPECT_EQ(inspector.calls.at(inspector.calls.size() - 2), QStringLiteral("MarkListRow Bevel_1"));
}

TEST_F(Canvas, AClickOnAnElementSelectsItAndTheElementItselfDoesNotReact)
{
    // Window (15, 38) becomes content (10, 10).
    auto *panel = static_cast<TKrPanel *>(place(Tool::AniText, QPoint(15, 38))); // at (10, 10)
    auto *button = place(Tool::Button, QPoint(205, 38));
    canvas->ClearSelection();
    QSignalSpy pressed(static_cast<TElementButton *>(button), &QPushButton::pressed);

    // On the panel's moving text: the click goes through to the panel.
    const QPoint onText = panel->TextLabel()->mapTo(canvas, QPoint(2, 2));
    // The moving-text label is the topmost widget at the point, so the test clicks a child of the
    // panel, not the panel itself.
    ASSERT_EQ(canvas->childAt(onText), panel->TextLabel());
    click(onText);
    EXPECT_EQ(canvas->currentElement(), panel);
    EXPECT_EQ(inspector.calls.last(), QStringLiteral("ShowPage AniText"));

    click(button->mapTo(canvas, QPoint(10, 10)));
    EXPECT_EQ(canvas->currentElement(), button);
    // The spy shows the button never emits pressed while clicks on the canvas select it.
    EXPECT_EQ(pressed.count(), 0) << "a button on the canvas is not pressed";
}

TEST_F(Canvas, PasteCreatesTheCopiedKindEvenAfterTheCopyWasDeleted)
{
    // Button_1 is copied and then deleted, so the paste must rebuild the button from the copy
    // alone and reuse the freed number 1.
    place(Tool::Button, QPoint(50, 60));
    canvas->Copy();
    canvas->DeleteCurrent();
    canvas->Paste(QPoint(105, 130));
    QWidget *pasted = canvas->elementByName(QStringLiteral("Button_1"));
    ASSERT_NE(pasted, nullptr);
    // Paste at (105, 130) follows the same frame offsets to (100, 102) and keeps the button's
    // 75x25 default size.
    EXPECT_EQ(pasted->geometry(), QRect(100, 102, 75, 25));
    EXPECT_EQ(inspector.tool, Tool::Select);

    // From the menu, the element goes where the menu was asked for.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(196, 172), canvas->PnlMain->mapToGlobal(QPoint(196, 172)));
    QCoreApplication::sendEvent(canvas->PnlMain, &request);
    EXPECT_TRUE(canvas->ControlMenu->isVisible());
    const QList<QAction *> actions = canvas->ControlMenu->actions();
    // Menu order is Copy (Ctrl+C), Paste (Ctrl+V), a separator, then the Ctrl+X action.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    // The menu is hidden before Paste1 is triggered, so the action runs without an open popup.
    canvas->ControlMenu->hide();
    canvas->Paste1->trigger();
    // Button_1 still exists from the first paste, so this one takes number 2.
    QWidget *second = canvas->elementByName(QStringLiteral("Button_2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pos(), QPoint(195, 172));
}

TEST_F(Canvas, NothingToDeleteCopyOrPaste)
{
    // With nothing selected and nothing copied, delete, copy and paste each do nothing: no
    // inspector call and no element.
    canvas->DeleteCurrent();
    canvas->Copy();
    canvas->Paste(QPoint(50, 50));
    EXPECT_TRUE(inspector.calls.isEmpty());
    EXPECT_TRUE(canvas->elements().isEmpty());
}

TEST_F(Canvas, ADragStoresTheNewPlaceOnRelease)
{
    QWidget *shape = place(Tool::Shape, QPoint(105, 130));
    inspector.stores.clear();
    // Press at (30, 30) and release at (50, 40) on the handles is a drag of (20, 10), taking the
    // shape from (100, 102) to (120, 112).
    QTest::mousePress(handles(), Qt::LeftButton, {}, QPoint(30, 30));
    QTest::mouseMove(handles(), QPoint(40, 35));
    EXPECT_TRUE(inspector.stores.isEmpty()) << "nothing is written while dragging";
    QTest::mouseRelease(handles(), Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_EQ(shape->pos(), QPoint(120, 112)) << "moved by exactly the drag";
    // Exactly one store happens, on release, carrying the full 65x65 geometry at the new place.
    ASSERT_EQ(inspector.stores.size(), 1);
    EXPECT_EQ(inspector.stores[0].geometry, QRect(120, 112, 65, 65));
    EXPECT_EQ(inspector.stores[0].caption, QStringLiteral("Shape1")) << "the caption of the page's name field";
}

TEST_F(Canvas, EveryArrowKeyStoresAndTheDeleteKeyDeletes)
{
    QWidget *shape = place(Tool::Shape, QPoint(105, 130));
    inspector.stores.clear();
    // Each arrow key moves one pixel and stores right away: right gives (101, 102), then down
    // gives (101, 103).
    QTest::keyClick(handles(), Qt::Key_Right);
    QTest::keyClick(handles(), Qt::Key_Down);
    ASSERT_EQ(inspector.stores.size(), 2);
    EXPECT_EQ(inspector.stores[0].geometry.topLeft(), QPoint(101, 102));
    EXPECT_EQ(inspector.stores[1].geometry.topLeft(), QPoint(101, 103));
    EXPECT_EQ(shape->pos(), QPoint(101, 103));

    // Delete sent to the handles removes the selected shape and erases its stored section.
    QTest::keyClick(handles(), Qt::Key_Delete);
    EXPECT_EQ(canvas->elementByName(QStringLiteral("Shape_1")), nullptr);
    EXPECT_TRUE(inspector.calls.contains(QStringLiteral("eraseElementSection Shape_1")));
}

TEST_F(Canvas, PressingAPictureHidesItsGripsUntilTheNextSelection)
{
    place(Tool::Picture, QPoint(105, 130));
    QTest::mousePress(handles(), Qt::LeftButton, {}, QPoint(30, 30));
    // Pressing on a selected picture hides the grips. They come back only with the next selection,
    // here the new shape.
    EXPECT_FALSE(handles()->GripsShown());
    QTest::mouseRelease(handles(), Qt::LeftButton, {}, QPoint(30, 30));
    place(Tool::Shape, QPoint(200, 150));
    EXPECT_TRUE(handles()->GripsShown());
    QTest::mousePress(handles(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(handles()->GripsShown()) << "only pictures lose their grips";
    QTest::mouseRelease(handles(), Qt::LeftButton, {}, QPoint(30, 30));
}

TEST_F(Canvas, TwoAnimatedTextsOfTheSameSecondGetNamesOfTheirOwn)
{
    // With the clock fixed, the animated text's name is "AniText_" plus the time as
    // yyyyMMddhhmmss. The second text made in the same second gets the next second's stamp.
    platform::FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)));
    QWidget *first = place(Tool::AniText, QPoint(20, 40));
    QWidget *second = place(Tool::AniText, QPoint(60, 80));
    EXPECT_EQ(first->objectName(), QStringLiteral("AniText_20261215100000"));
    EXPECT_EQ(second->objectName(), QStringLiteral("AniText_20261215100001"));
    EXPECT_EQ(inspector.stores.last().caption, QStringLiteral("MoveText2"));

    auto *panel = static_cast<TKrPanel *>(second);
    // Setting lines on the second panel leaves the first panel's text file holding the default
    // text, since each name has a file of its own.
    panel->setKrText({QStringLiteral("one"), QStringLiteral("two")});
    const QString file = home.appFolder() + QStringLiteral("Stuff/Res/AniText_20261215100000.txt");
    EXPECT_EQ(readBytes(file), TKrPanel::DefaultText(home.appFolder() + QStringLiteral("config.ini")).toUtf8());

    // Deleting the first frees its number, but not its name's second.
    canvas->SelectByName(first->objectName(), 4);
    // After the first panel is deleted, the next animated text gets the name ending 100000 again
    // and the caption MoveText1.
    canvas->DeleteCurrent();
    EXPECT_EQ(place(Tool::AniText, QPoint(20, 40))->objectName(), QStringLiteral("AniText_20261215100000"));
    EXPECT_EQ(inspector.stores.last().caption, QStringLiteral("MoveText1"));
}

// A description with one element of each kind, as the designer writes it.
QString describedWindow(const QString &folder)
{
    // Writes a 30x20 image and a two-line CRLF text file next to the description. %1 puts the
    // folder into the paths that refer to them.
    QImage photo(30, 20, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    photo.save(folder + QStringLiteral("/photo.png"));
    writeBytes(folder + QStringLiteral("/moving.txt"), "first line\r\nsecond line\r\n");
    const QString text = QStringLiteral(
        "[PictureText]\nNumber=8\n"
        "ItemClass0=TSkinPic\nItemName0=SkinPic_1\nItemCaption0=FormImage\n"
        "ItemClass1=TPicture\nItemName1=Picture_3\nItemCaption1=Image3\n"
        "ItemClass2=TStaticText\nItemName2=StaticText_2\nItemCaption2=StaticText2\n"
        "ItemClass3=TAniText\nItemName3=AniText_20260101120000\nItemCaption3=MoveText5\n"
        "ItemClass4=TUrlText\nItemName4=UrlText_1\nItemCaption4=RULText1\n"
        "ItemClass5=TBevel\nItemName5=Bevel_4\nItemCaption5=Bevel4\n"
        "ItemClass6=TShape\nItemName6=Shape_2\nItemCaption6=Shape2\n"
        "ItemClass7=TButton\nItemName7=Button_7\nItemCaption7=Button7\n"
        "[PnlMain]\nNoteMain_EdtWidth=400\n"
        "[SkinPic_1]\nFrmPic_EdtTop=3\nFrmPic_EdtLeft=4\nFrmPic_EdtWidth=50\nFrmPic_EdtHeight=60\nFrmPic_EdtPic=\n"
        "[Picture_3]\nPic_EdtTop=20\nPic_EdtLeft=30\nPic_EdtWidth=40\nPic_EdtHeight=50\nPic_EdtPicture=%1/photo.png\n"
        "Pic_ComAutosize=1\nPic_ComStretch=1\nPic_ComTrans=1\n"
        "[StaticText_2]\nStaticLbl_EdtTop=60\nStaticLbl_EdtLeft=10\nStaticLbl_EdtWidth=5\nStaticLbl_EdtHeight=5\n"
        "StaticLbl_EdtCaption=Hello\nStaticLbl_ComColor=clYellow\n"
        "StaticLbl_EdtFont=Color=clRed#Size=12#Name=DejaVu;Sans#Style=fsBold|\nStaticLbl_ComTransparent=0\n"
        "StaticLbl_ComStyle=1\n"
        "[AniText_20260101120000]\nAniLbl_EdtText=%1/moving.txt\nAniLbl_ComColor=clAqua\n"
        "AniLbl_EdtFont=Color=clNavy#Size=10#Name=DejaVu;Sans#Style=\nAniLbl_ComBorder=1\nAniLbl_ComEnabled=1\n"
        "AniLbl_EdtInterval=300\nAniLbl_ComAniStyle=2\nAniLbl_ComTrans=1\nAniLbl_EdtTop=100\nAniLbl_EdtLeft=120\n"
        "AniLbl_EdtWidth=150\nAniLbl_EdtHeight=60\nAniLbl_EdtName=MoveText5\n"
        "[UrlText_1]\nURLLbl_EdtTop=5\nURLLbl_EdtLeft=200\nURLLbl_EdtCaption=Visit\n"
        "URLLbl_Font=Color=clBlue#Size=8#Name=DejaVu;Sans#Style=fsUnderline|\nURLLbl_EdtUrl=http://example.org\n"
        "[Bevel_4]\nBevel_EdtTop=150\nBevel_EdtLeft=10\nBevel_EdtWidth=80\nBevel_EdtHeight=20\nBevel_ComShape=3\n"
        "Bevel_ComStyle=1\n"
        "[Shape_2]\nShape_EdtTop=150\nShape_EdtLeft=100\nShape_EdtWidth=30\nShape_EdtHeight=40\n"
        "Shape_EdtColor=clLime\nShape_ComBrushStyle=6\nShape_ComShapeStyle=4\n"
        "[Button_7]\nButton_EdtTop=170\nButton_EdtLeft=200\nButton_EdtWidth=90\nButton_EdtHeight=30\n"
        "Button_EdtCaption=Close\nButton_Color=clSilver\nButton_ComHotTrack=0\n"
        "Button_EdtFont=Color=clBlack#Size=9#Name=DejaVu;Sans#Style=\n").arg(folder);
    // The description is written as UTF-8 into window.qvp in the folder, and that path is
    // returned.
    const QString path = folder + QStringLiteral("/window.qvp");
    writeBytes(path, text.toUtf8());
    return path;
}

TEST_F(Canvas, LoadedElementsStandWhereAndAsTheyWereStored)
{
    const QString path = describedWindow(home.root());
    // The description is read with the Designer reader. All eight items must come back before any
    // of them is loaded.
    const description::Description d = description::readDescription(path, description::Reader::Designer);
    ASSERT_EQ(d.elements.size(), 8);
    for (const description::Element &e : d.elements)
        canvas->LoadElement(e);

    const auto at = [this](const char *name) { return canvas->elementByName(QLatin1String(name)); };
    // The form picture ignores its stored 50x60 geometry and takes PnlMain's whole rect.
    EXPECT_EQ(at("SkinPic_1")->geometry(), canvas->PnlMain->rect()) << "the form picture fills the content";
    EXPECT_EQ(static_cast<TElementImage *>(at("SkinPic_1"))->Picture().size(), QSize(128, 95));

    auto *picture = static_cast<TElementImage *>(at("Picture_3"));
    // Stored Left/Top/Width/Height map to QRect(x, y, w, h) = (30, 20, 40, 50). The image keeps
    // its own 30x20 size.
    EXPECT_EQ(picture->geometry(), QRect(30, 20, 40, 50));
    EXPECT_EQ(picture->Picture().size(), QSize(30, 20));
    EXPECT_FALSE(picture->Stretch());
    EXPECT_FALSE(picture->Transparent());

    auto *label = static_cast<TRzLabel *>(at("StaticText_2"));
    EXPECT_EQ(label->pos(), QPoint(10, 60));
    EXPECT_EQ(label->Caption(), QStringLiteral("Hello"));
    EXPECT_EQ(label->textStyle(), TRzLabel::tsNone) << "the designer shows the plain style";
    EXPECT_EQ(label->HighlightColor(), QColor(Qt::yellow));
    EXPECT_EQ(label->TextColor(), QColor(Qt::red));
    EXPECT_EQ(label->font().pointSize(), 12);
    EXPECT_TRUE(label->font().bold());

    auto *panel = static_cast<TKrPanel *>(at("AniText_20260101120000"));
    EXPECT_EQ(panel->geometry(), QRect(120, 100, 150, 60));
    EXPECT_EQ(panel->KrText(), QStringList({QStringLiteral("first line"), QStringLiteral("second line")}));
    EXPECT_EQ(panel->Color(), QColor(Qt::cyan));
    EXPECT_EQ(panel->KrInterval(), 300);
    EXPECT_FALSE(panel->KrEnabled());
    EXPECT_EQ(panel->KrStyle(), KrRToL);
    EXPECT_FALSE(panel->KrTransparent());
    // The stored border setting shows up as a TPanelBorder child of the panel.
    EXPECT_NE(panel->findChild<TPanelBorder *>(), nullptr);

    auto *link = static_cast<TkrURLLabel *>(at("UrlText_1"));
    EXPECT_EQ(link->pos(), QPoint(200, 5));
    EXPECT_EQ(link->text(), QStringLiteral("Visit"));
    EXPECT_EQ(link->URL(), QStringLiteral("http://example.org"));

    auto *bevel = static_cast<TkrBevel *>(at("Bevel_4"));
    EXPECT_EQ(bevel->geometry(), QRect(10, 150, 80, 20));
    EXPECT_EQ(bevel->Shape(), bsLeftLine);
    EXPECT_EQ(bevel->Style(), bsRaised);

    auto *shape = static_cast<TkrShape *>(at("Shape_2"));
    EXPECT_EQ(shape->geometry(), QRect(100, 150, 30, 40));
    EXPECT_EQ(shape->Brush(), QBrush(Qt::green, Qt::CrossPattern));
    EXPECT_EQ(shape->Shape(), stEllipse);

    auto *button = static_cast<TElementButton *>(at("Button_7"));
    EXPECT_EQ(button->geometry(), QRect(200, 170, 90, 30));
    EXPECT_EQ(button->text(), QStringLiteral("Close"));
    EXPECT_EQ(button->Color(), QColor(192, 192, 192));
    EXPECT_TRUE(button->HotTrack());

    // Numbers are taken, rows added in order, nothing selected or written.
    EXPECT_EQ(canvas->elementSlots().nameAt(ElementKind::Picture, 3), QStringLiteral("Picture_3"));
    // The animated text's name carries a timestamp, not a number. It holds slot 5, matching the 5
    // in its caption MoveText5.
    EXPECT_EQ(canvas->elementSlots().nameAt(ElementKind::AniText, 5), QStringLiteral("AniText_20260101120000"));
    EXPECT_EQ(canvas->elementSlots().firstFree(ElementKind::SkinPic), std::nullopt);
    // Loading makes only the eight AddListRow calls, in description order: the form picture first
    // with tool value 1, the button last with 8.
    EXPECT_EQ(inspector.calls.first(), QStringLiteral("AddListRow FormImage 1 SkinPic_1"));
    EXPECT_EQ(inspector.calls.last(), QStringLiteral("AddListRow Button7 8 Button_7"));
    EXPECT_EQ(inspector.calls.size(), 8);
    EXPECT_EQ(canvas->currentElement(), nullptr);
    const QObjectList &stack = canvas->PnlMain->children();
    EXPECT_GT(stack.indexOf(panel), stack.indexOf(bevel)) << "animated texts lie above the drawn elements";

    // A new picture takes the lowest free number; clearing frees them all.
    EXPECT_EQ(place(Tool::Picture, QPoint(50, 50))->objectName(), QStringLiteral("Picture_1"));
    canvas->clearElements();
    EXPECT_TRUE(canvas->elements().isEmpty());
    // clearElements frees the numbers as well, so even the single SkinPic number is free again.
    EXPECT_EQ(canvas->elementSlots().firstFree(ElementKind::SkinPic), 1);
}

TEST_F(Canvas, TheTitleBarMovesTheCanvasWithinTheAreaAndTheBordersResizeIt)
{
    canvas->move(10, 10);
    QTest::mousePress(canvas->PnlTop, Qt::LeftButton, {}, QPoint(50, 10));
    // Pressing at (50, 10) on the title bar and moving to (80, 30) drags by (30, 20), taking the
    // canvas from (10, 10) to (40, 30).
    QTest::mouseMove(canvas->PnlTop, QPoint(80, 30));
    QTest::mouseRelease(canvas->PnlTop, Qt::LeftButton, {}, QPoint(80, 30));
    EXPECT_EQ(canvas->pos(), QPoint(40, 30));
    QTest::mousePress(canvas->PnlTop, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(canvas->PnlTop, QPoint(-950, -990));
    QTest::mouseRelease(canvas->PnlTop, Qt::LeftButton, {}, QPoint(-950, -990));
    // A drag far up and left is clamped at the area's top-left corner.
    EXPECT_EQ(canvas->pos(), QPoint(0, 0)) << "it stays inside the grey area";

    QTest::mousePress(canvas->KrPicRight, Qt::LeftButton, {}, QPoint(2, 50));
    QTest::mouseMove(canvas->KrPicRight, QPoint(42, 50));
    QTest::mouseRelease(canvas->KrPicRight, Qt::LeftButton, {}, QPoint(42, 50));
    // Dragging the right border 40 pixels widens the canvas from 316 to 356, and the inspector
    // learns the new size.
    EXPECT_EQ(canvas->size(), QSize(356, 238));
    EXPECT_EQ(inspector.canvasSize, QSize(356, 238));

    QTest::mousePress(canvas->PnlBottom, Qt::LeftButton, {}, QPoint(50, 2));
    QTest::mouseMove(canvas->PnlBottom, QPoint(50, -18));
    QTest::mouseRelease(canvas->PnlBottom, Qt::LeftButton, {}, QPoint(50, -18));
    // Dragging the bottom border 20 pixels up cuts the height from 238 to 218.
    EXPECT_EQ(canvas->size(), QSize(356, 218));

    QTest::mousePress(canvas->KrPicLeft, Qt::LeftButton, {}, QPoint(2, 50));
    QTest::mouseMove(canvas->KrPicLeft, QPoint(12, 50));
    QTest::mouseRelease(canvas->KrPicLeft, Qt::LeftButton, {}, QPoint(12, 50));
    // Dragging the left border 10 pixels right moves x from 0 to 10 and cuts the width from 356 to
    // 346.
    EXPECT_EQ(canvas->geometry(), QRect(10, 0, 346, 218));
    EXPECT_EQ(inspector.canvasSize, QSize(346, 218));
    // The content rect follows the new size: 346 - 8 = 338 wide and 218 - 32 = 186 high.
    EXPECT_EQ(canvas->contentRect(), QRect(4, 28, 338, 186));
}

} // namespace
