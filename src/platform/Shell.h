// Handing documents, web addresses and folders to the desktop.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace platform {

// How a target text of the programs becomes a URL: a local path (with "/" or
// "\" separators, absolute or relative to the current folder) becomes a file
// URL; a text with a scheme ("http:", "https:", "mailto:", "file:" ...) is
// taken as it is; "www." addresses get "http://".
QUrl targetToUrl(const QString &target);

// Opens the target with the desktop's default handler. The result is not
// needed by the programs but returned for logs.
bool shellOpen(const QString &target);

// Shows a file selected in the file manager (freedesktop FileManager1 over
// D-Bus); falls back to opening the folder that holds it.
bool showInFileManager(const QString &filePath);

// Test hook: when set, shellOpen and showInFileManager hand their URL to it
// instead of the desktop (an empty function restores the real services).
using ShellInterceptor = std::function<void(const QUrl &url, bool selectItem)>;
void setShellInterceptor(ShellInterceptor interceptor);

} // namespace platform
