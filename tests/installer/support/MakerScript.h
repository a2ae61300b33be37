// The installer script as the maker writes it from its template, for a
// title, with or without licence and icon; every path lies below `home`.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace installer_testing {

struct ScriptShape {
    QString title;
    bool licence = true;
    bool icon = true;
    QString home = QStringLiteral("/home/u"); // the folder all paths lie in
};

// A script as the maker writes it from its template (CR LF line ends).
inline QByteArray MakerScript(const ScriptShape &s)
{
    // The title goes into the text unchanged, without quoting or escaping, so quotes, dollar
    // signs, slashes and non-ASCII letters in it reach the parser as they are. The tests rely on
    // that to show how the reader treats such titles.
    const QString t = s.title;
    QStringList lines{
        QStringLiteral("; Installer script of a screen saver made with Glimmora."),
        QStringLiteral("; The installer build fills in the [Setup] values and the lines that name the saver."),
        QString(),
        QStringLiteral("[Setup]"),
        QStringLiteral("AppName=") + t,
        QStringLiteral("AppVerName=") + t + QStringLiteral(" v1.00"),
        QStringLiteral("AppPublisher=") + t + QStringLiteral(", Inc."),
        QStringLiteral("AppPublisherURL=https://example.org/"),
        QStringLiteral("AppSupportURL=https://example.org/"),
        QStringLiteral("AppUpdatesURL=https://example.org/"),
        QStringLiteral("DefaultDirName={pf}\\") + t,
        QStringLiteral("DefaultGroupName=") + t,
    };
    // A licence adds two lines: LicenseFile here and a second Source entry in [Files]. The script
    // without a licence is therefore two lines shorter, and every line number after each of these
    // lines moves up.
    if (s.licence)
        lines << QStringLiteral("LicenseFile=") + s.home + QStringLiteral("/licence.txt");
    // The installer is expected at OutputDir/<title>_Setup.run. For example, with the title "Rain
    // Drops" and home /home/u, the tests expect /home/u/Documents/QVP Project/EXE/Rain
    // Drops_Setup.run.
    lines << QStringLiteral("OutputDir=") + s.home + QStringLiteral("/Documents/QVP Project/EXE")
          << QStringLiteral("OutputBaseFilename=") + t + QStringLiteral("_Setup");
    // An icon adds only this one [Setup] line, so it moves later line numbers by one and leaves
    // [Files] as it is.
    if (s.icon)
        lines << QStringLiteral("SetupIconFile=") + s.home + QStringLiteral("/rain.ico");
    // The saver's Source is always the first [Files] entry and is the only one ending in .scr. The
    // reader tests change the licence entry that may follow it to get "a second saver" or
    // wildcards.
    lines << QStringLiteral("Compression=lzma") << QStringLiteral("SolidCompression=yes") << QString()
          << QStringLiteral("[Languages]")
          << QStringLiteral("Name: \"english\"; MessagesFile: \"compiler:Default.isl\"") << QString()
          << QStringLiteral("[Tasks]")
          << QStringLiteral("Name: \"desktopicon\"; Description: \"{cm:CreateDesktopIcon}\"; GroupDescription: "
                            "\"{cm:AdditionalIcons}\"; Flags: unchecked")
          << QString() << QStringLiteral("[Files]")
          << QStringLiteral("Source: \"") + s.home + QStringLiteral("/Documents/QVP Project/SCR/") + t
                 + QStringLiteral(".scr\"; DestDir: \"{app}\"; Flags: ignoreversion");
    if (s.licence)
        lines << QStringLiteral("Source: \"") + s.home + QStringLiteral("/licence.txt\"; DestDir: \"{app}\"; Flags: ignoreversion");
    // The [Icons] lines give the two menu entries (the saver and its uninstaller) and the desktop
    // shortcut. The two Registry lines and the [Run] line name the saver by the title with .scr
    // added.
    lines << QStringLiteral("; The saver, then its licence text when the installer shows one.") << QString()
          << QStringLiteral("[Icons]")
          << QStringLiteral("Name: \"{group}\\%1\"; Filename: \"{app}\\%1.scr\"").arg(t)
          << QStringLiteral("Name: \"{group}\\{cm:UninstallProgram,%1}\"; Filename: \"{uninstallexe}\"").arg(t)
          << QStringLiteral("Name: \"{userdesktop}\\%1\"; Filename: \"{app}\\%1.scr\"; Tasks: desktopicon").arg(t)
          << QString() << QStringLiteral("[Registry]")
          << QStringLiteral("Root: HKCU; Subkey: \"Control Panel\\Desktop\"; ValueType: string; ValueName: "
                            "\"SCRNSAVE.EXE\"; ValueData: \"{app}\\%1.scr\"")
                 .arg(t)
          << QStringLiteral("Root: HKCU; Subkey: \"Control Panel\\Desktop\"; ValueType: string; ValueName: "
                            "\"ScreenSaveActive\"; ValueData: \"1\"")
          << QString() << QStringLiteral("[Run]")
          << QStringLiteral("Filename: \"rundll32.exe\"; Description: \"{cm:LaunchProgram,%1}\"; Parameters: \" "
                            "desk.cpl,InstallScreenSaver {app}\\%1.scr\"; Flags: nowait postinstall skipifsilent")
                 .arg(t);
    // Each line ends in CR LF, the last one too, because a final CR LF is appended after the join.
    // toUtf8 encodes a non-ASCII title as UTF-8 bytes, which one test rewrites into Windows-1252.
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

} // namespace installer_testing
