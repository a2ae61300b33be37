// Reading an installer script: the INI-like text the maker writes from its
// setup.iss template ("[Section]" headers, "Key=Value" lines in [Setup],
// "Name: "value"; Name: value" entries in the other sections) turned into a
// plain description of what the installer must do.
//
// Scripts travel inside projects from person to person, so everything read
// here is outside input: the size, the number of lines and the number of
// fields per line are bounded, and every failure is a value with a message
// that names the line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace installer {

// Bounds of what a script may hold; the maker's scripts are a few KiB.
inline constexpr qsizetype kMaxScriptBytes = 256 * 1024;
inline constexpr qsizetype kMaxScriptLines = 4000;
inline constexpr qsizetype kMaxFieldsPerLine = 32;
inline constexpr qsizetype kMaxValueLength = 4096;
// Files a script may carry into an installer besides the saver.
inline constexpr qsizetype kMaxExtraFiles = 64;

// One "Name: value" field of an entry line.
struct ScriptField {
    QString name;
    QString value;
};

// One line of a script section other than [Setup].
struct ScriptEntry {
    int line = 0; // 1-based line number in the script
    QList<ScriptField> fields;
    // The value of a field (names without regard to letter case); empty when absent.
    QString value(const QString &name) const;
    bool has(const QString &name) const;
};

// The script as sections: [Setup] keys in order, the other sections as entries.
struct Script {
    QList<ScriptField> setup; // "Key=Value" lines of [Setup]
    QList<QPair<QString, QList<ScriptEntry>>> sections;
    QString setupValue(const QString &key) const; // first occurrence, case-insensitive
    bool hasSetup(const QString &key) const;
    QList<ScriptEntry> section(const QString &name) const;
};

// Decodes script bytes: UTF-8 (a leading BOM dropped) when valid, otherwise Windows-1252.
QString DecodeScriptText(const QByteArray &bytes);

// Parses script text; on failure nothing and `error` holds a one-line reason.
std::optional<Script> ParseScript(const QByteArray &bytes, QString *error);

// A link the installer adds to the applications menu or the desktop.
struct MenuEntry {
    QString name;      // shown name
    bool uninstaller;  // opens the uninstaller instead of the saver
};

// What the installer does, in our own terms.
struct InstallerDescription {
    QString appName;     // the saver's title as shown
    QString versionText; // "Rain Drops v1.00"
    QString publisher;
    QString publisherUrl;
    QString groupName;   // the menu group

    QString outputDir;      // absolute folder of the installer
    QString outputBaseName; // a bare file name, without ".run"

    QString saverSource;    // absolute path of the built saver
    QString installName;    // "<title>.scr": the saver's file name once installed
    QString licenseFile;    // absolute path, empty when no licence is shown
    QString iconFile;       // absolute path, empty when none was chosen
    QStringList extraFiles; // other files the script installs (absolute paths)

    QList<MenuEntry> menuEntries;
    bool desktopShortcut = false;        // offer a desktop shortcut
    bool desktopShortcutDefault = false; // ticked when asked
    QString desktopShortcutName;
    bool selectSaver = false;  // make it the user's screen saver
    bool offerSettings = false; // offer to open the screen-saver settings

    QString installerPath() const; // outputDir/outputBaseName.run
};

// A title or script name made into one safe file name: no folder separators,
// no control characters, no leading dots or blanks, at most 100 characters;
// `fallback` when nothing is left.
QString SafeFileName(const QString &text, const QString &fallback);

// A script path value as a path of this system: "\" becomes "/"; a relative
// path is taken from `scriptDir`.
QString ScriptPath(const QString &value, const QString &scriptDir);

// Interprets a parsed script; `scriptDir` resolves relative paths. On failure
// nothing and `error` holds the reason. Files are not checked for existence here.
std::optional<InstallerDescription> DescribeInstaller(const Script &script, const QString &scriptDir, QString *error);

// Reads and interprets the script file.
std::optional<InstallerDescription> ReadInstallerScript(const QString &scriptPath, QString *error);

} // namespace installer
