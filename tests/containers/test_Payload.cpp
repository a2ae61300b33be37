// The saver payload: writer output byte for byte, the walk over every kind of
// index, the failure table, and extraction into a folder.
#include "ContainerFixtures.h"
#include "Payload.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace fixtures;
using Payload::WalkStatus;

namespace {

// Every writer test uses this build time; the writer turns it into the 14-digit stamp line (year,
// month, day, hour, minute, second, each zero-padded), which is the second index line the tests
// expect.
const QDateTime kBuildTime(QDate(2007, 3, 3), QTime(14, 5, 9));

// A buffer that counts the bytes handed out, to prove the walk reads only the
// trailer.
class CountingBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    // Running total of bytes that readData actually delivered. Seeks are not counted, so skipping
    // over the stub and data costs nothing here.
    qint64 bytesRead = 0;

protected:
    // QIODevice::read ends up here, so every byte the walk pulls through the device passes this
    // override.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = QBuffer::readData(data, maxSize);
        // A -1 error or a 0 at end of data must not change the total.
        if (n > 0)
            bytesRead += n;
        return n;
    }
};

// A literal with embedded zero bytes, all of it.
template <std::size_t N>
QByteArray bytesOf(const char (&text)[N])
{
    // N counts the terminating NUL of the literal, so N - 1 keeps every byte up to it. The
    // one-pointer QByteArray constructor would stop at the first embedded zero instead.
    return QByteArray(text, N - 1);
}

// Walks an in-memory saver image. QBuffer needs a non-const QByteArray, hence the copy. The Walk
// is returned by value, so it does not depend on the buffer that ends with this function.
Payload::Walk walkBytes(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return Payload::walkPayload(buffer);
}

// --- Writer -------------------------------------------------------------------

class PayloadWriterTest : public ScratchTest {
protected:
    // The stub becomes the whole saver file, so everything the writer appends lands directly after
    // it.
    QString saverWithStub(const QByteArray &stub)
    {
        const QString saver = path(QStringLiteral("Clouds.scr"));
        writeBytes(saver, stub);
        return saver;
    }
};

// Index text is "1\r\n" (3 bytes) + stamp line (16) + "config.dat\r\n" (12) + "1000\r\n" (6) = 37.
// The trailing length field counts itself too, so it holds 37 + 4 = 41.
TEST_F(PayloadWriterTest, OneEntrySaverMatchesTheDocumentedBytes)
{
    const QByteArray stub = noise(333, 1);
    const QByteArray config = noise(1000, 2);
    const QString saver = saverWithStub(stub);
    writeBytes(path(QStringLiteral("config.dat")), config);

    Payload::PayloadWriter writer(saver, kBuildTime);
    ASSERT_EQ(writer.appendFile(path(QStringLiteral("config.dat"))), Payload::WriteError::None);
    ASSERT_EQ(writer.finish(), Payload::WriteError::None);

    const QByteArray index = "1\r\n20070303140509\r\nconfig.dat\r\n1000\r\n";
    ASSERT_EQ(index.size(), 37);
    // Layout is stub, then raw file bytes, then index text, then the little-endian length, with
    // nothing in between.
    EXPECT_EQ(readBytes(saver), stub + config + index + le32(41));
    // indexLines holds the lines without their CR LF terminators.
    EXPECT_EQ(writer.indexLines(),
              QStringList({"1", "20070303140509", "config.dat", "1000"}));
}

// A projectable saver gets only the format line "0" and no stamp line. Its length is 3 bytes of
// text + 4 = 7.
TEST_F(PayloadWriterTest, ProjectableSaverEndsWithIndexZeroAndLengthSeven)
{
    const QByteArray stub = noise(64, 3);
    const QString saver = saverWithStub(stub);
    ASSERT_EQ(Payload::writeProjectableTrailer(saver), Payload::WriteError::None);
    EXPECT_EQ(readBytes(saver), stub + QByteArray("0\r\n") + le32(7));
}

TEST_F(PayloadWriterTest, ZeroSizeEntryIsListedAndOccupiesNoBytes)
{
    const QString saver = saverWithStub("STUB");
    writeBytes(path(QStringLiteral("empty.txt")), {});
    writeBytes(path(QStringLiteral("config.dat")), "cfg");

    Payload::PayloadWriter writer(saver, kBuildTime);
    ASSERT_EQ(writer.appendFiles({path(QStringLiteral("empty.txt")), path(QStringLiteral("config.dat"))}),
              Payload::WriteError::None);
    ASSERT_EQ(writer.finish(), Payload::WriteError::None);

    // empty.txt is listed with size "0" but adds no data bytes, so "cfg" is the only data between
    // the stub and the index.
    EXPECT_EQ(readBytes(saver),
              payloadBytes("STUB", "cfg", {"1", "20070303140509", "empty.txt", "0", "config.dat", "3"}));
}

// Names travel bare: a name taken from a Windows-made path keeps only its
// last part, and a file whose name reduces to nothing is refused.
TEST_F(PayloadWriterTest, EntryNamesAreReducedToBareNames)
{
    const QString saver = saverWithStub("S");
    // On a non-Windows file system this is one file whose name contains backslashes. The writer
    // still keeps only the part after the last backslash.
    const QString oddName = path(QStringLiteral("D:\\Work\\intro.swf"));
    writeBytes(oddName, "swf");
    ASSERT_TRUE(exists(oddName));

    Payload::PayloadWriter writer(saver, kBuildTime);
    ASSERT_EQ(writer.appendFile(oddName), Payload::WriteError::None);
    EXPECT_EQ(writer.indexLines().at(2), QStringLiteral("intro.swf"));
    // A path ending in "/.." reduces to no usable name and is refused with BadName.
    EXPECT_EQ(writer.appendFile(m_dir.path() + QStringLiteral("/..")), Payload::WriteError::BadName);
    // Four lines means the two stamp lines plus the single pair from the accepted file. The
    // refused append added nothing.
    EXPECT_EQ(writer.indexLines().size(), 4);
}

// The writer keeps to the reader's caps, so no build makes a saver that
// would refuse to start.
TEST_F(PayloadWriterTest, MoreFilesThanTheReaderTakesAreRefused)
{
    const QString saver = saverWithStub("S");
    writeBytes(path(QStringLiteral("a.swf")), "a");
    Payload::PayloadWriter writer(saver, kBuildTime);
    for (int i = 0; i < Payload::kMaxEntries; ++i)
        ASSERT_EQ(writer.appendFile(path(QStringLiteral("a.swf"))), Payload::WriteError::None) << i;
    // checkFits reports the same refusal as appendFile without writing anything. A full writer can
    // still finish, and the walk then accepts exactly kMaxEntries entries.
    EXPECT_EQ(writer.checkFits({path(QStringLiteral("a.swf"))}), Payload::WriteError::TooManyFiles);
    EXPECT_EQ(writer.appendFile(path(QStringLiteral("a.swf"))), Payload::WriteError::TooManyFiles);
    ASSERT_EQ(writer.finish(), Payload::WriteError::None);
    const Payload::Walk walk = Payload::walkPayloadFile(saver);
    EXPECT_EQ(walk.status, WalkStatus::Entries);
    EXPECT_EQ(walk.entries.size(), size_t(Payload::kMaxEntries));
}

TEST_F(PayloadWriterTest, FailedAppendLeavesNeitherBytesNorIndexLines)
{
    const QString saver = saverWithStub("STUB");
    Payload::PayloadWriter writer(saver, kBuildTime);
    // The source file does not exist, so the saver stays at its 4 stub bytes. The index stays at
    // the format and stamp lines.
    EXPECT_EQ(writer.appendFile(path(QStringLiteral("missing.swf"))), Payload::WriteError::SourceUnreadable);
    EXPECT_EQ(QFileInfo(saver).size(), 4);
    EXPECT_EQ(writer.indexLines().size(), 2);
}

TEST_F(PayloadWriterTest, MissingSaverFileIsReportedOnEveryStep)
{
    writeBytes(path(QStringLiteral("a.swf")), "a");
    // The saver's folder does not exist, so appendFile, finish and writeProjectableTrailer all
    // report OutputUnavailable.
    Payload::PayloadWriter writer(path(QStringLiteral("nowhere/x.scr")), kBuildTime);
    EXPECT_EQ(writer.appendFile(path(QStringLiteral("a.swf"))), Payload::WriteError::OutputUnavailable);
    EXPECT_EQ(writer.finish(), Payload::WriteError::OutputUnavailable);
    EXPECT_EQ(Payload::writeProjectableTrailer(path(QStringLiteral("nowhere/x.scr"))),
              Payload::WriteError::OutputUnavailable);
}

TEST_F(PayloadWriterTest, NothingCanBeAppendedAfterTheIndex)
{
    const QString saver = saverWithStub("S");
    writeBytes(path(QStringLiteral("a.swf")), "a");
    Payload::PayloadWriter writer(saver, kBuildTime);
    ASSERT_EQ(writer.finish(), Payload::WriteError::None);
    const qint64 size = QFileInfo(saver).size();
    // After finish, the writer refuses further appends and a second finish, and the file size does
    // not change.
    EXPECT_EQ(writer.appendFile(path(QStringLiteral("a.swf"))), Payload::WriteError::AlreadyFinished);
    EXPECT_EQ(writer.finish(), Payload::WriteError::AlreadyFinished);
    EXPECT_EQ(QFileInfo(saver).size(), size);
}

// Sparse files give the sizes without the disk space. The stamp lines take
// 19 bytes, "big.bin" 9, a 10-digit size 12 and the length field 4: a file of
// 2^31 - 1 - 44 bytes fills the payload to the last allowed byte.
TEST_F(PayloadWriterTest, PayloadReachingTwoGibibytesIsRefusedBeforeWriting)
{
    const QString saver = saverWithStub("STUB");
    writeBytes(path(QStringLiteral("small.swf")), "small");
    QFile big(path(QStringLiteral("big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Since this fits with the 4-byte stub present, the cap covers only the payload after the
    // stub. Here the payload is 2147483603 data bytes + 40 index bytes + 4 length bytes.
    const qint64 largestFitting = Payload::kMaxPayloadBytes - 44;
    ASSERT_TRUE(big.resize(largestFitting));
    big.close();

    Payload::PayloadWriter writer(saver, kBuildTime);
    EXPECT_EQ(writer.checkFits({big.fileName()}), Payload::WriteError::None);

    // 2147483604 still has 10 digits, so the index overhead stays 44 and the payload is one byte
    // over the cap.
    ASSERT_TRUE(big.resize(largestFitting + 1));
    EXPECT_EQ(writer.checkFits({big.fileName()}), Payload::WriteError::TooLarge);
    // A batch is checked as a whole. small.swf comes first and fits, but it is not written either,
    // as the unchanged size of 4 and the two index lines show.
    EXPECT_EQ(writer.appendFiles({path(QStringLiteral("small.swf")), big.fileName()}),
              Payload::WriteError::TooLarge);
    EXPECT_EQ(writer.appendFile(big.fileName()), Payload::WriteError::TooLarge);
    EXPECT_EQ(QFileInfo(saver).size(), 4);
    EXPECT_EQ(writer.indexLines().size(), 2);
}

// --- Walk -----------------------------------------------------------------------

TEST(PayloadWalk, DocumentedOneEntrySaver)
{
    const QByteArray stub = noise(500, 4);
    // The stub is 500 bytes and the single entry's 1000 data bytes follow it.
    const QByteArray bytes = payloadBytes(stub, noise(1000, 5), {"1", "20070303140509", "config.dat", "1000"});
    const Payload::Walk walk = walkBytes(bytes);
    ASSERT_EQ(walk.status, WalkStatus::Entries);
    EXPECT_EQ(walk.indexLength, 41);
    EXPECT_EQ(walk.formatLine, QStringLiteral("1"));
    EXPECT_EQ(walk.buildStamp, QStringLiteral("20070303140509"));
    ASSERT_EQ(walk.entries.size(), 1u);
    EXPECT_EQ(walk.entries[0].name, QStringLiteral("config.dat"));
    // The entry starts where the stub ends.
    EXPECT_EQ(walk.entries[0].offset, 500);
    EXPECT_EQ(walk.entries[0].size, 1000);
}

TEST(PayloadWalk, EntriesComeLastFirstWithTheirPositions)
{
    // Data is "aaa" at offset 2, "bbbbb" at 5 and "cc" at 10. The walk starts from the last pair,
    // so "c" is found first.
    const QByteArray bytes = payloadBytes("XY", "aaabbbbbcc",
                                          {"1", "20200101000000", "a", "3", "b", "5", "c", "2"});
    const Payload::Walk walk = walkBytes(bytes);
    ASSERT_EQ(walk.status, WalkStatus::Entries);
    ASSERT_EQ(walk.entries.size(), 3u);
    const QStringList names = {walk.entries[0].name, walk.entries[1].name, walk.entries[2].name};
    EXPECT_EQ(names, QStringList({"c", "b", "a"}));
    for (const Payload::Entry &e : walk.entries)
        EXPECT_EQ(bytes.mid(e.offset, e.size), QByteArray(e.size, e.name.at(0).toLatin1())) << e.name.toStdString();
}

TEST(PayloadWalk, SameEntriesWhateverTheStubLength)
{
    const QList<QByteArray> lines = {"1", "20070303140509", "intro.swf", "7", "config.dat", "4"};
    // Offsets come from summing sizes back from the start of the index, so the stub length only
    // shifts them. Lengths 0 to 4096 include stubs shorter than the 4-byte length field.
    for (qsizetype stubLength : {0, 1, 3, 4096}) {
        const Payload::Walk walk = walkBytes(payloadBytes(noise(stubLength, 9), "SWFDATAcfg!", lines));
        ASSERT_EQ(walk.status, WalkStatus::Entries) << stubLength;
        ASSERT_EQ(walk.entries.size(), 2u);
        EXPECT_EQ(walk.entries[0].name, QStringLiteral("config.dat"));
        EXPECT_EQ(walk.entries[0].offset, stubLength + 7);
        EXPECT_EQ(walk.entries[1].name, QStringLiteral("intro.swf"));
        EXPECT_EQ(walk.entries[1].offset, stubLength);
    }
}

TEST(PayloadWalk, ReadsOnlyTheTrailer)
{
    QByteArray bytes = payloadBytes(noise(200000, 6), noise(300000, 7),
                                    {"1", "20070303140509", "movie.swf", "300000"});
    // The walk should read only the length field and the index text. Here that is 4 + 38 = 42
    // bytes out of more than 500000.
    const qint64 trailer = 4 + QByteArray("1\r\n20070303140509\r\nmovie.swf\r\n300000\r\n").size();
    CountingBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_EQ(Payload::walkPayload(buffer).status, WalkStatus::Entries);
    EXPECT_EQ(buffer.bytesRead, trailer);
}

// How the index text is cut into lines.
struct SplitCase {
    // Used both as the test name and, via PrintTo, as what gtest prints instead of the raw bytes.
    const char *label;
    QByteArray text;
    // Names in the order the walk yields them, last pair first.
    QStringList names; // in walk order
};

// gtest looks this overload up by argument-dependent lookup for SplitCase parameters.
void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.label; }

class PayloadWalkLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PayloadWalkLines, YieldsTheListedEntries)
{
    const SplitCase &c = GetParam();
    // The stub "STUB" and four 'd' data bytes come before each index text. In every case the sizes
    // add up to at most 4, so all entries fit before the index. The length field is the text size
    // plus its own 4 bytes.
    const QByteArray bytes = "STUB" + QByteArray(4, 'd') + c.text + le32(static_cast<qint32>(c.text.size() + 4));
    const Payload::Walk walk = walkBytes(bytes);
    ASSERT_EQ(walk.status, WalkStatus::Entries);
    QStringList names;
    for (const Payload::Entry &e : walk.entries)
        names << e.name;
    EXPECT_EQ(names, c.names);
}

// CR LF, LF alone and CR alone all end a line. A zero byte ends the index text, so "x" and "zz"
// after it are never read. The single byte 0xE9 in a name comes back as the character é, not as
// UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Splitting, PayloadWalkLines,
    ::testing::Values(
        SplitCase{"CrLf", "1\r\n20070303140509\r\na\r\n1\r\nb\r\n3\r\n", {"b", "a"}},
        SplitCase{"LfOnly", "1\n20070303140509\na\n1\nb\n3\n", {"b", "a"}},
        SplitCase{"CrOnly", "1\r20070303140509\ra\r1\rb\r3\r", {"b", "a"}},
        SplitCase{"NoFinalTerminator", "1\r\n20070303140509\r\na\r\n4", {"a"}},
        SplitCase{"ZeroByteEndsText", bytesOf("1\r\n20070303140509\r\na\r\n4\r\n\0x\r\nzz\r\n"), {"a"}},
        // Pairs are counted from the end: the first remaining line is left over.
        SplitCase{"OddLineIgnored", "1\r\n20070303140509\r\nstray\r\na\r\n4\r\n", {"a"}},
        SplitCase{"StampOnly", "1\r\n20070303140509\r\n", {}},
        SplitCase{"DuplicateNames", "1\r\n20070303140509\r\nintro.swf\r\n2\r\nintro.swf\r\n2\r\n",
                  {"intro.swf", "intro.swf"}},
        SplitCase{"AnsiName", "1\r\n20070303140509\r\ncaf\xe9.swf\r\n4\r\n", {QString::fromUtf8("caf\xc3\xa9.swf")}}),
    [](const auto &info) { return std::string(info.param.label); });

// Every row of the reader's outcome table.
struct OutcomeCase {
    const char *label;
    QByteArray bytes;
    // The status the walk must end with for these bytes.
    WalkStatus status;
};

void PrintTo(const OutcomeCase &c, std::ostream *os) { *os << c.label; }

class PayloadWalkOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(PayloadWalkOutcome, MatchesTheTable)
{
    const Payload::Walk walk = walkBytes(GetParam().bytes);
    EXPECT_EQ(walk.status, GetParam().status) << Payload::walkStatusText(walk.status).toStdString();
    // Statuses that are neither failures nor Entries, such as NoPayload and NoEntries, must carry
    // no entries at all.
    if (!Payload::isFailure(walk.status) && walk.status != WalkStatus::Entries) {
        EXPECT_TRUE(walk.entries.empty());
    }
}

// Appends a raw length field that need not match the body, so malformed trailers can be built.
QByteArray withLength(const QByteArray &body, qint32 length) { return body + le32(length); }

// 64 zero bytes read as length 0, which means no payload. "1\r\n" plus the field is 7 bytes, so
// length 8 is beyond the file. Length 3 cannot even cover the field itself. A 2-byte file cannot
// hold the field. Only the exact format line "1" yields entries, and format "1 " with a blank does
// not. Sizes must be plain non-negative decimals that fit 32 bits. In SizeBeforeStart, 6 bytes
// precede the index, so a size of 7 starts before the file.
INSTANTIATE_TEST_SUITE_P(
    Table, PayloadWalkOutcome,
    ::testing::Values(
        OutcomeCase{"BareStubEndsInZeros", QByteArray(64, '\0'), WalkStatus::NoPayload},
        OutcomeCase{"NegativeLength", withLength("STUB", -12), WalkStatus::NoPayload},
        OutcomeCase{"LengthBeyondFile", withLength("1\r\n", 8), WalkStatus::LengthBeyondFile},
        OutcomeCase{"LengthFarBeyondFile", withLength("STUB", 0x7FFFFFFF), WalkStatus::LengthBeyondFile},
        OutcomeCase{"LengthTooShortForItself", withLength("STUB", 3), WalkStatus::Unreadable},
        OutcomeCase{"FileShorterThanLength", bytesOf("\x01\x00"), WalkStatus::Unreadable},
        OutcomeCase{"EmptyIndexText", withLength("STUB", 4), WalkStatus::NoEntries},
        OutcomeCase{"Projectable", withLength("STUB0\r\n", 7), WalkStatus::NoEntries},
        OutcomeCase{"OtherFormat", payloadBytes("S", "", {"2", "20070303140509", "a", "0"}), WalkStatus::NoEntries},
        OutcomeCase{"FormatWithBlank", payloadBytes("S", "", {"1 ", "20070303140509"}), WalkStatus::NoEntries},
        OutcomeCase{"IndexIsWholeFile", payloadBytes("", "", {"1", "20070303140509"}), WalkStatus::Entries},
        OutcomeCase{"NoBuildStamp", payloadBytes("S", "", {"1"}), WalkStatus::MissingBuildStamp},
        OutcomeCase{"SizeNotANumber", payloadBytes("SSSS", "", {"1", "s", "a", "abc"}), WalkStatus::BadSize},
        OutcomeCase{"SizeEmpty", payloadBytes("SSSS", "", {"1", "s", "a", ""}), WalkStatus::BadSize},
        OutcomeCase{"SizeNegative", payloadBytes("SSSS", "", {"1", "s", "a", "-2"}), WalkStatus::BadSize},
        OutcomeCase{"SizeWithBlank", payloadBytes("SSSS", "", {"1", "s", "a", " 2"}), WalkStatus::BadSize},
        OutcomeCase{"SizeBeyond32Bits", payloadBytes("SSSS", "", {"1", "s", "a", "4294967300"}), WalkStatus::BadSize},
        OutcomeCase{"SizeBeforeStart", payloadBytes("SSSS", "dd", {"1", "s", "a", "7"}), WalkStatus::SizeBeforeStart},
        OutcomeCase{"SizesTogetherBeforeStart", payloadBytes("SS", "dddd", {"1", "s", "a", "3", "b", "4"}),
                    WalkStatus::SizeBeforeStart},
        OutcomeCase{"SizeReachingExactlyTheStart", payloadBytes("", "dddd", {"1", "s", "a", "4"}),
                    WalkStatus::Entries}),
    [](const auto &info) { return std::string(info.param.label); });

// The index is capped at 1 MiB of text and 4096 entries; a real saver needs
// a few dozen. Before, a 64 MiB index of millions of entries was walked.
QList<QByteArray> emptyEntries(int count)
{
    // Every pair is name "a" with size "0", so the index grows while no data bytes are needed.
    QList<QByteArray> lines{"1", "20070303140509"};
    for (int i = 0; i < count; ++i)
        lines << "a" << "0";
    return lines;
}

// 4096 pairs of 6 bytes plus the 19-byte stamp lines make 24595 bytes, well under the text cap.
// 200000 pairs make 1200019 bytes, over 1048576, and that reports IndexTooLarge even though the
// entry cap is also exceeded.
INSTANTIATE_TEST_SUITE_P(
    IndexCaps, PayloadWalkOutcome,
    ::testing::Values(
        OutcomeCase{"AtTheEntryCap", payloadBytes("S", "", emptyEntries(Payload::kMaxEntries)), WalkStatus::Entries},
        OutcomeCase{"OneEntryOverTheCap", payloadBytes("S", "", emptyEntries(Payload::kMaxEntries + 1)),
                    WalkStatus::TooManyEntries},
        OutcomeCase{"TwoHundredThousandEntries", payloadBytes("S", "", emptyEntries(200000)), WalkStatus::IndexTooLarge},
        OutcomeCase{"OneNameOverOneMiB",
                    payloadBytes("S", "", {"1", "20070303140509", QByteArray(1 << 20, 'n'), "0"}),
                    WalkStatus::IndexTooLarge}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(PayloadWalk, FailureKeepsTheEntriesWalkedBeforeIt)
{
    // The last pair is walked first; the bad size of "a" stops the walk after "b".
    const Payload::Walk walk = walkBytes(payloadBytes("S", "dd", {"1", "s", "a", "x", "b", "2"}));
    // The walk stops at the first bad size but keeps the entries taken before it.
    EXPECT_EQ(walk.status, WalkStatus::BadSize);
    ASSERT_EQ(walk.entries.size(), 1u);
    EXPECT_EQ(walk.entries[0].name, QStringLiteral("b"));
}

TEST(PayloadWalk, MissingFileCannotBeOpened)
{
    // The path does not exist, so the walk fails before reading anything.
    EXPECT_EQ(Payload::walkPayloadFile(QStringLiteral("/nonexistent/saver.scr")).status, WalkStatus::CannotOpen);
    EXPECT_TRUE(Payload::isFailure(WalkStatus::CannotOpen));
    // Only failure statuses count for isFailure; NoEntries is a normal outcome.
    EXPECT_FALSE(Payload::isFailure(WalkStatus::NoEntries));
}

// --- Extraction -----------------------------------------------------------------

class PayloadExtractTest : public ScratchTest {
protected:
    // Walks and extracts through the same open QFile. The file is closed when it goes out of
    // scope, after extractEntries has returned.
    Payload::ExtractResult extract(const QByteArray &bytes, const QString &dest)
    {
        const QString saver = path(QStringLiteral("saver.scr"));
        writeBytes(saver, bytes);
        QFile file(saver);
        file.open(QIODevice::ReadOnly);
        const Payload::Walk walk = Payload::walkPayload(file);
        EXPECT_EQ(walk.status, WalkStatus::Entries);
        return Payload::extractEntries(file, walk, dest);
    }
};

TEST_F(PayloadExtractTest, WritesEveryEntryReplacingOlderFiles)
{
    const QString dest = makeFolder(QStringLiteral("work"));
    // The older file is longer than the new entry. Reading back exactly "cfg" shows the file was
    // truncated, not overwritten in place.
    writeBytes(dest + QStringLiteral("/config.dat"), "an older and longer config");
    const auto result = extract(payloadBytes("STUB", "SWF!cfg", {"1", "s", "intro.swf", "4", "config.dat", "3"}),
                                dest + u'/');
    EXPECT_EQ(result.status, Payload::ExtractStatus::Done);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(readBytes(dest + QStringLiteral("/intro.swf")), "SWF!");
    EXPECT_EQ(readBytes(dest + QStringLiteral("/config.dat")), "cfg");
}

TEST_F(PayloadExtractTest, OfTwoEntriesOfOneNameTheFirstListedRemains)
{
    const QString dest = makeFolder(QStringLiteral("work"));
    // Extraction follows walk order, last listed first. The second "intro.swf" is written first,
    // and the first-listed one then replaces it.
    extract(payloadBytes("S", "firstsecond", {"1", "s", "intro.swf", "5", "intro.swf", "6"}), dest);
    EXPECT_EQ(readBytes(dest + QStringLiteral("/intro.swf")), "first");
}

TEST_F(PayloadExtractTest, ZeroSizeEntryBecomesAnEmptyFile)
{
    const QString dest = makeFolder(QStringLiteral("work"));
    const auto result = extract(payloadBytes("S", "c", {"1", "s", "empty.txt", "0", "config.dat", "1"}), dest);
    // written also counts zero-size entries.
    EXPECT_EQ(result.written, 2);
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/empty.txt")).isFile());
    EXPECT_EQ(QFileInfo(dest + QStringLiteral("/empty.txt")).size(), 0);
}

// Index names are outside input: they may only ever name a file directly in
// the destination folder.
TEST_F(PayloadExtractTest, NamesCannotLeaveTheDestinationFolder)
{
    const QString dest = makeFolder(QStringLiteral("work/inner"));
    const auto result = extract(payloadBytes("S", "AABBCCDDE",
                                             {"1", "s", "../../escape.txt", "2", "..\\up.txt", "2",
                                              "..", "2", "sub/", "2", "config.dat", "1"}),
                                dest);
    EXPECT_EQ(result.status, Payload::ExtractStatus::Done);
    EXPECT_EQ(result.written, 3);
    // Skipped names are listed in walk order.
    EXPECT_EQ(result.skippedNames, QStringList({"sub/", ".."}));
    EXPECT_EQ(readBytes(dest + QStringLiteral("/escape.txt")), "AA");
    EXPECT_EQ(readBytes(dest + QStringLiteral("/up.txt")), "BB");
    EXPECT_EQ(readBytes(dest + QStringLiteral("/config.dat")), "E");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("escape.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("work/escape.txt"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("work/up.txt"))));
    // Nothing was written one level up, in work.
    EXPECT_EQ(QDir(path(QStringLiteral("work"))).entryList(QDir::Files).size(), 0);
}

TEST_F(PayloadExtractTest, MissingFolderStopsAtTheFirstEntry)
{
    const auto result = extract(payloadBytes("S", "ab", {"1", "s", "a", "1", "config.dat", "1"}),
                                path(QStringLiteral("absent")));
    // config.dat is first in walk order. Its write fails, and extraction stops without trying "a".
    EXPECT_EQ(result.status, Payload::ExtractStatus::WriteFailed);
    EXPECT_EQ(result.failedName, QStringLiteral("config.dat"));
    EXPECT_EQ(result.written, 0);
}

TEST_F(PayloadExtractTest, UnreadableEntryStopsAndKeepsEarlierFiles)
{
    const QString dest = makeFolder(QStringLiteral("work"));
    QByteArray bytes = payloadBytes("S", "ab", {"1", "s", "a", "1", "config.dat", "1"});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Payload::Walk walk = Payload::walkPayload(buffer);
    ASSERT_EQ(walk.entries.size(), 2u);
    // Entry 1 in walk order is "a". Its offset now points past the end, so reading it fails after
    // config.dat has been written.
    walk.entries[1].offset = bytes.size() + 10; // as if the file had shrunk meanwhile

    const auto result = Payload::extractEntries(buffer, walk, dest);
    EXPECT_EQ(result.status, Payload::ExtractStatus::ReadFailed);
    EXPECT_EQ(result.failedName, QStringLiteral("a"));
    EXPECT_EQ(readBytes(dest + QStringLiteral("/config.dat")), "b");
    // A failed read leaves no partial file for that entry.
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/a")));
}

// --- Round trip -----------------------------------------------------------------

TEST_F(PayloadWriterTest, WrittenPayloadWalksAndUnpacksToTheSameFiles)
{
    // The saver starts with a 12345-byte stub, so the last entry in walk order, intro.swf (listed
    // first), must start at 12345.
    const QString src = makeFolder(QStringLiteral("src"));
    const QString dest = makeFolder(QStringLiteral("dest"));
    // One file larger than the copy buffer, so streaming crosses chunk edges.
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("intro.swf"), noise(2'500'000, 11)},
        {QStringLiteral("music.mp3"), noise(1, 12)},
        {QStringLiteral("empty.txt"), {}},
        {QStringLiteral("config.dat"), noise(777, 13)},
    };
    QStringList paths;
    for (const auto &[name, bytes] : files) {
        writeBytes(src + u'/' + name, bytes);
        paths << src + u'/' + name;
    }
    const QString saver = saverWithStub(noise(12345, 14));
    Payload::PayloadWriter writer(saver, kBuildTime);
    ASSERT_EQ(writer.appendFiles(paths), Payload::WriteError::None);
    ASSERT_EQ(writer.finish(), Payload::WriteError::None);

    QFile file(saver);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Payload::Walk walk = Payload::walkPayload(file);
    ASSERT_EQ(walk.status, WalkStatus::Entries);
    EXPECT_EQ(walk.buildStamp, QStringLiteral("20070303140509"));
    ASSERT_EQ(walk.entries.size(), files.size());
    // The first walk entry is the last listed. Its data ends exactly where the index and length
    // field begin, and those two run to the end of the file.
    EXPECT_EQ(walk.entries.front().offset + walk.entries.front().size + walk.indexLength, file.size());
    EXPECT_EQ(walk.entries.back().offset, 12345);

    // The walk read only the trailer, and extraction then reads each entry's bytes from the same
    // open file.
    const auto result = Payload::extractEntries(file, walk, dest);
    ASSERT_EQ(result.status, Payload::ExtractStatus::Done);
    for (const auto &[name, bytes] : files)
        EXPECT_EQ(readBytes(dest + u'/' + name), bytes) << name.toStdString();
}

} // namespace
