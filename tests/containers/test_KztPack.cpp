// The setup-tool pack without its messages: index reading, unpacking into a
// folder, inflating one entry, the writer and the kztpack tool.
#include "ContainerFixtures.h"
#include "KztPackWriter.h"
#include "KztZipUnit.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>

using namespace fixtures;
using KztZipUnit::PackError;

namespace {

// Each test gets a dest folder for unpacked files and a work folder for the entries' temporary
// files, both inside the scratch folder.
class PackTest : public ScratchTest {
protected:
    void SetUp() override
    {
        m_dest = makeFolder(QStringLiteral("dest"));
        m_work = makeFolder(QStringLiteral("work"));
    }

    // Always writes to the same setup.pack, so each call replaces the pack of the previous call
    // before unpacking it into dest through work.
    KztZipUnit::UnpackResult unpack(const QByteArray &packBytes)
    {
        writeBytes(path(QStringLiteral("setup.pack")), packBytes);
        return KztZipUnit::unpackEntries(path(QStringLiteral("setup.pack")), m_dest, m_work);
    }

    // Returns file names only, sorted by name, so folders never show up and expected lists must be
    // given in that sort order.
    QStringList destFiles() const
    {
        return QDir(m_dest).entryList(QDir::Files, QDir::Name);
    }

    QString m_dest;
    QString m_work;
};

TEST_F(PackTest, OneEntryStartsAtOffsetZeroAndUnpacks)
{
    const QByteArray content = noise(5000, 1);
    const PackPart part = packPart(QStringLiteral("ISCC.exe"), content);
    QByteArray bytes = packBytes({part});

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const KztZipUnit::PackIndex index = KztZipUnit::readPackIndex(buffer);
    ASSERT_EQ(index.error, PackError::None);
    ASSERT_EQ(index.entries.size(), 1u);
    EXPECT_EQ(index.entries[0].offset, 0);
    EXPECT_EQ(index.entries[0].size, part.bytes.size());
    // For an entry of E bytes and an index line of L bytes, the file holds E + L + 2 + 4 bytes and
    // indexLength is L + 6, so the two sizes together cover the whole file.
    EXPECT_EQ(index.indexLength + index.entries[0].size, bytes.size());

    const auto result = unpack(bytes);
    EXPECT_EQ(result.error, PackError::None);
    EXPECT_EQ(result.unpacked, 1);
    EXPECT_EQ(readBytes(m_dest + QStringLiteral("/ISCC.exe")), content);
    EXPECT_TRUE(QDir(m_work).isEmpty()) << "work files are deleted";
}

// The reader lists entries from the last index line back to the first, so entry 0 is the part
// written last, and the part written first sits at offset 0.
TEST_F(PackTest, EntriesAreTakenLastLineFirst)
{
    const QByteArray bytes = packBytes({packPart(QStringLiteral("Default.isl"), "isl"),
                                        packPart(QStringLiteral("setup.iss"), noise(300, 2)),
                                        packPart(QStringLiteral("WizModernImage.bmp"), noise(70000, 3))});
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const auto index = KztZipUnit::readPackIndex(buffer);
    ASSERT_EQ(index.entries.size(), 3u);
    EXPECT_EQ(index.entries[0].storedName, QStringLiteral("WizModernImage.bmp.Tmp"));
    EXPECT_EQ(index.entries[2].storedName, QStringLiteral("Default.isl.Tmp"));
    EXPECT_EQ(index.entries[2].offset, 0);

    EXPECT_EQ(unpack(bytes).unpacked, 3);
    // The expected order follows the name sort, with upper-case D and W ahead of lower-case s.
    EXPECT_EQ(destFiles(), QStringList({"Default.isl", "WizModernImage.bmp", "setup.iss"}));
    EXPECT_EQ(readBytes(m_dest + QStringLiteral("/WizModernImage.bmp")), noise(70000, 3));
}

// Entries are taken last line first, so last.dll is unpacked before the bad FileSize of the middle
// line stops the run; first.dll is never reached, which leaves unpacked at 1.
TEST_F(PackTest, BadFileSizeStopsAfterTheEntriesTakenBeforeIt)
{
    PackPart bad = packPart(QStringLiteral("isbzip.dll"), "b");
    bad.line = "FileName=isbzip.dll.Tmp#FileSize=12x";
    const auto result = unpack(packBytes({packPart(QStringLiteral("first.dll"), "a"), bad,
                                          packPart(QStringLiteral("last.dll"), "c")}));
    EXPECT_EQ(result.error, PackError::Number);
    EXPECT_EQ(result.unpacked, 1);
    EXPECT_EQ(destFiles(), QStringList({"last.dll"}));
}

// packPart's own line is replaced and only its entry bytes are kept; the reader strips the last
// four characters whatever they are, so readme.txt becomes readme.
TEST_F(PackTest, StoredNameLosesItsLastFourCharactersWithOrWithoutTmp)
{
    PackPart plain = packPart(QStringLiteral("x"), "plain");
    plain.line = "FileName=readme.txt#FileSize=" + QByteArray::number(plain.bytes.size());
    EXPECT_EQ(unpack(packBytes({plain})).error, PackError::None);
    EXPECT_EQ(destFiles(), QStringList({"readme"}));
}

// Separators at the end of both folder paths must not change where the files land or what they
// hold.
TEST_F(PackTest, DestinationWithTrailingSeparatorGivesTheSameResult)
{
    const QByteArray bytes = packBytes({packPart(QStringLiteral("a.bin"), "A")});
    writeBytes(path(QStringLiteral("setup.pack")), bytes);
    EXPECT_EQ(KztZipUnit::unpackEntries(path(QStringLiteral("setup.pack")), m_dest + u'/', m_work + u'/').error,
              PackError::None);
    EXPECT_EQ(destFiles(), QStringList({"a.bin"}));
    EXPECT_EQ(readBytes(m_dest + QStringLiteral("/a.bin")), "A");
}

// Names in the index are data: they may not choose a folder.
TEST_F(PackTest, StoredNamesStayInsideTheirFolders)
{
    // Both lines point two folders up, one with forward slashes and one with backslashes; the
    // expectations show that only the last name part is kept, minus its four-character suffix.
    PackPart escaping = packPart(QStringLiteral("x"), "escape");
    escaping.line = "FileName=../../evil.sh.Tmp#FileSize=" + QByteArray::number(escaping.bytes.size());
    PackPart windows = packPart(QStringLiteral("x"), "win");
    windows.line = "FileName=..\\..\\win.ini.Tmp#FileSize=" + QByteArray::number(windows.bytes.size());
    EXPECT_EQ(unpack(packBytes({escaping, windows})).error, PackError::None);
    EXPECT_EQ(destFiles(), QStringList({"evil.sh", "win.ini"}));
    // These look in the scratch folder and in its parent, the places one and two levels above dest
    // and work that the relative parts would reach.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("evil.sh"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("evil.sh.Tmp"))));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_dir.path()).dir().filePath(QStringLiteral("evil.sh"))));
}

// One failing pack and the error unpacking it must give. The pack is built by a function, so each
// case makes fresh bytes when it runs, and label names the case in test output.
struct FailureCase {
    const char *label;
    std::function<QByteArray()> pack;
    PackError error;
};

// Lets gtest print a case by its label instead of dumping its bytes.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.label; }

class PackFailure : public PackTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failure must stop before any file reaches dest, so unpacked stays 0.
TEST_P(PackFailure, StopsWithTheError)
{
    const auto result = unpack(GetParam().pack());
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_EQ(result.unpacked, 0);
    EXPECT_TRUE(destFiles().isEmpty());
}

// A pack of exactly one entry whose index line is taken as given, so the line can disagree with
// the entry it describes.
QByteArray withLine(const QByteArray &entry, const QByteArray &line)
{
    return packBytes({PackPart{line, entry}});
}

// A length field of 0 is reported as an empty index, not a read error. ShorterThanLengthField has
// 2 bytes, too few for the 4-byte field; LengthBeyondFile claims 100 bytes of a 6-byte file;
// LengthBelowFour claims less than the field itself; SizeBeforeStart claims 5000 bytes, more than
// precede the index.
INSTANTIATE_TEST_SUITE_P(
    Table, PackFailure,
    ::testing::Values(
        FailureCase{"IndexLengthZero", []() -> QByteArray { return QByteArray("whatever") + le32(0); }, PackError::EmptyIndex},
        FailureCase{"ShorterThanLengthField", []() -> QByteArray { return QByteArray("\x05\x00", 2); }, PackError::Read},
        FailureCase{"LengthBeyondFile", []() -> QByteArray { return QByteArray("ab") + le32(100); }, PackError::Read},
        FailureCase{"LengthBelowFour", []() -> QByteArray { return QByteArray("ab") + le32(2); }, PackError::Read},
        FailureCase{"SizeBeforeStart",
                    []() -> QByteArray { return withLine(packEntry("abc"), "FileName=a.Tmp#FileSize=5000"); }, PackError::Read},
        FailureCase{"SizeMissing", []() -> QByteArray { return withLine(packEntry("abc"), "FileName=a.Tmp"); }, PackError::Number},
        FailureCase{"SizeNegative",
                    []() -> QByteArray { return withLine(packEntry("abc"), "FileName=a.Tmp#FileSize=-4"); }, PackError::Number},
        FailureCase{"SizeWithBlank",
                    []() -> QByteArray { return withLine(packEntry("abc"), "FileName=a.Tmp#FileSize= 4"); }, PackError::Number},
        FailureCase{"DamagedZlibHeader",
                    []() -> QByteArray {
                        // Bytes 0 to 7 are the size prefix, so index 8 is the first zlib header
                        // byte and index 9 the second.
                        QByteArray e = packEntry(noise(400, 5));
                        e[9] = '\x00'; // 78 00 fails the header check
                        return withLine(e, "FileName=a.Tmp#FileSize=" + QByteArray::number(e.size()));
                    },
                    PackError::Inflate},
        FailureCase{"DamagedZlibBody",
                    []() -> QByteArray {
                        QByteArray e = packEntry(noise(400, 6));
                        // Everything from index 12 on is overwritten, which keeps the size prefix
                        // and the first four stream bytes, so the header check passes and
                        // inflation fails in the body.
                        for (qsizetype i = 12; i < e.size(); ++i)
                            e[i] = '\xff';
                        return withLine(e, "FileName=a.Tmp#FileSize=" + QByteArray::number(e.size()));
                    },
                    PackError::Inflate},
        FailureCase{"FewerBytesThanAnnounced",
                    []() -> QByteArray {
                        // Announces 6 bytes while the stream inflates to only 5, and the reader
                        // must report this as an inflate failure.
                        const QByteArray e = packEntry("short", 6);
                        return withLine(e, "FileName=a.Tmp#FileSize=" + QByteArray::number(e.size()));
                    },
                    PackError::Inflate},
        FailureCase{"EntrySmallerThanItsHeader",
                    []() -> QByteArray { return withLine("1234", "FileName=a.Tmp#FileSize=4"); }, PackError::Read},
        FailureCase{"NameReducesToNothing",
                    []() -> QByteArray {
                        // Stripping four characters from ".Tmp" leaves an empty name, and
                        // NameMissing has no name at all; both fail at writing, not at parsing.
                        const QByteArray e = packEntry("x");
                        return withLine(e, "FileName=.Tmp#FileSize=" + QByteArray::number(e.size()));
                    },
                    PackError::Write},
        FailureCase{"NameMissing",
                    []() -> QByteArray {
                        const QByteArray e = packEntry("x");
                        return withLine(e, "FileSize=" + QByteArray::number(e.size()));
                    },
                    PackError::Write}),
    [](const auto &info) { return std::string(info.param.label); });

// dest and work both exist, so only the absent pack can cause the error, and it must be
// PackMissing rather than Read.
TEST_F(PackTest, MissingPackIsReportedBeforeAnythingElse)
{
    EXPECT_EQ(KztZipUnit::unpackEntries(path(QStringLiteral("none.pack")), m_dest, m_work).error,
              PackError::PackMissing);
}

// The pack itself is well formed and dest names a folder that does not exist, so the failure shows
// only when the first file is written.
TEST_F(PackTest, MissingDestinationFolderIsAWriteFailure)
{
    writeBytes(path(QStringLiteral("setup.pack")), packBytes({packPart(QStringLiteral("a"), "A")}));
    EXPECT_EQ(KztZipUnit::unpackEntries(path(QStringLiteral("setup.pack")), path(QStringLiteral("absent")), m_work)
                  .error,
              PackError::Write);
}

// PackMissing is kind 2 and every other error kind 1; the four data errors share one text.
TEST(PackMessages, KindsAndTextsOfEachError)
{
    const QString sorry =
        QStringLiteral("Execuse me, the procedure want for document, may read to put to have the mistake.");
    EXPECT_EQ(KztZipUnit::packErrorKind(PackError::PackMissing), 2);
    EXPECT_EQ(KztZipUnit::packErrorMessage(PackError::PackMissing), QStringLiteral("Can not open the file!"));
    EXPECT_EQ(KztZipUnit::packErrorKind(PackError::EmptyIndex), 1);
    EXPECT_EQ(KztZipUnit::packErrorMessage(PackError::EmptyIndex),
              QStringLiteral("The procedure carried out the illegal operation, will soon close."));
    for (PackError e : {PackError::Read, PackError::Number, PackError::Inflate, PackError::Write}) {
        EXPECT_EQ(KztZipUnit::packErrorKind(e), 1);
        EXPECT_EQ(KztZipUnit::packErrorMessage(e), sorry);
    }
}

// Expected result of parsing one index line: the error, the name, and the size, which is checked
// only when the error is None.
struct LineCase {
    const char *line;
    PackError error;
    const char *name;
    qint64 size;
};

void PrintTo(const LineCase &c, std::ostream *os) { *os << '"' << c.line << '"'; }

class PackLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PackLine, Parses)
{
    QString name;
    // Starts at -1 so a successful parse that failed to set the size would show up.
    qint64 size = -1;
    EXPECT_EQ(KztZipUnit::parsePackLine(GetParam().line, name, size), GetParam().error);
    EXPECT_EQ(name, QString::fromUtf8(GetParam().name));
    if (GetParam().error == PackError::None) {
        EXPECT_EQ(size, GetParam().size);
    }
}

// The cases show keys matched in any case and order, the first of a repeated key winning, and
// unknown or bare fields skipped. An empty size or one beyond the qint32 range (2147483648 is one
// past its largest value) fails with Number, while the name may still be set.
INSTANTIATE_TEST_SUITE_P(
    Lines, PackLine,
    ::testing::Values(LineCase{"FileName=ISCC.exe.Tmp#FileSize=123", PackError::None, "ISCC.exe.Tmp", 123},
                      LineCase{"FileSize=9#FileName=a.Tmp", PackError::None, "a.Tmp", 9},
                      LineCase{"filename=a.Tmp#FILESIZE=9", PackError::None, "a.Tmp", 9},
                      LineCase{"FileName=a.Tmp#FileName=b.Tmp#FileSize=1#FileSize=x", PackError::None, "a.Tmp", 1},
                      LineCase{"Extra=1#FileName=a.Tmp#Junk#FileSize=0", PackError::None, "a.Tmp", 0},
                      LineCase{"FileName=a.Tmp#FileSize=", PackError::Number, "a.Tmp", 0},
                      LineCase{"FileName=a.Tmp#FileSize=2147483648", PackError::Number, "a.Tmp", 0},
                      LineCase{"", PackError::Number, "", 0}));

// --- InflateEntry -----------------------------------------------------------------

class InflateTest : public ScratchTest {};

// 3,000,000 bytes of noise give a large stream. The existing out.bin must end up holding exactly
// the content, not the old text followed by it.
TEST_F(InflateTest, LargeEntryInflatesInFullAndReplacesTheDestination)
{
    const QByteArray content = noise(3'000'000, 21);
    writeBytes(path(QStringLiteral("e.Tmp")), packEntry(content));
    writeBytes(path(QStringLiteral("out.bin")), "old content");
    EXPECT_EQ(KztZipUnit::InflateEntry(path(QStringLiteral("e.Tmp")), path(QStringLiteral("out.bin"))),
              PackError::None);
    EXPECT_EQ(readBytes(path(QStringLiteral("out.bin"))), content);
}

TEST_F(InflateTest, OnlyTheLowFourBytesOfTheSizeCountAndOnlyThatManyAreWritten)
{
    // High bytes set: 0x0000'0001'0000'0004 means 4 bytes.
    writeBytes(path(QStringLiteral("e.Tmp")), packEntry("abcdefgh", 0x1'0000'0004ull));
    // The stream holds eight bytes, but only the four the low half of the size announces are
    // written.
    EXPECT_EQ(KztZipUnit::InflateEntry(path(QStringLiteral("e.Tmp")), path(QStringLiteral("out.bin"))),
              PackError::None);
    EXPECT_EQ(readBytes(path(QStringLiteral("out.bin"))), "abcd");
}

// Cutting the entry in half ends the stream early; the test requires the old out.bin to remain
// after the failure.
TEST_F(InflateTest, FailedInflationLeavesTheOldDestination)
{
    QByteArray entry = packEntry(noise(1000, 22));
    entry.truncate(entry.size() / 2);
    writeBytes(path(QStringLiteral("e.Tmp")), entry);
    writeBytes(path(QStringLiteral("out.bin")), "keep me");
    EXPECT_EQ(KztZipUnit::InflateEntry(path(QStringLiteral("e.Tmp")), path(QStringLiteral("out.bin"))),
              PackError::Inflate);
    EXPECT_EQ(readBytes(path(QStringLiteral("out.bin"))), "keep me");
}

// An entry file that cannot be read must not leave an output file behind.
TEST_F(InflateTest, MissingEntryFileIsAReadFailure)
{
    EXPECT_EQ(KztZipUnit::InflateEntry(path(QStringLiteral("none.Tmp")), path(QStringLiteral("out.bin"))),
              PackError::Read);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.bin"))));
}

// --- Writer -----------------------------------------------------------------------

class PackWriterTest : public PackTest {};

// Checks the writer's bytes directly: the 8-byte size 2000, then the header 78 DA that zlib writes
// at its best level, and after the entry the index line and the length field.
TEST_F(PackWriterTest, WritesTheDocumentedLayout)
{
    const QByteArray content = noise(2000, 31);
    writeBytes(path(QStringLiteral("Setup.e32")), content);
    ASSERT_EQ(KztPack::writePack(path(QStringLiteral("out.pack")), {path(QStringLiteral("Setup.e32"))}),
              KztPack::WriteError::None);
    const QByteArray bytes = readBytes(path(QStringLiteral("out.pack")));

    EXPECT_EQ(bytes.left(8), le64(2000));
    EXPECT_EQ(bytes.mid(8, 2), QByteArray("\x78\xDA"));
    // The entry ends where the index text begins, so its size is the offset of "FileName="; this
    // relies on the compressed bytes not containing that text.
    const qsizetype entrySize = bytes.indexOf("FileName=");
    const QByteArray text = "FileName=Setup.e32.Tmp#FileSize=" + QByteArray::number(entrySize) + "\r\n";
    EXPECT_EQ(bytes.mid(entrySize), text + le32(static_cast<qint32>(text.size() + 4)));
}

// Packs four files and unpacks them again; names must come back without the .Tmp suffix and
// contents must match byte for byte, the empty file included.
TEST_F(PackWriterTest, RoundTripGivesBackEveryFile)
{
    const QString src = makeFolder(QStringLiteral("src"));
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("Default.isl"), noise(10000, 41)},
        {QStringLiteral("ISCC.exe"), noise(1'300'000, 42)}, // crosses the writer's chunks
        {QStringLiteral("empty.dat"), {}},
        {QStringLiteral("setup.iss"), QByteArray("[Setup]\r\nAppName=%TITLE%\r\n")},
    };
    QStringList paths;
    for (const auto &[name, bytes] : files) {
        writeBytes(src + u'/' + name, bytes);
        paths << src + u'/' + name;
    }
    ASSERT_EQ(KztPack::writePack(path(QStringLiteral("setup.pack")), paths), KztPack::WriteError::None);
    const auto result = KztZipUnit::unpackEntries(path(QStringLiteral("setup.pack")), m_dest, m_work);
    ASSERT_EQ(result.error, PackError::None);
    // unpacked counts files, so it must equal the number of files packed.
    EXPECT_EQ(result.unpacked, files.size());
    for (const auto &[name, bytes] : files)
        EXPECT_EQ(readBytes(m_dest + u'/' + name), bytes) << name.toStdString();
}

TEST_F(PackWriterTest, RefusesNamesTheIndexCannotCarryAndWritesNothing)
{
    // A blank, "#", "=" or a double quote each make writePack fail with BadName, report the file
    // through failed, and leave no pack behind.
    for (const char *name : {"with blank.txt", "hash#.txt", "a=b.txt", "\"quoted.txt"}) {
        const QString file = path(QString::fromUtf8(name));
        writeBytes(file, "x");
        QString failed;
        EXPECT_EQ(KztPack::writePack(path(QStringLiteral("bad.pack")), {file}, &failed), KztPack::WriteError::BadName)
            << name;
        EXPECT_EQ(failed, file);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("bad.pack"))));
    }
}

// An unreadable source must not truncate or replace a pack already at the target path.
TEST_F(PackWriterTest, MissingSourceLeavesAnEarlierPackUntouched)
{
    writeBytes(path(QStringLiteral("old.pack")), "old");
    EXPECT_EQ(KztPack::writePack(path(QStringLiteral("old.pack")), {path(QStringLiteral("none.bin"))}),
              KztPack::WriteError::SourceUnreadable);
    EXPECT_EQ(readBytes(path(QStringLiteral("old.pack"))), "old");
}

// --- kztpack tool ----------------------------------------------------------------

class KztpackToolTest : public PackTest {
protected:
    // Runs the kztpack tool from the test binary's folder and returns its exit code, or -1 when it
    // does not finish within 60 seconds or does not exit normally.
    int run(const QStringList &args)
    {
        QProcess tool;
        // Tools and tests are built into the same folder.
        tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kztpack"), args);
        if (!tool.waitForFinished(60000))
            return -1;
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }
};

TEST_F(KztpackToolTest, PacksTheFilesGivenAndFailsWithoutThem)
{
    writeBytes(path(QStringLiteral("a.txt")), "alpha");
    writeBytes(path(QStringLiteral("b.bmp")), noise(9000, 51));
    ASSERT_EQ(run({path(QStringLiteral("tool.pack")), path(QStringLiteral("a.txt")), path(QStringLiteral("b.bmp"))}),
              0);
    ASSERT_EQ(KztZipUnit::unpackEntries(path(QStringLiteral("tool.pack")), m_dest, m_work).error, PackError::None);
    EXPECT_EQ(readBytes(m_dest + QStringLiteral("/a.txt")), "alpha");
    EXPECT_EQ(readBytes(m_dest + QStringLiteral("/b.bmp")), noise(9000, 51));

    // Exit code 2 when only the pack path is given, 1 when a source is missing; in the second case
    // no pack file may exist afterwards.
    EXPECT_EQ(run({path(QStringLiteral("only.pack"))}), 2);
    EXPECT_EQ(run({path(QStringLiteral("x.pack")), path(QStringLiteral("missing.bin"))}), 1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.pack"))));
}

} // namespace
