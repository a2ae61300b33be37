// mkinstaller <script>: builds the installer a script describes.
// Prints the installer's path on success (exit 0); a one-line reason on
// standard error otherwise (exit 1 for a bad script or a failed build, 2 for
// a wrong command line).
#include "InstallerArchive.h"
#include "ScriptReader.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 1 || arguments[0].startsWith(u'-')) {
        std::fprintf(stderr, "usage: mkinstaller <installer script>\n");
        return 2;
    }
    const QString scriptPath = QFileInfo(arguments[0]).absoluteFilePath();
    QString error;
    const auto description = installer::ReadInstallerScript(scriptPath, &error);
    if (!description) {
        std::fprintf(stderr, "mkinstaller: %s: %s\n", qPrintable(scriptPath), qPrintable(error));
        return 1;
    }
    const installer::BuildResult result = installer::BuildInstaller(*description, QFileInfo(scriptPath).absolutePath());
    if (!result.ok) {
        std::fprintf(stderr, "mkinstaller: %s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("%s\n", qPrintable(result.installerPath));
    return 0;
}
