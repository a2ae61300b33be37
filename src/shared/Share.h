// Share: the flat helper unit both programs use (folders, INI access, shell
// actions, processes, media classification, picture chores). Its helpers
// for widgets (messages, fitting a picture into a label, list rows) are in
// ShareWidgets.h of the controls.
// Folder results end with "/" (the platform's separator).
#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>
#include <vector>

#include "Processes.h"

class QImage;
class QWidget;

namespace Share {

// Raised by FileSizeOf and ShowPictureFit (ShareWidgets.h) when a file cannot be opened or read.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Folders -------------------------------------------------------------------
QString GetAppPath();
QString GetMyDocumentsPath();
QString GetWindowsPath();
QString GetSystemPath();
QString GetTempFolderPath();
QString AddBackslash(const QString &path);
void MakeDir(const QString &path);
bool DeleteDir(const QString &path);

// INI access (implemented in ShareIni.cpp over IniFile) ----------------------
QString ReadConfig(const QString &section, const QString &key);
void WriteConfig(const QString &section, const QString &key, const QString &value);
QString ReadIniString(const QString &section, const QString &key, const QString &fileName);
void WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &fileName);
void EraseIniSection(const QString &section, const QString &fileName);

// Shell, processes ----------------------------------------------------------
void ShellOpen(QWidget *owner, const QString &target);
void WriteLog(const QString &message);
qint64 FindProcess(const QString &name, bool exact);
// The matching rule of FindProcess over a given snapshot (first match, or 0).
qint64 FindProcessIn(const std::vector<platform::ProcessEntry> &processes, const QString &name, bool exact);
void KillProcess(qint64 pid);
void RegisterFileType(const QString &extension, const QString &className,
                      const QString &description, int iconIndex, const QString &programPath);

// Files and media -----------------------------------------------------------
qint32 FileSizeOf(const QString &path); // throws Share::FileError when the file cannot be opened
QString FileSizeText(const QString &path);
QString GetMediaKind(const QString &fileName);
void MaskBlend(const QImage &source, const QImage &mask, QImage &target);

} // namespace Share
