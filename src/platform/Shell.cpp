/*
 * Turns target texts into URLs and hands them to the desktop. targetToUrl sorts a text into a
 * scheme URL, a www address or a local path, and shellOpen opens the result. showInFileManager
 * asks a FileManager1 service on the session bus to select a file and falls back to opening its
 * folder. Both open functions check one shared interceptor slot first; when a hook is set it
 * receives the URL and a flag that tells a selection from an open, and the desktop is not called.
 */
#include "Shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

namespace {

ShellInterceptor &interceptorSlot()
{
    static ShellInterceptor interceptor;
    return interceptor;
}

// Backslashes become slashes first so Windows-style separators survive. A relative path resolves
// against the current folder, and cleanPath folds "." and ".." parts: "a\..\b.txt" in /home/u
// becomes /home/u/b.txt.
QString toLocalPath(const QString &target)
{
    QString path = target;
    path.replace(u'\\', u'/');
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QUrl targetToUrl(const QString &target)
{
    // A blank or whitespace-only target yields an empty URL, which shellOpen refuses.
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty())
        return QUrl();
    // A scheme has at least two characters, so "c:/..." stays a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(trimmed).hasMatch())
        return QUrl(trimmed, QUrl::TolerantMode);
    if (trimmed.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + trimmed, QUrl::TolerantMode);
    return QUrl::fromLocalFile(toLocalPath(trimmed));
}

void setShellInterceptor(ShellInterceptor interceptor)
{
    interceptorSlot() = std::move(interceptor);
}

bool shellOpen(const QString &target)
{
    const QUrl url = targetToUrl(target);
    // The target is rejected before the interceptor, so a hook never sees an empty or invalid URL.
    if (!url.isValid() || url.isEmpty())
        return false;
    if (const ShellInterceptor &intercept = interceptorSlot()) {
        intercept(url, false);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

bool showInFileManager(const QString &filePath)
{
    const QString path = toLocalPath(filePath);
    const QUrl url = QUrl::fromLocalFile(path);
    if (const ShellInterceptor &intercept = interceptorSlot()) {
        intercept(url, true);
        return true;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of URIs and a startup id; the empty string passes no startup id.
        call << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
        // A short wait: without a file manager on the bus the call fails fast,
        // and a hung one must not freeze the program.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        // An error reply or a timeout falls through to opening the folder that holds the file.
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    const QFileInfo info(path);
    // A folder opens itself; for a file, or for a path that does not exist, the parent folder
    // opens.
    const QString folder = info.isDir() ? path : info.absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace platform
