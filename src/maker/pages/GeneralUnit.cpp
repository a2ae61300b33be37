/*
 * Builds the "Information" page and moves its contents to and from the project's General section.
 * The constructor lays out an icon group and a form of line edits and fills them with start texts.
 * BtnDefaultClick, BtnChangeClick and LoadFromProject each switch the icon between two overlapping
 * pictures, and LblIcoFile carries the matching path or DefaultIcon. WriteToProject and
 * LoadFromProject use the same keys, so a value written is the one read back.
 */
#include "GeneralUnit.h"

#include "Artwork.h"
#include "BuildSettings.h"
#include "FileDialogs.h"
#include "PageHeading.h"
#include "ProjectDocument.h"
#include "Share.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace maker {

QString general_start::Copyright()
{
    return QStringLiteral("Copyright (C) ") + build::MakerWebAddress;
}

namespace {

// Both icon labels are made here inside one 32 by 32 holder, so they lie on top of each other at
// its top-left corner and scale any picture to fit.
QLabel *iconPicture(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(32, 32);
    label->setScaledContents(true);
    return label;
}

} // namespace

TFrmGeneral::TFrmGeneral(const QString &projectPath, QWidget *parent)
    : TProjectPage(parent)
{
    setObjectName(QStringLiteral("FrmGeneral"));
    fillBackground(this, artwork::palette::Page);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 10);
    root->setSpacing(10);
    root->addWidget(new TPageHeading(artwork::pageHeading(1), QStringLiteral("Information"), this));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(18, 0, 18, 0);
    body->setSpacing(10);
    root->addLayout(body);

    // Icon group: two pictures in one place, only one of them shown.
    auto *iconGroup = new QGroupBox(QStringLiteral("ScreenSaver Icon  "), this);
    auto *iconRow = new QHBoxLayout(iconGroup);
    iconRow->addWidget(new QLabel(QStringLiteral("Current Icon:"), iconGroup));
    auto *iconHolder = new QWidget(iconGroup);
    iconHolder->setFixedSize(32, 32);
    ImgIco = iconPicture(iconHolder);
    ImgIco->setObjectName(QStringLiteral("ImgIco"));
    ImgIco->setPixmap(QPixmap::fromImage(artwork::appIcon(32)));
    ImgSelectIco = iconPicture(iconHolder);
    ImgSelectIco->setObjectName(QStringLiteral("ImgSelectIco"));
    ImgSelectIco->hide();
    iconRow->addWidget(iconHolder);
    // Kept hidden; it only carries the icon path, or DefaultIcon, for iconFile and WriteToProject.
    LblIcoFile = new QLabel(DefaultIcon, iconGroup);
    LblIcoFile->setObjectName(QStringLiteral("LblIcoFile"));
    LblIcoFile->hide();
    iconRow->addStretch(1);
    BtnDefault = new QPushButton(QStringLiteral("&Default"), iconGroup);
    BtnChange = new QPushButton(QStringLiteral("&Change..."), iconGroup);
    iconRow->addWidget(BtnDefault);
    iconRow->addWidget(BtnChange);
    body->addWidget(iconGroup);

    auto *infoGroup = new QGroupBox(QStringLiteral("Screensaver Version Info  "), this);
    auto *form = new QFormLayout(infoGroup);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto addEdit = [&](const char *name, const QString &label, const QString &start) {
        auto *edit = new QLineEdit(start, infoGroup);
        edit->setObjectName(QLatin1String(name));
        form->addRow(new QLabel(label, infoGroup), edit);
        return edit;
    };
    EdtTitle = addEdit("EdtTitle", QStringLiteral("Display Title:"), QString());
    EdtAuthor = addEdit("EdtAuthor", QStringLiteral("Author Name:"), QString());
    EdtVersion = addEdit("EdtVersion", QStringLiteral("FileVersion:"), general_start::Version);
    EdtWeb = addEdit("EdtWeb", QStringLiteral("Author WebSite:"), build::MakerWebAddress);
    EdtCopy = addEdit("EdtCopy", QStringLiteral("Copyright:"), general_start::Copyright());
    EdtDescription = addEdit("EdtDescription", QStringLiteral("Description:"), general_start::Description);
    // QLineEdit cuts text set beyond its maximum length, so a 50-character title, whether typed,
    // loaded or made from the project name, keeps only its first 40.
    EdtTitle->setMaxLength(TitleMaxLength);
    QFont bold = EdtTitle->font();
    bold.setBold(true);
    EdtTitle->setFont(bold);
    // labelForField returns the QLabel added with the row, so the caption turns bold along with
    // the edit.
    form->labelForField(EdtTitle)->setFont(bold);
    body->addWidget(infoGroup);
    body->addStretch(1);

    connect(BtnDefault, &QPushButton::clicked, this, &TFrmGeneral::BtnDefaultClick);
    connect(BtnChange, &QPushButton::clicked, this, &TFrmGeneral::BtnChangeClick);

    // A new page's title is "QVP " followed by projectDisplayName of the path; LoadFromProject
    // replaces it when a saved project is read.
    if (EdtTitle->text().isEmpty())
        EdtTitle->setText(QStringLiteral("QVP ") + projectDisplayName(projectPath));
}

void TFrmGeneral::BtnDefaultClick()
{
    ImgIco->show();
    ImgSelectIco->hide();
    LblIcoFile->setText(DefaultIcon);
}

void TFrmGeneral::BtnChangeClick()
{
    // An empty file name from the dialog leaves both the picture and the stored path as they were.
    const QString file = openFileDialog(this, Share::GetAppPath() + QStringLiteral("Stuff/Icons"),
                                        QStringLiteral("*.Ico|*.ico"));
    if (file.isEmpty())
        return;
    // The path is set even when showChosenIcon falls back to the built-in picture.
    showChosenIcon(file);
    LblIcoFile->setText(file);
}

void TFrmGeneral::showChosenIcon(const QString &file)
{
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) {
        ImgIco->show();
        ImgSelectIco->hide();
        return;
    }
    ImgSelectIco->setPixmap(QPixmap::fromImage(image));
    ImgIco->hide();
    ImgSelectIco->show();
}

QString TFrmGeneral::titleAsTyped() const { return EdtTitle->text(); }

QString TFrmGeneral::iconFile() const { return LblIcoFile->text(); }

// isHidden reports only the label's own hide or show, so the answer stays right while the page
// itself is off screen, when isVisible would be false.
bool TFrmGeneral::showsChosenIcon() const { return !ImgSelectIco->isHidden(); }

void TFrmGeneral::WriteToProject(project::ProjectDocument &doc)
{
    // LoadFromProject reads each key back under the same name, "LblDescription" included; renaming
    // one side alone loses the value.
    const QString &s = project::section::General;
    doc.setValue(s, QStringLiteral("Icon"), LblIcoFile->text());
    // Text fields are trimmed while the icon path is not, so " My Saver " is saved as "My Saver"
    // even though titleAsTyped returns the spaces.
    doc.setValue(s, QStringLiteral("Title"), EdtTitle->text().trimmed());
    doc.setValue(s, QStringLiteral("Author"), EdtAuthor->text().trimmed());
    doc.setValue(s, QStringLiteral("Version"), EdtVersion->text().trimmed());
    doc.setValue(s, QStringLiteral("WebSite"), EdtWeb->text().trimmed());
    doc.setValue(s, QStringLiteral("Copyright"), EdtCopy->text().trimmed());
    doc.setValue(s, QStringLiteral("LblDescription"), EdtDescription->text().trimmed());
}

void TFrmGeneral::LoadFromProject(const project::ProjectDocument &doc)
{
    namespace d = project::general_default;
    const QString &s = project::section::General;
    const QString icon = doc.value(s, QStringLiteral("Icon"), d::Icon);
    // A stored path that no longer reads as an image still goes into LblIcoFile, with the built-in
    // picture shown.
    if (icon != DefaultIcon) {
        showChosenIcon(icon);
        LblIcoFile->setText(icon);
    } else {
        BtnDefaultClick();
    }
    // Every edit is set here, so the constructor's start texts only remain on a page that is never
    // loaded.
    EdtTitle->setText(doc.value(s, QStringLiteral("Title"), d::Title));
    EdtAuthor->setText(doc.value(s, QStringLiteral("Author"), d::Author));
    EdtVersion->setText(doc.value(s, QStringLiteral("Version"), d::Version));
    EdtWeb->setText(doc.value(s, QStringLiteral("WebSite"), d::WebSite));
    EdtCopy->setText(doc.value(s, QStringLiteral("Copyright"), d::Copyright));
    EdtDescription->setText(doc.value(s, QStringLiteral("LblDescription"), d::Description));
}

} // namespace maker
