// The installer script: the template from the setup-tool pack, filled in
// from the project. Every value lands in its own line; the lines that name
// the saver, its licence, menu entries and desktop choice are found by a
// marker text and replaced or deleted.
#pragma once

#include <QString>
#include <QStringList>

namespace builder {

// The values the script is made of, read from the saved project.
struct InstallerSettings {
    QString title;
    QString version;
    QString webSite;
    bool licenceWanted = false; // the box is ticked and the licence file exists
    QString licencePath;
    QString iconPath;   // empty: the installer's own icon
    QString leftImage;  // empty: the default large wizard picture
    QString headerImage; // empty: the default small wizard picture
    QString saverPath;
    QString outputFolder;
};

// Reads "General" and "Install" of the project file.
InstallerSettings ReadInstallerSettings(const QString &projectPath, const QString &saverPath,
                                        const QString &outputFolder);

// A script held as lines (CR LF on disk).
class SetupScript
{
public:
    bool load(const QString &path);
    bool save(const QString &path) const;
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList &lines) { m_lines = lines; }

    // The first line containing `marker` (case-sensitive) is deleted or
    // replaced; nothing happens without one.
    void DeleteLineWith(const QString &marker);
    void ReplaceLineWith(const QString &marker, const QString &line);
    // [Setup] key=value: the key's first line in the section gets the value,
    // or a new line goes at the end of the section.
    void SetSetupKey(const QString &key, const QString &value);

private:
    QStringList m_lines;
};

// The installer's output name: the title as a file name + "_Setup".
QString InstallerBaseName(const QString &title);

// Fills in the template's lines from the settings (pictures are not copied
// here; see CopyWizardPictures).
void FillSetupScript(SetupScript &script, const InstallerSettings &settings);

// Copies chosen wizard pictures over the defaults in the compiler folder;
// a failed copy keeps the default.
void CopyWizardPictures(const InstallerSettings &settings, const QString &compilerFolder);

// Loads the script, fills it in and writes it back. Empty on success, else why not.
QString WriteSetupScript(const QString &scriptPath, const InstallerSettings &settings);

} // namespace builder
