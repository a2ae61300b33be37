// Turning an installer description into a self-extracting installer: a
// staging folder with the saver, its side files, the manifest and our setup
// script, packed by makeself into "<OutputDir>/<OutputBaseFilename>.run".
//
// The manifest is the only way values of the script reach the installer:
// "key=value" lines, UTF-8, LF, read by setup.sh line by line (never sourced),
// so no value can become shell code. Names of the files inside the installer
// are our own fixed names; only the titles travel as values.
#pragma once

#include "ScriptReader.h"

#include <QByteArray>
#include <QString>

namespace installer {

// The names the staging folder uses for what it carries.
struct StagedFiles {
    QString saver = QStringLiteral("saver.scr");
    QString license;          // "license.txt" when there is one
    QString icon;             // "icon.<ext>" when there is one
    QStringList extraFiles;   // bare names below "files/"
};

// A lower-case ASCII name for desktop files: letters and digits, "-" between
// words; a short hash of the title is added when letters were lost.
QString DesktopSlug(const QString &title);

// The manifest text for a description and its staged names.
QByteArray ManifestText(const InstallerDescription &d, const StagedFiles &staged);

// The installer's label (shown while it unpacks): the version text without
// characters that the archive header would take for shell syntax.
QString InstallerLabel(const InstallerDescription &d);

// The setup script carried by every installer (also its uninstaller).
QByteArray SetupScript();

struct BuildResult {
    bool ok = false;
    QString installerPath;
    QString error; // one line
};

// Builds the installer. `scriptDir` holds the wizard pictures
// (WizModernImage.bmp, WizModernSmallImage.bmp) when there are any.
// `makeself` is the program to run; empty: "makeself" from PATH.
BuildResult BuildInstaller(const InstallerDescription &d, const QString &scriptDir, const QString &makeself = QString());

} // namespace installer
