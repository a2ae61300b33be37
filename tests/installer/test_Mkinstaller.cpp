// mkinstaller as the maker runs it, and the installers it makes run the way
// an unattended installation does (--accept --nox11, no terminal, no
// display). The saver here is a small script that records how it was started;
// the end-to-end test installs a real one.
#include "InstallerRuns.h"
#include "MakerScript.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <ostream>

using namespace installer_testing;

// These printers are declared outside the namespaces so that gtest finds them next to QString and
// QStringList. With the two stream operators, `<< ran.err` and `<< apps` can be appended to
// assertions as text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *os) { *os << '[' << texts.join(", ").toStdString() << ']'; }
inline std::ostream &operator<<(std::ostream &os, const QString &text) { return os << text.toStdString(); }
inline std::ostream &operator<<(std::ostream &os, const QStringList &texts) { return os << texts.join(u'\n').toStdString(); }

namespace {

// Records its own path and arguments, so that a test can see how a menu entry
// or XScreenSaver would start it.
const QByteArray kRecordingSaver = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$HOME/saver-ran.txt\"\n";

// The user's XScreenSaver settings before any installation: a choice of
// their own, a disabled entry and settings that must survive.
const QByteArray kUserXScreenSaver = "# XScreenSaver Preferences File\n"
                                     "timeout:\t0:10:00\n"
                                     "mode:\t\trandom\n"
                                     "selected:\t1\n"
                                     "programs:\t\t\t\t\t\t\t      \\\n"
                                     "\t\t\"Bouncing\"  bouncer -root\t\t\t\t    \\n\\\n"
                                     "-\t\t\"Maze\"  maze -root\t\t\t\t    \\n\n"
                                     "\n"
                                     "pointerHysteresis:\t10\n";

// gtest builds a new fixture for every test, so each test gets its own InstallerRuns and its own
// folders.
class Mkinstaller : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body.
        ASSERT_TRUE(runs.valid());
        if (!QFileInfo(runs.mkinstaller()).isExecutable())
            GTEST_SKIP() << "needs the built mkinstaller in GLIMMORA_BIN_DIR";
    }

    // Writes the script and the files it names; the script's path.
    QString makerFiles(const ScriptShape &shape, const QByteArray &saver = kRecordingSaver)
    {
        // This is the path the script's first Source line names, because shape() passes
        // runs.maker() as the home.
        const QString saverPath = runs.maker() + QStringLiteral("/Documents/QVP Project/SCR/") + shape.title + QStringLiteral(".scr");
        EXPECT_TRUE(WriteBytes(saverPath, saver));
        // The execute bits are added to the saver's existing permissions, so the packed saver can
        // be started. The installed copy is checked for being executable.
        QFile::setPermissions(saverPath, QFile::permissions(saverPath) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                             | QFileDevice::ExeOther);
        if (shape.licence) {
            // The licence contains é as the single Windows-1252 byte E9. The installer is expected
            // to show it and keep it as UTF-8 "café".
            EXPECT_TRUE(WriteBytes(runs.maker() + QStringLiteral("/licence.txt"), "You may use this saver, caf\xe9.\r\n"));
        }
        if (shape.icon) {
            // Four bytes are enough here; the tests only check that the installed folder holds
            // icon.ico.
            EXPECT_TRUE(WriteBytes(runs.maker() + QStringLiteral("/rain.ico"), QByteArray("\0\0\1\0", 4)));
        }
        const QString script = runs.maker() + QStringLiteral("/setup/setup.iss");
        EXPECT_TRUE(WriteBytes(script, MakerScript(shape)));
        return script;
    }

    ScriptShape shape(const QString &title, bool licence = true, bool icon = true) const
    {
        // The home is the maker folder, so every path in the script points at a file makerFiles
        // writes.
        return ScriptShape{title, licence, icon, runs.maker()};
    }

    // Must match MakerScript's OutputDir line for this home.
    QString outputDir() const { return runs.maker() + QStringLiteral("/Documents/QVP Project/EXE"); }

    InstallerRuns runs;
};

// ---- the program's answers --------------------------------------------------------------------

TEST_F(Mkinstaller, FailuresExitNonZeroWithOneLineAndNoInstaller)
{
    // The good shape has a licence and an icon, so every case starts from a script that builds,
    // and its prepare step then breaks one thing.
    const ScriptShape good = shape(QStringLiteral("Rain Drops"));
    struct Case {
        const char *what;
        // prepare may change the script path or the environment that mkinstaller runs with.
        std::function<void(QString &script, QProcessEnvironment &env)> prepare;
        const char *reason;
    };
    const Case cases[] = {
        {"makeself missing",
         [&](QString &, QProcessEnvironment &env) { env.insert(QStringLiteral("PATH"), runs.root() + QStringLiteral("empty")); },
         "makeself is not installed"},
        {"saver missing",
         [&](QString &, QProcessEnvironment &) {
             QFile::remove(runs.maker() + QStringLiteral("/Documents/QVP Project/SCR/Rain Drops.scr"));
         },
         "Rain Drops.scr does not exist"},
        {"licence missing",
         [&](QString &, QProcessEnvironment &) { QFile::remove(runs.maker() + QStringLiteral("/licence.txt")); },
         "licence file"},
        {"licence too large",
         [&](QString &, QProcessEnvironment &) {
             // The licence is 256 KiB plus one byte, which is one byte over the limit named in the
             // message.
             WriteBytes(runs.maker() + QStringLiteral("/licence.txt"), QByteArray(256 * 1024 + 1, 'x'));
         },
         "is larger than 256 KiB"},
        {"output folder under a file",
         [&](QString &script, QProcessEnvironment &) {
             // A file now stands where the output folder's parent should be, so the output folder
             // cannot be created. The saver is moved to Documents/SCR, and the script follows, so
             // that the saver check passes and the failure comes from the output folder.
             QDir(runs.maker() + QStringLiteral("/Documents/QVP Project")).removeRecursively();
             WriteBytes(runs.maker() + QStringLiteral("/Documents/QVP Project"), "a file, not a folder");
             QByteArray bytes = ReadBytes(script);
             bytes.replace("QVP Project/SCR/", "SCR/");
             WriteBytes(script, bytes);
             WriteBytes(runs.maker() + QStringLiteral("/Documents/SCR/Rain Drops.scr"), kRecordingSaver);
         },
         "cannot create the output folder"},
        {"damaged script",
         [&](QString &script, QProcessEnvironment &) {
             QByteArray bytes = ReadBytes(script);
             bytes.replace("[Files]", "[Files");
             WriteBytes(script, bytes);
         },
         "line 26: a damaged section header"},
        {"script missing", [&](QString &script, QProcessEnvironment &) { script += QStringLiteral(".gone"); },
         "cannot read the script"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty maker folder, so files removed or replaced by the
        // previous case are written again.
        QDir(runs.maker()).removeRecursively();
        QString script = makerFiles(good);
        // The environment is taken fresh for each case, because a prepare step may have changed
        // PATH.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        c.prepare(script, env);
        const Ran ran = runs.mkinstallerOn(script, env);
        ASSERT_TRUE(ran.finished);
        // A failure exits with 1, prints nothing on standard output and prints exactly one line on
        // standard error, and no installer may appear.
        EXPECT_EQ(ran.exitCode, 1);
        EXPECT_TRUE(ran.out.isEmpty()) << ran.out;
        EXPECT_TRUE(ran.err.contains(QString::fromUtf8(c.reason))) << ran.err;
        EXPECT_EQ(ran.err.count(QLatin1Char('\n')), 1) << ran.err;
        EXPECT_EQ(InstallerRuns::tree(outputDir()), QStringList());
    }

    // Without arguments, mkinstaller exits with 2 and prints its usage.
    const Ran usage = runs.run(runs.mkinstaller(), {}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.startsWith(QStringLiteral("usage: mkinstaller"))) << usage.err;
}

// ---- installing and removing -------------------------------------------------------------------

// A title full of shell syntax and a "/" goes through the script, the
// manifest, the archive, the desktop entries and ~/.xscreensaver as text.
TEST_F(Mkinstaller, HostileTitleInstallsAsTextAndUninstallsCleanly)
{
    if (!InstallerRuns::haveMakeself())
        GTEST_SKIP() << "needs makeself";
    const QString title = QStringLiteral("Evil \"$(touch PWNED)\" `touch PWNED2` 100% x/y; $HOME 'q'");
    // The title with its "/" replaced by "_"; everything else in it stays as written.
    const QString safe = QStringLiteral("Evil \"$(touch PWNED)\" `touch PWNED2` 100% x_y; $HOME 'q'");
    const QString script = makerFiles(shape(title));
    ASSERT_TRUE(WriteBytes(runs.xscreensaver(), kUserXScreenSaver));

    const Ran built = runs.mkinstallerOn(script);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const QString installer = outputDir() + u'/' + safe + QStringLiteral("_Setup.run");
    // Standard output holds exactly the installer's path and a newline, and the output folder
    // holds nothing else.
    EXPECT_EQ(built.out, installer + u'\n');
    EXPECT_EQ(InstallerRuns::tree(outputDir()), QStringList{QFileInfo(installer).fileName()});

    // The desktop task is "unchecked" in the script, so the shortcut is made only because
    // --desktop-icon asks for it.
    const Ran installed = runs.install(installer, {QStringLiteral("--desktop-icon")});
    ASSERT_EQ(installed.exitCode, 0) << installed.all();
    EXPECT_TRUE(installed.out.contains(QStringLiteral("You may use this saver, café."))); // the licence was shown

    // A path with PWNED but no "Evil" in it could only be a file that one of the touch commands
    // created, so no such path may exist.
    for (const QString &f : InstallerRuns::tree(runs.root())) {
        EXPECT_FALSE(f.contains(QStringLiteral("PWNED")) && !f.contains(QStringLiteral("Evil"))) << f;
    }
    const QString saver = runs.systemDir() + u'/' + safe + QStringLiteral(".scr");
    ASSERT_TRUE(QFileInfo(saver).isExecutable()) << InstallerRuns::tree(runs.home()).join(u'\n');
    EXPECT_EQ(ReadBytes(saver), kRecordingSaver);
    const QString state = runs.installedDir(safe);
    for (const char *file : {"uninstall.sh", "license.txt", "icon.ico", "manifest", "state"})
        EXPECT_TRUE(QFileInfo::exists(state + u'/' + QString::fromLatin1(file))) << file;
    // A licence written in Windows-1252 is shown and kept in UTF-8.
    EXPECT_EQ(ReadBytes(state + QStringLiteral("/license.txt")), "You may use this saver, caf\xc3\xa9.\n");

    // The menu entries and the shortcut start the saver and the uninstaller by their exact paths.
    const QStringList apps = InstallerRuns::tree(runs.applications());
    ASSERT_EQ(apps.size(), 2) << apps;
    // "<name>-uninstall.desktop" sorts first
    const QString menuFile = apps[1], removerFile = apps[0];
    // The slug is the title lowered, with each run of other characters turned into "-". More
    // characters follow this prefix.
    EXPECT_TRUE(menuFile.startsWith(QStringLiteral("glimmora-saver-evil-touch-pwned-touch-pwned2-100-x-y-ho-")))
        << menuFile;
    // The uninstaller's entry has the menu entry's name with "-uninstall" inserted before
    // ".desktop".
    EXPECT_EQ(removerFile, menuFile.chopped(QStringLiteral(".desktop").size()) + QStringLiteral("-uninstall.desktop"));
    const QByteArray menu = ReadBytes(runs.applications() + u'/' + menuFile);
    EXPECT_EQ(DesktopValue(menu, QStringLiteral("Name")), title);
    EXPECT_EQ(ExecArguments(DesktopValue(menu, QStringLiteral("Exec"))), QStringList{saver});
    EXPECT_EQ(DesktopValue(menu, QStringLiteral("Icon")), state + QStringLiteral("/icon.ico"));
    const QByteArray remover = ReadBytes(runs.applications() + u'/' + removerFile);
    EXPECT_EQ(DesktopValue(remover, QStringLiteral("Name")), QStringLiteral("Uninstall ") + title);
    // The uninstall script is started by /bin/sh with its path as one argument, so the title's
    // quotes and spaces in the path stay within that argument.
    EXPECT_EQ(ExecArguments(DesktopValue(remover, QStringLiteral("Exec"))),
              (QStringList{QStringLiteral("/bin/sh"), state + QStringLiteral("/uninstall.sh")}));
    const QString shortcut = runs.home() + QStringLiteral("/Desktop/") + menuFile;
    // The desktop shortcut is a byte-for-byte copy of the menu entry.
    EXPECT_EQ(ReadBytes(shortcut), menu);

    // XScreenSaver runs the entry through /bin/sh: the saver gets exactly "-root".
    const QByteArray xs = ReadBytes(runs.xscreensaver());
    EXPECT_TRUE(xs.contains("\nmode:\t\tone\n")) << xs.constData();
    // Bouncing is index 0 and the disabled Maze entry is index 1, so the new entry is index 2. The
    // user's other settings and both old entries must be kept.
    EXPECT_TRUE(xs.contains("\nselected:\t2\n")) << xs.constData();
    EXPECT_TRUE(xs.contains("timeout:\t0:10:00\n") && xs.contains("pointerHysteresis:\t10\n")
                && xs.contains("\"Bouncing\"  bouncer -root") && xs.contains("-\t\t\"Maze\"  maze -root"))
        << xs.constData();
    // The name in the programs list is the title without its double quotes and with "/" replaced
    // by "_".
    const QString command = XScreenSaverCommandOf(xs, QStringLiteral("Evil $(touch PWNED) `touch PWNED2` 100% x_y; $HOME 'q'"));
    ASSERT_FALSE(command.isEmpty()) << xs.constData();
    // The command runs through sh -c, as XScreenSaver would run it. The recording saver then
    // writes its own path and its arguments, one per line.
    const Ran started = runs.run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, runs.userEnv());
    EXPECT_EQ(started.exitCode, 0) << started.all();
    // One line with the saver's path and one with "-root" shows that none of the title's shell
    // syntax ran and that no argument was split.
    EXPECT_EQ(ReadBytes(runs.home() + QStringLiteral("/saver-ran.txt")), (saver + QStringLiteral("\n-root\n")).toUtf8());
    QFile::remove(runs.home() + QStringLiteral("/saver-ran.txt"));

    // The saver's working folder appears beside it once it has run.
    ASSERT_TRUE(WriteBytes(runs.systemDir() + u'/' + safe + QStringLiteral("/config.dat"), "[Media]\r\n"));

    const Ran removed = runs.uninstall(safe);
    EXPECT_EQ(removed.exitCode, 0) << removed.all();
    // The user's file must come back byte for byte.
    EXPECT_EQ(ReadBytes(runs.xscreensaver()), kUserXScreenSaver);
    // What remains are the empty folders and .xscreensaver. The Desktop folder stays, without the
    // shortcut.
    EXPECT_EQ(InstallerRuns::tree(runs.home()),
              (QStringList{QStringLiteral(".local"), QStringLiteral(".local/share"), QStringLiteral(".local/share/applications"),
                           QStringLiteral(".local/share/glimmora"), QStringLiteral(".local/share/glimmora/installed"),
                           QStringLiteral(".local/share/glimmora/system"), QStringLiteral(".xscreensaver"),
                           QStringLiteral("Desktop")}));
}

// Installing twice, with a settings change in between: the second run first
// takes the first one back. Removing then restores the user's choice and
// keeps their change; without a file before, the file goes again.
TEST_F(Mkinstaller, ReinstallAndChangedSettingsKeepTheUsersChoice)
{
    if (!InstallerRuns::haveMakeself())
        GTEST_SKIP() << "needs makeself";
    const struct {
        const char *what;
        bool fileBefore;
    } cases[] = {{"with a file before", true}, {"without a file before", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty home, so the second case really has no .xscreensaver
        // before the first installation.
        QDir(runs.home()).removeRecursively();
        QDir().mkpath(runs.home());
        const QString script = makerFiles(shape(QStringLiteral("Rain Drops"), false, false));
        const Ran built = runs.mkinstallerOn(script);
        ASSERT_EQ(built.exitCode, 0) << built.err;
        const QString installer = built.out.trimmed();
        if (c.fileBefore) {
            ASSERT_TRUE(WriteBytes(runs.xscreensaver(), kUserXScreenSaver));
        }

        ASSERT_EQ(runs.install(installer).exitCode, 0);
        EXPECT_FALSE(QFileInfo::exists(runs.home() + QStringLiteral("/Desktop"))); // no shortcut unasked
        QByteArray changed = ReadBytes(runs.xscreensaver());
        ASSERT_TRUE(changed.contains("selected:\t")) << changed.constData();
        // The user changes the timeout after the first installation. Without a file before, the
        // file the installer wrote has no timeout line, so one is added at the top.
        changed.replace("timeout:\t0:10:00", "timeout:\t0:20:00");
        if (!c.fileBefore)
            changed.prepend("timeout:\t0:20:00\n");
        ASSERT_TRUE(WriteBytes(runs.xscreensaver(), changed));

        // The second installation must first take back the first one and then install again.
        const Ran again = runs.install(installer);
        ASSERT_EQ(again.exitCode, 0) << again.all();
        const QByteArray twice = ReadBytes(runs.xscreensaver());
        // Exactly one entry for the saver after two installations.
        EXPECT_EQ(twice.count("\"Rain Drops\""), 1) << twice.constData();
        EXPECT_TRUE(twice.contains("timeout:\t0:20:00")) << twice.constData();

        ASSERT_EQ(runs.uninstall(QStringLiteral("Rain Drops")).exitCode, 0);
        // After removal, the user's original file is expected with only the timeout the user
        // changed.
        QByteArray expected = kUserXScreenSaver;
        expected.replace("timeout:\t0:10:00", "timeout:\t0:20:00");
        const QByteArray after = ReadBytes(runs.xscreensaver());
        if (c.fileBefore) {
            EXPECT_EQ(after, expected);
        } else {
            // Only the user's own line is left besides an empty list.
            EXPECT_TRUE(after.startsWith("timeout:\t0:20:00\n")) << after.constData();
            EXPECT_FALSE(after.contains("Rain Drops")) << after.constData();
        }
        EXPECT_FALSE(QFileInfo::exists(runs.installedDir(QStringLiteral("Rain Drops"))));
        EXPECT_FALSE(QFileInfo::exists(runs.systemDir() + QStringLiteral("/Rain Drops.scr")));
    }
}

TEST_F(Mkinstaller, MissingLibrariesNameTheirPackagesAndInstallNothing)
{
    if (!InstallerRuns::haveMakeself())
        GTEST_SKIP() << "needs makeself";
    // The installer is expected to report that this program needs a library the system lacks, name
    // its package, and stop.
    const QString fixture = runs.bin() + QStringLiteral("/installer_fixture_needs_library");
    ASSERT_TRUE(QFileInfo(fixture).isExecutable()) << "the fixture program is built with this test";
    const QString script = makerFiles(shape(QStringLiteral("Needs"), false, false), ReadBytes(fixture));
    ASSERT_TRUE(WriteBytes(runs.xscreensaver(), kUserXScreenSaver));
    // Snapshot of the home, which the failed installation must leave exactly as it was.
    const QStringList before = InstallerRuns::tree(runs.home());

    const Ran built = runs.mkinstallerOn(script);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const Ran installed = runs.install(built.out.trimmed());
    EXPECT_NE(installed.exitCode, 0);
    // The message names the apt command that installs the missing package.
    EXPECT_TRUE(installed.err.contains(QStringLiteral("sudo apt install libqt6charts6"))) << installed.all();
    EXPECT_EQ(InstallerRuns::tree(runs.home()), before);
    EXPECT_EQ(ReadBytes(runs.xscreensaver()), kUserXScreenSaver);
}

TEST_F(Mkinstaller, DecliningTheLicenceInstallsNothing)
{
    if (!InstallerRuns::haveMakeself())
        GTEST_SKIP() << "needs makeself";
    const QString script = makerFiles(shape(QStringLiteral("Rain Drops")));
    const Ran built = runs.mkinstallerOn(script);
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const struct {
        const char *what;
        QByteArray answer;
        bool installs;
    } cases[] = {{"declined", "n\n", false}, {"accepted", "y\n", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Without --accept, the licence question is answered by what is written to standard input:
        // "n" declines and "y" accepts.
        const Ran ran = runs.run(built.out.trimmed(), {QStringLiteral("--nox11")}, runs.userEnv(), c.answer);
        ASSERT_TRUE(ran.finished);
        EXPECT_TRUE(ran.out.contains(QStringLiteral("You may use this saver, café."))) << ran.all();
        EXPECT_EQ(ran.exitCode == 0, c.installs) << ran.all();
        EXPECT_EQ(QFileInfo::exists(runs.systemDir() + QStringLiteral("/Rain Drops.scr")), c.installs);
        // With the licence declined, the installer must not even create .xscreensaver, because
        // this home had none.
        EXPECT_EQ(QFileInfo::exists(runs.xscreensaver()), c.installs);
    }
}

} // namespace

namespace {

// Without a terminal, with a display and zenity at hand, the installer asks
// in dialogs that carry the small wizard picture, and offers the settings;
// an unattended run asks nothing and starts nothing. The tools here are
// stand-ins that log their command lines and answer yes.
TEST_F(Mkinstaller, DialogsWhenADisplayAndZenityAreThereAndNothingUnattended)
{
    if (!InstallerRuns::haveMakeself())
        GTEST_SKIP() << "needs makeself";
    // This folder is put in front of PATH, so the zenity and xscreensaver-settings written here
    // are the ones the installer finds.
    const QString tools = runs.root() + QStringLiteral("tools");
    // Each tool logs its own name and each argument followed by "|", then a line with "@@". The
    // "@@" line separates calls, because dialog texts may hold line breaks.
    const QByteArray logging = "#!/bin/sh\nprintf '%s|' \"${0##*/}\" \"$@\" >> \"$HOME/tools.log\"\nprintf '@@\\n' >> \"$HOME/tools.log\"\n";
    for (const char *tool : {"zenity", "xscreensaver-settings"}) {
        const QString path = tools + u'/' + QString::fromLatin1(tool);
        ASSERT_TRUE(WriteBytes(path, logging));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
    const QString script = makerFiles(shape(QStringLiteral("Rain Drops"), false, false));
    ASSERT_TRUE(WriteBytes(runs.maker() + QStringLiteral("/setup/WizModernSmallImage.bmp"), "BM small picture"));
    const Ran built = runs.mkinstallerOn(script);
    ASSERT_EQ(built.exitCode, 0) << built.err;

    const struct {
        const char *what;
        QStringList options;
        bool asks;
    } cases[] = {{"dialogs", {}, true}, {"unattended", {QStringLiteral("--unattended")}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(runs.home()).removeRecursively();
        QDir().mkpath(runs.home());
        QProcessEnvironment env = runs.userEnv();
        // A DISPLAY is set so the installer chooses dialogs; the logging zenity never opens the
        // display.
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":999"));
        env.insert(QStringLiteral("PATH"), tools + u':' + env.value(QStringLiteral("PATH")));
        QStringList arguments{QStringLiteral("--accept"), QStringLiteral("--nox11")};
        if (!c.options.isEmpty())
            arguments << QStringLiteral("--") << c.options;
        const Ran ran = runs.run(built.out.trimmed(), arguments, env);
        ASSERT_EQ(ran.exitCode, 0) << ran.all();
        ASSERT_TRUE(QFileInfo::exists(runs.systemDir() + QStringLiteral("/Rain Drops.scr")));

        const QString log = QString::fromUtf8(ReadBytes(runs.home() + QStringLiteral("/tools.log")));
        // The stand-in zenity says yes to everything: the shortcut is made, the settings start.
        EXPECT_EQ(QFileInfo::exists(runs.home() + QStringLiteral("/Desktop/glimmora-saver-rain-drops.desktop")), c.asks);
        if (!c.asks) {
            // An unattended run must call neither tool.
            EXPECT_TRUE(log.isEmpty()) << log;
            continue;
        }
        const QStringList calls = log.split(QStringLiteral("@@\n"), Qt::SkipEmptyParts); // texts hold line breaks
        ASSERT_GE(calls.size(), 3) << log;
        for (qsizetype i = 0; i < 3; ++i) {
            // Each of the first three calls is a zenity question that uses the installed
            // images/small.bmp as its window icon and has "Rain Drops Setup" as its title.
            EXPECT_TRUE(calls[i].startsWith(QStringLiteral("zenity|--window-icon=")) && calls[i].contains(QStringLiteral("/images/small.bmp|")))
                << calls[i];
            EXPECT_TRUE(calls[i].contains(QStringLiteral("|--question|--no-markup|--title=Rain Drops Setup|"))) << calls[i];
        }
        // The questions come in order: install, desktop shortcut, then the settings.
        EXPECT_TRUE(calls[0].contains(QStringLiteral("|--text=Install Rain Drops v1.00 for "))) << calls[0];
        EXPECT_TRUE(calls[1].contains(QStringLiteral("|--text=Add a shortcut to the desktop?|"))) << calls[1];
        EXPECT_TRUE(calls[2].contains(QStringLiteral("Open the screen-saver settings now?|"))) << calls[2];
        // The settings program starts in the background once asked for.
        bool started = false;
        // The settings program starts in the background, so the log is polled up to 50 times with
        // 100 ms between polls, that is, for about 5 s.
        for (int i = 0; i < 50 && !started; ++i) {
            started = ReadBytes(runs.home() + QStringLiteral("/tools.log")).contains("xscreensaver-settings|");
            if (!started)
                QThread::msleep(100);
        }
        EXPECT_TRUE(started) << log;
    }
}

} // namespace
