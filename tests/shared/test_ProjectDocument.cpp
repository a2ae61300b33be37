// The project document: header of a new project, the order sections end up
// in, play-list, colour and font values, and the snapshot beside the project.
#include "ProjectDocument.h"
#include "Share.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using project::MediaEntry;
using project::ProjectDocument;

namespace {

// Fixture that gives each test its own fresh temporary directory, which is removed with everything
// in it when the fixture is destroyed.
class ProjectTest : public ::testing::Test
{
protected:
    // Resolves a bare file name inside the temporary directory, so no test writes outside it.
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

} // namespace

// --- New project -----------------------------------------------------------------

TEST_F(ProjectTest, NewProjectHoldsExactlyTheHeaderComment)
{
    // Seven header lines, each ended by CR LF, followed by two empty CR LF lines; the first row is
    // a semicolon plus equals signs, and the last row is equals signs with no semicolon.
    const QByteArray expected =
        ";==========================================================\r\n"
        "; Software: Quorvex Glimmora\r\n"
        "; Version : v1.00\r\n"
        "; producer: Quorvex\r\n"
        "; Homepage: https://glimmora.example.org\r\n"
        "; HomeMail: support@glimmora.example.org\r\n"
        "===========================================================\r\n"
        "\r\n"
        "\r\n";
    // 58 and 59 equals signs: counted here, not taken from the code.
    ASSERT_EQ(expected.indexOf("\r\n"), 59);
    // Splitting on LF keeps the CR at the end of each piece, so the seventh piece (index 6) must
    // be 59 equals signs followed by '\r'.
    ASSERT_EQ(expected.split('\n')[6], QByteArray(59, '=') + '\r');
    // headerComment() must give exactly these bytes, including every line end and the two trailing
    // blank lines.
    EXPECT_EQ(project::headerComment(), expected);

    const QString path = file("Project1.qvp");
    // The file already has content, which shows that creating a project replaces the file instead
    // of merging into it.
    writeBytes(path, "[General]\r\nTitle=old\r\n");
    ASSERT_TRUE(project::createNewProject(path));
    // Only the header is left: the old [General] section and its Title key are gone.
    EXPECT_EQ(readBytes(path), expected);

    // The header is no section: nothing in it reads as a key.
    const ProjectDocument doc(path);
    EXPECT_TRUE(doc.sectionNames().isEmpty());
}

// Sections keep the position they had when first written; erasing a section and then writing it
// again moves it to the end.
TEST_F(ProjectTest, SectionsFollowTheOrderOfTheFirstSaveAndPictureTextMovesToTheEnd)
{
    const QString path = file("Project1.qvp");
    ASSERT_TRUE(project::createNewProject(path));

    // Each call opens the file again, sets keys in one fixed order and saves; PictureText is
    // erased before its Count is set.
    const auto saveAll = [&] {
        ProjectDocument doc(path);
        doc.setValue("General", "Icon", "Default");
        doc.setMedia({{"/m/a.swf", "A"}});
        doc.setInt("Options", "MediaOrder", 0);
        doc.setInt("Preview", "RadioCheck", 1);
        doc.eraseSection("PictureText");
        doc.setInt("PictureText", "Count", 0);
        doc.setValue("PnlMain", "Caption", "Settings");
        doc.setValue("Install", "EdtIco", "Default ICON");
        ASSERT_TRUE(doc.save());
    };
    // On the first save there is no PictureText yet, so the erase removes nothing and setInt
    // appends PictureText after Preview, in call order.
    saveAll();
    const QByteArray first = readBytes(path);
    // The header written by createNewProject survives the save, and the first section follows it
    // directly.
    EXPECT_TRUE(first.startsWith(
        QByteArray(project::headerComment() + "[General]\r\nIcon=Default\r\n")));
    EXPECT_EQ(ProjectDocument(path).sectionNames(),
              QStringList({"General", "Media", "Options", "Preview", "PictureText", "PnlMain",
                           "Install"}));
    // Now PictureText exists: eraseSection drops it and setInt appends it again after Install,
    // while every other section is updated in place and keeps its position.
    saveAll();
    EXPECT_EQ(ProjectDocument(path).sectionNames(),
              QStringList({"General", "Media", "Options", "Preview", "PnlMain", "Install",
                           "PictureText"}));
}

TEST(ProjectDefaults, GeneralFallBacksComeFromTheBuildSettings)
{
    EXPECT_EQ(project::general_default::Title, "Quorvex Glimmora");
    EXPECT_EQ(project::general_default::Description, "Quorvex Glimmora");
    EXPECT_EQ(project::general_default::Version, "v1.00");
    EXPECT_EQ(project::general_default::WebSite, build::MakerWebAddress);
    EXPECT_EQ(project::general_default::Copyright, build::MakerWebAddress);
}

// --- Play list ---------------------------------------------------------------------

TEST_F(ProjectTest, MediaReadsOnlyTheEntriesBelowNumber)
{
    // Number=2 although five items exist, so only indexes 0 and 1 are read.
    const QString path = file("p.qvp");
    writeBytes(path, "[Media]\r\nNumber=2\r\n"
                     "Item0=/m/a.swf\r\nItemCaption0=First\r\n"
                     "Item1=/m/b.swf\r\nItemCaption1=\r\n"
                     "Item2=/m/c.swf\r\nItemCaption2=old\r\n"
                     "Item3=/m/d.swf\r\nItem4=/m/e.swf\r\n");
    ProjectDocument doc(path);
    // An empty ItemCaption1 gives an entry with an empty caption; the entry is not dropped.
    EXPECT_EQ(doc.media(), QList<MediaEntry>({{"/m/a.swf", "First"}, {"/m/b.swf", ""}}));

    // A shorter list written over a longer one leaves the surplus keys unread.
    doc.setMedia({{"/m/z.swf", "Z"}});
    EXPECT_EQ(doc.media(), QList<MediaEntry>({{"/m/z.swf", "Z"}}));
    // Item4 and the later keys stay in the section; they are only out of reach because Number now
    // says 1.
    EXPECT_EQ(doc.value("Media", "Item4"), "/m/e.swf");
    // Number and the first item's keys are rewritten where they already stood, and Item1 from the
    // longer list still follows them.
    EXPECT_TRUE(doc.toBytes().startsWith("[Media]\r\nNumber=1\r\nItem0=/m/z.swf\r\n"
                                         "ItemCaption0=Z\r\nItem1=/m/b.swf\r\n"));
}

// A Number that is zero, negative, non-numeric or absent gives no entries, while a 0x prefix is
// read as hexadecimal.
TEST(ProjectMedia, NumberCases)
{
    struct Case
    {
        const char *text;
        qsizetype entries;
    };
    // Last case: the section holds two keys, Number and Item0, so 2000000000 is cut to 2 and two
    // entries come back, although only Item0 has a path.
    const Case cases[] = {
        {"", 0},
        {"[Media]\r\nNumber=0\r\nItem0=/a\r\n", 0},
        {"[Media]\r\nNumber=-3\r\nItem0=/a\r\n", 0},
        {"[Media]\r\nNumber=many\r\nItem0=/a\r\n", 0},
        {"[Media]\r\nItem0=/a\r\n", 0},
        {"[Media]\r\nNumber=0x2\r\nItem0=/a\r\nItem1=/b\r\n", 2},
        // A number no list can reach is held to the keys the section has.
        {"[Media]\r\nNumber=2000000000\r\nItem0=/a\r\n", 2},
    };
    for (const Case &c : cases) {
        ProjectDocument doc;
        // ProjectDocument derives from ini::IniFile, so assigning through a base reference loads
        // the parsed text with no file on disk.
        static_cast<ini::IniFile &>(doc) = ini::IniFile::fromBytes(c.text);
        EXPECT_EQ(doc.media().size(), c.entries) << c.text;
    }
    ProjectDocument doc;
    static_cast<ini::IniFile &>(doc) =
        ini::IniFile::fromBytes("[Music]\r\nNumber=2\r\nItem0=/s/a.mp3\r\nItem1=/s/b.mp3\r\n"
                                "Item2=/s/old.mp3\r\n");
    // music() applies the same Number rule to [Music] but returns bare paths with no captions;
    // Item2 lies past Number and is dropped.
    EXPECT_EQ(doc.music(), QStringList({"/s/a.mp3", "/s/b.mp3"}));
}

// --- Colours and fonts ----------------------------------------------------------------

TEST(ProjectValues, ColoursReadNamesInAnyCaseAndFallBackToTheDefault)
{
    using namespace ShareFontUnit;
    ProjectDocument doc;
    static_cast<ini::IniFile &>(doc) = ini::IniFile::fromBytes(
        "[Options]\r\nG_ColorCaption=clblack\r\nB_ColorFrom=CLNAVY\r\nF_ColorFlash=$00123456\r\n"
        "B_ColorTo=purple-ish\r\nB_ColorSoild=\r\n");
    // Colour names match in any letter case, and a $-prefixed hex value is taken as the number
    // itself.
    EXPECT_EQ(doc.colorValue("Options", "G_ColorCaption", clWhite), clBlack);
    EXPECT_EQ(doc.colorValue("Options", "B_ColorFrom", clWhite), clNavy);
    EXPECT_EQ(doc.colorValue("Options", "F_ColorFlash", clWhite), 0x00123456);
    // An unparsable or empty value returns the caller's fallback, just as a missing key does.
    EXPECT_EQ(doc.colorValue("Options", "B_ColorTo", clBlack), clBlack);
    EXPECT_EQ(doc.colorValue("Options", "B_ColorSoild", clRed), clRed);
    EXPECT_EQ(doc.colorValue("Options", "Missing", clLime), clLime);

    doc.setColor("Options", "B_ColorFrom", clNavy);
    doc.setColor("Options", "Custom", rgbColor(0x12, 0x34, 0x56));
    // A colour that has a name is written as that name, in its canonical case.
    EXPECT_EQ(doc.value("Options", "B_ColorFrom"), "clNavy");
    // A colour with no name is written as $00 followed by the blue, green and red bytes, so
    // rgbColor(0x12, 0x34, 0x56) gives $00563412.
    EXPECT_EQ(doc.value("Options", "Custom"), "$00563412");
}

TEST(ProjectValues, FontsRoundTripAndABadTextLeavesTheFontAlone)
{
    using namespace ShareFontUnit;
    ProjectDocument doc;
    Font caption;
    caption.color = clWhite;
    caption.size = 12;
    caption.name = "Arial Black";
    caption.style = fsBold;
    // Fields are joined by '#', spaces in the name become ';', and the style list ends with '|'.
    doc.setFont("Options", "G_LblCaptionFont", caption);
    EXPECT_EQ(doc.value("Options", "G_LblCaptionFont"),
              "Color=clWhite#Size=12#Name=Arial;Black#Style=fsBold|");

    Font read;
    // Reading turns the ';' back into a space, which gives "Arial Black".
    ASSERT_TRUE(doc.readFont("Options", "G_LblCaptionFont", read));
    EXPECT_EQ(read.color, caption.color);
    EXPECT_EQ(read.size, 12);
    EXPECT_EQ(read.name, "Arial Black");
    EXPECT_EQ(read.style, TFontStyles(fsBold));

    // Missing, empty, and a size that is no number (which would otherwise
    // leave the colour already changed): the font stays exactly as it was.
    doc.setValue("Options", "Empty", "");
    doc.setValue("Options", "BadSize", "Color=clRed#Size=big#Name=X#Style=");
    // Each bad key starts from a copy of caption; readFont must return false and leave every field
    // as it was.
    for (const char *key : {"Missing", "Empty", "BadSize"}) {
        Font kept = caption;
        EXPECT_FALSE(doc.readFont("Options", key, kept)) << key;
        EXPECT_EQ(kept, caption) << key;
    }
}

// --- Snapshot ----------------------------------------------------------------------

class SnapshotTest : public ProjectTest
{
protected:
    // Each test starts with the project holding m_saved and with no snapshot file.
    void SetUp() override
    {
        m_project = file("Rain.qvp");
        m_snapshot = file("Rain.qvp.tmp");
        // m_saved is built with an explicit length of 25, so the embedded NUL byte and the 0xFF
        // after it are part of the content.
        writeBytes(m_project, m_saved);
    }
    QString m_project;
    QString m_snapshot;
    // Bytes that are no valid UTF-8: a copy must not decode anything.
    const QByteArray m_saved = QByteArray("[General]\r\nTitle=caf\xE9\r\n\x00\xFF", 25);
};

TEST_F(SnapshotTest, SnapshotIsTheProjectPathWithTmpAppended)
{
    EXPECT_EQ(project::snapshotPath("/p/Rain.qvp"), "/p/Rain.qvp.tmp");
    EXPECT_EQ(project::snapshotPath(m_project), m_snapshot);
}

TEST_F(SnapshotTest, SaveCopiesTheProjectOverTheSnapshot)
{
    // The snapshot is longer than the project, so any tail left over from a partial overwrite
    // would make the comparison fail.
    writeBytes(m_snapshot, "older and longer than the project itself\r\n");
    ASSERT_TRUE(project::commitSnapshot(m_project));
    EXPECT_EQ(readBytes(m_snapshot), m_saved);
    // Committing only reads the project; its bytes stay unchanged.
    EXPECT_EQ(readBytes(m_project), m_saved);
}

TEST_F(SnapshotTest, OpenMakesASnapshotOnlyWhenNoneExists)
{
    // No snapshot exists yet, so one is made from the project and true is returned.
    EXPECT_TRUE(project::ensureSnapshotOnOpen(m_project));
    EXPECT_EQ(readBytes(m_snapshot), m_saved);

    // Left by a run that did not end normally: its changes stay unsaved.
    writeBytes(m_snapshot, "[General]\r\nTitle=before the crash\r\n");
    // An existing snapshot is left untouched and false is returned, so the state from before the
    // unfinished run can still be restored.
    EXPECT_FALSE(project::ensureSnapshotOnOpen(m_project));
    EXPECT_EQ(readBytes(m_snapshot), QByteArray("[General]\r\nTitle=before the crash\r\n"));
}

TEST_F(SnapshotTest, DecliningTheSaveBringsBackTheLastSaveAndRemovesTheSnapshot)
{
    ASSERT_TRUE(project::ensureSnapshotOnOpen(m_project));
    // The designer writes into the project while the author edits.
    Share::WriteIniString("StaticLbl1", "StaticLbl_EdtTop", "40", m_project);
    Share::EraseIniSection("General", m_project);
    ASSERT_NE(readBytes(m_project), m_saved);

    // The snapshot's bytes replace the project, and the snapshot file is then deleted.
    EXPECT_TRUE(project::restoreSnapshot(m_project));
    EXPECT_EQ(readBytes(m_project), m_saved);
    EXPECT_FALSE(QFile::exists(m_snapshot));
}

TEST_F(SnapshotTest, RestoreWithoutSnapshotLeavesTheProject)
{
    // A new project has no snapshot until its first save.
    EXPECT_FALSE(project::restoreSnapshot(m_project));
    EXPECT_EQ(readBytes(m_project), m_saved);
}

TEST_F(SnapshotTest, CloseDeletesTheSnapshot)
{
    ASSERT_TRUE(project::commitSnapshot(m_project));
    // The first drop deletes the snapshot and returns true; a second call, with no snapshot left,
    // still returns true.
    EXPECT_TRUE(project::dropSnapshot(m_project));
    EXPECT_FALSE(QFile::exists(m_snapshot));
    EXPECT_TRUE(project::dropSnapshot(m_project));
    // Dropping the snapshot never touches the project file.
    EXPECT_EQ(readBytes(m_project), m_saved);
}

TEST_F(SnapshotTest, FailedCopiesLeaveTheTargetWhole)
{
    // Copying from a source that does not exist returns false, and the target keeps its bytes.
    EXPECT_FALSE(project::copyFileAtomic(file("absent.qvp"), m_project));
    EXPECT_EQ(readBytes(m_project), m_saved);
    EXPECT_FALSE(project::commitSnapshot(file("absent.qvp")));
    // A failed commit leaves no partial snapshot file behind.
    EXPECT_FALSE(QFile::exists(file("absent.qvp.tmp")));
}

// --- Document ------------------------------------------------------------------------

TEST_F(ProjectTest, DocumentWritesOnlyWhenChanged)
{
    const QString path = file("p.qvp");
    // LF line ends would become CR LF on any rewrite.
    writeBytes(path, "[Preview]\nRadioCheck=1\n");
    ProjectDocument doc(path);
    EXPECT_EQ(doc.path(), path);
    // Setting the value the file already holds means save returns true without writing, so the LF
    // line ends survive.
    doc.setInt("Preview", "RadioCheck", 1);
    EXPECT_TRUE(doc.save());
    EXPECT_EQ(readBytes(path), QByteArray("[Preview]\nRadioCheck=1\n"));

    doc.setInt("Preview", "RadioCheck", 2);
    // A real change makes save rewrite the whole file with CR LF line ends and clears the modified
    // flag.
    EXPECT_TRUE(doc.save());
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(readBytes(path), QByteArray("[Preview]\r\nRadioCheck=2\r\n"));

    // The document holds what it read at construction or at the last reload; a write to disk by
    // another path is not seen until reload() reads the file again.
    Share::WriteIniString("Preview", "EdtPicFile", "/p/x.jpg", path);
    EXPECT_FALSE(doc.hasKey("Preview", "EdtPicFile"));
    EXPECT_TRUE(doc.reload());
    EXPECT_EQ(doc.value("Preview", "EdtPicFile"), "/p/x.jpg");
}
