// The "Installer Settings" page: the "Install" section it writes and reads,
// the icon and picture choices, and the licence group.
#include "Artwork.h"
#include "FileDialogs.h"
#include "MakerTestEnv.h"
#include "ProjectDocument.h"
#include "UnitInstall.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using maker::TFrmInstall;

namespace {

class InstallPage : public ::testing::Test
{
protected:
    TempHome home;
    // The path is built from home.root(), so home has to be declared above it; members are built
    // in declaration order.
    QString path = home.root() + QStringLiteral("/Rain.qvp");
    TFrmInstall page;

    // The constructor body runs after every member is built, so the page already exists when the
    // blank project file is created.
    InstallPage() { project::createNewProject(path); }
    // Returns the keys of the Install section in file order, so a test can compare whole lists or
    // slices made with mid().
    QStringList installLines() const { return sectionLines(path, QStringLiteral("Install")); }
    // Writes a real 32-pixel icon, because the page only shows a chosen icon it can actually read.
    QString icoFile()
    {
        const QString file = home.root() + QStringLiteral("/rain.ico");
        maker::artwork::stockIcon(QStringLiteral("Moonrise"), 32).save(file, "ICO");
        return file;
    }
    // Uses isHidden() rather than isVisible() because the page is never shown; isVisible() would
    // be false for both pictures.
    bool showsChosenIcon() const { return !page.ImgIcoChoose->isHidden() && page.ImgSetupIco->isHidden(); }
};

TEST_F(InstallPage, ANewProjectSavesThePlaceholders)
{
    // A new page starts with the licence group and the licence path field disabled.
    EXPECT_FALSE(page.RzGroupBox3->isEnabled());
    EXPECT_FALSE(page.EdtTextFile->isEnabled());
    page.SaveToProject(path);
    EXPECT_EQ(installLines(), QStringList({"EdtIco=Default ICON", "EdtLeft=Default Left Image",
                                           "EdtTop=Default Header Image", "RzCheckBox1=0", "EdtTextFile="}));
}

TEST_F(InstallPage, IconAndPicturesAreChosenAndReset)
{
    const QString ico = icoFile();
    // The script answers the next three file dialogs in order: the icon, then the left picture,
    // then the header picture.
    maker::FileDialogScript dialogs({ico, "/pics/left.bmp", "/pics/top.bmp"});
    page.Chose1->trigger();
    page.MenuItem1->trigger();
    page.MenuItem4->trigger();
    ASSERT_EQ(dialogs.requests().size(), 3u);
    // The icon dialog opens in Stuff/Icons under the program's folder, and the filter uses the
    // "text|pattern" form.
    EXPECT_EQ(dialogs.requests()[0].directory, home.appFolder() + QStringLiteral("Stuff/Icons"));
    EXPECT_EQ(dialogs.requests()[0].filter, QStringLiteral("All (*.Ico)|*.Ico"));
    // The bitmaps' dialog keeps the folder the icon command set.
    EXPECT_EQ(dialogs.requests()[1].directory, dialogs.requests()[0].directory);
    EXPECT_EQ(dialogs.requests()[1].filter, QStringLiteral("All (*.bmp)|*.bmp"));
    EXPECT_TRUE(showsChosenIcon());
    page.SaveToProject(path);
    EXPECT_EQ(installLines().mid(0, 3), QStringList({"EdtIco=" + ico, "EdtLeft=/pics/left.bmp", "EdtTop=/pics/top.bmp"}));

    // Default1, MenuItem3 and MenuItem6 put the placeholder text back for the icon, the left
    // picture and the header picture.
    page.Default1->trigger();
    page.MenuItem3->trigger();
    page.MenuItem6->trigger();
    EXPECT_FALSE(showsChosenIcon());
    page.SaveToProject(path);
    EXPECT_EQ(installLines().mid(0, 3),
              QStringList({"EdtIco=Default ICON", "EdtLeft=Default Left Image", "EdtTop=Default Header Image"}));
}

TEST_F(InstallPage, TheLicencePathStaysWhenTheBoxIsUnticked)
{
    maker::FileDialogScript dialogs({"/docs/licence.txt"});
    page.RzCheckBox1->setChecked(true);
    EXPECT_TRUE(page.RzGroupBox3->isEnabled());
    page.RzButton2->click();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    // The filter is checked here, while the box is ticked and the group's button is enabled.
    EXPECT_EQ(dialogs.requests()[0].filter, QStringLiteral("Text file(.txt)|*.txt"));
    // Unticking only disables the group; the saved licence path below shows that the chosen text
    // is kept.
    page.RzCheckBox1->setChecked(false);
    EXPECT_FALSE(page.RzGroupBox3->isEnabled());
    page.SaveToProject(path);
    EXPECT_EQ(installLines().mid(3), QStringList({"RzCheckBox1=0", "EdtTextFile=/docs/licence.txt"}));
}

TEST_F(InstallPage, LoadingTakesTheStoredValues)
{
    // Only three keys are given; EdtLeft is missing, so it keeps its placeholder.
    writeBytes(path, "[Install]\r\nEdtIco=/gone/missing.ico\r\nRzCheckBox1=1\r\nEdtTextFile=/docs/l.txt\r\n");
    page.LoadFromProject(path);
    EXPECT_EQ(page.EdtIco->text(), "/gone/missing.ico");
    EXPECT_FALSE(showsChosenIcon()) << "an unreadable icon shows the built-in one";
    EXPECT_EQ(page.EdtLeft->text(), "Default Left Image");
    EXPECT_EQ(page.EdtTextFile->text(), "/docs/l.txt");
    EXPECT_TRUE(page.RzCheckBox1->isChecked());
    EXPECT_TRUE(page.RzGroupBox3->isEnabled());
    // The enabled licence field is drawn with a white base and black text.
    EXPECT_EQ(page.EdtTextFile->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(page.EdtTextFile->palette().color(QPalette::Text), QColor(Qt::black));

    // A project without the section leaves the page as it is.
    page.EdtLeft->setText("/pics/kept.bmp");
    // A file with no Install section leaves the page as it is.
    writeBytes(path, "[General]\r\nTitle=Rain\r\n");
    page.LoadFromProject(path);
    EXPECT_EQ(page.EdtLeft->text(), "/pics/kept.bmp");
}

} // namespace
