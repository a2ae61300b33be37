// The INI functions of Share: one-shot access to one key or section of a
// file. Each call loads the file, changes what it must and writes the file
// back only when something changed, so a run of reads never touches the disk
// for writing. Callers that write many keys use ini::IniFile directly.
#include "Share.h"

#include "IniFile.h"

namespace Share {

namespace {
QString configPath()
{
    return GetAppPath() + QStringLiteral("config.ini");
}
} // namespace

QString ReadConfig(const QString &section, const QString &key)
{
    return ReadIniString(section, key, configPath());
}

void WriteConfig(const QString &section, const QString &key, const QString &value)
{
    WriteIniString(section, key, value, configPath());
}

QString ReadIniString(const QString &section, const QString &key, const QString &fileName)
{
    ini::IniFile file;
    file.load(fileName);
    return file.value(section, key);
}

void WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &fileName)
{
    ini::IniFile file;
    file.load(fileName);
    file.setValue(section, key, value);
    if (file.isModified())
        file.save(fileName);
}

void EraseIniSection(const QString &section, const QString &fileName)
{
    ini::IniFile file;
    if (!file.load(fileName))
        return;
    if (file.eraseSection(section))
        file.save(fileName);
}

} // namespace Share
