// The saver's settings window: built from sample descriptions, it must take
// the stored size, colour, frame and place, create every kind of element
// with its values in the right stacking order, close or speak through its
// buttons, open links only when clicked, take the shape of a bitmap form
// picture, wander and bounce, and shrug off damaged values and files.
#include "ControlElements.h"
#include "ControlUnit.h"
#include "KrFullPicture.h"
#include "KrPanel.h"
#include "KrSkinForm.h"
#include "Messages.h"
#include "RuntimeFixtures.h"
#include "RzLabel.h"
#include "Shell.h"
#include "Startup.h"
#include "krBevel.h"
#include "krImgBtn.h"
#include "krShape.h"
#include "krURLLabel.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using vespra::TFrmControl;
using vespra::TMoviePictureTextThread;
using runtime_testing::WriteFile;

namespace {

// A left click at `pos` as the window system delivers it: press, then release.
void click(QWidget *widget, QPoint pos = QPoint(3, 3))
{
    // The global position is mapped from the same local point, so both events agree on where the
    // click happened; sendEvent delivers each event before returning, so the click has had its
    // effect when this function ends.
    const QPointF global = widget->mapToGlobal(QPointF(pos));
    // The press reports the left button both as the cause and as held, while the release below
    // reports no buttons held, which is how a real press and release pair arrives.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), global, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(widget, &release);
}

// Each test gets its own QTemporaryDir, removed with the fixture, so description files and
// pictures never carry over from one test to the next.
class ControlWindowTest : public ::testing::Test
{
protected:
    // For example, "logo.bmp" becomes the temporary folder's path followed by "/logo.bmp".
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Writes the project text (LF ends are fine for the reader) as config.dat.
    QString writeConfig(const QString &text)
    {
        // The name is always config.dat, so a second call overwrites the first file;
        // ButtonReadsItsActionWhenClicked and DefaultConstructorReadsTheWorkingFolder both depend
        // on that fixed name.
        const QString file = path(QStringLiteral("config.dat"));
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(WriteFile(file, text.toUtf8()));
        return file;
    }

    std::unique_ptr<TFrmControl> build(const QString &text)
    {
        // The window is owned by the returned pointer and is destroyed when the test's variable
        // goes out of scope.
        return std::make_unique<TFrmControl>(writeConfig(text));
    }

    // A still window (no wandering) holding the given index and sections.
    static QString stillWindow(const QString &rest)
    {
        // NoteMain_ComRadcom=1 keeps the window still, and a start value of 9 matches no start
        // code, so the window stays where it was created; text in `rest` lands in [PnlMain] until
        // it opens its own section.
        return QStringLiteral("[PnlMain]\nNoteMain_ComRadcom=1\nNoteMain_ComStart=9\n") + rest;
    }

    QString savePicture(const QString &name, const QImage &image, const char *format)
    {
        const QString file = path(name);
        // The format is given explicitly, so the file holds that format whatever its extension,
        // such as the upper-case "SKIN2.BMP" used later.
        EXPECT_TRUE(image.save(file, format));
        return file;
    }

    // The widgets of the content area that are elements, bottom to top.
    static QStringList stackOrder(const TFrmControl &form)
    {
        // QWidget keeps children() in stacking order, and raising a child moves it to the end, so
        // this list reads from bottom to top.
        QStringList names;
        for (QObject *child : form.PnlMain->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            // Children that are not elements, such as the window's own labels and panels, are left
            // out by the Elements() check.
            if (w && form.Elements().contains(w))
                names << w->objectName();
        }
        return names;
    }

    QTemporaryDir m_dir;
};

// --- The window ---------------------------------------------------------------------------

TEST_F(ControlWindowTest, WithoutADescriptionTheDefaultWindowWanders)
{
    // The file does not exist, so every value below is the window's built-in default.
    TFrmControl form(path(QStringLiteral("missing.dat")));
    EXPECT_EQ(form.size(), QSize(320, 240));
    EXPECT_EQ(form.PnlMain->Color(), QColor(Qt::white));
    EXPECT_TRUE(form.FrameShown());
    EXPECT_TRUE(form.Label35->text().isEmpty());
    EXPECT_TRUE(form.Elements().isEmpty());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // ASSERT because the next line dereferences Mover(), which would be meaningless with no mover.
    ASSERT_TRUE(form.MoverStarted()) << "an absent NoteMain_ComRadcom means movement";
    EXPECT_EQ(form.Mover()->Interval(), 100);
    const QRect s = form.ScreenRect();
    // Centred on the screen rectangle: on a 1920 by 1080 screen at the origin this is ((1920 -
    // 320) / 2, (1080 - 240) / 2) = (800, 420).
    EXPECT_EQ(form.pos(), QPoint(s.left() + (s.width() - 320) / 2, s.top() + (s.height() - 240) / 2));
}

TEST_F(ControlWindowTest, DefaultConstructorReadsTheWorkingFolder)
{
    // vespra::WorkDir is global state shared by every test, so it is saved here and put back at
    // the end.
    const QString saved = vespra::WorkDir;
    // A trailing slash is added because the expected path below is the folder, a slash and
    // config.dat, so the working folder and the file name are simply joined.
    vespra::WorkDir = m_dir.path() + QLatin1Char('/');
    writeConfig(stillWindow(QStringLiteral("NoteMain_EdtWidth=222\n")));
    {
        // The inner scope destroys the window before WorkDir is restored, and EXPECT failures do
        // not return early, so the restore always runs.
        TFrmControl form;
        EXPECT_EQ(form.DescriptionPath(), m_dir.path() + QStringLiteral("/config.dat"));
        EXPECT_EQ(form.width(), 222);
    }
    vespra::WorkDir = saved;
}

TEST_F(ControlWindowTest, SizeColourTitleAndFrame)
{
    // The name has spaces on both sides in the file; the labels and title expect them trimmed.
    auto form = build(stillWindow(QStringLiteral("NoteMain_EdtWidth=400\nNoteMain_EdtHeight=300\n"
                                                 "NoteMain_ColorBox=clNavy\nNoteMain_EdtName=  My Saver  \n")));
    EXPECT_EQ(form->size(), QSize(400, 300));
    // clNavy is read as the colour (0, 0, 128).
    EXPECT_EQ(form->PnlMain->Color(), QColor(0, 0, 0x80));
    EXPECT_EQ(form->Label35->text(), QStringLiteral("My Saver"));
    EXPECT_EQ(form->Label36->text(), QStringLiteral("My Saver"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("My Saver"));
    EXPECT_FALSE(form->MoverStarted());
    EXPECT_TRUE(form->FrameShown());
    // Title bar 28 high, borders 4 wide: the content area is what is left.
    EXPECT_EQ(form->PnlMain->geometry(), QRect(4, 28, 392, 268));
    EXPECT_EQ(form->PnlTop->geometry(), QRect(0, 0, 400, 28));
    EXPECT_EQ(form->PnlBottom->geometry(), QRect(0, 296, 400, 4));

    // NoteMain_ComStyle=1 removes the frame, so the content area below takes the whole 400 by 300
    // window.
    auto frameless = build(stillWindow(QStringLiteral("NoteMain_EdtWidth=400\nNoteMain_EdtHeight=300\n"
                                                      "NoteMain_ComStyle=1\n")));
    EXPECT_FALSE(frameless->FrameShown());
    // isVisibleTo is used because the window is never shown, so isVisible would be false for every
    // child anyway.
    EXPECT_FALSE(frameless->PnlTop->isVisibleTo(frameless.get()));
    EXPECT_EQ(frameless->PnlMain->geometry(), QRect(0, 0, 400, 300));
}

TEST_F(ControlWindowTest, StartPositions)
{
    // The stored size matters here, since the right and bottom cases subtract it from the screen
    // size.
    const int w = 300, h = 200;
    const struct {
        const char *value;
        int expectLeft, expectTop; // -1: centred; -2: right/bottom edge; else the offset
    } cases[] = {
        {"1", 0, 0}, {"2", -2, 0}, {"3", 0, -2}, {"4", -2, -2}, {"0", -1, -1},
    };
    // Codes 1 to 4 pick top-left, top-right, bottom-left and bottom-right, and 0 centres.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // stillWindow is not used because it already sets NoteMain_ComStart; the start value is
        // written out here instead.
        auto form = build(QStringLiteral("[PnlMain]\nNoteMain_ComRadcom=1\nNoteMain_EdtWidth=300\n"
                                         "NoteMain_EdtHeight=200\nNoteMain_ComStart=")
                          + QLatin1String(c.value) + u'\n');
        const QRect s = form->ScreenRect();
        auto expect = [](int code, int origin, int screen, int size) {
            // For code -2 on a 1920 wide screen at 0 with width 300 this gives 0 + 1920 - 300 =
            // 1620; for an offset code such as 0 it gives the screen origin itself.
            return code == -1 ? origin + (screen - size) / 2 : code == -2 ? origin + screen - size : origin + code;
        };
        EXPECT_EQ(form->x(), expect(c.expectLeft, s.left(), s.width(), w));
        EXPECT_EQ(form->y(), expect(c.expectTop, s.top(), s.height(), h));
    }
    // Anything else keeps the place the window was created at.
    for (const char *other : {"5", "", "01", "RightTop"}) {
        SCOPED_TRACE(other);
        auto form = build(QStringLiteral("[PnlMain]\nNoteMain_ComRadcom=1\nNoteMain_ComStart=") + QLatin1String(other)
                          + u'\n');
        EXPECT_EQ(form->pos(), QPoint(TFrmControl::InitialLeft, TFrmControl::InitialTop));
    }
}

TEST_F(ControlWindowTest, IconOnlyWhenTheFileIsThere)
{
    // Saving in "ICO" format needs Qt's icon image plugin; the test expects it to be present.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const QString ico = savePicture(QStringLiteral("saver.ico"), icon, "ICO");
    auto form = build(stillWindow(QStringLiteral("NoteMain_LblIco=") + ico + u'\n'));
    EXPECT_FALSE(form->Image1->pixmap().isNull());
    // The icon is placed at a fixed 18 by 18 spot regardless of the picture's own 16 by 16 size.
    EXPECT_EQ(form->Image1->geometry(), QRect(5, 5, 18, 18));

    auto missing = build(stillWindow(QStringLiteral("NoteMain_LblIco=") + path(QStringLiteral("gone.ico")) + u'\n'));
    // A path to a file that does not exist leaves the icon empty instead of failing the build.
    EXPECT_TRUE(missing->Image1->pixmap().isNull());
}

// --- Elements -----------------------------------------------------------------------------

TEST_F(ControlWindowTest, EveryKindOfElementWithItsValues)
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString bmp = savePicture(QStringLiteral("logo.bmp"), picture, "BMP");
    // The text file's lines end in CR LF; the panel is expected to split them into lines without
    // the line ends.
    const QString text = path(QStringLiteral("AniText_20240102030405.txt"));
    ASSERT_TRUE(WriteFile(text, "line one\r\nline two\r\n"));

    // arg() puts the bitmap path in place of %1 and the text file path in place of %2.
    auto form = build(stillWindow(
        QStringLiteral("[PictureText]\nNumber=7\n"
                       "ItemClass0=TPicture\nItemName0=Picture_1\n"
                       "ItemClass1=TStaticText\nItemName1=StaticText_1\n"
                       "ItemClass2=TAniText\nItemName2=AniText_20240102030405\n"
                       "ItemClass3=TUrlText\nItemName3=UrlText_1\n"
                       "ItemClass4=TBevel\nItemName4=Bevel_1\n"
                       "ItemClass5=TShape\nItemName5=Shape_1\n"
                       "ItemClass6=TButton\nItemName6=Button_1\n"
                       "[Picture_1]\nPic_EdtTop=10\nPic_EdtLeft=20\nPic_EdtWidth=70\nPic_EdtHeight=60\n"
                       "Pic_EdtPicture=%1\nPic_ComAutosize=1\nPic_ComStretch=0\nPic_ComTrans=1\n"
                       "[StaticText_1]\nStaticLbl_EdtTop=5\nStaticLbl_EdtLeft=6\nStaticLbl_EdtCaption=Hello\n"
                       "StaticLbl_ComColor=clYellow\nStaticLbl_ComStyle=1\n"
                       "StaticLbl_EdtFont=Color=clRed#Size=14#Name=Sans#Style=fsBold|\n"
                       "[AniText_20240102030405]\nAniLbl_EdtText=%2\nAniLbl_ComColor=clAqua\n"
                       "AniLbl_EdtFont=Color=clBlue#Size=9#Name=Serif#Style=\nAniLbl_ComEnabled=1\n"
                       "AniLbl_EdtInterval=250\nAniLbl_ComAniStyle=2\nAniLbl_ComTrans=1\nAniLbl_EdtTop=31\n"
                       "AniLbl_EdtLeft=32\nAniLbl_EdtWidth=133\nAniLbl_EdtHeight=64\nAniLbl_EdtName=MoveText1\n"
                       "[UrlText_1]\nURLLbl_EdtTop=41\nURLLbl_EdtLeft=42\nURLLbl_EdtCaption=Visit us\n"
                       "URLLbl_ComLink=clMaroon\nURLLbl_ComHover=clLime\nURLLbl_EdtUrl=http://example.org/\n"
                       "URLLbl_Font=Color=clRed#Size=10#Name=Sans#Style=fsUnderline|\n"
                       "[Bevel_1]\nBevel_EdtTop=51\nBevel_EdtLeft=52\nBevel_EdtWidth=53\nBevel_EdtHeight=54\n"
                       "Bevel_ComStyle=1\nBevel_ComShape=0\n"
                       "[Shape_1]\nShape_EdtTop=61\nShape_EdtLeft=62\nShape_EdtWidth=63\nShape_EdtHeight=64\n"
                       "Shape_EdtColor=clRed\nShape_ComBrushStyle=6\nShape_ComShapeStyle=4\n"
                       "[Button_1]\nButton_EdtTop=71\nButton_EdtLeft=72\nButton_EdtWidth=73\nButton_EdtHeight=24\n"
                       "Button_EdtCaption=OK\nButton_Color=clBtnFace\nButton_ComHotTrack=0\n"
                       "Button_EdtFont=Color=clNavy#Size=11#Name=Sans#Style=\n")
            .arg(bmp, text)));
    // Seven items are declared and seven elements are expected, so every class in the list has a
    // builder.
    ASSERT_EQ(form->Elements().size(), 7);

    auto *image = qobject_cast<TElementImage *>(form->Element(QStringLiteral("Picture_1")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->parentWidget(), form->PnlMain);
    // The Com values are list entries in which 1 means off and 0 means on: Pic_ComStretch=0 gives
    // stretching and Pic_ComTrans=1 gives no transparency.
    EXPECT_EQ(image->geometry(), QRect(20, 10, 70, 60)) << "no automatic size: the stored size";
    EXPECT_TRUE(image->Stretch());
    EXPECT_FALSE(image->Transparent());
    // The picture keeps its file size of 30 by 20 even though the element is 70 by 60.
    EXPECT_EQ(image->Picture().size(), QSize(30, 20));

    auto *label = qobject_cast<TRzLabel *>(form->Element(QStringLiteral("StaticText_1")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), QStringLiteral("Hello"));
    // StaticLbl_ComStyle=1 is stored, yet the label is raised.
    EXPECT_EQ(label->textStyle(), TRzLabel::tsRaised) << "raised whatever the stored style";
    EXPECT_EQ(label->HighlightColor(), QColor(Qt::yellow));
    EXPECT_EQ(label->TextColor(), QColor(Qt::red));
    EXPECT_EQ(label->font().pointSize(), 14);
    EXPECT_TRUE(label->font().bold());
    // The label is two pixels wider and two taller than its text.
    EXPECT_EQ(label->size(), label->TextSize() + QSize(2, 2)) << "sized to its text";

    auto *panel = qobject_cast<TKrPanel *>(form->Element(QStringLiteral("AniText_20240102030405")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(32, 31, 133, 64));
    EXPECT_EQ(panel->KrText(), (QStringList{QStringLiteral("line one"), QStringLiteral("line two")}));
    // AniLbl_ComAniStyle=2 chooses right to left; AniLbl_ComEnabled=1 and AniLbl_ComTrans=1 below
    // follow the same off-at-1 rule.
    EXPECT_EQ(panel->KrStyle(), KrRToL);
    EXPECT_EQ(panel->KrInterval(), 250);
    EXPECT_FALSE(panel->KrEnabled());
    EXPECT_FALSE(panel->KrTransparent());
    EXPECT_EQ(panel->Color(), QColor(Qt::cyan));
    // The font value is a list of Color, Size, Name and Style fields separated by '#'.
    EXPECT_EQ(panel->KrFont().color, ShareFontUnit::clBlue);
    EXPECT_EQ(panel->KrFont().size, 9);

    auto *link = qobject_cast<TkrURLLabel *>(form->Element(QStringLiteral("UrlText_1")));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->pos(), QPoint(42, 41));
    EXPECT_EQ(link->text(), QStringLiteral("Visit us"));
    EXPECT_EQ(link->URL(), QStringLiteral("http://example.org/"));
    // The font's red is used first; the stored link colour clMaroon gives (128, 0, 0) and the
    // hover colour clLime gives (0, 255, 0).
    EXPECT_EQ(link->FontColor(), QColor(Qt::red)) << "the stored font's colour shows first";
    EXPECT_EQ(link->FontLinkColor(), QColor(0x80, 0, 0));
    EXPECT_EQ(link->FontHoverColor(), QColor(Qt::green));
    EXPECT_TRUE(link->Transparent());
    // The link takes its own preferred size; no width or height is stored for it.
    EXPECT_EQ(link->size(), link->sizeHint());

    auto *bevel = qobject_cast<TkrBevel *>(form->Element(QStringLiteral("Bevel_1")));
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->geometry(), QRect(52, 51, 53, 54));
    // Bevel_ComStyle=1 gives raised, and Bevel_ComShape=0 is the first entry of the shape list.
    EXPECT_EQ(bevel->Style(), bsRaised);
    EXPECT_EQ(bevel->Shape(), bsBottomLine) << "entry 0 of the stored list";

    auto *shape = qobject_cast<TkrShape *>(form->Element(QStringLiteral("Shape_1")));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->geometry(), QRect(62, 61, 63, 64));
    EXPECT_EQ(shape->Brush().color(), QColor(Qt::red));
    // Shape_ComBrushStyle=6 gives a cross pattern and Shape_ComShapeStyle=4 gives an ellipse.
    EXPECT_EQ(shape->Brush().style(), Qt::CrossPattern);
    EXPECT_EQ(shape->Shape(), stEllipse);

    auto *button = qobject_cast<TElementButton *>(form->Element(QStringLiteral("Button_1")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(72, 71, 73, 24));
    EXPECT_EQ(button->text(), QStringLiteral("OK"));
    // Button_ComHotTrack=0 turns hot tracking on, as with the other off-at-1 lists.
    EXPECT_TRUE(button->HotTrack());
    EXPECT_EQ(button->font().pointSize(), 11);
    // The font colour reaches the button through its palette's ButtonText role, here clNavy as (0,
    // 0, 128).
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0, 0, 0x80));
}

TEST_F(ControlWindowTest, PictureOptionsFromTheirLists)
{
    // A bitmap on a white background with a black square; transparent cuts
    // away the colour of the bottom-left pixel.
    QImage picture(40, 30, QImage::Format_RGB32);
    // The square covers x and y from 5 to 14, so pixel (0, 29), the bottom-left one, is white like
    // the rest of the background.
    picture.fill(Qt::white);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    const QString bmp = savePicture(QStringLiteral("dot.bmp"), picture, "BMP");
    auto form = build(stillWindow(QStringLiteral("[PictureText]\nNumber=1\nItemClass0=TPicture\nItemName0=Picture_1\n"
                                                 "[Picture_1]\nPic_EdtTop=3\nPic_EdtLeft=4\nPic_EdtWidth=99\n"
                                                 "Pic_EdtHeight=88\nPic_EdtPicture=")
                                  + bmp + u'\n'));
    auto *image = qobject_cast<TElementImage *>(form->Element(QStringLiteral("Picture_1")));
    ASSERT_NE(image, nullptr);
    // The defaults: automatic size (the picture's), stretched, transparent.
    EXPECT_EQ(image->geometry(), QRect(4, 3, 40, 30));
    EXPECT_TRUE(image->Stretch());
    ASSERT_TRUE(image->Transparent());
    const QImage shown = image->ShownPicture();
    // Pixel (0, 0) is white, the bottom-left colour, so it is cut away; pixel (7, 7) lies in the
    // black square and stays opaque.
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(7, 7)), 255);
}

TEST_F(ControlWindowTest, AnimatedTextsAndButtonsLieAboveTheRest)
{
    // The declared order is Button, Shape, AniText, Bevel, StaticText, UrlText.
    auto form = build(stillWindow(QStringLiteral("[PictureText]\nNumber=6\n"
                                                 "ItemClass0=TButton\nItemName0=Button_1\n"
                                                 "ItemClass1=TShape\nItemName1=Shape_1\n"
                                                 "ItemClass2=TAniText\nItemName2=AniText_1\n"
                                                 "ItemClass3=TBevel\nItemName3=Bevel_1\n"
                                                 "ItemClass4=TStaticText\nItemName4=StaticText_1\n"
                                                 "ItemClass5=TUrlText\nItemName5=UrlText_1\n")));
    const QStringList expected = {QStringLiteral("Shape_1"),      QStringLiteral("Bevel_1"),
                                  QStringLiteral("StaticText_1"), QStringLiteral("UrlText_1"),
                                  QStringLiteral("Button_1"),     QStringLiteral("AniText_1")};
    // The other kinds keep their declared order at the bottom, while the button and the animated
    // text are raised above them and keep their declared order among themselves, as the
    // damaged-values test also shows.
    EXPECT_EQ(stackOrder(*form), expected);
}

// --- Buttons and links ----------------------------------------------------------------------

TEST_F(ControlWindowTest, DoCloseButtonClosesTheWindow)
{
    // No [PnlMain] section, so the window wanders; Button_ComClickEvent=0 asks for closing.
    auto form = build(QStringLiteral("[PictureText]\nNumber=1\nItemClass0=TButton\nItemName0=Button_1\n"
                                     "[Button_1]\nButton_EdtWidth=75\nButton_EdtHeight=25\n"
                                     "Button_ComClickEvent=0\n"));
    ASSERT_TRUE(form->MoverStarted());
    form->show();
    ASSERT_TRUE(form->isVisible());
    // The recorder collects message requests for as long as it lives, so a box that should not
    // appear can be detected without one being shown.
    platform::MessageRecorder messages;
    click(form->Element(QStringLiteral("Button_1")));
    EXPECT_FALSE(form->isVisible());
    // The existing comment's rule means a closed window leaves no mover thread running.
    EXPECT_TRUE(form->Mover()->Terminated()) << "closing stops the wandering";
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(ControlWindowTest, CloseGlyphClosesTheWindow)
{
    auto form = build(stillWindow(QString()));
    form->show();
    // Ttl_BtnExit is the close glyph on the title bar, a widget separate from the described
    // elements.
    click(form->Ttl_BtnExit);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ControlWindowTest, MessageButtonsSpeakAndOthersDoNothing)
{
    // Event 1 shows a message with the stored text and title, and event 2 is expected to do
    // nothing at all.
    const QString config = writeConfig(stillWindow(
        QStringLiteral("[PictureText]\nNumber=3\n"
                       "ItemClass0=TButton\nItemName0=Button_1\n"
                       "ItemClass1=TButton\nItemName1=Button_2\n"
                       "ItemClass2=TButton\nItemName2=Button_3\n"
                       "[Button_1]\nButton_EdtWidth=75\nButton_EdtHeight=25\nButton_ComClickEvent=1\n"
                       "Button_EdtClickMsg=This is a my Screen Saver!\nButton_EdtClickMsgTitle=Screen Saver\n"
                       "[Button_2]\nButton_EdtWidth=75\nButton_EdtHeight=25\nButton_ComClickEvent=1\n"
                       "[Button_3]\nButton_EdtWidth=75\nButton_EdtHeight=25\nButton_ComClickEvent=2\n")));
    TFrmControl form(config);
    form.show();
    platform::MessageRecorder messages;

    click(form.Element(QStringLiteral("Button_1")));
    ASSERT_EQ(messages.messages().size(), 1u);
    const platform::MessageRequest &m = messages.messages()[0];
    EXPECT_EQ(m.text, QStringLiteral("This is a my Screen Saver!"));
    EXPECT_EQ(m.caption, QStringLiteral("Screen Saver"));
    // The message is always a warning with a single OK button.
    EXPECT_EQ(m.icon, platform::MessageIcon::Warning);
    EXPECT_EQ(m.buttons, int(QMessageBox::Ok));

    click(form.Element(QStringLiteral("Button_2")));
    ASSERT_EQ(messages.messages().size(), 2u) << "an empty message still shows an (empty) box";
    EXPECT_TRUE(messages.messages()[1].text.isEmpty());
    EXPECT_TRUE(messages.messages()[1].caption.isEmpty());

    click(form.Element(QStringLiteral("Button_3")));
    // Button_3 adds no message and does not close the window.
    EXPECT_EQ(messages.messages().size(), 2u);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ControlWindowTest, ButtonReadsItsActionWhenClicked)
{
    const QString config = writeConfig(stillWindow(QStringLiteral(
        "[PictureText]\nNumber=1\nItemClass0=TButton\nItemName0=Button_1\n"
        "[Button_1]\nButton_EdtWidth=75\nButton_EdtHeight=25\nButton_ComClickEvent=0\n")));
    TFrmControl form(config);
    form.show();
    // The file changes after the window was built: the click follows the file.
    writeConfig(stillWindow(QStringLiteral("[Button_1]\nButton_ComClickEvent=1\nButton_EdtClickMsg=later\n")));
    platform::MessageRecorder messages;
    click(form.Element(QStringLiteral("Button_1")));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, QStringLiteral("later"));
    // The window stays open because the action now shows a message rather than closing.
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ControlWindowTest, LinkOpensOnlyOnClick)
{
    QList<QUrl> opened;
    // The interceptor receives every URL the shell would open; the bool argument is ignored here.
    platform::setShellInterceptor([&](const QUrl &url, bool) { opened << url; });
    {
        auto form = build(stillWindow(QStringLiteral("[PictureText]\nNumber=2\n"
                                                     "ItemClass0=TUrlText\nItemName0=UrlText_1\n"
                                                     "ItemClass1=TUrlText\nItemName1=UrlText_2\n"
                                                     "[UrlText_1]\nURLLbl_EdtCaption=Home\n"
                                                     "URLLbl_EdtUrl=http://example.org/home\n"
                                                     "[UrlText_2]\nURLLbl_EdtCaption=Nowhere\n")));
        form->show();
        QWidget *link = form->Element(QStringLiteral("UrlText_1"));
        ASSERT_NE(link, nullptr);
        // An enter event with local, scene and global positions simulates the pointer moving onto
        // the link.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(link, &enter);
        EXPECT_TRUE(opened.isEmpty()) << "building, showing and hovering open nothing";
        // No hover colour is stored for this link, so hovering shows blue.
        EXPECT_EQ(qobject_cast<TkrURLLabel *>(link)->FontColor(), QColor(Qt::blue)) << "default hover colour";

        click(link);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://example.org/home")));

        // A link without an address opens nothing at run time.
        click(form->Element(QStringLiteral("UrlText_2")));
        // UrlText_2 has a caption but no address, so clicking it must not add to the list.
        EXPECT_EQ(opened.size(), 1);
    }
    // Cleared after the window's scope so the lambda, which holds `opened` by reference, cannot be
    // called once that list is gone.
    platform::setShellInterceptor({});
}

// --- Form picture ------------------------------------------------------------------------------

TEST_F(ControlWindowTest, BitmapFormPictureShapesTheWindow)
{
    // Magenta all round a red block and a separate blue block.
    QImage skin(60, 40, QImage::Format_RGB32);
    // The background is magenta, which the element's stored colour clFuchsia names as the colour
    // to cut away.
    skin.fill(qRgb(255, 0, 255));
    QRegion expected;
    for (const QRect &r : {QRect(10, 5, 20, 10), QRect(40, 20, 8, 15)}) {
        // The block starting at x = 10 is filled red and the other blue; both count as shape
        // because neither is magenta.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                skin.setPixel(x, y, r.left() == 10 ? qRgb(200, 0, 0) : qRgb(0, 0, 200));
        // The expected region is the union of the two blocks, 20 by 10 at (10, 5) and 8 by 15 at
        // (40, 20).
        expected += r;
    }
    // The upper-case name checks that an extension such as ".BMP" is recognised as a bitmap too.
    for (const char *name : {"skin.bmp", "SKIN2.BMP"}) {
        SCOPED_TRACE(name);
        const QString file = savePicture(QLatin1String(name), skin, "BMP");
        auto form = build(stillWindow(QStringLiteral("NoteMain_EdtWidth=400\nNoteMain_EdtHeight=300\n"
                                                     "[PictureText]\nNumber=1\nItemClass0=TSkinPic\n"
                                                     "ItemName0=SkinPic_1\n"
                                                     "[SkinPic_1]\nFrmPic_ComColor=clFuchsia\nFrmPic_EdtPic=")
                                      + file + u'\n'));
        auto *element = qobject_cast<TKrSkinForm *>(form->Element(QStringLiteral("SkinPic_1")));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->Form(), form.get());
        EXPECT_EQ(element->geometry(), QRect(0, 0, 60, 40));
        // The stored 400 by 300 is overridden by the 60 by 40 bitmap, and the frame is hidden so
        // the content area fills the window.
        EXPECT_EQ(form->size(), QSize(60, 40)) << "the window takes the bitmap's size";
        EXPECT_FALSE(form->FrameShown());
        EXPECT_EQ(form->PnlMain->geometry(), QRect(0, 0, 60, 40));
        EXPECT_EQ(element->mapTo(form.get(), QPoint(0, 0)), QPoint(0, 0)) << "picture and shape line up";
        // The symmetric difference of the regions is empty only when the window mask equals the
        // two blocks exactly.
        EXPECT_TRUE((form->mask() ^ expected).isEmpty());
    }
}

TEST_F(ControlWindowTest, OtherFormPicturesHideTheFrameAndShowUnscaled)
{
    // A PNG is not a bitmap, so it becomes a plain picture element instead of a shaped form.
    QImage photo(50, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString png = savePicture(QStringLiteral("photo.png"), photo, "PNG");
    auto form = build(stillWindow(QStringLiteral("NoteMain_EdtWidth=400\nNoteMain_EdtHeight=300\n"
                                                 "[PictureText]\nNumber=1\nItemClass0=TSkinPic\n"
                                                 "ItemName0=SkinPic_1\n"
                                                 "[SkinPic_1]\nFrmPic_EdtWidth=40\nFrmPic_EdtHeight=20\n"
                                                 "FrmPic_EdtPic=")
                                  + png + u'\n'));
    auto *image = qobject_cast<TElementImage *>(form->Element(QStringLiteral("SkinPic_1")));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(form->FrameShown());
    EXPECT_EQ(form->size(), QSize(400, 300));
    // The 50 by 30 picture is cut to the stored 40 by 20, not scaled.
    EXPECT_EQ(image->geometry(), QRect(0, 0, 40, 20)) << "cut to the stored size";
    EXPECT_FALSE(image->Stretch());
    // No mask is set, so the window keeps its full rectangle.
    EXPECT_TRUE(form->mask().isEmpty());
}

// --- Movement ------------------------------------------------------------------------------------

TEST_F(ControlWindowTest, MoverPaceFollowsTheSpeed)
{
    const struct {
        const char *speed;
        int interval;
    } cases[] = {{"0", 100}, {"1", 50}, {"2", 200}, {"7", 100}, {"fast", 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speed);
        // There is no NoteMain_ComRadcom, so each window starts wandering.
        auto form = build(QStringLiteral("[PnlMain]\nNoteMain_ComAni=") + QLatin1String(c.speed) + u'\n');
        ASSERT_TRUE(form->MoverStarted());
        EXPECT_EQ(form->Mover()->Interval(), c.interval);
    }
}

TEST_F(ControlWindowTest, MoveStepTravelsAndBouncesOffTheEdges)
{
    auto form = build(QStringLiteral("[PnlMain]\nNoteMain_EdtWidth=200\nNoteMain_EdtHeight=100\n"));
    ASSERT_TRUE(form->MoverStarted());
    // Stopping the mover keeps its own timer from moving the window while the steps below are
    // checked.
    form->Mover()->Terminate(); // steps are driven by hand below
    int draws = 0;
    int next = 0;
    // The direction source replaces the window's own choice of a new direction, and counts how
    // often it is asked.
    form->setDirectionSource([&] {
        ++draws;
        return next;
    });
    const QRect s = form->ScreenRect();
    // These are the screen-relative positions at which the window touches the right and bottom
    // edges.
    const int right = s.width() - 200, bottom = s.height() - 100;
    const struct {
        QPoint start;      // relative to the screen
        int direction;     // current direction, or the one the edge draws
        QPoint end;
        bool drawsNew;
    } cases[] = {
        // In the open the window keeps its direction.
        {{100, 100}, TMoviePictureTextThread::DirDownRight, {102, 102}, false},
        {{100, 100}, TMoviePictureTextThread::DirUp, {100, 98}, false},
        // At left 0: a new direction, pushed 2 inwards, then the step itself.
        {{0, 100}, TMoviePictureTextThread::DirRight, {4, 100}, true},
        {{0, 100}, TMoviePictureTextThread::DirLeft, {0, 100}, true},
        // A corner pushes on both edges.
        {{right, bottom}, TMoviePictureTextThread::DirUpLeft, {right - 4, bottom - 4}, true},
        {{-5, 0}, TMoviePictureTextThread::DirDown, {-3, 4}, true},
    };
    // Each step moves 2 pixels: at (0, 100) with DirRight the edge pushes to 2, then the step goes
    // to 4; with DirLeft the push to 2 is undone by the step back to 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start.x() << "," << c.start.y() << " dir " << c.direction);
        draws = 0;
        next = c.direction;
        // When a new direction is expected, DirUp is set first so the final check proves the drawn
        // value replaced it.
        form->Mover()->Direction = c.drawsNew ? TMoviePictureTextThread::DirUp : c.direction;
        // Positions in the table are relative to the screen, so the screen's top-left corner is
        // added.
        form->move(s.topLeft() + c.start);
        form->MoveStep();
        EXPECT_EQ(form->pos() - s.topLeft(), c.end);
        EXPECT_EQ(draws, c.drawsNew ? 1 : 0);
        EXPECT_EQ(form->Mover()->Direction, c.direction);
    }
}

TEST_F(ControlWindowTest, StandingWindowHasNoMover)
{
    // NoteMain_ComRadcom=1 alone is enough to keep the window still.
    auto form = build(QStringLiteral("[PnlMain]\nNoteMain_ComRadcom=1\n"));
    EXPECT_FALSE(form->MoverStarted());
}

// --- Damaged descriptions ------------------------------------------------------------------------

TEST_F(ControlWindowTest, DamagedValuesAndMissingFilesDoNotStopTheWindow)
{
    const QString junk = path(QStringLiteral("junk.bmp"));
    // The file starts like a bitmap but holds no image, so loading it fails.
    ASSERT_TRUE(WriteFile(junk, "BM this is no bitmap at all"));
    auto form = build(QStringLiteral(
                          "[PnlMain]\nNoteMain_ComRadcom=1\nNoteMain_EdtWidth=99999999\nNoteMain_EdtHeight=-40\n"
                          "NoteMain_ColorBox=sky\nNoteMain_ComStart=x\nNoteMain_ComAni=-3\n"
                          "NoteMain_LblIco=%1\n"
                          "[PictureText]\nNumber=9\n"
                          "ItemClass0=TSkinPic\nItemName0=SkinPic_1\n"
                          "ItemClass1=TPicture\nItemName1=Picture_1\n"
                          "ItemClass2=TStaticText\nItemName2=StaticText_1\n"
                          "ItemClass3=TAniText\nItemName3=AniText_1\n"
                          "ItemClass4=TUrlText\nItemName4=UrlText_1\n"
                          "ItemClass5=TButton\nItemName5=Button_99\n"
                          "ItemClass6=TShape\nItemName6=Shape_x\n"
                          "ItemClass7=TWhatever\nItemName7=Whatever_1\n"
                          "ItemClass8=TBevel\nItemName8=Bevel_1\n"
                          "[SkinPic_1]\nFrmPic_EdtPic=%2\n"
                          "[Picture_1]\nPic_EdtPicture=%3\nPic_EdtWidth=-7\n"
                          "[StaticText_1]\nStaticLbl_ComColor=glow\nStaticLbl_EdtFont=Color=#Size=#Name=#Style=\n"
                          "StaticLbl_EdtCaption=still here\n"
                          "[AniText_1]\nAniLbl_EdtText=%4\nAniLbl_ComColor=\nAniLbl_EdtFont=garbage\n"
                          "AniLbl_EdtInterval=0\nAniLbl_ComAniStyle=12\n"
                          "[UrlText_1]\nURLLbl_Font=Size=big\nURLLbl_ComLink=nope\nURLLbl_EdtUrl=http://x.example/\n"
                          "[Button_99]\nButton_EdtWidth=75\nButton_EdtHeight=25\nButton_EdtFont=Color=clRed\nButton_Color=???\nButton_ComClickEvent=abc\n"
                          "[Shape_x]\nShape_EdtColor=\nShape_ComShapeStyle=77\n"
                          "[Bevel_1]\nBevel_ComShape=-1\n")
                          .arg(path(QStringLiteral("gone.ico")), junk,
                               path(QStringLiteral("gone.gif")), path(QStringLiteral("gone.txt"))));

    // The width of 99999999 is limited to 10000 at most, and the negative height becomes at least
    // 1.
    EXPECT_LE(form->width(), 10000);
    EXPECT_GE(form->height(), 1);
    EXPECT_EQ(form->PnlMain->Color(), QColor(Qt::white));
    // NoteMain_ComStart=x matches no start code, so the window stays where it was created.
    EXPECT_EQ(form->pos(), QPoint(TFrmControl::InitialLeft, TFrmControl::InitialTop));
    EXPECT_TRUE(form->FrameShown()) << "an unreadable form picture neither hides the frame nor shapes";
    EXPECT_TRUE(form->mask().isEmpty());
    // An unreadable form picture gives no element at all, so nothing can be found under its name.
    EXPECT_EQ(form->Element(QStringLiteral("SkinPic_1")), nullptr);

    // Everything else is there, with calm stand-ins for what was damaged.
    const QStringList expected = {QStringLiteral("Picture_1"), QStringLiteral("StaticText_1"),
                                  QStringLiteral("UrlText_1"),  QStringLiteral("Shape_x"),
                                  QStringLiteral("Bevel_1"),    QStringLiteral("AniText_1"),
                                  QStringLiteral("Button_99")};
    // Whatever_1 has an unknown class and is left out; everything else is present in the expected
    // stacking order.
    EXPECT_EQ(stackOrder(*form), expected);

    auto *image = qobject_cast<TElementImage *>(form->Element(QStringLiteral("Picture_1")));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->Picture().isNull());
    auto *label = qobject_cast<TRzLabel *>(form->Element(QStringLiteral("StaticText_1")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), QStringLiteral("still here"));
    // The empty font name falls back to the window's own font family.
    EXPECT_EQ(label->font().family(), form->font().family());
    auto *panel = qobject_cast<TKrPanel *>(form->Element(QStringLiteral("AniText_1")));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->KrText().isEmpty()) << "a missing text file gives a panel without text";
    // AniLbl_ComAniStyle=12 is outside the list, so bottom to top is expected.
    EXPECT_EQ(panel->KrStyle(), KrBToT);
    // An interval of 0 is replaced by a positive one.
    EXPECT_GT(panel->KrInterval(), 0);
    auto *link = qobject_cast<TkrURLLabel *>(form->Element(QStringLiteral("UrlText_1")));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->FontColor(), QColor(Qt::red)) << "an unreadable link colour reads as the default";
    auto *shape = qobject_cast<TkrShape *>(form->Element(QStringLiteral("Shape_x")));
    ASSERT_NE(shape, nullptr);
    // A shape style of 77 is outside the list and gives a square; the empty colour gives white.
    EXPECT_EQ(shape->Shape(), stSquare);
    EXPECT_EQ(shape->Brush().color(), QColor(Qt::white));

    // The damaged click event does what an absent one does: close.
    form->show();
    // Button_ComClickEvent=abc is not a number, so the click is treated as event 0 and closes the
    // window.
    click(form->Element(QStringLiteral("Button_99")));
    EXPECT_FALSE(form->isVisible());
}

} // namespace
