/*
 * Fills the installer script template from the project. ReadInstallerSettings gathers the values
 * from the project's General and Install sections. SetupScript holds the template as lines and
 * edits them either by a [Setup] key or by a marker text a line contains. FillSetupScript applies
 * the settings through those edits, and WriteSetupScript loads, fills and saves the script at the
 * same path. CopyWizardPictures is a separate step that the build runs after the script has been
 * written.
 */
#include "InstallerScript.h"

#include "IniFile.h"
#include "ProjectDocument.h"
#include "SaverBuild.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace builder {

namespace {

// A script template is a few kilobytes; anything near this is not one.
constexpr qint64 kMaxScriptBytes = 1 << 20;

// One line per value: a line break in a project value would start a line of
// its own in the script.
QString oneLine(QString value)
{
    // Every control character, not only CR and LF, becomes a space: "A\tB\nC" gives "A B C".
    for (QChar &c : value) {
        if (c == u'\r' || c == u'\n' || c.unicode() < 0x20)
            c = u' ';
    }
    return value;
}

// A value inside double quotes in the script: quotes are doubled.
QString quotedValue(const QString &value)
{
    QString text = oneLine(value);
    // Example: My "Best" Saver becomes My ""Best"" Saver.
    text.replace(u'"', QStringLiteral("\"\""));
    return text;
}

// A line whose first non-blank character is '[' starts a section, so a scan through [Setup] stops
// there.
bool isSection(const QString &line) { return line.trimmed().startsWith(u'['); }

} // namespace

InstallerSettings ReadInstallerSettings(const QString &projectPath, const QString &saverPath,
                                        const QString &outputFolder)
{
    ini::IniFile project;
    project.load(projectPath);
    // Both readers return the fallback when the key is missing from the section.
    const auto general = [&](const char *key, const QString &fallback = QString()) {
        return project.value(QStringLiteral("General"), QLatin1String(key), fallback);
    };
    const auto install = [&](const char *key, const QString &fallback = QString()) {
        return project.value(QStringLiteral("Install"), QLatin1String(key), fallback);
    };
    InstallerSettings s;
    s.title = general("Title");
    s.version = general("Version", QStringLiteral("v1.00"));
    s.webSite = general("WebSite", project::general_default::WebSite);
    // The licence goes in only when the box is ticked, a path is given and that path names an
    // existing file; a ticked box without a file drops the licence.
    const bool ticked = ini::toBool(install("RzCheckBox1"), false);
    s.licencePath = install("EdtTextFile");
    s.licenceWanted = ticked && !s.licencePath.isEmpty() && QFileInfo(s.licencePath).isFile();
    namespace d = project::install_default;
    const QString icon = install("EdtIco", d::Icon);
    // A value still equal to the project's default text counts as no choice: the path is left
    // empty, so the template's own icon or picture stays.
    s.iconPath = icon == d::Icon ? QString() : icon;
    const QString left = install("EdtLeft", d::LeftImage);
    s.leftImage = left == d::LeftImage ? QString() : left;
    const QString top = install("EdtTop", d::HeaderImage);
    s.headerImage = top == d::HeaderImage ? QString() : top;
    s.saverPath = saverPath;
    s.outputFolder = outputFolder;
    // Trailing slashes are chopped but a lone "/" is kept: "/home/u/EXE/" becomes "/home/u/EXE",
    // which OutputDir and writtenInstaller then join with a single slash.
    while (s.outputFolder.size() > 1 && s.outputFolder.endsWith(u'/'))
        s.outputFolder.chop(1);
    return s;
}

bool SetupScript::load(const QString &path)
{
    QFile file(path);
    // A file over 1 MiB is refused before it is read, as is one that cannot be opened; either way
    // WriteSetupScript reports the script as unreadable.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxScriptBytes)
        return false;
    QString text = QString::fromUtf8(file.readAll());
    // CR LF is folded to LF before the split, and the empty piece after a final line break is
    // dropped, so save, which ends every line with CR LF, writes back the same number of lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(u'\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    return true;
}

bool SetupScript::save(const QString &path) const
{
    // QSaveFile writes to a temporary file, and commit replaces the script only when every write
    // went through.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : m_lines)
        file.write(line.toUtf8() + "\r\n");
    return file.commit();
}

void SetupScript::DeleteLineWith(const QString &marker)
{
    // Only the first matching line is removed; later matches stay.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].contains(marker)) {
            m_lines.removeAt(i);
            return;
        }
    }
}

void SetupScript::ReplaceLineWith(const QString &marker, const QString &line)
{
    for (QString &l : m_lines) {
        if (l.contains(marker)) {
            l = line;
            return;
        }
    }
}

void SetupScript::SetSetupKey(const QString &key, const QString &value)
{
    const QString text = key + u'=' + oneLine(value);
    qsizetype section = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // The header is matched case-insensitively and without surrounding blanks; only the first
        // [Setup] header is used.
        if (m_lines[i].trimmed().compare(QLatin1String("[Setup]"), Qt::CaseInsensitive) == 0) {
            section = i;
            break;
        }
    }
    if (section < 0) {
        // With no [Setup] section, one is appended at the end of the script with the key as its
        // only line.
        m_lines << QStringLiteral("[Setup]") << text;
        return;
    }
    qsizetype end = section + 1;
    for (; end < m_lines.size() && !isSection(m_lines[end]); ++end) {
        const QString &line = m_lines[end];
        const qsizetype eq = line.indexOf(u'=');
        // eq > 0 skips lines that begin with '='. The text before the first '=' is compared with
        // the key case-insensitively, and everything up to and including '=' is kept, so "AppName
        // = Old" becomes "AppName =" followed by the new value.
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            m_lines[end] = line.left(eq + 1) + oneLine(value);
            return;
        }
    }
    // After the section's last non-empty line.
    while (end > section + 1 && m_lines[end - 1].trimmed().isEmpty())
        --end;
    // Example: [Setup] at 0, "A=1" at 1, a blank line at 2, [Files] at 3. The scan stops with end
    // at 3, the blank line pulls it back to 2, and the new key lands between A=1 and the blank
    // line.
    m_lines.insert(end, text);
}

QString InstallerBaseName(const QString &title) { return FileTitle(title) + QStringLiteral("_Setup"); }

void FillSetupScript(SetupScript &script, const InstallerSettings &s)
{
    // The title is flattened once here for the [Setup] values; the entry lines below use the
    // quoted form t instead.
    const QString title = oneLine(s.title);
    script.SetSetupKey(QStringLiteral("AppName"), title);
    script.SetSetupKey(QStringLiteral("AppVerName"), title + u' ' + s.version);
    script.SetSetupKey(QStringLiteral("AppPublisher"), title + QStringLiteral(", Inc."));
    for (const char *key : {"AppPublisherURL", "AppSupportURL", "AppUpdatesURL"})
        script.SetSetupKey(QLatin1String(key), s.webSite);
    script.SetSetupKey(QStringLiteral("DefaultDirName"), QStringLiteral("{pf}\\") + title);
    script.SetSetupKey(QStringLiteral("DefaultGroupName"), title);
    // Without a licence, the first line anywhere that contains "LicenseFile=" is deleted, not only
    // a line inside [Setup].
    if (s.licenceWanted)
        script.SetSetupKey(QStringLiteral("LicenseFile"), s.licencePath);
    else
        script.DeleteLineWith(QStringLiteral("LicenseFile="));
    script.SetSetupKey(QStringLiteral("OutputDir"), s.outputFolder);
    script.SetSetupKey(QStringLiteral("OutputBaseFilename"), InstallerBaseName(s.title));
    if (!s.iconPath.isEmpty())
        script.SetSetupKey(QStringLiteral("SetupIconFile"), s.iconPath);
    else
        script.DeleteLineWith(QStringLiteral("SetupIconFile="));

    // t goes inside double quotes. app is the installed saver's path, named after the title rather
    // than after the built file.
    const QString t = quotedValue(s.title);
    const QString app = QStringLiteral("{app}\\") + t + QStringLiteral(".scr");
    // Each template line is found by a text it contains and replaced whole; if the template has no
    // such line, nothing changes for it.
    script.ReplaceLineWith(QStringLiteral("SCR\\Save Flash Player.scr"),
                           QStringLiteral("Source: \"%1\"; DestDir: \"{app}\"; Flags: ignoreversion")
                               .arg(quotedValue(s.saverPath)));
    if (s.licenceWanted)
        script.ReplaceLineWith(QStringLiteral("SCR\\readme1.txt"),
                               QStringLiteral("Source: \"%1\"; DestDir: \"{app}\"; Flags: ignoreversion")
                                   .arg(quotedValue(s.licencePath)));
    else
        script.DeleteLineWith(QStringLiteral("SCR\\readme1.txt"));
    script.ReplaceLineWith(QStringLiteral("group Program"),
                           QStringLiteral("Name: \"{group}\\%1\"; Filename: \"%2\"").arg(t, app));
    script.ReplaceLineWith(QStringLiteral("UninstallProgram"),
                           QStringLiteral("Name: \"{group}\\{cm:UninstallProgram,%1}\"; Filename: \"{uninstallexe}\"")
                               .arg(t));
    script.ReplaceLineWith(QStringLiteral("userdesktop"),
                           QStringLiteral("Name: \"{userdesktop}\\%1\"; Filename: \"%2\"; Tasks: desktopicon")
                               .arg(t, app));
    script.ReplaceLineWith(QStringLiteral("\"SCRNSAVE.EXE\""),
                           QStringLiteral("Root: HKCU; Subkey: \"Control Panel\\Desktop\"; ValueType: string; "
                                          "ValueName: \"SCRNSAVE.EXE\"; ValueData: \"%1\"")
                               .arg(app));
    script.ReplaceLineWith(QStringLiteral("LaunchProgram"),
                           QStringLiteral("Filename: \"rundll32.exe\"; Description: \"{cm:LaunchProgram,%1}\"; "
                                          "Parameters: \" desk.cpl,InstallScreenSaver %2\"; "
                                          "Flags: nowait postinstall skipifsilent")
                               .arg(t, app));
}

void CopyWizardPictures(const InstallerSettings &s, const QString &compilerFolder)
{
    // QFile::copy does not overwrite, so the default picture is removed first; an empty or missing
    // source leaves the default in place.
    const auto copyOver = [&](const QString &from, const char *name) {
        if (from.isEmpty() || !QFileInfo(from).isFile())
            return;
        const QString to = compilerFolder + u'/' + QLatin1String(name);
        QFile::remove(to);
        QFile::copy(from, to);
    };
    copyOver(s.leftImage, "WizModernImage.bmp");
    copyOver(s.headerImage, "WizModernSmallImage.bmp");
}

// The script is filled in place: the same path is read and then written.
QString WriteSetupScript(const QString &scriptPath, const InstallerSettings &settings)
{
    SetupScript script;
    if (!script.load(scriptPath))
        return QStringLiteral("The installer script %1 could not be read.").arg(scriptPath);
    FillSetupScript(script, settings);
    if (!script.save(scriptPath))
        return QStringLiteral("The installer script %1 could not be written.").arg(scriptPath);
    return QString();
}

} // namespace builder
