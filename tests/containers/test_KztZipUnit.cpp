// UnpackFile as the installer build calls it: folders it makes and the
// errors it hands back for the build to show.
#include "ContainerFixtures.h"
#include "KztZipUnit.h"

#include <QDir>
#include <QFileInfo>

using namespace fixtures;
using KztZipUnit::PackError;

namespace {

const QString kSorry =
    QStringLiteral("Execuse me, the procedure want for document, may read to put to have the mistake.");

class UnpackFileTest : public ScratchTest {
protected:
    void SetUp() override
    {
        m_oldTmp = qgetenv("TMPDIR");
        m_tmp = makeFolder(QStringLiteral("tmp"));
        qputenv("TMPDIR", m_tmp.toLocal8Bit());
        m_pack = path(QStringLiteral("setup.pack"));
        m_dest = path(QStringLiteral("Setup"));
    }
    void TearDown() override { qputenv("TMPDIR", m_oldTmp); }

    QString workFolder() const { return m_tmp + QStringLiteral("/kzt"); }
    // The work folder is private and goes with the unpacking.
    bool tempLeftEmpty() const { return QDir(m_tmp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    // The error, and the box its caller shows for it (kind 1 is an error
    // box, kind 2 a warning).
    static void expectError(PackError got, PackError wanted, int kind, const QString &text)
    {
        EXPECT_EQ(got, wanted);
        EXPECT_EQ(KztZipUnit::packErrorKind(got), kind);
        EXPECT_EQ(KztZipUnit::packErrorMessage(got), text);
    }

    QByteArray m_oldTmp;
    QString m_tmp;
    QString m_pack;
    QString m_dest;
};

TEST_F(UnpackFileTest, MissingPackWarnsAndCreatesNothing)
{
    expectError(KztZipUnit::UnpackFile(m_pack, m_dest), PackError::PackMissing, 2,
                QStringLiteral("Can not open the file!"));
    EXPECT_FALSE(QFileInfo::exists(m_dest));
    EXPECT_TRUE(tempLeftEmpty());
}

TEST_F(UnpackFileTest, IndexLengthZeroShowsTheIllegalOperationError)
{
    writeBytes(m_pack, QByteArray("packed") + le32(0));
    expectError(KztZipUnit::UnpackFile(m_pack, m_dest), PackError::EmptyIndex, 1,
                QStringLiteral("The procedure carried out the illegal operation, will soon close."));
    EXPECT_TRUE(tempLeftEmpty());
    EXPECT_TRUE(QFileInfo(m_dest).isDir());
    EXPECT_TRUE(QDir(m_dest).isEmpty());
}

TEST_F(UnpackFileTest, UnpacksSilentlyWithOrWithoutTrailingSeparator)
{
    writeBytes(m_pack, packBytes({packPart(QStringLiteral("ISCC.exe"), noise(4000, 1)),
                                 packPart(QStringLiteral("setup.iss"), "[Setup]")}));
    for (const QString &dest : {m_dest, path(QStringLiteral("Other/"))}) {
        EXPECT_EQ(KztZipUnit::UnpackFile(m_pack, dest), PackError::None);
        EXPECT_EQ(QDir(dest).entryList(QDir::Files, QDir::Name), QStringList({"ISCC.exe", "setup.iss"}));
        EXPECT_EQ(readBytes(dest + QStringLiteral("/ISCC.exe")), noise(4000, 1));
    }
    EXPECT_TRUE(tempLeftEmpty());
}

// The fixed name "kzt" in the shared temporary folder is never used: a link
// planted there (to a folder, or to a file named like an entry) stays as it
// was and nothing is written where it points.
TEST_F(UnpackFileTest, PlantedWorkFolderIsNeverUsed)
{
    writeBytes(m_pack, packBytes({packPart(QStringLiteral("ISCC.exe"), noise(4000, 1))}));
    const QString victim = makeFolder(QStringLiteral("victim"));
    writeBytes(victim + QStringLiteral("/ISCC.exe.Tmp"), "keep me");
    ASSERT_TRUE(QFile::link(victim, workFolder()));

    EXPECT_EQ(KztZipUnit::UnpackFile(m_pack, m_dest), PackError::None);
    EXPECT_EQ(readBytes(m_dest + QStringLiteral("/ISCC.exe")), noise(4000, 1));
    EXPECT_EQ(QDir(victim).entryList(QDir::Files), QStringList{"ISCC.exe.Tmp"});
    EXPECT_EQ(readBytes(victim + QStringLiteral("/ISCC.exe.Tmp")), QByteArray("keep me"));
    EXPECT_EQ(QDir(m_tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"kzt"});
}

TEST_F(UnpackFileTest, DamagedEntryShowsTheErrorAndKeepsEntriesTakenBefore)
{
    PackPart damaged = packPart(QStringLiteral("isbzip.dll"), noise(600, 2));
    damaged.bytes[9] = '\x00';
    writeBytes(m_pack, packBytes({damaged, packPart(QStringLiteral("unins000.dat"), "dat")}));
    expectError(KztZipUnit::UnpackFile(m_pack, m_dest), PackError::Inflate, 1, kSorry);
    EXPECT_EQ(QDir(m_dest).entryList(QDir::Files), QStringList({"unins000.dat"}));
}

TEST_F(UnpackFileTest, NonNumericSizeShowsTheError)
{
    PackPart bad = packPart(QStringLiteral("a.dll"), "a");
    bad.line = "FileName=a.dll.Tmp#FileSize=many";
    writeBytes(m_pack, packBytes({bad}));
    expectError(KztZipUnit::UnpackFile(m_pack, m_dest), PackError::Number, 1, kSorry);
}

} // namespace
