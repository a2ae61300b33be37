/*
 * Builds the installer for a saver that a standard build has already written. BuildInstaller
 * writes the setup-tool pack to a fixed file under the system path, from the ExeFile/SetupExe
 * resource or from a given pack file. It unpacks the pack into a fresh compiler folder and fills
 * the pack's setup.iss from the project through the InstallerScript functions. It then copies any
 * chosen wizard pictures, runs the pack's compiler on the script and looks for the installer it
 * wrote. Once the pack has been written, the pack copy and the compiler folder are removed however
 * the compile ended.
 */
#include "InstallerBuild.h"

#include "ChildProcesses.h"
#include "InstallerScript.h"
#include "KztZipUnit.h"
#include "SaverBuild.h"
#include "Share.h"
#include "ShareWidgets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace builder {

namespace {

// Enough of the compiler's complaint to say what went wrong.
constexpr qsizetype kMaxReasonChars = 2000;

// Runs the compiler from the unpacked folder with the script as its only argument; the request's
// timeout and waiting callback are passed straight to runProgram, whose result says whether it
// started or timed out and holds its output and errors.
platform::ProgramRun runCompiler(const InstallerRequest &request, const QString &folder, const QString &script)
{
    return platform::runProgram(folder + u'/' + CompilerProgram, {script}, request.compilerTimeoutMs, request.waiting);
}

// What the compiler wrote on standard error, as much as a message can take.
QString compilerErrors(const platform::ProgramRun &run)
{
    return QString::fromLocal8Bit(run.errors).trimmed().left(kMaxReasonChars);
}

// The installer the compiler names on its last line of output, else the one
// the script asks for.
QString writtenInstaller(const platform::ProgramRun &run, const InstallerSettings &settings)
{
    // Example: output whose last line is ".../EXE/My Show_Setup.run" and names an existing file
    // gives that file's absolute path. Otherwise the name is rebuilt from the settings, where
    // outputFolder has had its trailing slashes chopped: ".../EXE" + "/My Show_Setup.run". The
    // result is empty when neither file exists.
    const QStringList lines = QString::fromLocal8Bit(run.output).split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty() && QFileInfo(lines.last().trimmed()).isFile())
        return QFileInfo(lines.last().trimmed()).absoluteFilePath();
    const QString expected = settings.outputFolder + u'/' + InstallerBaseName(settings.title) + QStringLiteral(".run");
    return QFileInfo(expected).isFile() ? expected : QString();
}

bool writePack(const InstallerRequest &request, const QString &pack)
{
    // An empty packPath takes the pack built into the program; otherwise the given file is copied,
    // after any old copy is removed, because QFile::copy will not overwrite.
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
    // The output folder is created up front so that the compiler has somewhere to write; mkpath
    // also succeeds when the folder already exists.
    QDir().mkpath(output);

    if (!writePack(request, pack)) {
        result.error = QStringLiteral("Error file!");
        return result;
    }
    // A folder left by an earlier run (or put there by someone else) goes first.
    Share::DeleteDir(folder);
    const KztZipUnit::PackError unpacked = KztZipUnit::UnpackFile(pack, folder);
    if (unpacked != KztZipUnit::PackError::None)
        Share::ShowMsg(KztZipUnit::packErrorKind(unpacked), KztZipUnit::packErrorMessage(unpacked));
    // The compiler must carry the owner's execute bit before runProgram can start it.
    QFile::setPermissions(folder + u'/' + CompilerProgram,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString script = folder + QStringLiteral("/setup.iss");
    const InstallerSettings settings = ReadInstallerSettings(request.projectPath, request.saverPath, output);
    result.error = WriteSetupScript(script, settings);
    if (result.error.isEmpty()) {
        CopyWizardPictures(settings, folder);
        const platform::ProgramRun run = runCompiler(request, folder, script);
        // After a timeout no installer path is taken, even if a file with the expected name is
        // there.
        result.installerPath = run.timedOut ? QString() : writtenInstaller(run, settings);
        // The checks run in order: not started, timed out, no file. Only the last appends the
        // compiler's standard error, cut to kMaxReasonChars.
        if (!run.started)
            result.error = QStringLiteral("The installer compiler could not be started.");
        else if (run.timedOut)
            result.error = QStringLiteral("The installer compiler did not finish and was stopped.");
        else if (result.installerPath.isEmpty())
            result.error = QStringLiteral("No installer was built.")
                + (compilerErrors(run).isEmpty() ? QString() : u'\n' + compilerErrors(run));
    }
    // The step callback fires once before each of the two cleanups; a script that fails to be
    // written skips the compile but still reaches this cleanup.
    step(request);
    QFile::remove(pack);
    step(request);
    Share::DeleteDir(folder);
    // ok follows the error text alone.
    result.ok = result.error.isEmpty();
    return result;
}

} // namespace builder
