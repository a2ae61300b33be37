#include "Startup.h"

#include "FileSystem.h"
#include "IniFile.h"
#include "Payload.h"
#include "ProjectDocument.h"
#include "ShowOptions.h"
#include "Share.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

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

bool IsUsableSaverName(const QString &name)
{
    for (const QChar c : name) {
        if (c != u'.')
            return true;
    }
    return false;
}

bool LocateWorkDir(const QString &exePath)
{
    WorkDir.clear();
    const QString name = SaverName(ShellDisplayName(exePath));
    if (!IsUsableSaverName(name))
        return false;
    const QString system = Share::GetSystemPath();
    const QString folder = system + name;
    // The name holds no separator (FileNamePart), so this only guards the rule.
    if (system.isEmpty() || QFileInfo(folder).absolutePath() + u'/' != system)
        return false;
    if (!platform::makePrivateDir(folder))
        return false;
    WorkDir = folder + u'/';
    return true;
}

namespace {

// The index is outside input: its names and its stamp become paths. A
// builder writes bare names and a 14-digit stamp; anything else is a damaged
// or hostile saver and is refused as a whole before a single byte is written.
bool isBareName(const QString &name)
{
    return !name.isEmpty() && Payload::entryName(name) == name && !name.contains(QChar(0))
        && name != UnpackedMarkerName;
}

bool isBuildStamp(const QString &stamp)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{14}$"));
    return digits.match(stamp).hasMatch();
}

// The marker of this very build and the project beside it: nothing to do.
bool isUnpacked(const QString &folder, const QString &stamp)
{
    const QFileInfo marker(folder + UnpackedMarkerName);
    if (marker.isSymLink() || !marker.isFile() || !QFileInfo::exists(folder + QStringLiteral("config.dat")))
        return false;
    QFile file(marker.filePath());
    return file.open(QIODevice::ReadOnly) && file.read(64) == stamp.toLatin1();
}

// Every entry goes into a fresh private folder inside the working folder
// first, where nobody else can have planted anything, and is then renamed
// into place: a rename replaces a link at the name instead of writing
// through it. The marker follows only when every entry is in place.
bool unpackInto(const QString &folder, QFile &exe, const Payload::Walk &walk)
{
    QTemporaryDir staging(folder + QStringLiteral(".unpack-XXXXXX"));
    if (!staging.isValid())
        return false;
    const QString stage = staging.path() + u'/';
    if (Payload::extractEntries(exe, walk, stage).status != Payload::ExtractStatus::Done)
        return false;
    if (!ini::writeFileAtomic(stage + UnpackedMarkerName, walk.buildStamp.toLatin1()))
        return false;

    // A marker of an earlier build must not vouch for a half-replaced folder.
    QFile::remove(folder + UnpackedMarkerName);
    QSet<QString> names;
    for (const Payload::Entry &entry : walk.entries)
        names.insert(entry.name);
    for (const QString &name : std::as_const(names)) {
        if (!platform::renameReplacing(stage + name, folder + name))
            return false;
    }
    if (!platform::renameReplacing(stage + UnpackedMarkerName, folder + UnpackedMarkerName))
        return false;
    // Best effort: some file systems cannot flush a folder, and the files are whole either way.
    platform::syncFolder(folder);
    return true;
}

} // namespace

bool ExtractPayload(const QString &folder, const QString &exePath)
{
    if (folder.isEmpty())
        return false;
    QFile exe(exePath);
    if (!exe.open(QIODevice::ReadOnly))
        return false;
    const Payload::Walk walk = Payload::walkPayload(exe);
    if (walk.status == Payload::WalkStatus::NoPayload || Payload::isFailure(walk.status)) {
        // Nobody watches a screen saver; standard error is all there is to tell.
        qWarning("vespra: %s: %s", qPrintable(exePath), qPrintable(Payload::walkStatusText(walk.status)));
        return false;
    }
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
    // A second start of the same build writes nothing at all.
    if (isUnpacked(folder, walk.buildStamp))
        return true;
    // Entries are streamed through a bounded buffer, never held whole.
    return unpackInto(folder, exe, walk);
}

void RelocateConfig(const QString &path)
{
    if (Share::ReadIniString(QStringLiteral("IsEdit"), QStringLiteral("Flag"), path) == u"1")
        return;

    if (PayloadLoaded) {
        ini::IniFile file;
        file.load(path);
        for (const QString &section : {QStringLiteral("Media"), QStringLiteral("Music")}) {
            const int n = project::listCount(file, section);
            for (int i = 0; i < n; ++i) {
                const QString key = project::itemKey(i);
                // A gap in the list stays a gap; it does not become a folder path.
                if (file.hasKey(section, key))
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
