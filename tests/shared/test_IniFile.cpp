// The INI engine and the INI functions of Share: the Windows profile reading
// rules, where writes put their lines, what they leave alone, and the file
// encoding.
#include "IniFile.h"
#include "ProcessLimits.h"
#include "Share.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using ini::IniFile;

namespace {

// Parses text held in memory only; no file is read or written.
IniFile parse(const char *text)
{
    return IniFile::fromBytes(QByteArray(text));
}

// Each test gets a fresh temporary folder, and file() builds a path inside it.
class TempDirTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

} // namespace

// --- Reading -----------------------------------------------------------------------

struct ReadCase
{
    const char *text;
    const char *section;
    const char *key;
    // nullopt means the key must not be found at all, which is a different result from an empty
    // value.
    std::optional<QString> expected;
};

// Googletest prints a failing parameter through this overload, e.g. [S] k in "…".
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << '[' << c.section << "] " << c.key << " in \"" << c.text << '"';
}

class IniReadTest : public ::testing::TestWithParam<ReadCase>
{
};

// find tells an absent key (nullopt) apart from a present, empty one (""). That difference is the
// whole point of several cases below.
TEST_P(IniReadTest, FollowsTheProfileRules)
{
    const ReadCase &c = GetParam();
    EXPECT_EQ(parse(c.text).find(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
              c.expected)
        << c.text;
}

// Blanks are trimmed first and then at most one matching pair of quotes is removed. So `  " inner
// kept "  ` keeps its inner blanks, `""two""` keeps one pair, and unmatched or mixed quotes stay
// as written. Only the first '=' splits a line. Names match case-insensitively character by
// character, so ß never matches SS. Only the first of twin sections is searched. Lines before any
// section, comments, lines without '=' and empty sections give no key. LF-only endings and a
// missing final line end are accepted.
INSTANTIATE_TEST_SUITE_P(
    Values, IniReadTest,
    ::testing::Values(
        // blanks and one pair of enclosing quotes
        ReadCase{"[S]\r\nk=  spaced \t\r\n", "S", "k", QString("spaced")},
        ReadCase{"[S]\r\nk=\"quoted\"\r\n", "S", "k", QString("quoted")},
        ReadCase{"[S]\r\nk='single'\r\n", "S", "k", QString("single")},
        ReadCase{"[S]\r\nk=  \" inner kept \"  \r\n", "S", "k", QString(" inner kept ")},
        ReadCase{"[S]\r\nk=\"\"two\"\"\r\n", "S", "k", QString("\"two\"")},
        ReadCase{"[S]\r\nk=\"a\"b\"\r\n", "S", "k", QString("a\"b")},
        ReadCase{"[S]\r\nk=\"open\r\n", "S", "k", QString("\"open")},
        ReadCase{"[S]\r\nk=\"mixed'\r\n", "S", "k", QString("\"mixed'")},
        ReadCase{"[S]\r\nk=\"\r\n", "S", "k", QString("\"")},
        ReadCase{"[S]\r\nk=\"\"\r\n", "S", "k", QString("")},
        ReadCase{"[S]\r\nk=a=b;c\r\n", "S", "k", QString("a=b;c")},
        ReadCase{"[S]\r\nk=\r\n", "S", "k", QString("")},
        ReadCase{"[S]\r\n  k  =v\r\n", "S", "k", QString("v")},
        // case-insensitive names, first occurrence wins
        ReadCase{"[General]\r\nTitle=x\r\n", "gEnErAl", "TITLE", QString("x")},
        ReadCase{"[S]\r\nk=first\r\nK=second\r\n", "S", "k", QString("first")},
        ReadCase{"[S]\r\na=1\r\n[s]\r\na=2\r\nb=3\r\n", "S", "a", QString("1")},
        ReadCase{"[S]\r\na=1\r\n[s]\r\nb=3\r\n", "S", "b", std::nullopt},
        ReadCase{"[ Spaced ]\r\nk=1\r\n", "Spaced", "k", QString("1")},
        ReadCase{"[Größe]\r\nk=1\r\n", "GRÖSSE", "k", std::nullopt},
        ReadCase{"[Größe]\r\nk=1\r\n", "GRÖßE", "k", QString("1")},
        // lines that are no keys
        ReadCase{"Title=before\r\n[S]\r\n", "S", "Title", std::nullopt},
        ReadCase{"[S]\r\n;k=commented\r\nk=real\r\n", "S", "k", QString("real")},
        ReadCase{"[S]\r\n  ; k=commented\r\n", "S", " ; k", std::nullopt},
        ReadCase{"[S]\r\njust text\r\n", "S", "just text", std::nullopt},
        ReadCase{"[S]\r\n[T]\r\nk=1\r\n", "S", "k", std::nullopt},
        ReadCase{"", "S", "k", std::nullopt},
        // line ends: LF only, no final line end, CR of CR LF not in the value
        ReadCase{"[S]\nk=lf\nj=2\n", "S", "k", QString("lf")},
        ReadCase{"[S]\r\nk=last", "S", "k", QString("last")},
        ReadCase{"[S]\r\nk=\"q\"\r\n", "S", "k", QString("q")}));

// The default applies only when the section or the key is absent. A key present with an empty
// value returns "", not the default.
TEST(IniFile, ValueTakesTheCallersDefaultOnlyWhenTheKeyIsMissing)
{
    const IniFile f = parse("[S]\r\nempty=\r\n");
    EXPECT_EQ(f.value("S", "empty", "dflt"), "");
    EXPECT_EQ(f.value("S", "missing", "dflt"), "dflt");
    EXPECT_EQ(f.value("Nope", "empty", "dflt"), "dflt");
    EXPECT_TRUE(f.hasSection("s"));
    EXPECT_FALSE(f.hasSection("Nope"));
    EXPECT_TRUE(f.hasKey("S", "EMPTY"));
}

// Twin sections [B] and [b] are listed once, in the first spelling. The key list comes from the
// first twin only, with z and Z counted once, so q is absent. A commented header line gives no
// section.
TEST(IniFile, ListsSectionsAndKeysOnceInFileOrder)
{
    const IniFile f = parse("; header=x\r\n[B]\r\nz=1\r\na=2\r\nZ=3\r\n[A]\r\n[b]\r\nq=1\r\n");
    EXPECT_EQ(f.sectionNames(), QStringList({"B", "A"}));
    EXPECT_EQ(f.keyNames("b"), QStringList({"z", "a"}));
    EXPECT_TRUE(f.keyNames("A").isEmpty());
}

// --- Value types -------------------------------------------------------------------

struct IntCase
{
    const char *text;
    std::optional<int> expected;
};

void PrintTo(const IntCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class IniIntTest : public ::testing::TestWithParam<IntCase>
{
};

// parseInt takes decimal with an optional minus, or hex after 0x or 0X. Leading zeros stay decimal
// (007 is 7). Hex is read as 32 bits and wraps, so 0xFFFFFFFF gives -1. Decimal outside the int
// range, hex wider than 32 bits, blanks, a $ prefix, fractions and trailing text all give nullopt.
TEST_P(IniIntTest, ReadsDecimalAndHexOnly)
{
    EXPECT_EQ(ini::parseInt(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Values, IniIntTest,
    ::testing::Values(IntCase{"12", 12}, IntCase{"-5", -5}, IntCase{"007", 7},
                      IntCase{"0x1F", 31}, IntCase{"0X1f", 31}, IntCase{"0x0", 0},
                      IntCase{"0xFFFFFFFF", -1}, IntCase{"0x7FFFFFFF", 2147483647},
                      IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", INT_MIN},
                      IntCase{"2147483648", std::nullopt}, IntCase{"0x100000000", std::nullopt},
                      IntCase{"99999999999999999999", std::nullopt}, IntCase{"", std::nullopt},
                      IntCase{"-", std::nullopt}, IntCase{"0x", std::nullopt},
                      IntCase{"0xG1", std::nullopt}, IntCase{"12abc", std::nullopt},
                      IntCase{"1 2", std::nullopt}, IntCase{"$1F", std::nullopt},
                      IntCase{"yes", std::nullopt}, IntCase{"1.5", std::nullopt}));

// A boolean is read as an integer: any non-zero value, -1 included, is true, and 0 or 0x0 is
// false. "yes", an empty value and a missing key give the caller's default. " 1 " reads as 1
// because value blanks are trimmed.
TEST(IniFile, BooleansAreIntegersAndUnreadableTextGivesTheDefault)
{
    const IniFile f = parse("[S]\r\nyes=yes\r\ntwo=2\r\nzero=0\r\none= 1 \r\nhex=0x0\r\n"
                            "neg=-1\r\nempty=\r\n");
    for (const bool dflt : {false, true}) {
        SCOPED_TRACE(dflt);
        EXPECT_EQ(f.boolValue("S", "yes", dflt), dflt);
        EXPECT_EQ(f.boolValue("S", "empty", dflt), dflt);
        EXPECT_EQ(f.boolValue("S", "missing", dflt), dflt);
        EXPECT_TRUE(f.boolValue("S", "two", dflt));
        EXPECT_TRUE(f.boolValue("S", "one", dflt));
        EXPECT_TRUE(f.boolValue("S", "neg", dflt));
        EXPECT_FALSE(f.boolValue("S", "zero", dflt));
        EXPECT_FALSE(f.boolValue("S", "hex", dflt));
    }
    EXPECT_EQ(f.intValue("S", "yes", 42), 42);
    EXPECT_EQ(f.intValue("S", "one", 42), 1);
}

// Only entries followed by ';' count: "3;7;12" gives 3 and 7 and drops 12, and ";" gives one empty
// entry. joinList puts ';' after every entry, so splitting what it produced gives the entries
// back.
TEST(IniFile, ListsKeepOnlyEntriesThatASemicolonEnds)
{
    EXPECT_EQ(ini::splitList("3;7;12"), QStringList({"3", "7"}));
    EXPECT_EQ(ini::splitList("a;;b;"), QStringList({"a", "", "b"}));
    EXPECT_EQ(ini::splitList(";"), QStringList({""}));
    EXPECT_TRUE(ini::splitList("").isEmpty());
    EXPECT_TRUE(ini::splitList("no separator").isEmpty());
    EXPECT_EQ(ini::joinList({"3", "7"}), "3;7;");
    EXPECT_EQ(ini::joinList({}), "");

    // "I_Effects": non-numbers are skipped, text after the last ";" ignored.
    EXPECT_EQ(ini::splitIntList("3;x;7;12"), QList<int>({3, 7}));
    EXPECT_EQ(ini::joinIntList({0, 5, 149}), "0;5;149;");

    // A list is stored as its joined text, and entries with blanks inside survive the round trip.
    IniFile f;
    f.setIntList("Options", "I_Effects", {3, 7});
    f.setList("Options", "I_ImgMask", {"mask 1", "m2"});
    EXPECT_EQ(f.value("Options", "I_Effects"), "3;7;");
    EXPECT_EQ(f.intListValue("Options", "I_Effects"), QList<int>({3, 7}));
    EXPECT_EQ(f.listValue("Options", "I_ImgMask"), QStringList({"mask 1", "m2"}));
}

// --- Writing -----------------------------------------------------------------------

struct WriteCase
{
    const char *name;
    const char *before;
    const char *section;
    const char *key;
    const char *value;
    // after is the whole serialized file, compared byte for byte.
    const char *after;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniWriteTest : public ::testing::TestWithParam<WriteCase>
{
};

// Every case changes the file, so isModified must be true after the write.
TEST_P(IniWriteTest, PutsTheLineWhereWindowsPutsIt)
{
    const WriteCase &c = GetParam();
    IniFile f = parse(c.before);
    f.setValue(c.section, c.key, QString::fromUtf8(c.value));
    EXPECT_EQ(f.toBytes(), QByteArray(c.after));
    EXPECT_TRUE(f.isModified());
}

// A replaced key keeps the file's spelling but loses its padding, and only the first occurrence in
// the first twin section changes. A new key goes after the last non-blank line of its section,
// before any blank lines. A new section is appended at the very end. Output is always CR LF.
// Values are written unquoted and untrimmed. Each CR or LF inside a value becomes a blank, so
// "a\r\n[IsEdit]…" stays on one line. Lines the write does not touch keep their exact bytes.
INSTANTIATE_TEST_SUITE_P(
    Placement, IniWriteTest,
    ::testing::Values(
        WriteCase{"ReplacedInPlace", "[S]\r\na=1\r\nb=2\r\n", "S", "a", "9",
                  "[S]\r\na=9\r\nb=2\r\n"},
        WriteCase{"ReplaceKeepsTheFilesSpelling", "[General]\r\n  Title = old \r\nx=1\r\n",
                  "GENERAL", "title", "new", "[General]\r\nTitle=new\r\nx=1\r\n"},
        WriteCase{"ReplaceOnlyTheFirstOccurrence", "[S]\r\na=1\r\na=2\r\n[s]\r\na=3\r\n", "s",
                  "A", "9", "[S]\r\na=9\r\na=2\r\n[s]\r\na=3\r\n"},
        WriteCase{"NewKeyBeforeTheBlankLinesOfItsSection",
                  "[A]\r\na=1\r\n; note\r\n\r\n\r\n[B]\r\nb=1\r\n", "a", "c", "3",
                  "[A]\r\na=1\r\n; note\r\nc=3\r\n\r\n\r\n[B]\r\nb=1\r\n"},
        WriteCase{"NewKeyInTheLastSectionBeforeTrailingBlanks", "[A]\r\na=1\r\n\r\n", "A", "b",
                  "2", "[A]\r\na=1\r\nb=2\r\n\r\n"},
        WriteCase{"NewKeyInAnEmptySection", "[A]\r\n\r\n[B]\r\n", "A", "k", "v",
                  "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        WriteCase{"NewKeyGoesIntoTheFirstOfTwinSections", "[A]\r\na=1\r\n[a]\r\nb=2\r\n", "A",
                  "b", "9", "[A]\r\na=1\r\nb=9\r\n[a]\r\nb=2\r\n"},
        WriteCase{"NewSectionAtTheEnd", "; head\r\n\r\n\r\n", "General", "Icon", "Default",
                  "; head\r\n\r\n\r\n[General]\r\nIcon=Default\r\n"},
        WriteCase{"NewSectionInAnEmptyFile", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        WriteCase{"LastLineWithoutLineEnd", "[S]\r\na=1", "S", "b", "2",
                  "[S]\r\na=1\r\nb=2\r\n"},
        WriteCase{"LineFeedFileComesBackAsCrLf", "[S]\nx=1\n", "S", "x", "2",
                  "[S]\r\nx=2\r\n"},
        WriteCase{"ValueWrittenAsGiven", "[S]\r\n", "S", "k", " \"padded\" ",
                  "[S]\r\nk= \"padded\" \r\n"},
        WriteCase{"LineBreaksInAValueBecomeBlanks", "[S]\r\n", "S", "k",
                  "a\r\n[IsEdit]\nFlag=1", "[S]\r\nk=a  [IsEdit] Flag=1\r\n"},
        WriteCase{"UntouchedLinesKeptAsTheyWere",
                  "; header = x\r\n[S]\r\n  odd  =  spaced  \r\n;c\r\nunknown=é\r\nplain\r\n"
                  "k=1\r\n",
                  "S", "k", "2",
                  "; header = x\r\n[S]\r\n  odd  =  spaced  \r\n;c\r\nunknown=é\r\nplain\r\n"
                  "k=2\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Names match case-insensitively, so writing an equal value leaves the file unmodified and a later
// save can be skipped.
TEST(IniFile, SettingTheSameValueChangesNothing)
{
    IniFile f = parse("[S]\r\nk=v\r\n");
    f.setValue("s", "K", "v");
    EXPECT_FALSE(f.isModified());
    f.setValue("S", "k", "w");
    EXPECT_TRUE(f.isModified());
}

// Sections appear in the order they were first written. Item1, written after Options exists, still
// joins the end of Media. setBool writes 1. removeKey reports true once and false when the key is
// already gone.
TEST(IniFile, WritesReadBackAndKeepTheirOrder)
{
    IniFile f;
    f.setInt("Media", "Number", 2);
    f.setValue("Media", "Item0", "/m/a.swf");
    f.setBool("Options", "G_CheckCaption", true);
    f.setValue("Media", "Item1", "/m/b.swf");
    f.setInt("Options", "Neg", -3);
    EXPECT_EQ(f.toBytes(), QByteArray("[Media]\r\nNumber=2\r\nItem0=/m/a.swf\r\nItem1=/m/b.swf\r\n"
                                      "[Options]\r\nG_CheckCaption=1\r\nNeg=-3\r\n"));
    EXPECT_EQ(f.intValue("Options", "Neg", 0), -3);
    EXPECT_TRUE(f.removeKey("media", "ITEM0"));
    EXPECT_FALSE(f.removeKey("media", "ITEM0"));
    EXPECT_FALSE(f.hasKey("Media", "Item0"));
}

// erased is both the expected return value and the expected isModified state.
struct EraseCase
{
    const char *name;
    const char *before;
    const char *section;
    bool erased;
    const char *after;
};

void PrintTo(const EraseCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniEraseTest : public ::testing::TestWithParam<EraseCase>
{
};

// The whole section goes, including its comments and its blank lines up to the next header. The
// blank line before it belongs to the section above and stays. Header lines before the first
// section remain.
TEST_P(IniEraseTest, RemovesTheWholeSection)
{
    const EraseCase &c = GetParam();
    IniFile f = parse(c.before);
    EXPECT_EQ(f.eraseSection(c.section), c.erased);
    EXPECT_EQ(f.isModified(), c.erased);
    EXPECT_EQ(f.toBytes(), QByteArray(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, IniEraseTest,
    ::testing::Values(
        EraseCase{"Middle", "[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n;c\r\n\r\n[C]\r\nc=1\r\n", "b",
                  true, "[A]\r\na=1\r\n\r\n[C]\r\nc=1\r\n"},
        EraseCase{"FirstKeepsTheHeader", "; head\r\n\r\n[A]\r\na=1\r\n[B]\r\n", "A", true,
                  "; head\r\n\r\n[B]\r\n"},
        EraseCase{"Last", "[A]\r\na=1\r\n[B]\r\nb=1\r\n", "B", true, "[A]\r\na=1\r\n"},
        EraseCase{"EveryTwin", "[P]\r\nx=1\r\n[Q]\r\nq=1\r\n[p]\r\ny=2\r\n", "P", true,
                  "[Q]\r\nq=1\r\n"},
        EraseCase{"Absent", "[A]\r\na=1\r\n", "B", false, "[A]\r\na=1\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// After an erase, writing the same section again appends it at the end instead of restoring its
// old place.
TEST(IniFile, ErasedSectionWrittenAgainMovesToTheEnd)
{
    IniFile f = parse("[General]\r\nx=1\r\n[PictureText]\r\nCount=1\r\n[Install]\r\ny=1\r\n");
    f.eraseSection("PictureText");
    f.setInt("PictureText", "Count", 2);
    EXPECT_EQ(f.sectionNames(), QStringList({"General", "Install", "PictureText"}));
    EXPECT_EQ(f.intValue("PictureText", "Count", 0), 2);
}

// --- Encoding ------------------------------------------------------------------------

TEST(IniFile, ReadsUtf8AndFallsBackToWindows1252)
{
    // Valid UTF-8 sets the flag, and a BOM is stripped. Otherwise the whole text is read as
    // Windows-1252, where 0x81 has no character of its own and maps to U+0081.
    bool utf8 = false;
    EXPECT_EQ(ini::decodeText("caf\xC3\xA9", &utf8), QString::fromUtf8("café"));
    EXPECT_TRUE(utf8);
    EXPECT_EQ(ini::decodeText("\xEF\xBB\xBF[S]", &utf8), "[S]");
    EXPECT_TRUE(utf8);
    // 0xE9 alone is no UTF-8; 0x80 and 0x9F are the euro sign and Y diaeresis in 1252.
    EXPECT_EQ(ini::decodeText("caf\xE9 \x80 \x9F \x81", &utf8),
              QString::fromUtf8("café € Ÿ \u0081"));
    EXPECT_FALSE(utf8);
}

TEST(IniFile, SavesWindows1252FilesAsUtf8WithoutBom)
{
    // Text read as 1252 is saved back as UTF-8, and any BOM is dropped on save.
    IniFile f = IniFile::fromBytes("[S]\r\nk=caf\xE9\r\n");
    EXPECT_EQ(f.value("S", "k"), QString::fromUtf8("café"));
    f.setValue("S", "n", QString::fromUtf8("€"));
    EXPECT_EQ(f.toBytes(), QByteArray("[S]\r\nk=caf\xC3\xA9\r\nn=\xE2\x82\xAC\r\n"));

    IniFile bom = IniFile::fromBytes("\xEF\xBB\xBF[S]\r\nk=1\r\n");
    EXPECT_EQ(bom.value("S", "k"), "1");
    EXPECT_EQ(bom.toBytes(), QByteArray("[S]\r\nk=1\r\n"));
}

// --- Files and the Share functions ---------------------------------------------------

class IniFileOnDisk : public TempDirTest
{
};

// load returns false for a file that does not exist. A successful save clears isModified.
TEST_F(IniFileOnDisk, LoadAndSaveRoundTrip)
{
    const QString path = file("p.ini");
    IniFile f;
    EXPECT_FALSE(f.load(path));
    f.setValue("S", "k", "v");
    ASSERT_TRUE(f.save(path));
    EXPECT_FALSE(f.isModified());
    EXPECT_EQ(readBytes(path), QByteArray("[S]\r\nk=v\r\n"));

    IniFile g;
    EXPECT_TRUE(g.load(path));
    EXPECT_EQ(g.value("S", "k"), "v");

    // A failed save neither creates the file nor forgets the change.
    const QString nowhere = file("no/such/folder/p.ini");
    g.setValue("S", "k", "w");
    EXPECT_FALSE(g.save(nowhere));
    EXPECT_TRUE(g.isModified());
    EXPECT_FALSE(QFile::exists(nowhere));
    // The listing shows that the failed save left no stray file in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"p.ini"}));
}

// Reading a file that does not exist gives "" and creates nothing. The later write to
// "media"/"number" replaces Number=1 in place and keeps the file's spelling.
TEST_F(IniFileOnDisk, ShareWritesCreateFileAndSectionAndReadBack)
{
    const QString path = file("new.ini");
    EXPECT_EQ(Share::ReadIniString("S", "k", path), "");
    EXPECT_FALSE(QFile::exists(path));

    Share::WriteIniString("Media", "Number", "1", path);
    Share::WriteIniString("Media", "Item0", "/a b/c.swf", path);
    Share::WriteIniString("Preview", "RadioCheck", "2", path);
    Share::WriteIniString("media", "number", "2", path);
    EXPECT_EQ(readBytes(path), QByteArray("[Media]\r\nNumber=2\r\nItem0=/a b/c.swf\r\n"
                                          "[Preview]\r\nRadioCheck=2\r\n"));
    EXPECT_EQ(Share::ReadIniString("MEDIA", "item0", path), "/a b/c.swf");
    EXPECT_EQ(Share::ReadIniString("Media", "Item1", path), "");
}

// Neither writing an equal value nor erasing an absent section rewrites the file, and erasing a
// section of a missing file does not create it.
TEST_F(IniFileOnDisk, ShareLeavesTheFileAloneWhenNothingChanges)
{
    // An LF file proves it: any rewrite would turn its line ends into CR LF.
    const QString path = file("lf.ini");
    const QByteArray original = "; keep\n[A]\na=1\n[B]\nb=2\n";
    writeBytes(path, original);

    Share::WriteIniString("A", "a", "1", path);
    Share::EraseIniSection("Absent", path);
    EXPECT_EQ(readBytes(path), original);

    Share::EraseIniSection("a", path);
    EXPECT_EQ(readBytes(path), QByteArray("; keep\r\n[B]\r\nb=2\r\n"));

    Share::EraseIniSection("A", file("missing.ini"));
    EXPECT_FALSE(QFile::exists(file("missing.ini")));
}

// GLIMMORA_HOME selects the folder that holds config.ini. The test sets it to the temporary folder
// and restores the earlier state afterwards.
TEST_F(IniFileOnDisk, ConfigLivesInTheProgramFolder)
{
    const QByteArray saved = qgetenv("GLIMMORA_HOME");
    const bool had = qEnvironmentVariableIsSet("GLIMMORA_HOME");
    qputenv("GLIMMORA_HOME", QFile::encodeName(m_dir.path()));

    Share::WriteConfig("Finished", "Number", "1");
    Share::WriteConfig("Finished", "Item0", "/p/Rain.qvp");
    const QString config = file("config.ini");
    EXPECT_EQ(readBytes(config), QByteArray("[Finished]\r\nNumber=1\r\nItem0=/p/Rain.qvp\r\n"));
    EXPECT_EQ(Share::ReadConfig("finished", "ITEM0"), "/p/Rain.qvp");
    EXPECT_EQ(Share::ReadConfig("Control", "KrPanel"), "");

    if (had)
        qputenv("GLIMMORA_HOME", saved);
    else
        qunsetenv("GLIMMORA_HOME");
}

// A full disk (a file size limit here) while a document is written: the
// write fails and the earlier file stays whole. A buffered write met the
// short write only when it was flushed, took it for success and put a cut-off
// file in place of the project.
TEST(IniFile, WriteOnAFullDiskFailsAndKeepsTheEarlierFile)
{
    // A 64-byte file size limit, active only inside the block, makes the 4000-byte write fail. The
    // listing includes hidden files, so it also shows that no temporary file was left behind.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Rain.qvp");
    const QByteArray earlier = "[General]\r\nTitle=earlier\r\n";
    ASSERT_TRUE(ini::writeFileAtomic(path, earlier));
    const QByteArray longer = "[General]\r\nTitle=" + QByteArray(4000, 'x') + "\r\n";
    {
        const FileSizeLimit full(64);
        EXPECT_FALSE(ini::writeFileAtomic(path, longer));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Rain.qvp"});
}
