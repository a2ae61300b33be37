#include "KztZipUnit.h"

#include "Share.h"

#include <QFileInfo>

namespace KztZipUnit {

void UnpackFile(const QString &packPath, const QString &destFolder)
{
    if (!QFileInfo::exists(packPath)) {
        Share::ShowMsg(packErrorKind(PackError::PackMissing), packErrorMessage(PackError::PackMissing));
        return;
    }
    const QString workFolder = Share::GetTempFolderPath() + QStringLiteral("kzt/");
    Share::MakeDir(workFolder);

    QString dest = destFolder;
    if (dest.size() > 1 && (dest.endsWith(u'/') || dest.endsWith(u'\\')))
        dest.chop(1);
    Share::MakeDir(dest);

    const UnpackResult result = unpackEntries(packPath, dest, workFolder);
    if (result.error != PackError::None)
        Share::ShowMsg(packErrorKind(result.error), packErrorMessage(result.error));
}

} // namespace KztZipUnit
