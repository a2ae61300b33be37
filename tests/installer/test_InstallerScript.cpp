// Reading installer scripts as the maker writes them, and refusing damaged or
// oversized ones with a reason that names the line; the manifest and names
// derived from a description.
#include "InstallerArchive.h"
#include "ScriptReader.h"
#include "MakerScript.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace installer;

// With this, gtest prints QString values in failure messages as quoted text. It is declared
// outside the namespaces so that lookup finds it next to QString.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using installer_testing::MakerScript;
using installer_testing::ScriptShape;

// Reads a script and then describes it as if it lay in /home/u/setup, so relative paths resolve
// against that folder. Whichever step fails fills error and returns nullopt.
std::optional<InstallerDescription> Describe(const QByteArray &bytes, QString *error)
{
    const auto script = ParseScript(bytes, error);
    if (!script)
        return std::nullopt;
    return DescribeInstaller(*script, QStringLiteral("/home/u/setup"), error);
}

// This is the OutputDir of every MakerScript that keeps its default home.
const QString kOut = QStringLiteral("/home/u/Documents/QVP Project/EXE");

// ---- scripts the maker writes ----------------------------------------------------

struct ReadCase {
    const char *what;
    ScriptShape shape;
    QString installName;  // the saver's file name once installed
    QString outputName;   // the installer's file name
};

// The case's own words in test listings, not its bytes.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.what; }

// Each ReadCase below runs through DescribesTheInstaller once.
class ReadsMakerScripts : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadsMakerScripts, DescribesTheInstaller)
{
    const ReadCase &c = GetParam();
    QString error;
    const auto d = Describe(MakerScript(c.shape), &error);
    ASSERT_TRUE(d) << error.toStdString();
    EXPECT_EQ(d->appName, c.shape.title);
    EXPECT_EQ(d->versionText, c.shape.title + QStringLiteral(" v1.00"));
    EXPECT_EQ(d->publisherUrl, QStringLiteral("https://example.org/"));
    // cleanPath is applied to both sides, so the comparison does not depend on separators doubled
    // or "." segments left in by the title.
    EXPECT_EQ(d->saverSource,
              QDir::cleanPath(QStringLiteral("/home/u/Documents/QVP Project/SCR/") + c.shape.title + QStringLiteral(".scr")));
    EXPECT_EQ(d->installName, c.installName);
    EXPECT_EQ(d->outputDir, kOut);
    // For the title "AC/DC Live", the installer path is kOut + "/AC_DC Live_Setup.run", because
    // the slash becomes an underscore.
    EXPECT_EQ(d->installerPath(), kOut + u'/' + c.outputName);
    // Whatever the title holds, the installer lands directly in OutputDir.
    EXPECT_EQ(QFileInfo(d->installerPath()).absolutePath(), kOut);
    EXPECT_EQ(d->licenseFile, c.shape.licence ? QStringLiteral("/home/u/licence.txt") : QString());
    EXPECT_EQ(d->iconFile, c.shape.icon ? QStringLiteral("/home/u/rain.ico") : QString());
    // The licence travels as the licence, not as one more file.
    EXPECT_TRUE(d->extraFiles.isEmpty()) << d->extraFiles.join(u',').toStdString();

    // The two [Icons] lines in {group} become the menu entries. The {userdesktop} line is read as
    // the desktop shortcut, not as a third menu entry.
    ASSERT_EQ(d->menuEntries.size(), 2);
    EXPECT_EQ(d->menuEntries[0].name, c.shape.title);
    EXPECT_FALSE(d->menuEntries[0].uninstaller);
    // "{cm:UninstallProgram,Rain Drops}" is expected to read as "Uninstall Rain Drops".
    EXPECT_EQ(d->menuEntries[1].name, QStringLiteral("Uninstall ") + c.shape.title);
    EXPECT_TRUE(d->menuEntries[1].uninstaller);
    EXPECT_TRUE(d->desktopShortcut);
    EXPECT_EQ(d->desktopShortcutName, c.shape.title);
    EXPECT_FALSE(d->desktopShortcutDefault); // the task is "unchecked"
    EXPECT_TRUE(d->selectSaver);
    EXPECT_TRUE(d->offerSettings);
}

// In the climbing title "../../etc/cron.d/x", each slash becomes "_", which gives
// ".._.._etc_cron.d_x". The leading dots are then dropped, as in the SafeFileNames test, and that
// leaves "_.._etc_cron.d_x". Quotes, dollars and backticks stay in the names because none of them
// is a path separator.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadsMakerScripts,
    ::testing::Values(
        ReadCase{"licence and icon", {QStringLiteral("Rain Drops"), true, true}, QStringLiteral("Rain Drops.scr"),
                 QStringLiteral("Rain Drops_Setup.run")},
        ReadCase{"no licence, icon", {QStringLiteral("Rain Drops"), false, true}, QStringLiteral("Rain Drops.scr"),
                 QStringLiteral("Rain Drops_Setup.run")},
        ReadCase{"licence, no icon", {QStringLiteral("Rain Drops"), true, false}, QStringLiteral("Rain Drops.scr"),
                 QStringLiteral("Rain Drops_Setup.run")},
        ReadCase{"neither", {QStringLiteral("Rain Drops"), false, false}, QStringLiteral("Rain Drops.scr"),
                 QStringLiteral("Rain Drops_Setup.run")},
        ReadCase{"title with a slash", {QStringLiteral("AC/DC Live"), true, true}, QStringLiteral("AC_DC Live.scr"),
                 QStringLiteral("AC_DC Live_Setup.run")},
        ReadCase{"title that climbs folders", {QStringLiteral("../../etc/cron.d/x"), false, false},
                 QStringLiteral("_.._etc_cron.d_x.scr"), QStringLiteral("_.._etc_cron.d_x_Setup.run")},
        ReadCase{"title with quotes and dollars", {QStringLiteral("It's \"$(id)\" `x`"), false, true},
                 QStringLiteral("It's \"$(id)\" `x`.scr"), QStringLiteral("It's \"$(id)\" `x`_Setup.run")},
        ReadCase{"non-ASCII title", {QStringLiteral("Café Nuit"), true, false}, QStringLiteral("Café Nuit.scr"),
                 QStringLiteral("Café Nuit_Setup.run")}),
    [](const ::testing::TestParamInfo<ReadCase> &info) {
        // gtest allows only letters, digits and underscores in parameter names, so every other
        // byte becomes '_'. For example, "title with a slash" becomes "title_with_a_slash". Every
        // `what` must still differ after this mapping, or gtest reports a duplicate name.
        std::string name = info.param.what;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// ---- text encodings and line ends ----------------------------------------------------

TEST(InstallerScript, ReadsLfLineEndsWindows1252AndBom)
{
    QByteArray lf = MakerScript({QStringLiteral("Rain Drops")});
    // The same script with bare LF line ends.
    lf.replace("\r\n", "\n");
    QByteArray cp1252 = MakerScript({QStringLiteral("Caf\u00e9 Nuit")});
    // The UTF-8 bytes C3 A9 for é become the single Windows-1252 byte E9. The result is not valid
    // UTF-8, and the title must still come out as "Café Nuit".
    cp1252.replace("Caf\xc3\xa9", "Caf\xe9");
    // A UTF-8 byte order mark comes before the first comment; AppName must not carry it.
    const QByteArray bom = "\xef\xbb\xbf" + MakerScript({QStringLiteral("Rain Drops")});
    const struct {
        const char *what;
        QByteArray bytes;
        QString title;
    } cases[] = {{"LF", lf, QStringLiteral("Rain Drops")},
                 {"Windows-1252", cp1252, QStringLiteral("Caf\u00e9 Nuit")},
                 {"BOM", bom, QStringLiteral("Rain Drops")}};
    for (const auto &c : cases) {
        QString error;
        const auto d = Describe(c.bytes, &error);
        ASSERT_TRUE(d) << c.what << ": " << error.toStdString();
        EXPECT_EQ(d->appName, c.title) << c.what;
        // value(0) gives an empty entry rather than failing when the list is empty, so a missing
        // entry shows up as an empty name.
        EXPECT_EQ(d->menuEntries.value(0).name, c.title) << c.what;
    }
}

TEST(InstallerScript, QuotedValuesKeepSemicolonsAndDoubledQuotes)
{
    QString error;
    const auto script = ParseScript("[Files]\r\nSource: \"/a; b/\"\"q\"\".scr\" ; DestDir: {app} ;Flags: x\r\n", &error);
    ASSERT_TRUE(script) << error.toStdString();
    const QList<ScriptEntry> files = script->section(QStringLiteral("files"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].value(QStringLiteral("Source")), QStringLiteral("/a; b/\"q\".scr"));
    EXPECT_EQ(files[0].value(QStringLiteral("destdir")), QStringLiteral("{app}"));
    EXPECT_EQ(files[0].value(QStringLiteral("Flags")), QStringLiteral("x"));
    EXPECT_EQ(files[0].line, 2);
}

TEST(InstallerScript, RelativePathsAndBackslashesAreTakenFromTheScriptFolder)
{
    QByteArray bytes = MakerScript({QStringLiteral("Rain Drops"), true, true});
    // A relative path with backslashes resolves against the script folder /home/u/setup:
    // docs\licence.txt becomes /home/u/setup/docs/licence.txt and ..\EXE becomes /home/u/EXE.
    bytes.replace("LicenseFile=/home/u/licence.txt", "LicenseFile=docs\\licence.txt");
    bytes.replace("OutputDir=/home/u/Documents/QVP Project/EXE", "OutputDir=..\\EXE");
    QString error;
    const auto d = Describe(bytes, &error);
    ASSERT_TRUE(d) << error.toStdString();
    EXPECT_EQ(d->licenseFile, QStringLiteral("/home/u/setup/docs/licence.txt"));
    EXPECT_EQ(d->outputDir, QStringLiteral("/home/u/EXE"));
    // The licence Source line no longer names the licence: it is one more file.
    EXPECT_EQ(d->extraFiles, QStringList{QStringLiteral("/home/u/licence.txt")});
}

// ---- damaged and oversized scripts ----------------------------------------------------

struct BadCase {
    const char *what;
    QByteArray bytes;
    const char *reason; // part of the message
};

// If the text to replace is not in the script, the replacement would do nothing and the case would
// test an unchanged script, so its absence fails the test. EXPECT is used because ASSERT cannot
// return from a function that returns a value.
QByteArray Replaced(const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = MakerScript({QStringLiteral("Rain Drops")});
    EXPECT_TRUE(bytes.contains(from)) << from.constData();
    bytes.replace(from, to);
    return bytes;
}

QByteArray ManyFields(int n)
{
    QByteArray line = "[Icons]\r\n";
    for (int i = 0; i < n; ++i)
        line += "F" + QByteArray::number(i) + ": x; ";
    return line;
}

TEST(InstallerScript, RefusesDamagedScriptsWithAReason)
{
    // The oversized case is the limit plus the 9 header bytes, and the line case is one newline
    // over the limit. The other line numbers refer to the default MakerScript: 5 is AppName, 17 is
    // Compression, 21 is the Languages entry, 26 is [Files] and 28 is the licence Source. The NUL
    // case gives its length, 18, because a char pointer would stop at the NUL. Renaming the saver
    // to .exe leaves no saver, and the two-saver case turns the licence entry into a second .scr.
    const BadCase cases[] = {
        {"oversized", QByteArray("[Setup]\r\n") + QByteArray(kMaxScriptBytes, ';'), "larger than 256 KiB"},
        {"too many lines", QByteArray("[Setup]") + QByteArray(kMaxScriptLines + 1, '\n'), "more than 4000 lines"},
        {"NUL byte", Replaced("AppName=Rain Drops", QByteArray("AppName=Rain\0Drops", 18)), "NUL bytes"},
        {"control character", Replaced("AppName=Rain Drops", "AppName=Rain\x1b[2JDrops"), "line 5: a control character"},
        {"text before the sections", "AppName=x\r\n[Setup]\r\n", "line 1: text before the first section"},
        {"damaged header", Replaced("[Files]", "[Files"), "line 26: a damaged section header"},
        {"setup line without =", Replaced("Compression=lzma", "Compression lzma"), "line 17: a [Setup] line without"},
        {"unterminated quote", Replaced("Source: \"/home/u/licence.txt\"; DestDir: \"{app}\"; Flags: ignoreversion",
                  "Source: \"/home/u/licence.txt; DestDir: {app}"),
         "line 28: a quoted value without its closing quote"},
        {"field without a name", Replaced("Name: \"english\";", "\"english\";"), "line 21: a field without"},
        {"too many fields", ManyFields(kMaxFieldsPerLine + 1), "line 2: more than 32 fields"},
        {"overlong value", Replaced("AppName=Rain Drops", "AppName=" + QByteArray(kMaxValueLength + 1, 'x')),
         "line 5: a value longer than 4096"},
        {"no AppName", Replaced("AppName=Rain Drops\r\n", ""), "no AppName"},
        {"no OutputDir", Replaced("OutputDir=/home/u/Documents/QVP Project/EXE\r\n", ""), "no OutputDir"},
        {"no saver", Replaced("SCR/Rain Drops.scr", "SCR/Rain Drops.exe"), "installs no saver"},
        {"two savers", Replaced("Source: \"/home/u/licence.txt\"", "Source: \"/home/u/other.scr\""),
         "line 28: a second saver"},
        {"wildcards", Replaced("Source: \"/home/u/licence.txt\"", "Source: \"/home/u/*\""), "line 28: wildcards"},
        {"Source missing", Replaced("Source: \"/home/u/licence.txt\";", "Target: \"x\";"),
         "line 28: a [Files] entry without Source"},
    };
    for (const BadCase &c : cases) {
        QString error;
        // A refusal must give no description and an error containing the case's reason.
        EXPECT_FALSE(Describe(c.bytes, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
        // Each reason is expected on a single line, so mkinstaller can print it as one line of
        // output.
        EXPECT_FALSE(error.contains(u'\n')) << c.what;
    }
}

TEST(InstallerScript, ReadingAFileStopsAtTheSizeLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *what;
        QByteArray bytes;
        const char *reason;
    } cases[] = {{"fits", MakerScript({QStringLiteral("Rain Drops")}), nullptr},
                 {"too large", QByteArray("[Setup]\n") + QByteArray(4 * kMaxScriptBytes, 'x'), "larger than"}};
    for (const auto &c : cases) {
        // Every case reuses the same path. Truncate makes each write replace the previous file's
        // bytes entirely.
        const QString path = dir.filePath(QStringLiteral("setup.iss"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QString error;
        const auto d = ReadInstallerScript(path, &error);
        // Reading succeeds exactly for the cases that give no reason.
        EXPECT_EQ(bool(d), c.reason == nullptr) << c.what << ": " << error.toStdString();
        if (c.reason) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
        }
    }
    QString error;
    EXPECT_FALSE(ReadInstallerScript(dir.filePath(QStringLiteral("missing.iss")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot read the script"))) << error.toStdString();
}

// ---- names and the manifest -------------------------------------------------------------

TEST(InstallerScript, SafeFileNames)
{
    // Slashes and backslashes become "_". Leading spaces and dots are dropped, so ".." leaves
    // nothing and the fallback is used, and so does the empty string. Tab and newline are removed,
    // and a 300-character name is cut to 100.
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Rain Drops"), QStringLiteral("Rain Drops")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c")},
        {QStringLiteral(".."), QStringLiteral("fallback")},
        {QStringLiteral("  .hidden"), QStringLiteral("hidden")},
        {QStringLiteral("tab\tand\nbreak"), QStringLiteral("tabandbreak")},
        {QString(), QStringLiteral("fallback")},
        {QString(300, u'x'), QString(100, u'x')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SafeFileName(c.in, QStringLiteral("fallback")), c.out) << c.in.toStdString();
}

TEST(InstallerScript, DesktopSlugs)
{
    // Letters are lowered, and each run of other characters becomes one "-" with none left at
    // either end. For example, "AC/DC -- Live!" becomes "ac-dc-live".
    EXPECT_EQ(DesktopSlug(QStringLiteral("Rain Drops")), QStringLiteral("rain-drops"));
    EXPECT_EQ(DesktopSlug(QStringLiteral("AC/DC -- Live!")), QStringLiteral("ac-dc-live"));
    // Lost letters add a hash, so that two such titles do not share their entries.
    const QString cafe = DesktopSlug(QStringLiteral("Café"));
    const QString cafe2 = DesktopSlug(QStringLiteral("Cafè"));
    EXPECT_TRUE(cafe.startsWith(QStringLiteral("caf-"))) << cafe.toStdString();
    EXPECT_NE(cafe, cafe2);
    // "!!!" keeps no letters at all, yet its slug still has 8 characters.
    const QString none = DesktopSlug(QStringLiteral("!!!"));
    EXPECT_EQ(none.size(), 8);
    // Every slug, the long one of 90 letters included, may hold only a-z, 0-9 and "-".
    for (const QString &slug : {cafe, cafe2, none, DesktopSlug(QString(90, u'a'))})
        for (QChar c : slug)
            EXPECT_TRUE((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-') << slug.toStdString();
}

TEST(InstallerScript, ManifestKeepsEveryValueOnItsLine)
{
    QString error;
    auto d = Describe(MakerScript({QStringLiteral("Rain Drops")}), &error);
    ASSERT_TRUE(d) << error.toStdString();
    // Descriptions made by other code than the reader must not smuggle lines in either.
    d->versionText = QStringLiteral("v1\nselect_saver=0\rslug=x");
    StagedFiles staged;
    staged.license = QStringLiteral("license.txt");
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = QString::fromUtf8(ManifestText(*d, staged)).split(u'\n', Qt::SkipEmptyParts);
    // Only the licence is staged, and no icon line is expected. The saver is expected under the
    // staged name saver.scr, next to its installed name.
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("format=1"), QStringLiteral("title=Rain Drops"),
                           QStringLiteral("name=Rain Drops"), QStringLiteral("version=v1 select_saver=0 slug=x"),
                           QStringLiteral("publisher=Rain Drops, Inc."), QStringLiteral("url=https://example.org/"),
                           QStringLiteral("saver=saver.scr"), QStringLiteral("install_name=Rain Drops.scr"),
                           QStringLiteral("slug=rain-drops"), QStringLiteral("license=license.txt"),
                           QStringLiteral("menu=Rain Drops"), QStringLiteral("uninstall_menu=Uninstall Rain Drops"),
                           QStringLiteral("desktop_name=Rain Drops"), QStringLiteral("desktop_default=0"),
                           QStringLiteral("select_saver=1"), QStringLiteral("offer_settings=1")}));
}

TEST(InstallerScript, LabelHasNoShellSyntax)
{
    InstallerDescription d;
    d.versionText = QStringLiteral("Rain \"$(id)\" `x` \\ 100% v1");
    EXPECT_EQ(InstallerLabel(d), QStringLiteral("Rain (id) x  100 v1"));
    d.versionText = QStringLiteral("$$$");
    // When nothing is left of the version text, the label falls back to "Screen saver".
    EXPECT_EQ(InstallerLabel(d), QStringLiteral("Screen saver"));
}

TEST(InstallerScript, SetupScriptIsCarried)
{
    // The script the installer runs must start with a /bin/sh line and must refer to the manifest.
    const QByteArray setup = SetupScript();
    EXPECT_TRUE(setup.startsWith("#!/bin/sh\n"));
    EXPECT_TRUE(setup.contains("manifest"));
}

} // namespace
