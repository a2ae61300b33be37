// The project session: one document read at open, every section writing into
// it, one write per save, the snapshot beside the project.
#include "MakerTestEnv.h"
#include "ProjectSession.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

using maker::ProjectSection;
using maker::ProjectSession;

namespace {

// A section that keeps one key of its own.
class FakeSection : public ProjectSection
{
public:
    // Each fake section reads and writes the one key "Key" in its own section, and remembers which
    // document object it used, so tests can compare addresses.
    explicit FakeSection(QString section) : m_section(std::move(section)) {}
    QString value;
    const project::ProjectDocument *loadedFrom = nullptr;
    project::ProjectDocument *writtenTo = nullptr;

    void LoadFromProject(const project::ProjectDocument &doc) override
    {
        loadedFrom = &doc;
        value = doc.value(m_section, QStringLiteral("Key"));
    }
    void WriteToProject(project::ProjectDocument &doc) override
    {
        writtenTo = &doc;
        doc.setValue(m_section, QStringLiteral("Key"), value);
    }

private:
    QString m_section;
};

// Returns the file's inode number, or 0 when stat fails. A different number after a save shows the
// file was replaced by a new one and not rewritten in place.
ino_t inode(const QString &path)
{
    struct stat st{};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

class Session : public ::testing::Test
{
protected:
    TempHome home;
    QString path = home.root() + QStringLiteral("/Rain.qvp");
    FakeSection general{QStringLiteral("General")};
    FakeSection media{QStringLiteral("Media")};
    // The list holds a null entry between the two sections, so save has to skip null entries.
    maker::ProjectSections sections{&general, nullptr, &media};

    void SetUp() override
    {
        // No fake section owns Designer, so it shows whether sections that no page writes survive
        // a save.
        writeBytes(path, "[General]\r\nKey=rain\r\n[Media]\r\nKey=drops\r\n[Designer]\r\nKey=kept\r\n");
    }
    // Both sections load from the session's one document, not from the file.
    void loadAll(const ProjectSession &session)
    {
        general.LoadFromProject(session.document());
        media.LoadFromProject(session.document());
    }
};

TEST_F(Session, OpenReadsTheFileOnceAndEverySectionSharesTheDocument)
{
    ProjectSession session;
    session.open(path);
    EXPECT_EQ(readBytes(path + QStringLiteral(".tmp")), readBytes(path)) << "open makes the snapshot";
    // What lies on disk after the open is not read again.
    writeBytes(path, "[General]\r\nKey=changed behind our back\r\n");
    loadAll(session);
    EXPECT_EQ(general.value, QStringLiteral("rain"));
    EXPECT_EQ(media.value, QStringLiteral("drops"));

    general.value = QStringLiteral("storm");
    session.setModified(true);
    ASSERT_TRUE(session.save(sections));
    // Both sections were written into the same document object that they had loaded from.
    EXPECT_EQ(general.writtenTo, media.writtenTo);
    EXPECT_EQ(general.writtenTo, &session.document());
    EXPECT_EQ(general.loadedFrom, &session.document());
    EXPECT_FALSE(session.isModified());
    // One write of the whole document: sections no page writes stay.
    EXPECT_EQ(sectionLines(path, QStringLiteral("General")), QStringList{QStringLiteral("Key=storm")});
    EXPECT_EQ(sectionLines(path, QStringLiteral("Media")), QStringList{QStringLiteral("Key=drops")});
    EXPECT_EQ(sectionLines(path, QStringLiteral("Designer")), QStringList{QStringLiteral("Key=kept")});
    EXPECT_EQ(readBytes(path + QStringLiteral(".tmp")), readBytes(path)) << "a save refreshes the snapshot";
}

// Each save is one write of the whole document (a new file renamed into
// place), and what was scribbled into the file since goes: the document is
// the project.
TEST_F(Session, EachSaveWritesTheWholeDocumentOnce)
{
    ProjectSession session;
    session.open(path);
    loadAll(session);
    // The project file is replaced by a scribbled copy through a rename, so the file on disk has a
    // new inode and different content before the save.
    const ino_t before = inode(path);
    writeBytes(path + QStringLiteral(".scribble"), "[General]\r\nKey=scribble\r\n");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".scribble"), path));
    const ino_t scribbled = inode(path);
    ASSERT_NE(scribbled, before);

    ASSERT_TRUE(session.save(sections));
    const ino_t saved = inode(path);
    // The save put a new file in place again, and its content comes from the document ("rain"),
    // not from the scribble.
    EXPECT_NE(saved, scribbled);
    EXPECT_EQ(sectionLines(path, QStringLiteral("General")), QStringList{QStringLiteral("Key=rain")});
    EXPECT_EQ(sectionLines(path, QStringLiteral("Designer")), QStringList{QStringLiteral("Key=kept")});
    ASSERT_TRUE(session.save(sections));
    // Even a second save with nothing changed replaces the file and gives it a new inode.
    EXPECT_NE(inode(path), saved);
}

// A file that was there but could not be read is never saved over: the
// document would hold only what the sections write.
TEST_F(Session, AnUnreadableProjectIsNeverSavedOver)
{
    // With no permissions the file cannot be read, unless the test runs with rights that read any
    // file; in that case the test is skipped.
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0), 0);
    if (QFile(path).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    ProjectSession session;
    session.open(path);
    general.value = QStringLiteral("storm");
    // The save is refused, and the session still counts as modified.
    EXPECT_FALSE(session.save(sections));
    EXPECT_TRUE(session.isModified());
    // Read rights are given back so the untouched content can be checked and the file cleaned up.
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(sectionLines(path, QStringLiteral("Designer")), QStringList{QStringLiteral("Key=kept")});
}

// After a rename the session reports the new path, and the next save writes the whole document
// there, including Designer. The old file keeps its "rain", and a snapshot is written next to the
// new file.
TEST_F(Session, RenameCopiesAndTheNextSaveWritesUnderTheNewName)
{
    ProjectSession session;
    session.open(path);
    loadAll(session);
    const QString storm = home.root() + QStringLiteral("/Storm.qvp");
    session.rename(storm);
    EXPECT_EQ(session.path(), storm);
    general.value = QStringLiteral("storm");
    ASSERT_TRUE(session.save(sections));
    EXPECT_EQ(sectionLines(storm, QStringLiteral("General")), QStringList{QStringLiteral("Key=storm")});
    EXPECT_EQ(sectionLines(storm, QStringLiteral("Designer")), QStringList{QStringLiteral("Key=kept")});
    EXPECT_EQ(sectionLines(path, QStringLiteral("General")), QStringList{QStringLiteral("Key=rain")});
    EXPECT_EQ(readBytes(storm + QStringLiteral(".tmp")), readBytes(storm));
}

TEST_F(Session, RevertPutsTheSnapshotBackAndCloseDropsIt)
{
    ProjectSession session;
    session.open(path);
    const QByteArray opened = readBytes(path);
    writeBytes(path, "[General]\r\nKey=scribble\r\n");
    session.setModified(true);
    // Revert writes the snapshot taken at open back over the scribbled file.
    session.revert();
    EXPECT_EQ(readBytes(path), opened);
    session.open(path);
    session.setModified(true);
    // Close clears the modified flag and removes the snapshot, but the session keeps its path.
    session.close();
    EXPECT_FALSE(session.isModified());
    EXPECT_FALSE(exists(path + QStringLiteral(".tmp")));
    EXPECT_EQ(session.path(), path);
}

} // namespace
