#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

QString withSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString envFolder(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : withSlash(QDir::cleanPath(QDir(value).absolutePath()));
}

QString xdgBase(const char *variable, const char *fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // XDG_DATA_HOME and XDG_CONFIG_HOME must be absolute; a relative value is ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + QLatin1String(fallbackBelowHome);
}

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    bool ok = true;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + u'/' + QDir(from).relativeFilePath(info.filePath());
        if (info.isDir())
            ok = QDir().mkpath(target) && ok;
        else if (!QFileInfo::exists(target))
            ok = QFile::copy(info.filePath(), target) && ok;
    }
    return ok;
}

// The data an installation ships beside the program: <prefix>/share/glimmora.
QString installedDataFolder()
{
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (exeDir.isEmpty())
        return QString();
    const QString candidate = QDir::cleanPath(exeDir + QStringLiteral("/../share/glimmora"));
    return QFileInfo(candidate + QStringLiteral("/Stuff")).isDir() ? candidate : QString();
}

QString createdFolder(const QString &path)
{
    QDir().mkpath(path);
    return withSlash(path);
}

} // namespace

QString xdgDataHome() { return xdgBase("XDG_DATA_HOME", ".local/share"); }

QString xdgConfigHome() { return xdgBase("XDG_CONFIG_HOME", ".config"); }

QString executableFolder()
{
    if (!QCoreApplication::instance())
        return QString();
    return withSlash(QCoreApplication::applicationDirPath());
}

QString appFolder()
{
    const QString overridden = envFolder("GLIMMORA_HOME");
    if (!overridden.isEmpty())
        return overridden;

    // A run from the build tree or an unpacked archive keeps everything beside
    // the executable.
    const QString exeDir = executableFolder();
    if (!exeDir.isEmpty() && QFileInfo(exeDir + QStringLiteral("Stuff")).isDir())
        return exeDir;

    const QString data = xdgDataHome() + QStringLiteral("/glimmora");
    QDir().mkpath(data);
    // Seed once: the user's copy is writable (config.ini, log/) while the
    // installed one may not be; later updates of the user's files are theirs.
    const QString marker = data + QStringLiteral("/.seeded");
    if (!QFileInfo::exists(marker)) {
        const QString installed = installedDataFolder();
        if (!installed.isEmpty() && copyTree(installed, data)) {
            QFile f(marker);
            if (f.open(QIODevice::WriteOnly))
                f.close();
        }
    }
    return withSlash(data);
}

QString documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        return QString();
    return createdFolder(docs);
}

QString systemFolder()
{
    const QString overridden = envFolder("GLIMMORA_SYSTEM_DIR");
    if (!overridden.isEmpty())
        return createdFolder(overridden.chopped(1));
    return createdFolder(xdgDataHome() + QStringLiteral("/glimmora/system"));
}

QString windowsFolder()
{
    const QString overridden = envFolder("GLIMMORA_WINDOWS_DIR");
    if (!overridden.isEmpty())
        return createdFolder(overridden.chopped(1));
    return createdFolder(xdgDataHome() + QStringLiteral("/glimmora/windows"));
}

QString tempFolder()
{
    return withSlash(QDir::tempPath());
}

} // namespace platform
