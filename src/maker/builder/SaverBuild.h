// The screen-saver builds without their page: the standard build (a
// stand-alone saver carrying every file it needs) and the projectable build
// (an empty payload plus a data folder, for trying a saver on this machine).
// The Build Output page and the command-line build both drive this class;
// it opens no window and reports through its result and two callbacks.
//
// A build never leaves half a saver behind: the saver is written into a
// temporary file beside its final name and renamed over it only once the
// payload index is in place. Every file the payload will carry is checked
// before the first byte is written, including the 2 GiB limit of the format.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryFile;

namespace builder {

// Resource type and name of the runtime stub inside Glimmora.
inline const QString StubResourceType = QStringLiteral("ExeFile");
inline const QString StubResourceName = QStringLiteral("Vespra");
// What the General page's icon label reads while the built-in icon is kept.
inline const QString DefaultIconText = QStringLiteral("Default");

// Writes the named resource of Glimmora (":/" + type + "/" + name) to path,
// replacing any file there, and makes it executable. False on any failure;
// a failed write leaves no partial file.
bool SaveResourceToFile(const QString &type, const QString &name, const QString &path);

// Shows the file selected in the desktop's file manager (its folder when the
// file manager cannot select).
bool ShowInExplorer(const QString &path);

// The title as it may appear in a file name: "/", "\", ":" and control
// characters become "_". The rest (leading blanks included) stays as typed.
// "\" and ":" count because the runtime takes its saver name from the text
// after the last "/", "\" or ":" of its own file name, and the data folder
// of a test copy must be the one the runtime looks for.
QString FileTitle(const QString &title);
// False for a title that cannot name a test copy's data folder safely: empty
// once trimmed, or only dots ("." and ".." would name the system folder or
// its parent, and the next build deletes the data folder by that name).
bool IsUsableTitle(const QString &title);

// Writes the ".ico" file at iconPath into the icon slot of the runtime stub
// at saverPath, in place. Empty on success, otherwise why it failed.
QString PatchIcon(const QString &saverPath, const QString &iconPath);

// --- Side files -----------------------------------------------------------------

struct SideFileCollection {
    // Empty target: the side files in collection order, the config.dat copy last.
    QStringList sideFiles;
    // Of those, the ones named under a picture key (masks included) and the
    // animated labels' text files. A project is shared, and it can name any
    // file; a saver is given away, so a file travels only as what its key says.
    QStringList pictures;
    QStringList texts;
    // False when the project could not be copied to config.dat (nothing else
    // in the collection makes it fail: the other copies are silent).
    bool ok = false;
};

// Copies the project to configDatPath and walks its lines for the three side
// files of the designed window and the mask pictures. With an empty target
// the files are listed; with a folder target the animated-text files and the
// masks (and config.dat) are copied into it. maskFolder ends with "/".
SideFileCollection CollectSideFiles(const QString &projectPath, const QString &targetFolder,
                                    const QString &configDatPath, const QString &maskFolder);

// Whether a file is what a picture key or a text key promises: a picture
// that decodes, a text without the control bytes of binary data.
bool IsPictureFile(const QString &path);
bool IsTextFile(const QString &path);
// Empty when every listed picture and text is one; else the message that
// names the first file that is not.
QString CheckSideFileKinds(const SideFileCollection &collection);

// --- The builds -------------------------------------------------------------------

struct BuildRequest {
    QString projectPath;
    // The General page's title field as typed; names the saver.
    QString title;
    // The icon label's text: DefaultIconText (or empty) keeps the runtime's icon.
    QString icon = DefaultIconText;
    QDateTime buildTime = QDateTime::currentDateTime();
    // Standard build: where the saver goes. Empty: the documents folder's
    // "QVP Project/SCR/" + title + ".scr".
    QString outputPath;
    // Remove the test copy of this title (and its data folder) first.
    bool removeTestCopy = true;
    // Called after the test copy is gone and before anything is read from
    // the project: the page saves the project here. False stops the build:
    // building from an older project than the author sees would mislead.
    std::function<bool()> saveProject;
    // Progress: the gauge's value and maximum; the value may exceed the
    // maximum (the page keeps it inside).
    std::function<void(int value, int maximum)> progress;
    // Where the stub comes from: empty = the resource ExeFile/Vespra.
    QString stubPath;
};

struct BuildResult {
    bool ok = false;
    QString saverPath;
    // For the author when the build failed: what happened and to which file.
    QString error;
    // A build that succeeded may still have something to say (an icon that
    // could not be put in).
    QString warning;
    QStringList payloadIndex;
    QStringList sideFiles;
    // Every file the saver carries, in payload order: where it came from
    // (the project itself for config.dat), its name in the saver, its size.
    struct Embedded {
        QString source;
        QString name;
        qint64 size = 0;
    };
    QList<Embedded> embedded;
};

class SaverBuild
{
public:
    explicit SaverBuild(BuildRequest request);

    // Part of the standard and the installer build: a stand-alone saver.
    BuildResult buildStandard();
    // The test copy in the system folder with its data folder.
    BuildResult buildProjectable();

    // The saver path a standard build of this title writes when no output
    // path is given.
    static QString standardSaverPath(const QString &title);
    static QString projectableSaverPath(const QString &title);
    static QString dataFolder(const QString &title);

    // Deletes the test copy of a title and its data folder (title trimmed).
    static void removeTestCopy(const QString &title);

    // The files a standard build appends, in payload order: media, music,
    // the Flash control file when asked for and present, then the side files.
    static QStringList payloadFiles(const QString &projectPath, const QStringList &sideFiles);

private:
    void step(int by = 1);
    void setMaximum(int maximum);
    bool writeStub(const QString &path, QString *error) const;
    // The first steps of both builds: the part file beside result.saverPath
    // with the program and, when asked for, its icon. Null with result.error
    // set when the program could not be written.
    std::unique_ptr<QTemporaryFile> startPartFile(BuildResult &result);
    // The last step: the finished part file is flushed to the disk and
    // becomes the executable saver, so a power cut leaves the old saver or
    // the new one, never an empty file.
    static bool placePartFile(QTemporaryFile &part, BuildResult &result);

    BuildRequest m_request;
    int m_value = 0;
    int m_maximum = 0;
};

} // namespace builder
