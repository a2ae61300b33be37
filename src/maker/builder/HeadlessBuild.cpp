#include "HeadlessBuild.h"

#include "InstallerBuild.h"
#include "SaverBuild.h"

#include "IniFile.h"
#include "Messages.h"

#include "ProjectFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstring>

namespace builder {

namespace {

const char *const BuildOption = "--build-scr";
const char *const InstallerOption = "--build-installer";

struct Command {
    bool installer = false;
    QString projectPath;
    QString outputPath;
};

// False when the command line is not one of the two forms.
bool parseCommand(const QStringList &args, Command &command)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const bool build = args[i] == QLatin1String(BuildOption);
        const bool installer = args[i] == QLatin1String(InstallerOption);
        if ((build || installer) && i + 1 < args.size() && command.projectPath.isEmpty()) {
            command.installer = installer;
            command.projectPath = args[++i];
        } else if (args[i] == QLatin1String("--out") && i + 1 < args.size() && command.outputPath.isEmpty()) {
            command.outputPath = args[++i];
        } else {
            return false;
        }
    }
    return !command.projectPath.isEmpty();
}

void listEmbedded(QTextStream &err, const BuildResult &result)
{
    // The author gives the saver away: every file in it is named, so nothing
    // travels that the author did not mean to send. Standard output keeps
    // only the path for scripts.
    err << "glimmora: the screen saver carries " << result.embedded.size() << " files:\n";
    for (const BuildResult::Embedded &file : result.embedded)
        err << "  " << file.name << "\t" << file.size << " bytes\t" << file.source << "\n";
}

} // namespace

bool IsHeadlessBuild(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], BuildOption) == 0 || std::strcmp(argv[i], InstallerOption) == 0)
            return true;
    }
    return false;
}

int RunHeadlessBuild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Glimmora"));
    QTextStream err(stderr);
    QTextStream out(stdout);

    Command command;
    if (!parseCommand(QCoreApplication::arguments().mid(1), command)) {
        err << "usage: glimmora --build-scr PROJECT.qvp [--out FILE]\n"
               "       glimmora --build-installer PROJECT.qvp [--out DIR]\n";
        return 2;
    }
    if (!QFileInfo(command.projectPath).isFile()) {
        err << "glimmora: no project file " << command.projectPath << "\n";
        return 2;
    }

    // Nothing may wait for a click here: messages are written out instead.
    platform::setMessageInterceptor([&err](const platform::MessageRequest &request) {
        err << request.caption << ": " << request.text << "\n";
        err.flush();
        return 0;
    });

    // The build packs masks from the program folder: a new user's folder gets
    // the installed data first, as it would at the main window's start.
    maker::SeedFromInstalledData();

    ini::IniFile project;
    project.load(command.projectPath);
    BuildRequest request;
    request.projectPath = QFileInfo(command.projectPath).absoluteFilePath();
    request.title = project.value(QStringLiteral("General"), QStringLiteral("Title"));
    request.icon = project.value(QStringLiteral("General"), QStringLiteral("Icon"), DefaultIconText);
    if (!command.installer && !command.outputPath.isEmpty())
        request.outputPath = QFileInfo(command.outputPath).absoluteFilePath();
    // A build from the command line leaves the test copy of the title alone.
    request.removeTestCopy = false;

    SaverBuild build(request);
    const BuildResult result = build.buildStandard();
    if (!result.warning.isEmpty())
        err << "glimmora: " << result.warning << "\n";
    if (!result.ok) {
        err << "glimmora: " << result.error << "\n";
        return 1;
    }
    listEmbedded(err, result);
    if (!command.installer) {
        out << result.saverPath << "\n";
        return 0;
    }

    InstallerRequest installer;
    installer.projectPath = request.projectPath;
    installer.saverPath = result.saverPath;
    if (!command.outputPath.isEmpty())
        installer.outputFolder = QFileInfo(command.outputPath).absoluteFilePath();
    const InstallerResult made = BuildInstaller(installer);
    if (!made.ok) {
        err << "glimmora: " << made.error << "\n";
        return 1;
    }
    out << made.installerPath << "\n";
    return 0;
}

} // namespace builder
