// TFrmInstall: the "Installer Settings" page. The look of the installer (its
// icon, the large and small wizard pictures, a licence text); owns the
// "Install" section.
#pragma once

#include "ProjectPage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QAction;

namespace maker {

class TFrmInstall : public TProjectPage
{
    Q_OBJECT
public:
    explicit TFrmInstall(QWidget *parent = nullptr);

    void WriteToProject(project::ProjectDocument &doc) override;
    void LoadFromProject(const project::ProjectDocument &doc) override;
    using TProjectPage::LoadFromProject;

    // The icon: the built-in one (ImgSetupIco) or the chosen file (ImgIcoChoose).
    QLabel *ImgSetupIco = nullptr;
    QLabel *ImgIcoChoose = nullptr;
    QLineEdit *EdtIco = nullptr;
    QToolButton *RzMenuButton1 = nullptr;
    QAction *Chose1 = nullptr;
    QAction *Default1 = nullptr;
    // The wizard's large (left) and small (header) pictures.
    QLineEdit *EdtLeft = nullptr;
    QToolButton *RzMenuButton2 = nullptr;
    QAction *MenuItem1 = nullptr;
    QAction *MenuItem3 = nullptr;
    QLineEdit *EdtTop = nullptr;
    QToolButton *RzMenuButton3 = nullptr;
    QAction *MenuItem4 = nullptr;
    QAction *MenuItem6 = nullptr;
    // The licence.
    QCheckBox *RzCheckBox1 = nullptr;
    QGroupBox *RzGroupBox3 = nullptr;
    QLineEdit *EdtTextFile = nullptr;
    QPushButton *RzButton2 = nullptr;

    void ChooseIcon();
    void DefaultIcon();
    void ChooseLeftImage();
    void ChooseHeaderImage();
    void ChooseLicence();
    void LicenceClick();

private:
    void buildIconGroup();
    void buildAppearanceGroup();
    void buildLicenceGroup();
    void showIcon(const QString &file);
    QString choosePicture(const QString &filter);
    // The bitmap dialog; a chosen file goes into `edit`.
    void chooseBitmapInto(QLineEdit *edit);
    // The folder the picture dialog starts in: the icon command sets it.
    QString m_pictureFolder;
};

} // namespace maker
