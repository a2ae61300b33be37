#include "InstallerBuild.h"

#include "InstallerScript.h"
#include "KztZipUnit.h"
#include "SaverBuild.h"
#include "Share.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace builder {

namespace {

// Enough of the compiler's complaint to say what went wrong.
constexpr qsizetype kMaxReasonChars = 2000;

struct CompilerRun {
    bool started = false;
    bool timedOut = false;
    QString output; // standard output
    QString errors; // standard error
};

CompilerRun runCompiler(const InstallerRequest &request, const QString &folder, const QString &script)
{
    CompilerRun run;
    QProcess compiler;
    compiler.setProgram(folder + u'/' + CompilerProgram);
    compiler.setArguments({script});
    compiler.setStandardInputFile(QProcess::nullDevice());
    compiler.start();
    run.started = compiler.waitForStarted(10000);
    if (!run.started)
        return run;
    QElapsedTimer clock;
    clock.start();
    while (!compiler.waitForFinished(100)) {
        if (compiler.state() == QProcess::NotRunning)
            break;
        if (request.waiting)
            request.waiting();
        if (clock.elapsed() > request.compilerTimeoutMs) {
            run.timedOut = true;
            compiler.kill();
            compiler.waitForFinished(5000);
            break;
        }
    }
    run.output = QString::fromLocal8Bit(compiler.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(compiler.readAllStandardError()).trimmed().left(kMaxReasonChars);
    return run;
}

// The installer the compiler names on its last line of output, else the one
// the script asks for.
QString writtenInstaller(const CompilerRun &run, const InstallerSettings &settings)
{
    const QStringList lines = run.output.split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty() && QFileInfo(lines.last().trimmed()).isFile())
        return QFileInfo(lines.last().trimmed()).absoluteFilePath();
    const QString expected = settings.outputFolder + u'/' + InstallerBaseName(settings.title) + QStringLiteral(".run");
    return QFileInfo(expected).isFile() ? expected : QString();
}

bool writePack(const InstallerRequest &request, const QString &pack)
{
    if (request.packPath.isEmpty())
        return SaveResourceToFile(QStringLiteral("ExeFile"), SetupResourceName, pack);
    QFile::remove(pack);
    return QFile::copy(request.packPath, pack);
}

void step(const InstallerRequest &request)
{
    if (request.step)
        request.step();
}

} // namespace

QString StandardInstallerFolder()
{
    return Share::GetMyDocumentsPath() + QStringLiteral("QVP Project/EXE/");
}

QString SetupPackCopyPath() { return Share::GetSystemPath() + QStringLiteral("ScreenSetup.tmp"); }

QString CompilerFolderPath() { return Share::GetSystemPath() + QStringLiteral("ScreenSetup"); }

InstallerResult BuildInstaller(const InstallerRequest &request)
{
    InstallerResult result;
    const QString pack = SetupPackCopyPath();
    const QString folder = CompilerFolderPath();
    const QString output = request.outputFolder.isEmpty() ? StandardInstallerFolder() : request.outputFolder;
    QDir().mkpath(output);

    if (!writePack(request, pack)) {
        result.error = QStringLiteral("Error file!");
        return result;
    }
    // A folder left by an earlier run (or put there by someone else) goes first.
    Share::DeleteDir(folder);
    KztZipUnit::UnpackFile(pack, folder);
    QFile::setPermissions(folder + u'/' + CompilerProgram,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString script = folder + QStringLiteral("/setup.iss");
    const InstallerSettings settings = ReadInstallerSettings(request.projectPath, request.saverPath, output);
    result.error = WriteSetupScript(script, settings);
    if (result.error.isEmpty()) {
        CopyWizardPictures(settings, folder);
        const CompilerRun run = runCompiler(request, folder, script);
        result.installerPath = run.timedOut ? QString() : writtenInstaller(run, settings);
        if (!run.started)
            result.error = QStringLiteral("The installer compiler could not be started.");
        else if (run.timedOut)
            result.error = QStringLiteral("The installer compiler did not finish and was stopped.");
        else if (result.installerPath.isEmpty())
            result.error = QStringLiteral("No installer was built.")
                + (run.errors.isEmpty() ? QString() : u'\n' + run.errors);
    }
    step(request);
    QFile::remove(pack);
    step(request);
    Share::DeleteDir(folder);
    result.ok = result.error.isEmpty();
    return result;
}

} // namespace builder
