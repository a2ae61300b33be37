// The installer build without its page: the script filled in from the
// project (one table over the real template), and the tail that unpacks the
// pack, runs the compiler and cleans up, with a stand-in compiler that
// records what it was given.
#include "MakerTestEnv.h"

#include "IniFile.h"
#include "KztPackWriter.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "builder/InstallerBuild.h"
#include "builder/InstallerScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

using builder::InstallerSettings;
using builder::SetupScript;

namespace {

// The template is read from the source tree named by GLIMMORA_SOURCE_DIR.
QString templatePath()
{
    return qEnvironmentVariable("GLIMMORA_SOURCE_DIR") + QStringLiteral("/src/maker/setup/setup.iss");
}

// EXPECT because the function returns a value; a failed load still returns the script, and later
// checks fail on its lines.
SetupScript loadTemplate()
{
    SetupScript script;
    EXPECT_TRUE(script.load(templatePath()));
    return script;
}

// Every line containing the text as a substring, in file order.
QStringList linesWith(const QStringList &lines, const QString &text)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.contains(text))
            found << line;
    return found;
}

// Checks the shipped template, so each marker picks out a single line.
TEST(InstallerTemplate, EveryMarkerIsInExactlyOneLine)
{
    const QStringList lines = loadTemplate().lines();
    for (const char *marker : {"SCR\\Save Flash Player.scr", "SCR\\readme1.txt", "group Program", "UninstallProgram",
                               "userdesktop", "\"SCRNSAVE.EXE\"", "LaunchProgram", "LicenseFile=", "SetupIconFile="})
        EXPECT_EQ(linesWith(lines, QLatin1String(marker)).size(), 1) << marker;
    // The template travels with CR LF line ends.
    QFile file(templatePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Equal counts mean every '\n' is preceded by '\r'.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
}

// Only the [Setup] line spelled "AppName" is replaced; "appname" and the [Files] line stay, a new
// key goes before the blank line that ends the section, and markers matching no line change
// nothing.
TEST(InstallerScript, SetupKeysAreReplacedInPlaceOrAddedAtTheSectionEnd)
{
    SetupScript script;
    script.setLines({"[Setup]", "AppName=old", "appname=second", "", "[Files]", "AppName=not setup"});
    script.SetSetupKey("AppName", "new");
    script.SetSetupKey("OutputDir", "/out");
    script.DeleteLineWith("no such marker");
    script.ReplaceLineWith("no such marker", "x");
    EXPECT_EQ(script.lines(), QStringList({"[Setup]", "AppName=new", "appname=second", "OutputDir=/out", "",
                                           "[Files]", "AppName=not setup"}));
}

// One parameter set: the inputs written to the project and the expected licence lines and output
// base name.
struct ScriptCase {
    const char *name;
    QString title;
    bool ticked;
    bool licenceExists;
    bool iconChosen;
    // Expected
    bool licenceLines;
    QString baseName;
};

// gtest prints a parameter with this, so failures show the case name instead of raw bytes.
void PrintTo(const ScriptCase &c, std::ostream *os) { *os << c.name; }

class InstallerScriptCases : public ::testing::TestWithParam<ScriptCase>
{
protected:
    TempHome home;
};

TEST_P(InstallerScriptCases, FillsTheTemplateFromTheSettings)
{
    const ScriptCase &c = GetParam();
    const QString licence = home.root() + QStringLiteral("/licence.txt");
    // The licence file is only created for cases that want it to exist.
    if (c.licenceExists)
        writeBytes(licence, "Terms");
    const QString project = home.root() + QStringLiteral("/p.qvp");
    ini::IniFile doc;
    doc.setValue("General", "Title", c.title);
    doc.setValue("General", "Version", "v2.5");
    doc.setValue("General", "WebSite", "https://rain.example/");
    // The tick box is stored as "1" or "0"; "Default ICON" stands for no icon chosen.
    doc.setValue("Install", "RzCheckBox1", c.ticked ? "1" : "0");
    doc.setValue("Install", "EdtTextFile", licence);
    doc.setValue("Install", "EdtIco", c.iconChosen ? "/icons/rain.ico" : "Default ICON");
    ASSERT_TRUE(doc.save(project));

    // The saver path carries the title, so titles with blanks or quotes reach the Source line.
    const QString saver = "/docs/QVP Project/SCR/" + c.title + ".scr";
    const InstallerSettings settings = builder::ReadInstallerSettings(project, saver, "/docs/QVP Project/EXE/");
    SetupScript script = loadTemplate();
    builder::FillSetupScript(script, settings);
    const QStringList lines = script.lines();
    // Quotes are doubled for the script: The "Best" Rain becomes The ""Best"" Rain.
    const QString quoted = QString(c.title).replace('"', "\"\"");

    // value(0) gives an empty string when no line matches, so a missing line fails the comparison
    // instead of crashing.
    EXPECT_EQ(linesWith(lines, "AppName=").value(0), "AppName=" + c.title);
    EXPECT_EQ(linesWith(lines, "AppVerName=").value(0), "AppVerName=" + c.title + " v2.5");
    EXPECT_EQ(linesWith(lines, "AppPublisher=").value(0), "AppPublisher=" + c.title + ", Inc.");
    EXPECT_EQ(linesWith(lines, "AppUpdatesURL=").value(0), "AppUpdatesURL=https://rain.example/");
    EXPECT_EQ(linesWith(lines, "DefaultDirName=").value(0), "DefaultDirName={pf}\\" + c.title);
    // The output folder is written without its trailing slash.
    EXPECT_EQ(linesWith(lines, "OutputDir=").value(0), "OutputDir=/docs/QVP Project/EXE");
    // A slash becomes '_' while blanks and quotes stay: "Summer Rain/Night" gives "Summer
    // Rain_Night_Setup".
    EXPECT_EQ(linesWith(lines, "OutputBaseFilename=").value(0), "OutputBaseFilename=" + c.baseName);
    // Licence lines appear only when the box is ticked and the file exists; the saver's Source
    // line is always there and the licence one is the second.
    EXPECT_EQ(linesWith(lines, "LicenseFile=").size(), c.licenceLines ? 1 : 0);
    EXPECT_EQ(linesWith(lines, "Source: ").size(), c.licenceLines ? 2 : 1);
    if (c.licenceLines) {
        EXPECT_EQ(linesWith(lines, "LicenseFile=").value(0), "LicenseFile=" + licence);
        EXPECT_EQ(linesWith(lines, "Source: ").value(1),
                  "Source: \"" + licence + "\"; DestDir: \"{app}\"; Flags: ignoreversion");
    }
    // Without a chosen icon, no SetupIconFile line is left.
    EXPECT_EQ(linesWith(lines, "SetupIconFile=").value(0), c.iconChosen ? "SetupIconFile=/icons/rain.ico" : "");
    // The saver's Source line quotes its path with doubled quotes.
    EXPECT_EQ(linesWith(lines, "Source: ").value(0),
              "Source: \"" + QString(saver).replace('"', "\"\"") + "\"; DestDir: \"{app}\"; Flags: ignoreversion");
    EXPECT_EQ(linesWith(lines, "{group}\\").value(0),
              "Name: \"{group}\\" + quoted + "\"; Filename: \"{app}\\" + quoted + ".scr\"");
    EXPECT_EQ(linesWith(lines, "{uninstallexe}").value(0),
              "Name: \"{group}\\{cm:UninstallProgram," + quoted + "}\"; Filename: \"{uninstallexe}\"");
    EXPECT_EQ(linesWith(lines, "{userdesktop}").value(0),
              "Name: \"{userdesktop}\\" + quoted + "\"; Filename: \"{app}\\" + quoted + ".scr\"; Tasks: desktopicon");
    EXPECT_EQ(linesWith(lines, "\"SCRNSAVE.EXE\"").value(0),
              "Root: HKCU; Subkey: \"Control Panel\\Desktop\"; ValueType: string; ValueName: \"SCRNSAVE.EXE\"; "
              "ValueData: \"{app}\\" + quoted + ".scr\"");
    EXPECT_EQ(linesWith(lines, "LaunchProgram").value(0),
              "Filename: \"rundll32.exe\"; Description: \"{cm:LaunchProgram," + quoted + "}\"; Parameters: \" "
              "desk.cpl,InstallScreenSaver {app}\\" + quoted + ".scr\"; Flags: nowait postinstall skipifsilent");
    // What the template says beyond the filled-in lines stays.
    EXPECT_EQ(linesWith(lines, "Compression=lzma").size(), 1);
    EXPECT_EQ(linesWith(lines, "ScreenSaveActive").size(), 1);
    EXPECT_EQ(linesWith(lines, "desktopicon").size(), 2);
}

// Each case's name becomes the test name via the lambda.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallerScriptCases,
    ::testing::Values(ScriptCase{"LicenceWanted", "Rain", true, true, false, true, "Rain_Setup"},
                      ScriptCase{"LicenceFileMissing", "Rain", true, false, false, false, "Rain_Setup"},
                      ScriptCase{"LicenceNotTicked", "Rain", false, true, false, false, "Rain_Setup"},
                      ScriptCase{"IconChosen", "Rain", false, false, true, false, "Rain_Setup"},
                      ScriptCase{"TitleWithBlanksAndSlash", "Summer Rain/Night", true, true, true, true,
                                 "Summer Rain_Night_Setup"},
                      ScriptCase{"TitleWithQuotes", "The \"Best\" Rain", false, false, false, false,
                                 "The \"Best\" Rain_Setup"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- The tail ---------------------------------------------------------------------

class InstallerTail : public ::testing::Test
{
protected:
    // Writes a project naming a left picture of its own plus a dummy saver, both inside the temp
    // home.
    void SetUp() override
    {
        project = home.root() + QStringLiteral("/Rain.qvp");
        ini::IniFile doc;
        doc.setValue("General", "Title", "Rain");
        doc.setValue("Install", "EdtLeft", home.root() + QStringLiteral("/left.bmp"));
        ASSERT_TRUE(doc.save(project));
        writeBytes(home.root() + QStringLiteral("/left.bmp"), "my left picture");
        saver = home.root() + QStringLiteral("/Rain.scr");
        writeBytes(saver, "saver");
    }

    // A pack like the real one; its compiler is `compiler` (a shell script).
    QString makePack(const QByteArray &compiler)
    {
        // Builds a pack from the real template, two default pictures and the given compiler, named
        // builder::CompilerProgram.
        const QString parts = home.root() + QStringLiteral("/parts/");
        QDir().mkpath(parts);
        EXPECT_TRUE(QFile::copy(templatePath(), parts + "setup.iss"));
        writeBytes(parts + "WizModernImage.bmp", "default left");
        writeBytes(parts + "WizModernSmallImage.bmp", "default top");
        writeBytes(parts + builder::CompilerProgram, compiler);
        const QString pack = home.root() + QStringLiteral("/setup.pack");
        // writePack must report no error, or the tail would be tested against a broken pack.
        EXPECT_EQ(KztPack::writePack(pack, {parts + "setup.iss", parts + "WizModernImage.bmp",
                                            parts + "WizModernSmallImage.bmp", parts + builder::CompilerProgram}),
                  KztPack::WriteError::None);
        return pack;
    }

    // Counts how often the tail reports waiting and each step.
    builder::InstallerResult run(const QString &pack)
    {
        builder::InstallerRequest request;
        request.projectPath = project;
        request.saverPath = saver;
        request.outputFolder = home.root() + QStringLiteral("/out");
        request.packPath = pack;
        request.waiting = [this] { ++waits; };
        request.step = [this] { ++steps; };
        return builder::BuildInstaller(request);
    }

    // Both the pack copy and the compiler folder must be gone and exactly two steps reported,
    // whether the compiler succeeded or failed.
    void expectCleanedUp()
    {
        EXPECT_FALSE(QFileInfo::exists(builder::SetupPackCopyPath()));
        EXPECT_FALSE(QFileInfo::exists(builder::CompilerFolderPath()));
        EXPECT_EQ(steps, 2);
    }

    TempHome home;
    QString project, saver;
    int waits = 0, steps = 0;
};

TEST_F(InstallerTail, RunsTheCompilerOnTheFilledScriptAndCleansUp)
{
    // The stand-in keeps what it saw, then writes the installer the script names.
    const QString pack = makePack("#!/bin/sh\n"
                                  "dir=$(dirname \"$1\"); seen=\"$dir/../../seen\"; mkdir -p \"$seen\"\n"
                                  "cp \"$1\" \"$dir/WizModernImage.bmp\" \"$seen/\"\n"
                                  "sleep 0.3\n"
                                  "out=$(sed -n 's/^OutputDir=//p' \"$1\" | tr -d '\\r')\n"
                                  "base=$(sed -n 's/^OutputBaseFilename=//p' \"$1\" | tr -d '\\r')\n"
                                  "echo installer > \"$out/$base.run\"\n"
                                  "echo \"$out/$base.run\"\n");
    const builder::InstallerResult result = run(pack);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.installerPath, home.root() + QStringLiteral("/out/Rain_Setup.run"));
    EXPECT_EQ(readBytes(result.installerPath), "installer\n");
    // The script's "$dir/../../seen" equals this path only if the script sits in a folder directly
    // below the system path.
    const QString seen = Share::GetSystemPath() + QStringLiteral("../seen/");
    // The filled script keeps CR LF line ends and the project's title.
    EXPECT_TRUE(readBytes(seen + "setup.iss").contains("AppName=Rain\r\n"));
    // The project's left picture replaced the pack's default before the compiler ran.
    EXPECT_EQ(readBytes(seen + "WizModernImage.bmp"), "my left picture");
    // The 0.3 s sleep makes the tail wait at least once.
    EXPECT_GT(waits, 0);
    expectCleanedUp();
}

TEST_F(InstallerTail, ACompilerThatMakesNothingIsReportedWithItsReason)
{
    // The compiler's error output ends up in result.error, and no installer path is given.
    const builder::InstallerResult result = run(makePack("#!/bin/sh\necho 'makeself is not installed' >&2\nexit 1\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.installerPath.isEmpty());
    EXPECT_TRUE(result.error.contains("makeself is not installed")) << result.error.toStdString();
    expectCleanedUp();
}

TEST_F(InstallerTail, AMissingPackStopsWithErrorFile)
{
    // A missing pack stops with "Error file!" and leaves no compiler folder behind.
    const builder::InstallerResult result = run(home.root() + QStringLiteral("/no.pack"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Error file!");
    EXPECT_FALSE(QFileInfo::exists(builder::CompilerFolderPath()));
}

} // namespace
