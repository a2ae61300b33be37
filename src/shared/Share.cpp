#include "Share.h"

#include "Clock.h"
#include "FileSystem.h"
#include "FileTypes.h"
#include "Folders.h"
#include "IniFile.h"
#include "Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace Share {

// Folders -----------------------------------------------------------------------

QString GetAppPath() { return platform::appFolder(); }

QString GetMyDocumentsPath() { return platform::documentsFolder(); }

QString GetWindowsPath() { return platform::windowsFolder(); }

QString GetSystemPath() { return platform::systemFolder(); }

QString GetTempFolderPath() { return platform::tempFolder(); }

QString AddBackslash(const QString &path)
{
    // An empty path stays empty rather than becoming the root folder.
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

void MakeDir(const QString &path) { platform::makeDir(path); }

bool DeleteDir(const QString &path) { return platform::deleteTree(path); }

// Shell, processes ---------------------------------------------------------------

void ShellOpen(QWidget *owner, const QString &target)
{
    Q_UNUSED(owner);
    platform::shellOpen(target);
}

void WriteLog(const QString &message)
{
    const QString folder = GetAppPath() + QStringLiteral("log");
    MakeDir(folder);
    const QDateTime now = platform::currentDateTime();
    const QString path = folder + u'/' + now.date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");

    QStringList lines;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        QString text = ini::decodeText(existing.readAll());
        existing.close();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        lines = text.split(u'\n');
        // A final line break ends the last line; it does not start another.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    lines << now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("    ") + message;

    QString out;
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    ini::writeFileAtomic(path, out.toUtf8());
}

qint64 FindProcessIn(const std::vector<platform::ProcessEntry> &processes, const QString &name, bool exact)
{
    const QString wanted = name.toLower();
    const QString wantedPrefix = wanted.left(4);
    for (const platform::ProcessEntry &process : processes) {
        const QString candidate = process.exeName.toLower();
        const bool match = exact ? candidate == wanted
                                 : candidate.contains(QLatin1String(".scr")) && candidate.left(4) == wantedPrefix;
        if (match)
            return process.pid;
    }
    return 0;
}

qint64 FindProcess(const QString &name, bool exact)
{
    return FindProcessIn(platform::listProcesses(), name, exact);
}

void KillProcess(qint64 pid)
{
    // A killed process ends at once unless it hangs in the kernel; the
    // caller is not held longer than that.
    if (platform::terminateProcess(pid))
        platform::waitForProcessEnd(pid, 5000);
}

void RegisterFileType(const QString &extension, const QString &className, const QString &description,
                      int iconIndex, const QString &programPath)
{
    if (extension.isEmpty() || programPath.isEmpty())
        return;
    // The icon index picks an icon resource inside a Windows executable; a
    // desktop entry names an icon file instead, which callers do not have.
    Q_UNUSED(iconIndex);
    platform::FileTypeRegistration registration;
    registration.extension = extension;
    registration.className = className.isEmpty()
        ? extension.mid(extension.startsWith(u'.') ? 1 : 0, 3) + QStringLiteral("_auto_file")
        : className;
    registration.description = description;
    registration.programPath = programPath;
    platform::registerFileType(registration);
}

// Files and media ----------------------------------------------------------------

qint32 FileSizeOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QString("Cannot open file \"" + path + "\". " + file.errorString()).toStdString());
    // The size has always been kept in a signed 32-bit integer.
    return static_cast<qint32>(file.size());
}

QString FileSizeText(const QString &path)
{
    return QString::number(FileSizeOf(path));
}

QString GetMediaKind(const QString &fileName)
{
    // The extension starts at the last dot after the last folder separator.
    const qsizetype sep = qMax(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString ext = dot > sep ? fileName.mid(dot).toLower() : QString();
    if (ext == QLatin1String(".swf"))
        return QStringLiteral("Flash");
    static const QStringList movies = {QStringLiteral(".avi"), QStringLiteral(".asf"), QStringLiteral(".mpg"),
                                       QStringLiteral(".mpeg"), QStringLiteral(".wm"), QStringLiteral(".wmv")};
    if (movies.contains(ext))
        return QStringLiteral("Movie");
    return QStringLiteral("Image");
}

void MaskBlend(const QImage &source, const QImage &mask, QImage &target)
{
    const QImage src = source.convertToFormat(QImage::Format_RGB888);
    const QImage msk = mask.convertToFormat(QImage::Format_RGB888);

    // The target takes the source's size and keeps what it shows where the old
    // and new sizes overlap; new area starts black.
    QImage dst(src.size(), QImage::Format_RGB888);
    dst.fill(Qt::black);
    if (!target.isNull()) {
        const QImage old = target.convertToFormat(QImage::Format_RGB888);
        const int w = qMin(old.width(), dst.width());
        const int h = qMin(old.height(), dst.height());
        for (int y = 0; y < h; ++y)
            memcpy(dst.scanLine(y), old.constScanLine(y), size_t(w) * 3);
    }

    // A mask larger than the pictures has no defined meaning; it is cut to them.
    const int rows = qMin(msk.height(), dst.height());
    const int cols = qMin(msk.width(), dst.width());
    for (int y = 0; y < rows; ++y) {
        const uchar *m = msk.constScanLine(y);
        const uchar *s = src.constScanLine(y);
        uchar *t = dst.scanLine(y);
        for (int x = 0; x < cols; ++x) {
            const int a = m[x * 3 + 2]; // blue of the mask pixel (RGB888 keeps R, G, B)
            for (int c = 0; c < 3; ++c) {
                const int i = x * 3 + c;
                t[i] = uchar((a * s[i] + (255 - a) * t[i]) / 255);
            }
        }
    }
    target = dst;
}

} // namespace Share
