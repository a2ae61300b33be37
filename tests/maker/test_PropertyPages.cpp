// The property pages of the settings-window designer: what a new element of
// each kind stores, single-key writes on change with their effect on the
// element, the readers, the refresh after a drag, the picture, font and
// text buttons and the text input dialog.
#include "FakeCanvas.h"
#include "FileDialogs.h"
#include "FontChoice.h"
#include "LoadTextUnit.h"
#include "MakerTestEnv.h"
#include "Messages.h"
#include "PictureTextUnit.h"
#include "Share.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using maker::TFrmPictureText;
using maker::designer::TPropertyPage;
using description::ElementKind;
using namespace ShareFontUnit;
namespace key = description::key;

namespace {

// Same setup as the page tests: a temporary home, a message recorder and a page wired to a fake
// canvas built after it.
class PropertyPages : public ::testing::Test
{
protected:
    TempHome home;
    platform::MessageRecorder messages;
    TFrmPictureText page;
    FakeCanvas canvas{page};

    PropertyPages() { page.setCanvas(&canvas); }

    // Looks up the property page for one element kind among the page's property pages.
    TPropertyPage &props(ElementKind kind) { return *page.Pages()->page(kind); }
    template <class W> W *field(const char *name) { return part<W>(page, name); }
    // Reads from the page's working description in memory, not from any file.
    QString stored(const QString &section, const QString &k) const
    {
        return page.WorkingDescription().value(section, k);
    }
    // Lists a section as key=value lines in the description's key order, in the same form that
    // linesOf produces, so the two can be compared.
    QStringList section(const QString &name) const
    {
        QStringList lines;
        for (const QString &k : page.WorkingDescription().keyNames(name))
            lines << k + u'=' + page.WorkingDescription().value(name, k);
        return lines;
    }
    // Reads the name column, which holds the element's object name and not its caption.
    QString rowNameAt(int row) const
    {
        return page.ListViewTitle->topLevelItem(row)->text(TFrmPictureText::ColName);
    }
};

// Formats section values as key=value lines, keeping the order of the pairs.
QStringList linesOf(const description::SectionValues &values)
{
    QStringList lines;
    for (const auto &[k, v] : values)
        lines << k + u'=' + v;
    return lines;
}

} // namespace

// For each kind, the section written when the canvas creates the element must equal the creation
// defaults computed from the same inputs, key for key and in order. SkinPic always gets the
// caption "FormImage"; other kinds get their prefix plus the number, for example Picture with
// number 2.
TEST_F(PropertyPages, ANewElementOfEveryKindStoresItsCreationDefaults)
{
    const struct {
        ElementKind kind;
        const char *name;
        int number;
    } kinds[] = {{ElementKind::SkinPic, "SkinPic_1", 1},     {ElementKind::Picture, "Picture_2", 2},
                 {ElementKind::StaticText, "StaticText_1", 1}, {ElementKind::AniText, "AniText_20261215093000", 3},
                 {ElementKind::UrlText, "UrlText_4", 4},     {ElementKind::Bevel, "Bevel_1", 1},
                 {ElementKind::Shape, "Shape_5", 5},         {ElementKind::Button, "Button_1", 1}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.name);
        description::NewElement made;
        made.name = QLatin1String(k.name);
        made.number = k.number;
        // Left 100 and top 102 are where a created element sits; a later test checks the same top
        // of 102 on a new label.
        made.left = 100;
        made.top = 102;
        made.textFolder = Share::GetAppPath() + QStringLiteral("Stuff/Res/");
        const QString caption = k.kind == ElementKind::SkinPic
            ? QStringLiteral("FormImage")
            : description::kindInfo(k.kind).captionPrefix + QString::number(k.number);
        QWidget *element = canvas.create(k.kind, made.name, caption);
        // The text sizes are taken from the widget that was actually created, since the defaults
        // use them.
        made.textWidth = element->width();
        made.textHeight = element->height();
        EXPECT_EQ(section(made.name), linesOf(description::elementValues(description::creationDefaults(k.kind, made))));
        // The name field of the kind's page shows the caption just given.
        EXPECT_EQ(page.nameFieldText(k.kind), caption);
    }
}

// For each list field, this is the entry it starts on before any element has changed it.
TEST_F(PropertyPages, ListsStartWithTheirDocumentedEntries)
{
    const struct {
        ElementKind kind;
        const char *field;
        int index;
    } lists[] = {{ElementKind::Picture, "Pic_ComAutosize", 0},       {ElementKind::Picture, "Pic_ComStretch", 1},
                 {ElementKind::Picture, "Pic_ComTrans", 0},          {ElementKind::StaticText, "StaticLbl_ComStyle", 0},
                 {ElementKind::AniText, "AniLbl_ComBorder", 0},      {ElementKind::AniText, "AniLbl_ComEnabled", 0},
                 {ElementKind::Bevel, "Bevel_ComShape", 1},          {ElementKind::Shape, "Shape_ComShapeStyle", 0},
                 {ElementKind::Button, "Button_ComHotTrack", 1},     {ElementKind::Button, "Button_ComClickEvent", 0}};
    for (const auto &l : lists)
        EXPECT_EQ(props(l.kind).listIndex(QLatin1String(l.field)), l.index) << l.field;
}

TEST_F(PropertyPages, AddressesGetTheSchemeTheyLack)
{
    canvas.create(ElementKind::UrlText, QStringLiteral("UrlText_1"), QStringLiteral("RULText1"));
    const struct {
        const char *typed;
        const char *written;
    } cases[] = {{"abc", "http://abc"},
                 {"HTTP://x", "HTTP://x"},
                 {"see http://y.org", "see http://y.org"},
                 {"https://z.org", "https://z.org"},
                 {"www.q.org/http", "http://www.q.org/http"}};
    for (const auto &c : cases) {
        field<QLineEdit>("URLLbl_EdtUrl")->setText(QLatin1String(c.typed));
        EXPECT_EQ(stored(QStringLiteral("UrlText_1"), key::UrlAddress), QLatin1String(c.written)) << c.typed;
        EXPECT_EQ(field<QLineEdit>("URLLbl_EdtUrl")->text(), QLatin1String(c.typed)) << "the field keeps the text";
    }
}

TEST_F(PropertyPages, CaptionsAreWrittenAsTypedAndShownAtOnce)
{
    auto *button = qobject_cast<TElementButton *>(
        canvas.create(ElementKind::Button, QStringLiteral("Button_1"), QStringLiteral("Button1")));
    // The button shows the blanks at once. A read of the key gives "OK", while the raw text of the
    // description keeps " OK "; the click message, however, is written already trimmed.
    field<QLineEdit>("Button_EdtCaption")->setText(QStringLiteral(" OK "));
    EXPECT_EQ(button->text(), QStringLiteral(" OK "));
    EXPECT_EQ(stored(QStringLiteral("Button_1"), key::ButtonCaption), QStringLiteral("OK"))
        << "the profile reader drops the blanks a raw value keeps";
    EXPECT_TRUE(page.WorkingDescription().toText().contains(QStringLiteral("Button_EdtCaption= OK ")));
    field<QLineEdit>("Button_EdtClickMsg")->setText(QStringLiteral("  Hello  "));
    EXPECT_TRUE(page.WorkingDescription().toText().contains(QStringLiteral("Button_EdtClickMsg=Hello\r\n")));
}

// Index 6 of the brush list is stored as "6", reaches the shape as a cross pattern and reads back
// as "bsCross". Index 5 of the shape list gives a circle.
TEST_F(PropertyPages, ListEntriesReachTheElementAndReadBack)
{
    auto *shape =
        qobject_cast<TkrShape *>(canvas.create(ElementKind::Shape, QStringLiteral("Shape_1"),
                                               QStringLiteral("Shape1")));
    field<QComboBox>("Shape_ComBrushStyle")->setCurrentIndex(6);
    EXPECT_EQ(stored(QStringLiteral("Shape_1"), key::ShapeBrushStyle), QStringLiteral("6"));
    EXPECT_EQ(shape->Brush().style(), Qt::CrossPattern);
    field<QComboBox>("Shape_ComShapeStyle")->setCurrentIndex(5);
    EXPECT_EQ(shape->Shape(), stCircle);

    // A second shape shown and the first one shown again: the reader picks the entries.
    canvas.create(ElementKind::Shape, QStringLiteral("Shape_2"), QStringLiteral("Shape2"));
    // A new shape fills the page with its own values, so the brush list goes back to entry 0.
    EXPECT_EQ(field<QComboBox>("Shape_ComBrushStyle")->currentIndex(), 0);
    // Row 1 is Shape_1, because the newer Shape_2 is on top.
    page.ListViewTitle->setCurrentItem(page.ListViewTitle->topLevelItem(1));
    EXPECT_EQ(field<QComboBox>("Shape_ComBrushStyle")->currentText(), QStringLiteral("bsCross"));
    EXPECT_EQ(field<QComboBox>("Shape_ComShapeStyle")->currentText(), QStringLiteral("stCircle"));
    EXPECT_EQ(page.nameFieldText(ElementKind::Shape), QStringLiteral("Shape1"));
}

// StoreElement after a move takes the position from the widget and keeps the list choices made
// earlier; the key order in the section is fixed. For the button, another button shown in between
// has refilled the fields, yet its click event, message and title survive, and only the position
// changes.
TEST_F(PropertyPages, ARefreshAfterADragKeepsWhatTheAuthorChose)
{
    auto *bevel =
        qobject_cast<TkrBevel *>(canvas.create(ElementKind::Bevel, QStringLiteral("Bevel_1"),
                                               QStringLiteral("Bevel1")));
    field<QComboBox>("Bevel_ComShape")->setCurrentIndex(2);
    field<QComboBox>("Bevel_ComStyle")->setCurrentIndex(1);
    EXPECT_EQ(bevel->Shape(), bsFrame);
    EXPECT_EQ(bevel->Style(), bsRaised);
    bevel->move(7, 9);
    page.StoreElement(bevel, QStringLiteral("Bevel1"));
    EXPECT_EQ(section(QStringLiteral("Bevel_1")),
              (QStringList{"Bevel_EdtTop=9", "Bevel_EdtLeft=7", "Bevel_EdtWidth=50", "Bevel_EdtHeight=50",
                           "Bevel_EdtName=Bevel1", "Bevel_ComShape=2", "Bevel_ComStyle=1"}));

    QWidget *button = canvas.create(ElementKind::Button, QStringLiteral("Button_1"), QStringLiteral("Button1"));
    field<QComboBox>("Button_ComClickEvent")->setCurrentIndex(1);
    field<QLineEdit>("Button_EdtClickMsg")->setText(QStringLiteral("Goodbye"));
    field<QLineEdit>("Button_EdtClickMsgTitle")->setText(QStringLiteral("Night"));
    // Another element shown in between fills the page with its own values.
    canvas.create(ElementKind::Button, QStringLiteral("Button_2"), QStringLiteral("Button2"));
    canvas.SelectElement(button);
    button->move(20, 30);
    page.StoreElement(button, QStringLiteral("Button1"));
    EXPECT_EQ(stored(QStringLiteral("Button_1"), key::ButtonClickEvent), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Button_1"), key::ButtonClickMsg), QStringLiteral("Goodbye"));
    EXPECT_EQ(stored(QStringLiteral("Button_1"), key::ButtonClickMsgTitle), QStringLiteral("Night"));
    EXPECT_EQ(stored(QStringLiteral("Button_1"), key::ButtonLeft), QStringLiteral("20"));
}

TEST_F(PropertyPages, AnOpaquePanelStoresItsColourAgain)
{
    auto *panel = qobject_cast<TKrPanel *>(
        canvas.create(ElementKind::AniText, QStringLiteral("AniText_20261215093000"), QStringLiteral("MoveText1")));
    const QString name = panel->objectName();
    // setColor changes what the page shows, but the stored colour stays clBtnFace until something
    // writes the section.
    props(ElementKind::AniText).setColor(key::AniColor, clYellow); // shown, not yet stored
    ASSERT_EQ(stored(name, key::AniColor), QStringLiteral("clBtnFace"));
    // Index 1 turns transparency off. Writing that also stores the colour the page shows and
    // paints the panel with it.
    field<QComboBox>("AniLbl_ComTrans")->setCurrentIndex(1);
    EXPECT_FALSE(panel->KrTransparent());
    EXPECT_EQ(stored(name, key::AniTrans), QStringLiteral("1"));
    EXPECT_EQ(stored(name, key::AniColor), QStringLiteral("clYellow"));
    EXPECT_EQ(panel->Color(), ToQColor(clYellow));

    // Interval and animation style are applied to the panel as soon as they change.
    field<QSpinBox>("AniLbl_EdtInterval")->setValue(350);
    EXPECT_EQ(panel->KrInterval(), 350);
    field<QComboBox>("AniLbl_ComAniStyle")->setCurrentIndex(1);
    EXPECT_EQ(panel->KrStyle(), KrLToR);
}

// With nothing selected, edits in the fields change neither the working description nor the
// element, which keeps its caption and its creation top of 102.
TEST_F(PropertyPages, AChangeWithNoCurrentElementWritesNothing)
{
    QWidget *label =
        canvas.create(ElementKind::StaticText, QStringLiteral("StaticText_1"), QStringLiteral("StaticText1"));
    canvas.ClearSelection();
    const QString before = page.WorkingDescription().toText();
    field<QLineEdit>("StaticLbl_EdtCaption")->setText(QStringLiteral("changed"));
    field<QSpinBox>("StaticLbl_EdtTop")->setValue(300);
    field<QComboBox>("StaticLbl_ComStyle")->setCurrentIndex(1);
    EXPECT_EQ(page.WorkingDescription().toText(), before);
    EXPECT_EQ(qobject_cast<TRzLabel *>(label)->Caption(), QStringLiteral("StaticText1"));
    EXPECT_EQ(label->y(), 102);
}

// The left position of 100 and the default height of 105 stay while top and width change. Enter in
// a geometry field selects the element again, which the canvas counts as one more selection.
TEST_F(PropertyPages, GeometryFieldsMoveTheElementAndEnterReselectsIt)
{
    QWidget *picture = canvas.create(ElementKind::Picture, QStringLiteral("Picture_1"), QStringLiteral("Image1"));
    auto *top = field<QSpinBox>("Pic_EdtTop");
    top->setValue(40);
    field<QSpinBox>("Pic_EdtWidth")->setValue(60);
    EXPECT_EQ(picture->geometry(), QRect(100, 40, 60, 105));
    EXPECT_EQ(stored(QStringLiteral("Picture_1"), key::PicTop), QStringLiteral("40"));
    const int before = canvas.selections;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(top, &enter);
    EXPECT_EQ(canvas.selections, before + 1);
}

// Loading a 400 by 300 bitmap into the form picture sizes the window to fit it, hides the frame
// (style None, with one note), puts the picture at 0,0 at full size and moves its row just above
// the window row, so it lies behind everything else.
TEST_F(PropertyPages, AFormPictureSizesTheWindowAndGoesToTheBack)
{
    canvas.create(ElementKind::Bevel, QStringLiteral("Bevel_1"), QStringLiteral("Bevel1"));
    QWidget *skin = canvas.create(ElementKind::SkinPic, QStringLiteral("SkinPic_1"), QStringLiteral("FormImage"));
    canvas.create(ElementKind::Shape, QStringLiteral("Shape_1"), QStringLiteral("Shape1"));
    canvas.SelectElement(skin);
    // The row is marked and the SkinPic page shown so that the load button acts on this element.
    page.MarkListRow(skin->objectName());
    page.ShowPage(QStringLiteral("SkinPic"));
    const QString bmp = home.root() + QStringLiteral("/skin.bmp");
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(bmp, "BMP"));

    maker::FileDialogScript dialogs({bmp});
    field<QToolButton>("FrmPic_BtnLoadPic")->click();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests().front().directory, Share::GetAppPath() + QStringLiteral("Stuff/FormPic/"));
    EXPECT_EQ(dialogs.requests().front().filter, QStringLiteral("All(*.bmp)|*.bmp"));
    EXPECT_EQ(canvas.clientSize(), QSize(400, 300));
    EXPECT_FALSE(canvas.frameShown());
    EXPECT_EQ(page.NoteMain_ComStyle->currentText(), QStringLiteral("None"));
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(skin->geometry(), QRect(0, 0, 400, 300));
    const int rows = page.ListViewTitle->topLevelItemCount();
    EXPECT_EQ(rowNameAt(rows - 2), QStringLiteral("SkinPic_1"));
    EXPECT_EQ(stored(QStringLiteral("SkinPic_1"), key::FrmPicPicture), bmp);
    EXPECT_EQ(stored(QStringLiteral("SkinPic_1"), key::FrmPicWidth), QStringLiteral("400"));
}

// A file that does not decode as a picture is refused with one error, nothing is stored and the
// old picture stays. A readable file is stored by path and shown, while the element keeps its size
// of 105 by 105 and autosize stays False.
TEST_F(PropertyPages, APictureThatCannotBeReadIsRefused)
{
    auto *image = qobject_cast<TElementImage *>(
        canvas.create(ElementKind::Picture, QStringLiteral("Picture_1"), QStringLiteral("Image1")));
    const QString bad = home.root() + QStringLiteral("/bad.gif");
    writeBytes(bad, QByteArray("GIF89a not really"));
    const QString good = home.root() + QStringLiteral("/good.png");
    QImage small(10, 20, QImage::Format_ARGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(good));
    const QImage before = image->Picture();

    // The script answers the two requests in order: the bad file for the first click, the good one
    // for the second.
    maker::FileDialogScript dialogs({bad, good});
    field<QToolButton>("Pic_Open")->click();
    EXPECT_EQ(dialogs.requests().front().directory, Share::GetAppPath() + QStringLiteral("Stuff/Image/"));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages().front().text, QStringLiteral("Invalid document"));
    EXPECT_EQ(messages.messages().front().caption, QStringLiteral("Error"));
    EXPECT_EQ(stored(QStringLiteral("Picture_1"), key::PicPicture), QString());
    EXPECT_EQ(image->Picture(), before);

    field<QToolButton>("Pic_Open")->click();
    EXPECT_EQ(stored(QStringLiteral("Picture_1"), key::PicPicture), good);
    EXPECT_EQ(image->size(), QSize(105, 105)) << "the element keeps its size";
    EXPECT_EQ(image->Picture().size(), QSize(10, 20));
    EXPECT_EQ(field<QComboBox>("Pic_ComAutosize")->currentText(), QStringLiteral("False"));
}

// The interceptor stands in for the font dialog and returns the current answer; an empty answer
// counts as cancelled and changes nothing. A chosen font is stored as one text, Color, Size, Name
// and Style joined by "#", and the field and label show it.
TEST_F(PropertyPages, TheFontButtonGivesTheElementTheChosenFont)
{
    auto *label = qobject_cast<TRzLabel *>(
        canvas.create(ElementKind::StaticText, QStringLiteral("StaticText_1"), QStringLiteral("StaticText1")));
    std::optional<QFont> answer;
    const auto previous = maker::designer::setFontDialogInterceptor([&answer](const QFont &) { return answer; });
    const QString before = stored(label->objectName(), key::StaticFont);
    field<QToolButton>("StaticLbl_BtnFont")->click();
    EXPECT_EQ(stored(label->objectName(), key::StaticFont), before) << "cancelled";

    QFont serif(QStringLiteral("Serif"));
    serif.setPointSize(14);
    serif.setBold(true);
    answer = serif;
    field<QToolButton>("StaticLbl_BtnFont")->click();
    // The previous interceptor is put back right after use, so code after this click sees the same
    // dialog handling as before.
    maker::designer::setFontDialogInterceptor(previous);
    const QString text = QStringLiteral("Color=clWindowText#Size=14#Name=Serif#Style=fsBold|");
    EXPECT_EQ(stored(label->objectName(), key::StaticFont), text);
    EXPECT_EQ(field<QLineEdit>("StaticLbl_EdtFont")->text(), text);
    EXPECT_EQ(label->font().pointSize(), 14);
}

// Open with no text posts a warning and keeps the dialog open. Load reads a text file with CRLF
// line ends as LF. A file one byte over MaxFileBytes is refused with a second message and leaves
// the text as it was. Open with text accepts the dialog.
TEST_F(PropertyPages, TheTextDialogRefusesAnEmptyTextAndLimitsFiles)
{
    maker::designer::TFrmLoadText_English dialog;
    EXPECT_EQ(dialog.Caption(), QStringLiteral("Input window"));
    EXPECT_TRUE(dialog.BtnOpen->isDefault());
    dialog.show();
    dialog.BtnOpenClick();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages().front().text, QStringLiteral("Please input some wish languages"));
    EXPECT_EQ(messages.messages().front().caption, QStringLiteral("Warning"));

    const QString small = home.root() + QStringLiteral("/small.txt");
    writeBytes(small, QByteArray("one\r\ntwo\r\n"));
    const QString huge = home.root() + QStringLiteral("/huge.txt");
    // One byte over the limit is the smallest file size that must be refused.
    writeBytes(huge, QByteArray(dialog.MaxFileBytes + 1, 'x'));
    maker::FileDialogScript dialogs({small, huge});
    dialog.BtnLoadClick();
    EXPECT_EQ(dialog.Text(), QStringLiteral("one\ntwo\n"));
    EXPECT_EQ(dialogs.requests().front().filter, QStringLiteral("*.txt|*.txt"));
    dialog.BtnLoadClick();
    EXPECT_EQ(dialog.Text(), QStringLiteral("one\ntwo\n")) << "a file over the limit is not loaded";
    EXPECT_EQ(messages.messages().size(), 2u);

    dialog.BtnOpenClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The single shot only fires once an event loop runs, which here happens while the input dialog is
// open after the click. So the queued action finds the dialog, fills it in and presses Open. The
// panel gets one line per entry, the field shows the first line, and the text is written as CRLF
// lines to Stuff/Res under the element's name, with that file's path stored in the section.
TEST_F(PropertyPages, AnAcceptedTextGoesToThePanelAndItsFile)
{
    auto *panel = qobject_cast<TKrPanel *>(
        canvas.create(ElementKind::AniText, QStringLiteral("AniText_20261215093000"), QStringLiteral("MoveText1")));
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<maker::designer::TFrmLoadText_English *>(w)) {
                dialog->setText(QStringLiteral("Sleep well\nGood night\n"));
                dialog->BtnOpen->click();
            }
    });
    field<QToolButton>("BtnInputText")->click();
    EXPECT_EQ(panel->KrText(), (QStringList{"Sleep well", "Good night"}));
    EXPECT_EQ(field<QLineEdit>("AniLbl_EdtText")->text(), QStringLiteral("Sleep well"));
    const QString file = Share::GetAppPath() + QStringLiteral("Stuff/Res/AniText_20261215093000.txt");
    EXPECT_EQ(readBytes(file), QByteArray("Sleep well\r\nGood night\r\n"));
    EXPECT_EQ(stored(panel->objectName(), key::AniText), file);
}

// A name that climbs out of the text folder or contains a folder separator is refused, each
// refusal posts one message, and no file is written outside the folder.
TEST_F(PropertyPages, ATextFileNameNeverLeavesTheTextFolder)
{
    EXPECT_FALSE(maker::designer::TPropertyPages::SaveElementText(QStringLiteral("../../evil"), {QStringLiteral("x")}));
    EXPECT_FALSE(
        maker::designer::TPropertyPages::SaveElementText(QStringLiteral("AniText_1/x"), {QStringLiteral("x")}));
    EXPECT_EQ(messages.messages().size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(home.root() + QStringLiteral("/evil.txt")));
}
