#include "KztZipUnit.h"

#include "Share.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace KztZipUnit {

void UnpackFile(const QString &packPath, const QString &destFolder)
{
    if (!QFileInfo::exists(packPath)) {
        Share::ShowMsg(packErrorKind(PackError::PackMissing), packErrorMessage(PackError::PackMissing));
        return;
    }
    // A private folder of our own, never a fixed name in the shared temporary
    // folder that anyone could have planted first (or linked elsewhere).
    QTemporaryDir work(Share::GetTempFolderPath() + QStringLiteral("kzt-XXXXXX"));
    if (!work.isValid()) {
        Share::ShowMsg(packErrorKind(PackError::Write), packErrorMessage(PackError::Write));
        return;
    }
    const QString workFolder = work.path() + u'/';

    QString dest = destFolder;
    if (dest.size() > 1 && (dest.endsWith(u'/') || dest.endsWith(u'\\')))
        dest.chop(1);
    Share::MakeDir(dest);

    const UnpackResult result = unpackEntries(packPath, dest, workFolder);
    if (result.error != PackError::None)
        Share::ShowMsg(packErrorKind(result.error), packErrorMessage(result.error));
}

} // namespace KztZipUnit
