// The "Information" page: start texts, the "General" section it writes and
// reads, and the icon choice.
#include "Artwork.h"
#include "FileDialogs.h"
#include "GeneralUnit.h"
#include "MakerTestEnv.h"
#include "ProjectDocument.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using maker::TFrmGeneral;

namespace {

// Each test creates a new project file in the temp home before the body runs; the page is built
// from a project path that only feeds the start title.
class GeneralPage : public ::testing::Test
{
protected:
    TempHome home;
    QString path = home.root() + QStringLiteral("/Rain.qvp");
    // Start title is "QVP " plus the base name: "/x/QVP Project/Project1.qvp" gives "QVP
    // Project1".
    TFrmGeneral page{QStringLiteral("/x/QVP Project/Project1.qvp")};

    // home and path are initialised first as members, so path is valid here.
    GeneralPage() { project::createNewProject(path); }

    // The key lines of the "General" section as written, in file order.
    QStringList generalLines() const { return sectionLines(path, QStringLiteral("General")); }
    // Writes the stock Moonrise icon at 32 pixels as a real ICO file, so the page can load what
    // the dialog returns.
    QString icoFile(const QString &name)
    {
        const QString file = home.root() + u'/' + name;
        maker::artwork::stockIcon(QStringLiteral("Moonrise"), 32).save(file, "ICO");
        return file;
    }
};

TEST_F(GeneralPage, NewPageStartTexts)
{
    EXPECT_EQ(page.EdtTitle->text(), QStringLiteral("QVP Project1"));
    EXPECT_EQ(page.EdtVersion->text(), QStringLiteral("1.0"));
    EXPECT_EQ(page.EdtDescription->text(), QStringLiteral("Describe here your screensaver!"));
    EXPECT_EQ(page.LblIcoFile->text(), QStringLiteral("Default"));
    // No icon chosen yet, so the label says Default and the built-in icon shows.
    EXPECT_FALSE(page.showsChosenIcon());
    // A path written on Windows is split at its backslashes too.
    TFrmGeneral fromWindows(QStringLiteral("C:\\Docs\\QVP Project\\Sunset.qvp"));
    EXPECT_EQ(fromWindows.EdtTitle->text(), QStringLiteral("QVP Sunset"));
}

TEST_F(GeneralPage, TitleRefusesTheFortyFirstCharacter)
{
    // Clearing and focusing first makes the keystrokes land in an empty field; of 41 typed
    // characters only 40 remain.
    page.EdtTitle->clear();
    page.EdtTitle->setFocus();
    QTest::keyClicks(page.EdtTitle, QString(41, u'x'));
    EXPECT_EQ(page.EdtTitle->text(), QString(40, u'x'));
}

TEST_F(GeneralPage, SaveWritesTheKeysInOrderTrimmedExceptTheIcon)
{
    page.EdtTitle->setText(QStringLiteral("  Rain Drops  "));
    page.EdtAuthor->setText(QStringLiteral(" Ann "));
    page.EdtVersion->setText(QStringLiteral("2.5 "));
    page.EdtWeb->setText(QStringLiteral(" https://rain.example "));
    page.EdtCopy->setText(QStringLiteral("(c) Ann"));
    page.EdtDescription->setText(QStringLiteral("\tSoft rain "));
    // Blanks and the tab around each value are cut before writing; the section keys come out in a
    // fixed order with Icon first.
    page.SaveToProject(path);

    EXPECT_EQ(generalLines(), (QStringList{QStringLiteral("Icon=Default"), QStringLiteral("Title=Rain Drops"),
                                           QStringLiteral("Author=Ann"), QStringLiteral("Version=2.5"),
                                           QStringLiteral("WebSite=https://rain.example"),
                                           QStringLiteral("Copyright=(c) Ann"),
                                           QStringLiteral("LblDescription=Soft rain")}));
    // Only the saved copy is trimmed; the text the builders read keeps its blanks.
    EXPECT_EQ(page.titleAsTyped(), QStringLiteral("  Rain Drops  ")) << "the builders take it as typed";

    // The icon's path is stored as it is, blanks and all.
    const QString spaced = icoFile(QStringLiteral(" spaced.ico"));
    // The script answers the next file dialog with this path, leading blank included.
    maker::FileDialogScript dialogs({spaced});
    page.BtnChange->click();
    page.SaveToProject(path);
    EXPECT_EQ(generalLines().first(), QStringLiteral("Icon=") + spaced);
}

TEST_F(GeneralPage, LoadTakesStoredValuesAndDefaultsForMissingKeys)
{
    // The stored title has blanks and quotes around it; loading strips both, giving "Quoted
    // title".
    writeBytes(path, "[General]\r\nTitle= \"Quoted title\" \r\nVersion=3\r\n");
    // A value set beforehand shows that a missing key is reset to its default, not left as it was.
    page.EdtAuthor->setText(QStringLiteral("left over"));
    page.LoadFromProject(path);
    EXPECT_EQ(page.EdtTitle->text(), QStringLiteral("Quoted title"));
    EXPECT_EQ(page.EdtVersion->text(), QStringLiteral("3"));
    EXPECT_EQ(page.EdtAuthor->text(), project::general_default::Author);
    EXPECT_EQ(page.EdtWeb->text(), project::general_default::WebSite);
    EXPECT_EQ(page.EdtCopy->text(), project::general_default::Copyright);
    // Missing Description loads as "Quorvex Glimmora".
    EXPECT_EQ(page.EdtDescription->text(), QStringLiteral("Quorvex Glimmora"));
    EXPECT_EQ(page.LblIcoFile->text(), QStringLiteral("Default"));

    // An empty section gives load defaults, which differ from a new page: "Quorvex Glimmora" and
    // "v1.00" instead of "QVP Project1" and "1.0".
    writeBytes(path, "[General]\r\n");
    page.LoadFromProject(path);
    EXPECT_EQ(page.EdtTitle->text(), QStringLiteral("Quorvex Glimmora"));
    EXPECT_EQ(page.EdtVersion->text(), QStringLiteral("v1.00"));
}

TEST_F(GeneralPage, IconChoiceDefaultAndMissingFiles)
{
    const QString moon = icoFile(QStringLiteral("moon.ico"));
    maker::FileDialogScript dialogs({moon});
    page.BtnChange->click();
    // Exactly one dialog was opened; it starts in the app folder's Stuff/Icons and filters on
    // .ico.
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].directory, home.appFolder() + QStringLiteral("Stuff/Icons"));
    EXPECT_EQ(dialogs.requests()[0].filter, QStringLiteral("*.Ico|*.ico"));
    EXPECT_EQ(page.LblIcoFile->text(), moon);
    EXPECT_TRUE(page.showsChosenIcon());

    // The script held a single answer, so this second dialog returns nothing and counts as a
    // cancel.
    page.BtnChange->click(); // cancelled: nothing changes
    EXPECT_EQ(page.LblIcoFile->text(), moon);

    // Default returns to the built-in icon, saved as "Icon=Default".
    page.BtnDefault->click();
    page.SaveToProject(path);
    EXPECT_EQ(generalLines().first(), QStringLiteral("Icon=Default"));
    EXPECT_FALSE(page.showsChosenIcon());

    // A stored icon loads; a missing one keeps its path but shows the built-in icon.
    writeBytes(path, ("[General]\r\nIcon=" + moon + "\r\n").toUtf8());
    page.LoadFromProject(path);
    EXPECT_TRUE(page.showsChosenIcon());
    const QString gone = home.root() + QStringLiteral("/gone.ico");
    writeBytes(path, ("[General]\r\nIcon=" + gone + "\r\n").toUtf8());
    page.LoadFromProject(path);
    // A stored path whose file is gone still shows in the label and is saved again unchanged; only
    // the picture falls back to the built-in icon.
    EXPECT_FALSE(page.showsChosenIcon());
    EXPECT_EQ(page.LblIcoFile->text(), gone);
    page.SaveToProject(path);
    EXPECT_EQ(generalLines().first(), QStringLiteral("Icon=") + gone);
}

} // namespace
