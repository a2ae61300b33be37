#include "PictureTextUnit.h"

#include "PageHeading.h"
#include "Artwork.h"

#include "ControlUnit.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace maker {

TFrmPictureText::TFrmPictureText(QWidget *parent)
    : TProjectPage(parent)
{
    setObjectName(QStringLiteral("FrmPictureText"));
    buildPlainPage(this, 5, QStringLiteral("Settings Window"));
    // The grey area takes the whole body: the canvas window is laid on its
    // top-left corner.
    QVBoxLayout *body = pageBody(this);
    delete body->takeAt(body->count() - 1);
    auto *area = new QFrame(this);
    area->setObjectName(QStringLiteral("ScrollBoxBlk"));
    area->setFrameShape(QFrame::StyledPanel);
    area->setFrameShadow(QFrame::Sunken);
    fillBackground(area, QColor(0xc4, 0xc7, 0xd2));
    ScrollBoxBlk = area;
    body->addWidget(ScrollBoxBlk, 1);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(TFrmControl::DesignWidth + 16, 12, 12, 12);
    areaLayout->addWidget(makePageNote(QStringLiteral("Designing the settings window element by element is not "
                                                      "available in this version."),
                                       area));
    areaLayout->addStretch(1);
}

void TFrmPictureText::WriteToProject(project::ProjectDocument &) {}

void TFrmPictureText::LoadFromProject(const project::ProjectDocument &) {}

void TFrmPictureText::LoadDescription(const QString &) {}

} // namespace maker
