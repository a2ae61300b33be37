/*
 * The Settings Window page, number 5: only the common heading and an empty ScrollBoxBlk panel, and
 * nothing kept in the project, since all four load and save functions do nothing.
 */
#include "PictureTextUnit.h"

#include "PageHeading.h"
#include "Artwork.h"

#include <QLabel>
#include <QVBoxLayout>

namespace maker {

TFrmPictureText::TFrmPictureText(QWidget *parent)
    : TProjectPage(parent)
{
    setObjectName(QStringLiteral("FrmPictureText"));
    buildPlainPage(this, 5, QStringLiteral("Settings Window"));
    ScrollBoxBlk = new QWidget(this);
    ScrollBoxBlk->setObjectName(QStringLiteral("ScrollBoxBlk"));
    layout()->addWidget(ScrollBoxBlk);
}

void TFrmPictureText::SaveToProject(const QString &) {}

void TFrmPictureText::LoadFromProject(const QString &) {}

void TFrmPictureText::SaveDescription(const QString &) {}

void TFrmPictureText::LoadDescription(const QString &) {}

} // namespace maker
