/*
 * Builds the installer-options page and moves its settings between the widgets and the project's
 * "Install" section. The constructor stacks three parts into the page body in a fixed order: the
 * package icon, the two wizard bitmaps, and the licence check box with its path row. Each path box
 * is read-only and changes only through a dialog or a "Default" menu item. The icon box is paired
 * with two overlapping 48 x 48 labels, one shown at a time. WriteToProject and LoadFromProject use
 * the same keys, and loading ends by reapplying the licence row's enabled state and colours.
 */
#include "UnitInstall.h"

#include "Artwork.h"
#include "FileDialogs.h"
#include "PageHeading.h"
#include "ProjectDocument.h"
#include "Share.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace maker {

namespace {

namespace d = project::install_default;
// The one section name under which every value of this page is written and read.
const QString Section = QStringLiteral("Install");

// Read-only, so a path changes only through the dialog or the Default item wired to it, never by
// typing.
QLineEdit *readOnlyEdit(const char *name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

// "&Change..." with its drop-down: the choose item, a separator, "Default".
QToolButton *menuButton(const char *name, const QString &chooseText, QAction *&choose, const char *chooseName,
                        QAction *&reset, const char *resetName, QWidget *parent)
{
    // The two QAction references are out-parameters: the caller's members receive the menu items
    // so it can connect them after this returns.
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("&Change..."));
    // InstantPopup opens the menu on any click, so the button itself never triggers a command;
    // only the menu items do.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Parented to the button, so the menu and its actions are destroyed with it.
    auto *menu = new QMenu(button);
    choose = menu->addAction(chooseText);
    choose->setObjectName(QLatin1String(chooseName));
    menu->addSeparator();
    reset = menu->addAction(QStringLiteral("Default"));
    reset->setObjectName(QLatin1String(resetName));
    button->setMenu(menu);
    return button;
}

} // namespace

TFrmInstall::TFrmInstall(QWidget *parent)
    : TProjectPage(parent)
{
    setObjectName(QStringLiteral("FrmInstall"));
    // The three build steps below insert their widgets at body positions 0 to 3, so this call must
    // run first to provide the body.
    buildPlainPage(this, 6, QStringLiteral("Installer Window Options"));
    buildIconGroup();
    buildAppearanceGroup();
    buildLicenceGroup();
    // The check box starts unchecked, so this applies the disabled look to the licence row before
    // the page is first shown.
    LicenceClick();
}

void TFrmInstall::buildIconGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Installable Package Icon  "), this);
    auto *row = new QHBoxLayout(group);
    // A white 48 x 48 square holding two labels at the same geometry; showIcon and DefaultIcon
    // keep exactly one of them visible.
    auto *panel = new QWidget(group);
    panel->setFixedSize(48, 48);
    fillBackground(panel, Qt::white);
    ImgSetupIco = new QLabel(panel);
    ImgSetupIco->setObjectName(QStringLiteral("ImgSetupIco"));
    ImgSetupIco->setGeometry(0, 0, 48, 48);
    ImgSetupIco->setAlignment(Qt::AlignCenter);
    ImgSetupIco->setPixmap(artwork::toolIcon(QStringLiteral("install")).pixmap(40, 40));
    ImgIcoChoose = new QLabel(panel);
    ImgIcoChoose->setObjectName(QStringLiteral("ImgIcoChoose"));
    ImgIcoChoose->setGeometry(0, 0, 48, 48);
    ImgIcoChoose->setAlignment(Qt::AlignCenter);
    // Hidden until a readable icon file is chosen or loaded, so the built-in install icon shows at
    // first.
    ImgIcoChoose->hide();
    row->addWidget(panel);
    auto *column = new QVBoxLayout;
    column->addWidget(new QLabel(QStringLiteral("Specify an ICON File:"), group));
    auto *line = new QHBoxLayout;
    EdtIco = readOnlyEdit("EdtIco", d::Icon, group);
    line->addWidget(EdtIco, 1);
    RzMenuButton1 = menuButton("RzMenuButton1", QStringLiteral("Choose an Icon file"), Chose1, "Chose1", Default1,
                               "Default1", group);
    line->addWidget(RzMenuButton1);
    column->addLayout(line);
    row->addLayout(column, 1);
    // Position 0 puts the icon group above the appearance and licence parts, whatever else the
    // body already holds.
    pageBody(this)->insertWidget(0, group);
    connect(Chose1, &QAction::triggered, this, &TFrmInstall::ChooseIcon);
    connect(Default1, &QAction::triggered, this, &TFrmInstall::DefaultIcon);
}

void TFrmInstall::buildAppearanceGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Window Appearance  "), this);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Customize Left Bitmap: (164 pixels width X 314 pixels height)"), group),
                    0, 0, 1, 2);
    EdtLeft = readOnlyEdit("EdtLeft", d::LeftImage, group);
    grid->addWidget(EdtLeft, 1, 0);
    RzMenuButton2 = menuButton("RzMenuButton2", QStringLiteral("Choose a bitmap file"), MenuItem1, "MenuItem1",
                               MenuItem3, "MenuItem3", group);
    grid->addWidget(RzMenuButton2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Customize Header Bitmap: (55 pixels width X 55 pixels height)"), group),
                    2, 0, 1, 2);
    EdtTop = readOnlyEdit("EdtTop", d::HeaderImage, group);
    grid->addWidget(EdtTop, 3, 0);
    RzMenuButton3 = menuButton("RzMenuButton3", QStringLiteral("Choose a bitmap file"), MenuItem4, "MenuItem4",
                               MenuItem6, "MenuItem6", group);
    grid->addWidget(RzMenuButton3, 3, 1);
    pageBody(this)->insertWidget(1, group);
    connect(MenuItem1, &QAction::triggered, this, &TFrmInstall::ChooseLeftImage);
    // "Default" only restores the default path text; unlike the icon, no picture is previewed for
    // the bitmaps.
    connect(MenuItem3, &QAction::triggered, this, [this] { EdtLeft->setText(d::LeftImage); });
    connect(MenuItem4, &QAction::triggered, this, &TFrmInstall::ChooseHeaderImage);
    connect(MenuItem6, &QAction::triggered, this, [this] { EdtTop->setText(d::HeaderImage); });
}

void TFrmInstall::buildLicenceGroup()
{
    RzCheckBox1 = new QCheckBox(QStringLiteral("Show License information in Installer Window"), this);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzGroupBox3 = new QGroupBox(this);
    RzGroupBox3->setObjectName(QStringLiteral("RzGroupBox3"));
    auto *row = new QHBoxLayout(RzGroupBox3);
    row->addWidget(new QLabel(QStringLiteral("License file path:"), RzGroupBox3));
    EdtTextFile = readOnlyEdit("EdtTextFile", QString(), RzGroupBox3);
    EdtTextFile->setAutoFillBackground(true);
    row->addWidget(EdtTextFile, 1);
    RzButton2 = new QPushButton(QStringLiteral("&Browse..."), RzGroupBox3);
    RzButton2->setObjectName(QStringLiteral("RzButton2"));
    row->addWidget(RzButton2);
    // Positions 2 and 3 follow the two groups inserted at 0 and 1, keeping the check box directly
    // above the row it controls.
    pageBody(this)->insertWidget(2, RzCheckBox1);
    pageBody(this)->insertWidget(3, RzGroupBox3);
    connect(RzCheckBox1, &QCheckBox::toggled, this, &TFrmInstall::LicenceClick);
    connect(RzButton2, &QPushButton::clicked, this, &TFrmInstall::ChooseLicence);
}

QString TFrmInstall::choosePicture(const QString &filter)
{
    // The dialog starts in m_pictureFolder; only ChooseIcon sets it, so the bitmap dialogs open
    // wherever the last icon choice pointed, or with an empty folder before any.
    return openFileDialog(this, m_pictureFolder, filter);
}

void TFrmInstall::showIcon(const QString &file)
{
    const QIcon icon(file);
    const QPixmap picture = icon.pixmap(48, 48);
    // A stored icon that cannot be read keeps its path; the built-in icon shows.
    const bool readable = !picture.isNull();
    ImgIcoChoose->setPixmap(picture);
    ImgIcoChoose->setVisible(readable);
    ImgSetupIco->setVisible(!readable);
}

void TFrmInstall::ChooseIcon()
{
    // Reset on every call, so the icon dialog always opens in the application's Stuff/Icons
    // folder.
    m_pictureFolder = Share::GetAppPath() + QStringLiteral("Stuff/Icons");
    const QString file = choosePicture(QStringLiteral("All (*.Ico)|*.Ico"));
    // An empty result means the dialog was cancelled; the path and the picture stay as they were.
    if (file.isEmpty())
        return;
    EdtIco->setText(file);
    showIcon(file);
}

void TFrmInstall::DefaultIcon()
{
    // Both the default path and the built-in picture come back, even if the previous file could
    // not be read.
    EdtIco->setText(d::Icon);
    ImgIcoChoose->hide();
    ImgSetupIco->show();
}

void TFrmInstall::chooseBitmapInto(QLineEdit *edit)
{
    // Same empty-means-cancel rule as the icon; the chosen path goes into the given box unchecked
    // and unpreviewed.
    const QString file = choosePicture(QStringLiteral("All (*.bmp)|*.bmp"));
    if (!file.isEmpty())
        edit->setText(file);
}

void TFrmInstall::ChooseLeftImage() { chooseBitmapInto(EdtLeft); }

void TFrmInstall::ChooseHeaderImage() { chooseBitmapInto(EdtTop); }

void TFrmInstall::ChooseLicence()
{
    // Empty start folder; the licence dialog does not share m_pictureFolder with the picture
    // dialogs.
    const QString file = openFileDialog(this, QString(), QStringLiteral("Text file(.txt)|*.txt"));
    if (!file.isEmpty())
        EdtTextFile->setText(file);
}

void TFrmInstall::LicenceClick()
{
    const bool on = RzCheckBox1->isChecked();
    RzGroupBox3->setEnabled(on);
    QPalette pal = EdtTextFile->palette();
    const QColor face = palette().color(QPalette::Button);
    // All three colour groups are set because the disabled group box draws the edit with its
    // Disabled colours. Setting only Active would leave the off state looking different.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // When off, text and base both take the button face colour, so the stored path blends into
        // the background instead of showing greyed.
        pal.setColor(group, QPalette::Base, on ? QColor(Qt::white) : face);
        pal.setColor(group, QPalette::Text, on ? QColor(Qt::black) : face);
    }
    EdtTextFile->setPalette(pal);
}

void TFrmInstall::WriteToProject(project::ProjectDocument &doc)
{
    // Keys are the widget object names; LoadFromProject reads back the same five keys, and paths
    // are written trimmed.
    doc.setValue(Section, QStringLiteral("EdtIco"), EdtIco->text().trimmed());
    doc.setValue(Section, QStringLiteral("EdtLeft"), EdtLeft->text().trimmed());
    doc.setValue(Section, QStringLiteral("EdtTop"), EdtTop->text().trimmed());
    doc.setValue(Section, QStringLiteral("RzCheckBox1"), ini::fromBool(RzCheckBox1->isChecked()));
    doc.setValue(Section, QStringLiteral("EdtTextFile"), EdtTextFile->text().trimmed());
}

void TFrmInstall::LoadFromProject(const project::ProjectDocument &doc)
{
    // A project without this section leaves every widget as it is, including any previous choices.
    if (!doc.hasSection(Section))
        return;
    const QString icon = doc.value(Section, QStringLiteral("EdtIco"), d::Icon);
    EdtIco->setText(icon);
    // Only a path differing from the default is probed as a file; an unreadable one keeps its text
    // while the built-in picture shows.
    if (icon != d::Icon)
        showIcon(icon);
    else
        DefaultIcon();
    EdtLeft->setText(doc.value(Section, QStringLiteral("EdtLeft"), d::LeftImage));
    EdtTop->setText(doc.value(Section, QStringLiteral("EdtTop"), d::HeaderImage));
    EdtTextFile->setText(doc.value(Section, QStringLiteral("EdtTextFile")));
    // A missing or unparseable value reads as unchecked.
    RzCheckBox1->setChecked(ini::toBool(doc.value(Section, QStringLiteral("RzCheckBox1")), false));
    // setChecked emits toggled only when the state changes, so this call makes sure the licence
    // row's look always matches the loaded value.
    LicenceClick();
}

} // namespace maker
