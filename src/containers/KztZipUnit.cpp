#include "KztZipUnit.h"

#include "Share.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace KztZipUnit {

PackError UnpackFile(const QString &packPath, const QString &destFolder)
{
    if (!QFileInfo::exists(packPath))
        return PackError::PackMissing;
    // A private folder of our own, never a fixed name in the shared temporary
    // folder that anyone could have planted first (or linked elsewhere).
    QTemporaryDir work(Share::GetTempFolderPath() + QStringLiteral("kzt-XXXXXX"));
    if (!work.isValid())
        return PackError::Write;
    const QString workFolder = work.path() + u'/';

    QString dest = destFolder;
    if (dest.size() > 1 && (dest.endsWith(u'/') || dest.endsWith(u'\\')))
        dest.chop(1);
    Share::MakeDir(dest);

    return unpackEntries(packPath, dest, workFolder).error;
}

} // namespace KztZipUnit
