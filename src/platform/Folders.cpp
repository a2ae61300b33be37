/*
 * Names the program's well-known folders from environment variables, each with a fixed fallback.
 * Most results go through withSlash, so they end in "/". xdgDataHome and xdgConfigHome are the
 * exceptions and are joined with a leading "/". Some results are also created on demand. appFolder
 * takes its answer from appFolderKind, so the kind reported and the folder returned always agree.
 */
#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

QString withSlash(const QString &path)
{
    // An empty path stays empty, so "cannot be named" survives; "a" becomes "a/", and "a/" stays
    // as it is.
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString envFolder(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    // A relative value is resolved against the current folder, and cleanPath removes "..":
    // "x/../y" run from /home/u gives "/home/u/y/".
    return value.isEmpty() ? QString() : withSlash(QDir::cleanPath(QDir(value).absolutePath()));
}

QString xdgBase(const char *variable, const char *fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // XDG_DATA_HOME and XDG_CONFIG_HOME must be absolute; a relative value is ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    // homePath has no trailing slash, so this gives for example "/home/u/.local/share".
    return QDir::homePath() + u'/' + QLatin1String(fallbackBelowHome);
}

QString createdFolder(const QString &path)
{
    // The result of mkpath is ignored; the path is returned even when it could not be created.
    QDir().mkpath(path);
    return withSlash(path);
}

} // namespace

QString xdgDataHome() { return xdgBase("XDG_DATA_HOME", ".local/share"); }

QString xdgConfigHome() { return xdgBase("XDG_CONFIG_HOME", ".config"); }

QString executableFolder()
{
    // applicationDirPath needs an application object; before one exists, the answer is empty.
    if (!QCoreApplication::instance())
        return QString();
    return withSlash(QCoreApplication::applicationDirPath());
}

AppFolderKind appFolderKind()
{
    if (!envFolder("GLIMMORA_HOME").isEmpty())
        return AppFolderKind::Environment;
    // A portable copy keeps everything beside the executable.
    const QString exeDir = executableFolder();
    // This is checked after GLIMMORA_HOME, so the variable wins even for a portable copy.
    if (!exeDir.isEmpty() && QFileInfo(exeDir + QStringLiteral("Stuff")).isDir())
        return AppFolderKind::BesideExecutable;
    return AppFolderKind::PerUser;
}

QString appFolder()
{
    switch (appFolderKind()) {
    case AppFolderKind::Environment:
        return envFolder("GLIMMORA_HOME");
    case AppFolderKind::BesideExecutable:
        return executableFolder();
    case AppFolderKind::PerUser:
        break;
    }
    return createdFolder(xdgDataHome() + QStringLiteral("/glimmora"));
}

QString installedDataFolder()
{
    const QString exeDir = executableFolder();
    if (exeDir.isEmpty())
        return QString();
    // exeDir ends in "/", so "/usr/bin/" gives "/usr/share/glimmora".
    const QString candidate = QDir::cleanPath(exeDir + QStringLiteral("../share/glimmora"));
    return QFileInfo(candidate + QStringLiteral("/Stuff")).isDir() ? withSlash(candidate) : QString();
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
    // chopped(1) drops the "/" that envFolder added; createdFolder adds it back after mkpath.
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
