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
    buildPlainPage(this, 6, QStringLiteral("Installer Window Options"));
    // The page's own controls come with a later version; until then the
    // installer build uses its defaults, which the page says plainly.
    QVBoxLayout *body = pageBody(this);
    body->insertWidget(0, makePageNote(QStringLiteral("Choosing the installer's icon, pictures and licence text is not "
                                                      "available in this version. Installers are built with the default "
                                                      "icon and pictures and without a licence page."),
                                       this));
    body->insertStretch(0, 1);
}

void TFrmInstall::WriteToProject(project::ProjectDocument &) {}

void TFrmInstall::LoadFromProject(const QString &) {}

} // namespace maker
