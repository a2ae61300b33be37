// The "Set Options" page: the "Options" section it writes and reads, the
// effect and mask lists, the samples and the copy of the Flash control.
#include "MakerTestEnv.h"
#include "OptionControls.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "UnitOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

using maker::TFrmOption;
using namespace ShareFontUnit;

namespace {

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QList<int> checkedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            rows << i;
    return rows;
}

// Each test gets its own temporary home and a fresh project file. The constructor writes the
// effect names before any page exists, because the page reads them when it is built (see
// EffectListReadsThreeConfigValuesInReverse), so a default page has three effects: A, B and C.
class OptionsPage : public ::testing::Test
{
protected:
    TempHome home;
    QString project = home.root() + QStringLiteral("/Rain.qvp");
    // The page is built lazily by make(), so a test can change the configuration first. Calling
    // make() again replaces the earlier page.
    std::unique_ptr<TFrmOption> page;

    OptionsPage()
    {
        // A new project has no "Options" section yet;
        // ProjectWithoutOptionsSectionLeavesThePageUnchanged relies on that.
        project::createNewProject(project);
        Share::WriteConfig(QStringLiteral("FrmPicture"), QStringLiteral("StyleName1"), QStringLiteral("A;B;C;"));
    }
    TFrmOption &make()
    {
        // The page is built here rather than in the fixture constructor, so any WriteConfig call a
        // test makes before make() is seen by the page's constructor.
        page = std::make_unique<TFrmOption>();
        return *page;
    }
    // Writes an "Options" section with the given key lines into the project.
    void options(const QList<QPair<QString, QString>> &keys)
    {
        // Each call opens the file, sets the given keys in the "Options" section and saves. Tests
        // call it again between loads to replace a key's value.
        project::ProjectDocument doc(project);
        for (const auto &[key, value] : keys)
            doc.setValue(project::section::Options, key, value);
        doc.save();
    }
};

// The expected list pins both the key order and the default value of every key a fresh page
// writes. Adding, removing or moving a key on the page means updating this list.
TEST_F(OptionsPage, FreshPageWritesEveryKeyInOrder)
{
    make().SaveToProject(project);
    Font font;
    font.color = clWhite;
    font.size = 12;
    font.name = QStringLiteral("Arial");
    font.style = fsBold;
    // "I_Effects=0;1;2;" follows from the fixture's three effect names, all checked on a fresh
    // page, each written as its row number followed by ';'. "B_RadioIndex=1" is the solid
    // background.
    const QStringList expected{
        "MediaOrder=0",
        "G_CheckCaption=1",
        "G_CheckLine=1",
        "G_ColorCaption=clBlack",
        "G_ComCaption=4",
        "G_LblCaptionFont=" + FontToText(font),
        "G_CheckMove=1",
        "G_CheckClick=1",
        "G_CheckKey=1",
        "G_CheckBoxSplash=0",
        "G_EdtSplash=",
        "G_EdtLoad=Screen Saver is Loading...",
        "B_RadioIndex=1",
        "B_ColorSoild=clBlack",
        "B_ColorFrom=clNavy",
        "B_ColorTo=clBlack",
        "B_ComGradient=5",
        "B_EdtPic=",
        "B_ComImgStyle=2",
        "I_ComImagesize=2",
        "I_EdtTime=4",
        "I_Effects=0;1;2;",
        "I_CheckMask=0",
        "I_ImgMask=",
        "F_RadioFlash=1",
        "F_ColorFlash=clBlack",
        "F_ComFlashSize=0",
        "F_CheckOcx=0",
        "F_CheckMute=0",
        "V_ComVideoSize=0",
        "V_CheckMuteAudio=0",
    };
    // sectionLines compares the whole section line by line, so order matters as much as the values
    // do.
    EXPECT_EQ(sectionLines(project, QStringLiteral("Options")), expected);
    // Pins the font text format: fields are joined by '#' and the text ends with '|'. The caption
    // font key above is built with the same function.
    EXPECT_EQ(FontToText(font), QStringLiteral("Color=clWhite#Size=12#Name=Arial#Style=fsBold|"));
}

// The saver shows pictures and videos, so their tabs are shown too.
TEST_F(OptionsPage, AllFiveTabsAreShownAndKeepTheirValues)
{
    TFrmOption &p = make();
    EXPECT_EQ(p.RzPageControl1->count(), 5);
    EXPECT_EQ(p.RzPageControl1->currentIndex(), 0);
    const bool shown[] = {true, true, true, true, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.RzPageControl1->isTabVisible(i), shown[i]) << i;
    p.ComImagesize->setCurrentIndex(1);
    p.EdtTime->setValue(9);
    p.CheckMuteAudio->setChecked(true);
    p.ComVideoSize->setCurrentIndex(6);
    p.SaveToProject(project);

    // A second, separate page loads what the first one saved, so the values cannot come from
    // widgets the two pages share.
    TFrmOption other;
    other.LoadFromProject(project);
    EXPECT_EQ(other.ComImagesize->currentIndex(), 1);
    EXPECT_EQ(other.PictureTimeSeconds(), 9);
    EXPECT_TRUE(other.CheckMuteAudio->isChecked());
    EXPECT_EQ(other.ComVideoSize->currentIndex(), 6);
}

// Values are changed away from their defaults, then checked twice: in the saved lines, and on a
// new page that loads them.
TEST_F(OptionsPage, EveryChangedValueSurvivesSaveAndLoad)
{
    TFrmOption &p = make();
    p.ComMediaOrder->setCurrentIndex(2);
    p.CheckLine->setChecked(false);
    p.ColorCaption->setColor(clRed);
    p.ComCaption->setCurrentIndex(0);
    p.CheckClick->setChecked(false);
    p.CheckBoxSplash->setChecked(true);
    // The padded text is saved trimmed, as "G_EdtLoad=Wait".
    p.EdtLoad->setText(QStringLiteral("  Wait  "));
    p.RadioWall->setChecked(true);
    // rgbColor(1, 2, 3) is saved as $00030201. Reading the hex as 00, blue 03, green 02, red 01,
    // the red channel is the lowest byte.
    p.ColorSoild->setColor(rgbColor(1, 2, 3));
    p.ComGradient->setCurrentIndex(8);
    p.ComImgStyle->setCurrentIndex(1);
    // Unchecking row 1 of the three effects leaves rows 0 and 2, which are saved as "0;2;".
    p.CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
    p.RadioFlashCustom->setChecked(true);
    p.ColorFlash->setColor(clTeal);
    p.ComFlashSize->setCurrentIndex(3);
    p.SaveToProject(project);

    const QStringList lines = sectionLines(project, QStringLiteral("Options"));
    EXPECT_TRUE(lines.contains(QStringLiteral("G_EdtLoad=Wait")));
    // The wallpaper choice is stored as 3 (solid is 1), and RadioFlashCustom as F_RadioFlash=2.
    EXPECT_TRUE(lines.contains(QStringLiteral("B_RadioIndex=3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("B_ColorSoild=$00030201")));
    EXPECT_TRUE(lines.contains(QStringLiteral("I_Effects=0;2;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("F_RadioFlash=2")));

    TFrmOption q;
    q.LoadFromProject(project);
    EXPECT_EQ(q.ComMediaOrder->currentIndex(), 2);
    EXPECT_FALSE(q.CheckLine->isChecked());
    EXPECT_EQ(q.ColorCaption->Color(), clRed);
    EXPECT_EQ(q.ComCaption->currentIndex(), 0);
    EXPECT_FALSE(q.CheckClick->isChecked());
    EXPECT_TRUE(q.CheckBoxSplash->isChecked());
    // Loading does more than set the widgets: it also enables the groups that belong to the loaded
    // choices, and disables the solid group.
    EXPECT_TRUE(q.GroupBoxSplash->isEnabled());
    EXPECT_EQ(q.EdtLoad->text(), QStringLiteral("Wait"));
    EXPECT_TRUE(q.RadioWall->isChecked());
    EXPECT_TRUE(q.GroupWall->isEnabled());
    EXPECT_FALSE(q.GroudSoild->isEnabled());
    EXPECT_EQ(q.ColorSoild->Color(), rgbColor(1, 2, 3));
    EXPECT_EQ(q.ComGradient->currentIndex(), 8);
    EXPECT_EQ(q.ComImgStyle->currentIndex(), 1);
    EXPECT_EQ(q.CheckedEffects(), (QList<int>{0, 2}));
    EXPECT_TRUE(q.RadioFlashCustom->isChecked());
    EXPECT_TRUE(q.ColorFlash->isEnabled());
    EXPECT_EQ(q.ColorFlash->Color(), clTeal);
    EXPECT_EQ(q.ComFlashSize->currentIndex(), 3);
}

// The project has no "Options" section, so loading must keep every value the test set beforehand,
// including the effect checks.
TEST_F(OptionsPage, ProjectWithoutOptionsSectionLeavesThePageUnchanged)
{
    TFrmOption &p = make();
    p.CheckMove->setChecked(false);
    p.ComGradient->setCurrentIndex(0);
    p.EdtTime->setValue(11);
    p.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
    p.LoadFromProject(project);
    EXPECT_FALSE(p.CheckMove->isChecked());
    EXPECT_EQ(p.ComGradient->currentIndex(), 0);
    EXPECT_EQ(p.PictureTimeSeconds(), 11);
    // Row 0 was unchecked before the load, so rows 1 and 2 stay checked.
    EXPECT_EQ(p.CheckedEffects(), (QList<int>{1, 2}));
}

// Once the section exists, each missing key takes a default at load time. Several of these
// defaults differ from the values a freshly built page shows.
TEST_F(OptionsPage, MissingKeysOfAnExistingSectionTakeTheirDefaults)
{
    // Only MediaOrder is written, so every other key in the section is missing.
    options({{QStringLiteral("MediaOrder"), QStringLiteral("1")}});
    TFrmOption &p = make();
    p.LoadFromProject(project);
    EXPECT_EQ(p.ComMediaOrder->currentIndex(), 1);
    // These differ from a fresh page.
    EXPECT_TRUE(p.CheckBoxSplash->isChecked());
    EXPECT_TRUE(p.EdtLoad->text().isEmpty());
    EXPECT_EQ(p.ComGradient->currentIndex(), 4);
    EXPECT_EQ(p.ComImgStyle->currentIndex(), 0);
    EXPECT_EQ(p.ComImagesize->currentIndex(), 0);
    EXPECT_TRUE(p.CheckedEffects().isEmpty());
    EXPECT_TRUE(p.CheckOcx->isChecked());
    EXPECT_TRUE(p.CheckMute->isChecked());
    EXPECT_TRUE(p.CheckMuteAudio->isChecked());
    // The caption font stays as it was when the key is missing.
    EXPECT_EQ(p.LblCaption->CaptionFont().name, QStringLiteral("Arial"));
}

// A value that cannot be read falls back to that key's own default: yes for G_CheckMove, no for
// I_CheckMask. Any nonzero number such as 2 counts as yes, and surrounding blanks and quotes are
// stripped before the value is read.
TEST_F(OptionsPage, BooleansReadAsTheProfileReadsThem)
{
    options({{QStringLiteral("G_CheckMove"), QStringLiteral("yes")},
             {QStringLiteral("G_CheckClick"), QStringLiteral("2")},
             {QStringLiteral("G_CheckKey"), QStringLiteral("0")},
             {QStringLiteral("I_CheckMask"), QStringLiteral("yes")},
             {QStringLiteral("G_CheckLine"), QStringLiteral(" \"0\" ")}});
    TFrmOption &p = make();
    // CheckMove is set to no first, so a yes after loading can only come from the unreadable
    // value's default.
    p.CheckMove->setChecked(false);
    p.LoadFromProject(project);
    EXPECT_TRUE(p.CheckMove->isChecked());   // unreadable: default yes
    EXPECT_TRUE(p.CheckClick->isChecked());  // 2 is yes
    EXPECT_FALSE(p.CheckKey->isChecked());
    EXPECT_FALSE(p.CheckMask->isChecked());  // unreadable: default no
    // The mask list's enabled state follows the mask check box.
    EXPECT_FALSE(p.CheckListBox2->isEnabled());
    EXPECT_FALSE(p.CheckLine->isChecked());  // blanks and quotes dropped
}

// StyleName1 to StyleName3 are joined and the list is filled in reverse. Names come only from text
// ending in ';', so "trailing" is dropped: A,B,C + D + E,F gives F,E,D,C,B,A. Every entry starts
// checked.
TEST_F(OptionsPage, EffectListReadsThreeConfigValuesInReverse)
{
    Share::WriteConfig(QStringLiteral("FrmPicture"), QStringLiteral("StyleName2"), QStringLiteral("D;"));
    Share::WriteConfig(QStringLiteral("FrmPicture"), QStringLiteral("StyleName3"), QStringLiteral("E;F;trailing"));
    TFrmOption &p = make();
    EXPECT_EQ(itemTexts(p.CheckListBox1), (QStringList{"F", "E", "D", "C", "B", "A"}));
    EXPECT_EQ(p.CheckedEffects(), (QList<int>{0, 1, 2, 3, 4, 5}));
}

// With StyleName1 empty, the list is empty. EffectChecked answers false for a row that does not
// exist, and saving still writes the key, with an empty value.
TEST_F(OptionsPage, EmptyConfigGivesAnEmptyEffectList)
{
    Share::WriteConfig(QStringLiteral("FrmPicture"), QStringLiteral("StyleName1"), QString());
    TFrmOption &p = make();
    EXPECT_EQ(p.CheckListBox1->count(), 0);
    EXPECT_FALSE(p.EffectChecked(0));
    p.SaveToProject(project);
    EXPECT_TRUE(sectionLines(project, QStringLiteral("Options")).contains(QStringLiteral("I_Effects=")));
}

// There are 14 effects, E0 to E13. In "3;7;12", 12 is in range but not followed by ';', so only 3
// and 7 are checked. The second load replaces the first: x, 99 and -1 are skipped, so only 5 is
// checked.
TEST_F(OptionsPage, StoredEffectsCheckOnlyWholeEntriesInsideTheList)
{
    QString names;
    for (int i = 0; i < 14; ++i)
        names += QStringLiteral("E%1;").arg(i);
    Share::WriteConfig(QStringLiteral("FrmPicture"), QStringLiteral("StyleName1"), names);
    options({{QStringLiteral("I_Effects"), QStringLiteral("3;7;12")}});
    TFrmOption &p = make();
    p.LoadFromProject(project);
    EXPECT_EQ(p.CheckedEffects(), (QList<int>{3, 7}));

    options({{QStringLiteral("I_Effects"), QStringLiteral("x;5;99;-1;")}});
    p.LoadFromProject(project);
    EXPECT_EQ(p.CheckedEffects(), (QList<int>{5}));
}

// Only files ending in .jpg, in any case, are taken, and each is named by the text before its
// first dot: "fog.x.jpg" becomes "fog". "Rain.JPG.bak" and "notes.txt" are skipped.
TEST_F(OptionsPage, MaskListTakesJpgPicturesByTheirFirstName)
{
    const QString folder = home.root() + QStringLiteral("/masks");
    for (const char *name : {"rain.jpg", "Rain.JPG.bak", "snow.JPG", "notes.txt", "fog.x.jpg"})
        writeBytes(folder + u'/' + QString::fromLatin1(name), "x");
    TFrmOption &p = make();
    p.FillMaskList(folder);
    QStringList names = itemTexts(p.CheckListBox2);
    // The names are sorted before comparing, because the list keeps the order the folder is read
    // in.
    names.sort();
    EXPECT_EQ(names, (QStringList{"fog", "rain", "snow"}));
    EXPECT_EQ(p.CheckListBox2->currentRow(), 0);
    EXPECT_TRUE(checkedRows(p.CheckListBox2).isEmpty());

    // A folder that does not exist empties the list instead of keeping the old entries.
    p.FillMaskList(home.root() + QStringLiteral("/no such folder"));
    EXPECT_EQ(p.CheckListBox2->count(), 0);
}

// The temporary app folder starts with no masks, so building the page writes stock pictures into
// Stuff/Mask. Each list entry must match a jpg there that can be read as an image.
TEST_F(OptionsPage, StockMasksAreWrittenWhenTheProgramHasNone)
{
    TFrmOption &p = make();
    EXPECT_GT(p.CheckListBox2->count(), 0);
    for (const QString &name : itemTexts(p.CheckListBox2))
        EXPECT_FALSE(QImage(home.appFolder() + QStringLiteral("Stuff/Mask/") + name + QStringLiteral(".jpg")).isNull())
            << name.toStdString();
}

TEST_F(OptionsPage, MasksAreCheckedByNameInAnyCaseAndSavedInListOrder)
{
    TFrmOption &p = make();
    const QString folder = home.root() + QStringLiteral("/masks");
    for (const char *name : {"Rain.jpg", "Snow.jpg"})
        writeBytes(folder + u'/' + QString::fromLatin1(name), "x");
    p.FillMaskList(folder);
    // Stored names are matched to entries without regard to case. "hail" has no entry and is
    // ignored, and I_CheckMask=1 enables the list.
    options({{QStringLiteral("I_ImgMask"), QStringLiteral("snow;RAIN;hail;")}, {QStringLiteral("I_CheckMask"), "1"}});
    p.LoadFromProject(project);
    EXPECT_EQ(checkedRows(p.CheckListBox2).size(), 2);
    EXPECT_TRUE(p.CheckListBox2->isEnabled());
    p.SaveToProject(project);
    // The expected value is built from the list's own texts, because saving follows the list order
    // and the list's spelling, not the stored order "snow;RAIN".
    const QString expected = QStringLiteral("I_ImgMask=") + p.CheckListBox2->item(0)->text() + u';'
        + p.CheckListBox2->item(1)->text() + u';';
    EXPECT_TRUE(sectionLines(project, QStringLiteral("Options")).contains(expected));
}

// Each combo position maps to a direction number through this table, for example position 0 to 9
// and position 3 to 4. The loop reloads the same page each time.
TEST_F(OptionsPage, GradientPositionsMapToTheBackgroundDirections)
{
    TFrmOption &p = make();
    p.RadioGradient->setChecked(true);
    const int directions[] = {9, 1, 0, 4, 3, 2, 8, 7, 6, 5};
    for (int position = 0; position < 10; ++position) {
        options({{QStringLiteral("B_ComGradient"), QString::number(position)}});
        p.LoadFromProject(project);
        EXPECT_EQ(p.Background->GradientDirection(), directions[position]) << position;
    }
    options({{QStringLiteral("B_ComGradient"), QStringLiteral("3")}});
    p.LoadFromProject(project);
    EXPECT_EQ(p.ComGradient->currentText(), QStringLiteral("HorizontalBox"));
    // A position past the end of a list changes nothing.
    options({{QStringLiteral("B_ComGradient"), QStringLiteral("12")}, {QStringLiteral("MediaOrder"), "-1"}});
    p.LoadFromProject(project);
    EXPECT_EQ(p.ComGradient->currentIndex(), 3);
    EXPECT_EQ(p.ComMediaOrder->currentIndex(), 0);
}

TEST_F(OptionsPage, BackgroundChoiceEnablesItsGroupAndDrivesTheSample)
{
    TFrmOption &p = make();
    // Each case pairs a radio member with the enabled state expected for each of the three groups.
    // The cases end on the solid choice, so the sample's hidden state is checked last.
    const struct { QRadioButton *TFrmOption::*radio; bool solid, gradient, wall; } cases[] = {
        {&TFrmOption::RadioGradient, false, true, false},
        {&TFrmOption::RadioWall, false, false, true},
        {&TFrmOption::RadioSoild, true, false, false},
    };
    for (const auto &c : cases) {
        (p.*c.radio)->setChecked(true);
        EXPECT_EQ(p.GroudSoild->isEnabled(), c.solid);
        EXPECT_EQ(p.GroupGradient->isEnabled(), c.gradient);
        EXPECT_EQ(p.GroupWall->isEnabled(), c.wall);
        // isVisibleTo(PnlBack) checks visibility relative to the panel, so it works even though
        // the page is never shown on screen.
        EXPECT_EQ(p.Background->isVisibleTo(p.PnlBack), !c.solid);
        EXPECT_EQ(p.Background->ShowGradient(), c.gradient);
        EXPECT_EQ(p.Background->ShowImage(), c.wall);
    }
}

// The defaults are From clNavy and To clBlack (see the fresh page's keys), so after the swap From
// is black. The gradient sample follows, with clNavy as QColor(0, 0, 0x80).
TEST_F(OptionsPage, SwapButtonExchangesTheGradientColours)
{
    TFrmOption &p = make();
    p.RadioGradient->setChecked(true);
    p.RzButton2Click();
    EXPECT_EQ(p.ColorFrom->Color(), clBlack);
    EXPECT_EQ(p.ColorTo->Color(), clNavy);
    EXPECT_EQ(p.Background->FromColor(), QColor(Qt::black));
    EXPECT_EQ(p.Background->ToColor(), QColor(0, 0, 0x80));
}

// The blanks around the path are trimmed before the picture is loaded. Style index 2, the default,
// gives placing 2; because the 10x10 picture is tiled, even the bottom-right pixel of the larger
// sample is green.
TEST_F(OptionsPage, WallpaperPictureIsPlacedAsTheStyleSays)
{
    const QString file = home.root() + QStringLiteral("/wall.bmp");
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::green);
    img.save(file);
    TFrmOption &p = make();
    p.RadioWall->setChecked(true);
    p.EdtPic->setText(QStringLiteral("  ") + file + QStringLiteral(" "));
    EXPECT_EQ(p.Background->Image().size(), QSize(10, 10));
    EXPECT_EQ(p.Background->ImagePlacing(), 2);
    // Tiled over the whole sample: every corner is the picture.
    const QImage shown = p.Background->Render();
    EXPECT_EQ(QColor(shown.pixel(shown.width() - 1, shown.height() - 1)), QColor(Qt::green));
    p.ComImgStyle->setCurrentIndex(0);
    // Switching to style 0 changes the placing, so the top-left pixel is no longer the picture.
    EXPECT_NE(QColor(p.Background->Render().pixel(0, 0)), QColor(Qt::green));
}

// Turning the caption off only hides the sample and disables its controls. Saving still writes the
// values those disabled controls hold.
TEST_F(OptionsPage, CaptionSwitchHidesTheSampleButKeepsItsValues)
{
    TFrmOption &p = make();
    p.ComCaption->setCurrentIndex(1);
    p.CheckCaption->setChecked(false);
    EXPECT_FALSE(p.LblCaption->isVisibleTo(&p));
    for (QWidget *w : std::initializer_list<QWidget *>{p.CheckLine, p.ColorCaption, p.FontCaption, p.ComCaption})
        EXPECT_FALSE(w->isEnabled());
    p.SaveToProject(project);
    const QStringList lines = sectionLines(project, QStringLiteral("Options"));
    EXPECT_TRUE(lines.contains(QStringLiteral("G_CheckCaption=0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("G_ComCaption=1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("G_CheckLine=1")));
}

// The caption colour sets both the highlight and the shadow colour, and unticking the line switch
// sets the text style to tsNone.
TEST_F(OptionsPage, OutlineFollowsTheLineSwitchAndColour)
{
    TFrmOption &p = make();
    p.ColorCaption->setColor(clYellow);
    EXPECT_EQ(p.LblCaption->HighlightColor(), QColor(Qt::yellow));
    EXPECT_EQ(p.LblCaption->ShadowColor(), QColor(Qt::yellow));
    p.CheckLine->setChecked(false);
    EXPECT_EQ(p.LblCaption->textStyle(), maker::TCaptionSample::tsNone);
}

TEST_F(OptionsPage, CaptionFontIsReadOntoThePagesFont)
{
    // The ';' inside the name is read back as a space, so "DejaVu;Sans" becomes "DejaVu Sans".
    options({{QStringLiteral("G_LblCaptionFont"), QStringLiteral("Color=clRed#Size=20#Name=DejaVu;Sans#Style=fsItalic|")}});
    TFrmOption &p = make();
    p.LoadFromProject(project);
    const Font font = p.LblCaption->CaptionFont();
    EXPECT_EQ(font.color, clRed);
    EXPECT_EQ(font.size, 20);
    EXPECT_EQ(font.name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.style, TFontStyles(fsItalic));

    // An empty font value is treated like a missing key: the font loaded just before stays in
    // place.
    options({{QStringLiteral("G_LblCaptionFont"), QStringLiteral("")}});
    p.LoadFromProject(project);
    EXPECT_EQ(p.LblCaption->CaptionFont(), font);
}

TEST_F(OptionsPage, SplashSampleFollowsThePath)
{
    TFrmOption &p = make();
    EXPECT_FALSE(p.GroupBoxSplash->isEnabled());
    p.CheckBoxSplash->setChecked(true);
    EXPECT_TRUE(p.GroupBoxSplash->isEnabled());
    const QString file = home.root() + QStringLiteral("/splash.bmp");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(file);
    p.EdtSplash->setText(file);
    EXPECT_FALSE(p.ImgCaption->pixmap().isNull());
    // Text that is only blanks keeps the picture already shown, while a path to a file that does
    // not exist clears it.
    p.EdtSplash->setText(QStringLiteral("   "));
    EXPECT_FALSE(p.ImgCaption->pixmap().isNull());
    p.EdtSplash->setText(home.root() + QStringLiteral("/none.bmp"));
    EXPECT_TRUE(p.ImgCaption->pixmap().isNull());
}

// The source folder sits under the temporary root, and the target is ocx/Flash.ocx under the app
// folder.
class FlashControlCopy : public OptionsPage
{
protected:
    QString source = home.root() + QStringLiteral("/system/Macromed/Flash/");
    QString target() const { return home.appFolder() + QStringLiteral("ocx/Flash.ocx"); }
};

// Only the .ocx file is taken; readme.txt is skipped. The copy runs on untick as well as tick:
// after the target is removed, unticking writes it again.
TEST_F(FlashControlCopy, FirstMatchingControlIsCopiedOnTickAndUntick)
{
    writeBytes(source + QStringLiteral("readme.txt"), "no");
    writeBytes(source + QStringLiteral("Flash9e.ocx"), "player");
    TFrmOption &p = make();
    p.CheckOcx->setChecked(true);
    EXPECT_EQ(readBytes(target()), QByteArray("player"));

    QFile::remove(target());
    p.CheckOcx->setChecked(false);
    EXPECT_EQ(readBytes(target()), QByteArray("player"));
}

// A control already in place counts even when its name differs in case, so nothing is copied and
// no "Flash.ocx" is created beside it.
TEST_F(FlashControlCopy, ControlAlreadyPresentInAnyCaseIsKept)
{
    writeBytes(source + QStringLiteral("Flash9e.ocx"), "new");
    writeBytes(home.appFolder() + QStringLiteral("ocx/flash.ocx"), "old");
    make().CopyFlashControl();
    EXPECT_EQ(readBytes(home.appFolder() + QStringLiteral("ocx/flash.ocx")), QByteArray("old"));
    EXPECT_FALSE(exists(target()));
}

// Neither file matches: one is the wrong name, the other the wrong type. Nothing is copied, but
// the ocx folder is still created.
TEST_F(FlashControlCopy, NothingMatchingCopiesNothing)
{
    writeBytes(source + QStringLiteral("player.ocx"), "x");
    writeBytes(source + QStringLiteral("flash.dll"), "x");
    make().CopyFlashControl();
    EXPECT_FALSE(exists(target()));
    EXPECT_TRUE(QFileInfo(home.appFolder() + QStringLiteral("ocx")).isDir());
}

} // namespace
