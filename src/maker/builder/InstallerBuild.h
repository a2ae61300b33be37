// The installer build's tail: after a standard build has written the saver,
// the setup-tool pack is written out and unpacked into a compiler folder, the
// installer script is filled in from the project, and the compiler turns it
// into a self-extracting installer. The pack copy and the compiler folder
// are removed afterwards, whatever the compiler did. No window is opened;
// the page and the command-line build both drive this.
#pragma once

#include <QString>

#include <functional>

namespace builder {

// Resource name of the setup-tool pack inside Glimmora (type "ExeFile").
inline const QString SetupResourceName = QStringLiteral("SetupExe");
// The compiler program inside the pack.
inline const QString CompilerProgram = QStringLiteral("mkinstaller");

struct InstallerRequest {
    QString projectPath;
    // The saver the standard build wrote.
    QString saverPath;
    // Where the installer goes; empty: the documents folder's "QVP Project/EXE".
    QString outputFolder;
    // Where the pack comes from: empty = the resource ExeFile/SetupExe.
    QString packPath;
    // Called about every 100 ms while the compiler runs (the page keeps its
    // window alive and blinks "Please wait...").
    std::function<void()> waiting;
    // Called once for each finished step of the tail.
    std::function<void()> step;
    // A compiler that runs longer than this is stopped.
    int compilerTimeoutMs = 10 * 60 * 1000;
};

struct InstallerResult {
    bool ok = false;
    // The file the compiler wrote.
    QString installerPath;
    // For the author when no installer came out.
    QString error;
};

// The documents folder's "QVP Project/EXE/".
QString StandardInstallerFolder();
// GetSystemPath + "ScreenSetup.tmp" and GetSystemPath + "ScreenSetup".
QString SetupPackCopyPath();
QString CompilerFolderPath();

InstallerResult BuildInstaller(const InstallerRequest &request);

} // namespace builder
