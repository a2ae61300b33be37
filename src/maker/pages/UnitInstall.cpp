#include "UnitInstall.h"

#include "PageHeading.h"
#include "Artwork.h"

#include <QLabel>
#include <QVBoxLayout>

namespace maker {

TFrmInstall::TFrmInstall(QWidget *parent)
    : TProjectPage(parent)
{
    setObjectName(QStringLiteral("FrmInstall"));
    buildPlainPage(this, 6, QStringLiteral("Installer Settings"));
}

void TFrmInstall::SaveToProject(const QString &) {}

void TFrmInstall::LoadFromProject(const QString &) {}

} // namespace maker
