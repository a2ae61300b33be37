#include "Startup.h"

#include "IniFile.h"
#include "Payload.h"
#include "Share.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vespra {

QString CmdParam;
QString WorkDir;
bool PayloadLoaded = false;

QString FileNamePart(const QString &path)
{
    const qsizetype cut = std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
    return path.mid(cut + 1);
}

QString ShellDisplayName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QString SaverName(const QString &displayName)
{
    QString name = FileNamePart(displayName);
    if (name.toLower().contains(QLatin1String(".scr")))
        name.chop(4);
    return name;
}

void LocateWorkDir(const QString &exePath)
{
    WorkDir = Share::GetSystemPath() + SaverName(ShellDisplayName(exePath)) + u'/';
    Share::MakeDir(WorkDir);
}

namespace {

// The index is outside input: its names and its stamp become paths. A
// builder writes bare names and a 14-digit stamp; anything else is a damaged
// or hostile saver and is refused as a whole before a single byte is written.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && Payload::entryName(name) == name && !name.contains(QChar(0));
}

bool isBuildStamp(const QString &stamp)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{14}$"));
    return digits.match(stamp).hasMatch();
}

} // namespace

bool ExtractPayload(const QString &folder, const QString &exePath)
{
    QFile exe(exePath);
    if (!exe.open(QIODevice::ReadOnly))
        return false;
    const Payload::Walk walk = Payload::walkPayload(exe);
    if (walk.status == Payload::WalkStatus::NoPayload || Payload::isFailure(walk.status))
        return false;
    // The projectable form: the maker has already filled the working folder.
    if (walk.status == Payload::WalkStatus::NoEntries)
        return true;

    if (!isBuildStamp(walk.buildStamp))
        return false;
    for (const Payload::Entry &entry : walk.entries) {
        if (!isBareName(entry.name))
            return false;
    }

    PayloadLoaded = true;
    const QString marker = Share::GetTempFolderPath() + walk.buildStamp;
    // Marker and project together mean this build is unpacked already; a
    // second start then writes nothing at all.
    if (QFileInfo::exists(marker) && QFileInfo::exists(folder + QStringLiteral("config.dat")))
        return true;

    QFile mark(marker);
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    mark.close();

    // Entries are streamed through a bounded buffer, never held whole.
    const Payload::ExtractResult result = Payload::extractEntries(exe, walk, folder);
    return result.status == Payload::ExtractStatus::Done;
}

void RelocateConfig(const QString &path)
{
    if (Share::ReadIniString(QStringLiteral("IsEdit"), QStringLiteral("Flag"), path) == u"1")
        return;

    if (PayloadLoaded) {
        ini::IniFile file;
        file.load(path);
        for (const QString &section : {QStringLiteral("Media"), QStringLiteral("Music")}) {
            const int n = file.intValue(section, QStringLiteral("Number"), 0);
            for (int i = 0; i < n; ++i) {
                const QString key = QStringLiteral("Item") + QString::number(i);
                file.setValue(section, key, WorkDir + FileNamePart(file.value(section, key)));
            }
        }
        if (file.isModified())
            file.save(path);
    }

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QString text = ini::decodeText(in.readAll());
    in.close();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    bool changed = false;
    for (QString &line : lines) {
        QString next;
        if (line.contains(QLatin1String("AniLbl_EdtText=")))
            next = QStringLiteral("AniLbl_EdtText=") + WorkDir + FileNamePart(line.mid(15));
        else if (PayloadLoaded && line.contains(QLatin1String("FrmPic_EdtPic=")))
            next = QStringLiteral("FrmPic_EdtPic=") + WorkDir + FileNamePart(line.mid(14));
        else if (PayloadLoaded && line.contains(QLatin1String("Pic_EdtPicture=")))
            next = QStringLiteral("Pic_EdtPicture=") + WorkDir + FileNamePart(line.mid(15));
        else
            continue;
        if (next != line) {
            line = next;
            changed = true;
        }
    }
    if (changed) {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += line.toUtf8() + "\r\n";
        ini::writeFileAtomic(path, bytes);
    }

    Share::WriteIniString(QStringLiteral("IsEdit"), QStringLiteral("Flag"), QStringLiteral("1"), path);
}

FormKind ChooseForm(const QString &cmdParam)
{
    if (cmdParam.contains(QLatin1String("/c")))
        return FormKind::Control;
    if (cmdParam.contains(QLatin1String("/p")))
        return FormKind::Preview;
    return FormKind::Show;
}

} // namespace vespra
