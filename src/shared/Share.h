// Share: the flat helper unit both programs use (folders, INI access, messages,
// shell actions, processes, media classification, picture chores).
// Folder results end with "/" (the platform's separator).
#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>
#include <vector>

#include "Processes.h"

class QImage;
class QLabel;
class QWidget;
class QTreeWidget;

namespace Share {

// Raised by FileSizeOf and ShowPictureFit when a file cannot be opened or read.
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

// Messages, shell, processes ----------------------------------------------
void ShowMsg(int kind, const QString &text);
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
void ShowPictureFit(const QString &pictureFile, QLabel *image, QWidget *box); // throws Share::FileError
void MaskBlend(const QImage &source, const QImage &mask, QImage &target);
// Rows are top-level items; the image index of a row lives in Qt::UserRole of
// column 0. When the tree has the dynamic property ListImagesProperty (a
// QList<QIcon> stored with QVariant::fromValue), the row's icon follows its index.
void SwapListItems(QTreeWidget *list, int rowA, int rowB, int imageForB, int imageForA);
inline constexpr const char *ListImagesProperty = "imageList";
// Sets a row's image index (and icon, as above); a negative index clears the icon.
void SetListItemImage(QTreeWidget *list, int row, int imageIndex);

} // namespace Share
