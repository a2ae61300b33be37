#include "HeadlessBuild.h"

#include "SaverBuild.h"

#include "IniFile.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstring>

namespace builder {

namespace {

const char *const BuildOption = "--build-scr";

} // namespace

bool IsHeadlessBuild(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], BuildOption) == 0)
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

    QString projectPath, outputPath;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String(BuildOption) && i + 1 < args.size() && projectPath.isEmpty())
            projectPath = args[++i];
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size() && outputPath.isEmpty())
            outputPath = args[++i];
        else {
            err << "usage: glimmora --build-scr PROJECT.qvp [--out FILE]\n";
            return 2;
        }
    }
    if (projectPath.isEmpty() || !QFileInfo(projectPath).isFile()) {
        err << "glimmora: no project file " << projectPath << "\n";
        return 2;
    }

    // Nothing may wait for a click here: messages are written out instead.
    platform::setMessageInterceptor([&err](const platform::MessageRequest &request) {
        err << request.caption << ": " << request.text << "\n";
        err.flush();
        return 0;
    });

    ini::IniFile project;
    project.load(projectPath);
    BuildRequest request;
    request.projectPath = QFileInfo(projectPath).absoluteFilePath();
    request.title = project.value(QStringLiteral("General"), QStringLiteral("Title"));
    request.icon = project.value(QStringLiteral("General"), QStringLiteral("Icon"), DefaultIconText);
    request.outputPath = outputPath.isEmpty() ? QString() : QFileInfo(outputPath).absoluteFilePath();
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
    out << result.saverPath << "\n";
    // The author gives the saver away: every file in it is named, so nothing
    // travels that the author did not mean to send. Standard output keeps
    // only the path for scripts.
    err << "glimmora: the screen saver carries " << result.embedded.size() << " files:\n";
    for (const BuildResult::Embedded &file : result.embedded)
        err << "  " << file.name << "\t" << file.size << " bytes\t" << file.source << "\n";
    return 0;
}

} // namespace builder
