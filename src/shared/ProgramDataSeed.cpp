/*
 * Copies the installed data tree into the user's folder while keeping every user change, steered
 * by a manifest of what earlier runs wrote. Seed normalizes both folder paths, reads the manifest
 * from the target and walks the sorted list that installedFiles returns, which also makes the
 * folders. Each file is read under the size bound, then merged key by key when it is an existing
 * config.ini, or handed to seedFile, which decides copy, update or leave alone against the
 * manifest. The manifest is rewritten once at the end, only if it changed, and every skip or
 * failure goes into the result's problems.
 */
#include "ProgramDataSeed.h"

#include "IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <optional>

namespace programdata {

namespace {

using Manifest = QMap<QString, QByteArray>; // relative path -> SHA-1 (hex)

QByteArray sha1(const QByteArray &bytes)
{
    // toHex gives lower-case hex, the form readManifest stores, so hashes compare as plain byte
    // arrays.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// The bytes of a regular file of at most `limit` bytes; nothing otherwise.
std::optional<QByteArray> readBounded(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() > limit)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is read so that a file that grew after the size check is still
    // caught: a result longer than limit means too large.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

Manifest readManifest(const QString &path)
{
    Manifest manifest;
    // A missing, oversized or unreadable manifest gives an empty one, so every file the user
    // already has then counts as the user's own and is left alone.
    const std::optional<QByteArray> bytes = readBounded(path, MaxManifestBytes);
    if (!bytes)
        return manifest;
    for (const QByteArray &line : bytes->split('\n')) {
        // A damaged line is skipped: its file then counts as the user's.
        const qsizetype blank = line.indexOf(' ');
        // A valid line has its first blank at index 40, right after the 40 hex digits of a SHA-1;
        // any other position rejects the line.
        if (blank != 40)
            continue;
        // trimmed also drops the CR of a CR LF line end.
        const QString relative = QString::fromUtf8(line.mid(41)).trimmed();
        if (!relative.isEmpty() && manifest.size() < MaxFiles)
            manifest.insert(relative, line.left(40).toLower());
    }
    return manifest;
}

QByteArray manifestText(const Manifest &manifest)
{
    QByteArray text;
    // QMap iterates in key order, so the manifest comes out sorted by path, one "hash blank path"
    // line each, as readManifest expects.
    for (auto it = manifest.cbegin(); it != manifest.cend(); ++it)
        text += it.value() + ' ' + it.key().toUtf8() + '\n';
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The parent folder is made first, since the atomic write needs the target's folder to exist.
    QDir().mkpath(QFileInfo(path).path());
    return ini::writeFileAtomic(path, bytes);
}

// Adds the installed keys that the user's config.ini lacks.
void mergeConfig(const QByteArray &installed, const QString &userPath, SeedResult &result)
{
    const ini::IniFile source = ini::IniFile::fromBytes(installed);
    const std::optional<QByteArray> userBytes = readBounded(userPath, MaxFileBytes);
    if (!userBytes) {
        result.problems << QStringLiteral("%1: unreadable or larger than %2 bytes, left as it is")
                               .arg(userPath)
                               .arg(MaxFileBytes);
        return;
    }
    ini::IniFile user = ini::IniFile::fromBytes(*userBytes);
    int added = 0;
    // A key the user already has keeps its value even when empty, since hasKey only tests
    // presence.
    for (const QString &section : source.sectionNames())
        for (const QString &key : source.keyNames(section))
            if (!user.hasKey(section, key)) {
                user.setValue(section, key, source.value(section, key));
                ++added;
            }
    // With nothing added, the user's file is not rewritten at all.
    if (added == 0)
        return;
    if (user.save(userPath))
        result.configKeysAdded += added;
    else
        result.problems << QStringLiteral("%1: could not be written").arg(userPath);
}

// The relative paths of the installed tree's regular files, sorted; its
// folders are made in target on the way, so empty ones arrive too.
QStringList installedFiles(const QDir &from, const QString &target, SeedResult &result)
{
    QStringList files;
    // NoSymLinks keeps links out at every depth; Hidden lets dot files in, and the manifest is
    // excluded by name only at the tree's top.
    QDirIterator it(from.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = from.relativeFilePath(info.filePath());
        if (info.isDir()) {
            QDir().mkpath(target + relative);
        } else if (info.isFile() && relative != ManifestName) {
            // Checked before appending, so at most MaxFiles paths are kept and one problem line is
            // recorded.
            if (files.size() == MaxFiles) {
                result.problems << QStringLiteral("%1: more than %2 files, the rest skipped").arg(from.path()).arg(MaxFiles);
                break;
            }
            files << relative;
        }
    }
    files.sort();
    return files;
}

// One installed file against the user's copy; true when the manifest changed.
bool seedFile(const QString &relative, const QByteArray &bytes, const QString &target, Manifest &manifest,
              SeedResult &result)
{
    const QString path = target + relative;
    const QByteArray hash = sha1(bytes);
    const auto seeded = manifest.constFind(relative);
    // A missing file with a manifest entry was deleted by the user; returning false leaves both
    // file and manifest alone.
    if (!QFileInfo::exists(path)) {
        if (seeded != manifest.cend())
            return false; // written once and deleted by the user
        if (!writeFile(path, bytes)) {
            result.problems << QStringLiteral("%1: could not be written").arg(path);
            return false;
        }
        manifest.insert(relative, hash);
        ++result.copied;
        return true;
    }
    // Example: the manifest holds H1 and the installed file hashes to H2; H2 equal to H1 means
    // nothing changed upstream.
    if (seeded == manifest.cend() || seeded.value() == hash)
        return false; // the user's own file, or already the installed one
    // The user's file must still hash to H1; an unreadable or oversized one is kept like a changed
    // one.
    const std::optional<QByteArray> current = readBounded(path, MaxFileBytes);
    if (!current || sha1(*current) != seeded.value())
        return false; // changed by the user
    if (!writeFile(path, bytes)) {
        result.problems << QStringLiteral("%1: could not be written").arg(path);
        return false;
    }
    // Recording H2 makes the next run see the file as the installed version again.
    manifest.insert(relative, hash);
    ++result.updated;
    return true;
}

QString folderPath(const QString &path)
{
    // An absolute, cleaned path plus one "/" makes "data" and "data/" compare equal and lets
    // callers append relative paths directly.
    return QDir::cleanPath(QDir(path).absolutePath()) + u'/';
}

} // namespace

SeedResult Seed(const QString &installed, const QString &target)
{
    SeedResult result;
    if (installed.isEmpty() || target.isEmpty())
        return result;
    const QString from = folderPath(installed);
    const QString to = folderPath(target);
    if (from == to || !QFileInfo(from).isDir())
        return result;
    QDir().mkpath(to);

    Manifest manifest = readManifest(to + ManifestName);
    bool changed = false;
    for (const QString &relative : installedFiles(QDir(from), to, result)) {
        const std::optional<QByteArray> bytes = readBounded(from + relative, MaxFileBytes);
        if (!bytes) {
            result.problems << QStringLiteral("%1: unreadable or larger than %2 bytes, skipped")
                                   .arg(from + relative)
                                   .arg(MaxFileBytes);
            continue;
        }
        // Only an existing config.ini is merged; otherwise it is seeded and recorded like any
        // file. seedFile comes first in the "||" so it runs for every file once changed is true.
        if (relative == ConfigName && QFileInfo::exists(to + relative))
            mergeConfig(*bytes, to + relative, result);
        else
            changed = seedFile(relative, *bytes, to, manifest, result) || changed;
    }
    // If this write fails, the next run finds this run's copies without manifest entries and
    // treats them as the user's own.
    if (changed && !writeFile(to + ManifestName, manifestText(manifest)))
        result.problems << QStringLiteral("%1: could not be written").arg(to + ManifestName);
    return result;
}

} // namespace programdata
