// Seeding the user's program-data folder from the data an installation ships.
//
// The installed tree (<prefix>/share/glimmora) is read-only and shared; the
// program works in a writable copy of it. Every start brings that copy up to
// date without ever replacing what the user changed:
//   - a file the user does not have yet is copied;
//   - a file the user has is replaced only when it is still byte for byte what
//     an earlier seeding wrote and the installed one has changed since;
//   - a file an earlier seeding wrote and the user deleted stays deleted;
//   - config.ini is merged key by key: keys the user's file lacks are added,
//     no value of the user's file is touched.
// What an earlier seeding wrote is kept in the manifest ".seeded" of the copy
// (one line per file: SHA-1 in hexadecimal, a blank, the relative path).
//
// The installed tree is outside input: only regular files are copied (no
// links), and their number and sizes are bounded.
#pragma once

#include <QString>
#include <QStringList>

namespace programdata {

inline const QString ManifestName = QStringLiteral(".seeded");
inline const QString ConfigName = QStringLiteral("config.ini");
constexpr int MaxFiles = 4096;
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
constexpr qint64 MaxManifestBytes = 1024 * 1024;

struct SeedResult
{
    int copied = 0;          // files new to the user's copy
    int updated = 0;         // files replaced by a newer installed version
    int configKeysAdded = 0; // keys added to the user's config.ini
    QStringList problems;    // what was skipped, and why
};

// Brings `installed` into `target` (both folders; trailing "/" optional).
// Nothing happens when either is empty or both name the same folder.
SeedResult Seed(const QString &installed, const QString &target);

} // namespace programdata
