/*
 * Builds a five-tab options page for how the saver shows media, keeps three live samples (caption
 * text, background, splash thumbnail) in step with their controls, and converts every control to
 * and from project::ShowOptions. The constructor builds all tabs first, then fills the
 * transition-effect list from config and the mask list from the mask folder. It then calls the
 * preview and click handlers once, because the defaults were set before any signal was connected.
 * After that, connections made in the build functions route each control change to a handler that
 * updates enabling or a sample. Options() and LoadFromProject are the only paths between the
 * widgets and the project, and both rely on the same list positions and kind codes.
 */
#include "UnitOption.h"

#include "Artwork.h"
#include "FileDialogs.h"
#include "OptionControls.h"
#include "PageArt.h"
#include "PageHeading.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "ShowOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace maker {

using namespace ShareFontUnit;
using project::ShowOptions;

namespace {

// Shared by the Flash and Video size drop-downs; the chosen position is stored as flashSize or
// videoSize, so positions 0 to 6 must keep this order.
const QStringList SizeItems{QStringLiteral("Stretch to Full Screen"), QStringLiteral("90% of Screen"),
                            QStringLiteral("80% of Screen"),          QStringLiteral("70% of Screen"),
                            QStringLiteral("60% of Screen"),          QStringLiteral("50% of Screen"),
                            QStringLiteral("Original Size")};

// The combo box is owned by parent, so callers never delete it.
QComboBox *dropDown(const QStringList &items, int start, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems(items);
    box->setCurrentIndex(start);
    return box;
}

// A stored position outside the list is ignored, the choice stays.
void setPosition(QComboBox *box, int position)
{
    // Example: ComCaption has 6 entries, so a stored 6 or -1 is skipped and the constructor's
    // default of 4 stays.
    if (position >= 0 && position < box->count())
        box->setCurrentIndex(position);
}

// Initial font of the caption sample, kept until the font dialog or a loaded project replaces it.
Font startCaptionFont()
{
    Font font;
    font.color = clWhite;
    font.size = 12;
    font.name = QStringLiteral("Arial");
    font.style = fsBold;
    return font;
}

// QImageReader gives a null QImage when the file cannot be read, so every caller checks isNull()
// before use.
QImage loadPicture(const QString &file)
{
    QImageReader reader(file);
    return reader.read();
}

} // namespace

TFrmOption::TFrmOption(QWidget *parent)
    : TProjectPage(parent)
{
    setObjectName(QStringLiteral("FrmOption"));
    fillBackground(this, artwork::palette::Page);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->addWidget(new TPageHeading(artwork::pageHeading(3), QStringLiteral("Set Options"), this));
    QVBoxLayout *body = addPageBody(root);

    // Tabs are added in a fixed order and the page opens on General Settings.
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->setMinimumSize(511, 337);
    RzPageControl1->addTab(buildGeneralTab(), QStringLiteral(" General Settings"));
    RzPageControl1->addTab(buildBackgroundTab(), QStringLiteral(" Background "));
    RzPageControl1->addTab(buildImageTab(), QStringLiteral(" Image Options"));
    RzPageControl1->addTab(buildFlashTab(), QStringLiteral(" Flash Animation"));
    RzPageControl1->addTab(buildVideoTab(), QStringLiteral(" Video Options"));
    RzPageControl1->setCurrentIndex(0);
    body->addWidget(RzPageControl1, 1, Qt::AlignHCenter);

    // Stock masks are written once, when the program has no mask folder yet.
    const QString maskFolder = Share::GetAppPath() + QStringLiteral("Stuff/Mask");
    // The folder is seeded only when it is not yet a directory, so FillMaskList below always finds
    // the stock masks on first run.
    if (!QFileInfo(maskFolder).isDir())
        pageart::seedStockMasks(maskFolder);
    FillMaskList(maskFolder);
    // Needed once here: RadioSoild was checked in buildBackgroundTab before its toggled signal was
    // connected, so no preview has run yet.
    ApplyBackgroundPreview();
    FillEffectList();

    // These calls bring enabling and visibility in line with the defaults set before connections
    // existed. Example: CheckBoxSplash starts unchecked, so CheckBoxSplashClick hides ImgCaption;
    // CheckMask starts unchecked, so the mask list is disabled; RadioFlashKeep starts checked, so
    // ColorFlash is disabled.
    CheckCaptionClick();
    CheckLineClick();
    CheckBoxSplashClick();
    RadioFlashClick();
    CheckMaskClick();
}

// --- Tabs -------------------------------------------------------------------------------

QWidget *TFrmOption::buildGeneralTab()
{
    // Created without a parent; QTabWidget::addTab takes ownership of the returned tab.
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);

    auto *orderGroup = new QGroupBox(QStringLiteral("Media Order  "), tab);
    auto *orderRow = new QHBoxLayout(orderGroup);
    orderRow->addWidget(new QLabel(QStringLiteral("Select:"), orderGroup));
    // The position is saved as mediaOrder, so new entries belong at the end.
    ComMediaOrder = dropDown({QStringLiteral("Sequential"), QStringLiteral("Random"),
                              QStringLiteral("Random and then Sequential")},
                             0, orderGroup);
    orderRow->addWidget(ComMediaOrder, 1);
    grid->addWidget(orderGroup, 0, 0);

    auto *exitGroup = new QGroupBox(QStringLiteral("Exit Screen Saver On  "), tab);
    auto *exitColumn = new QVBoxLayout(exitGroup);
    CheckMove = new QCheckBox(QStringLiteral("Mouse Move"), exitGroup);
    CheckClick = new QCheckBox(QStringLiteral("Mouse Click"), exitGroup);
    CheckKey = new QCheckBox(QStringLiteral("Key Press (Esc key exits always)"), exitGroup);
    // All three exit triggers start checked.
    for (QCheckBox *box : {CheckMove, CheckClick, CheckKey}) {
        box->setChecked(true);
        exitColumn->addWidget(box);
    }
    grid->addWidget(exitGroup, 0, 1);

    // "Show Caption on Screen" stands in the place of the group's title.
    auto *descGroup = new QGroupBox(tab);
    auto *desc = new QGridLayout(descGroup);
    CheckCaption = new QCheckBox(QStringLiteral("Show Caption on Screen "), descGroup);
    CheckCaption->setChecked(true);
    desc->addWidget(CheckCaption, 0, 0, 1, 3);
    // Neither the panel nor the sample is in a layout inside, so the sample's geometry is set by
    // hand to cover the fixed 180x40 panel.
    PnlCaption = new QWidget(descGroup);
    PnlCaption->setFixedSize(180, 40);
    fillBackground(PnlCaption, ToQColor(0x00C08000));
    LblCaption = new TCaptionSample(QStringLiteral("Quorvex ScreenSaver"), PnlCaption);
    LblCaption->setGeometry(PnlCaption->rect());
    LblCaption->setCaptionFont(startCaptionFont());
    LblCaption->setTextStyle(TCaptionSample::tsRaised);
    LblCaption->setOutlineColor(Qt::black);
    desc->addWidget(PnlCaption, 1, 0, 1, 2);
    FontCaption = new QPushButton(QStringLiteral("&Font >>"), descGroup);
    desc->addWidget(FontCaption, 1, 2);
    CheckLine = new QCheckBox(QStringLiteral("Display Outline"), descGroup);
    CheckLine->setChecked(true);
    desc->addWidget(CheckLine, 2, 0);
    ColorCaption = new TColorPicker(true, false, descGroup);
    ColorCaption->setColor(clBlack);
    desc->addWidget(ColorCaption, 2, 1, 1, 2);
    LblLocate = new QLabel(QStringLiteral("Locate:"), descGroup);
    desc->addWidget(LblLocate, 3, 0);
    // Starts at position 4, "Bottom Middle".
    ComCaption = dropDown({QStringLiteral("Top Left"), QStringLiteral("Top Middle"), QStringLiteral("Top Right"),
                           QStringLiteral("Bottom Left"), QStringLiteral("Bottom Middle"),
                           QStringLiteral("Bottom Right")},
                          4, descGroup);
    desc->addWidget(ComCaption, 3, 1, 1, 2);
    grid->addWidget(descGroup, 1, 0);

    // The check box sits above an untitled group, acting as its title the same way CheckCaption
    // does.
    auto *splashBox = new QWidget(tab);
    auto *splashColumn = new QVBoxLayout(splashBox);
    splashColumn->setContentsMargins(0, 0, 0, 0);
    CheckBoxSplash = new QCheckBox(QStringLiteral("Splash Screen  "), splashBox);
    splashColumn->addWidget(CheckBoxSplash);
    GroupBoxSplash = new QGroupBox(splashBox);
    GroupBoxSplash->setObjectName(QStringLiteral("GroupBoxSplash"));
    auto *splash = new QGridLayout(GroupBoxSplash);
    EdtSplash = new QLineEdit(GroupBoxSplash);
    // Read-only, so the path changes only through RzButton1Click or LoadFromProject, and both
    // paths reach EdtSplashChange.
    EdtSplash->setReadOnly(true);
    splash->addWidget(EdtSplash, 0, 0);
    RzButton1 = new QPushButton(QStringLiteral("&Browse"), GroupBoxSplash);
    splash->addWidget(RzButton1, 0, 1);
    auto *imgPanel = new QWidget(GroupBoxSplash);
    imgPanel->setFixedSize(84, 67);
    fillBackground(imgPanel, Qt::black);
    // Inset by 2 pixels in the black 84x67 panel, so the picture is stretched to 80x63 with a
    // black frame around it.
    ImgCaption = new QLabel(imgPanel);
    ImgCaption->setGeometry(2, 2, 80, 63);
    ImgCaption->setScaledContents(true);
    ImgCaption->setAlignment(Qt::AlignCenter);
    splash->addWidget(imgPanel, 1, 0, 1, 2, Qt::AlignHCenter);
    splash->addWidget(new QLabel(QStringLiteral("\"Loading...\" Screen Caption:"), GroupBoxSplash), 2, 0, 1, 2);
    EdtLoad = new QLineEdit(QStringLiteral("Screen Saver is Loading..."), GroupBoxSplash);
    splash->addWidget(EdtLoad, 3, 0, 1, 2);
    splashColumn->addWidget(GroupBoxSplash);
    // Matches the unchecked CheckBoxSplash; once connected, CheckBoxSplashClick keeps the two in
    // step.
    GroupBoxSplash->setEnabled(false);
    grid->addWidget(splashBox, 1, 1);

    connect(CheckCaption, &QCheckBox::toggled, this, &TFrmOption::CheckCaptionClick);
    connect(CheckLine, &QCheckBox::toggled, this, &TFrmOption::CheckLineClick);
    // Changing the outline colour runs the same handler as the outline check box, so the sample
    // follows either change.
    connect(ColorCaption, &TColorPicker::colorChanged, this, &TFrmOption::CheckLineClick);
    connect(FontCaption, &QPushButton::clicked, this, &TFrmOption::FontCaptionClick);
    connect(CheckBoxSplash, &QCheckBox::toggled, this, &TFrmOption::CheckBoxSplashClick);
    connect(RzButton1, &QPushButton::clicked, this, &TFrmOption::RzButton1Click);
    // Also fires when LoadFromProject sets the path, so a loaded splash picture shows its
    // thumbnail.
    connect(EdtSplash, &QLineEdit::textChanged, this, &TFrmOption::EdtSplashChange);
    return tab;
}

QWidget *TFrmOption::buildBackgroundTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    // A QButtonGroup is exclusive by default, so the three radios stay mutually exclusive even
    // though each sits in its own holder widget.
    auto *choice = new QButtonGroup(tab);

    // Builds a holder with a radio button above an untitled group box. The radio and group are
    // captured by reference, so the member pointers are assigned here.
    auto titled = [&](QRadioButton *&radio, QGroupBox *&group, const QString &caption, int row) {
        auto *holder = new QWidget(tab);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        radio = new QRadioButton(caption, holder);
        choice->addButton(radio);
        column->addWidget(radio);
        group = new QGroupBox(holder);
        column->addWidget(group);
        grid->addWidget(holder, row, 0);
    };
    titled(RadioSoild, GroudSoild, QStringLiteral("Soild Color  "), 0);
    titled(RadioGradient, GroupGradient, QStringLiteral("Gradient"), 1);
    titled(RadioWall, GroupWall, QStringLiteral("Wallpaper"), 2);

    auto *solid = new QFormLayout(GroudSoild);
    ColorSoild = new TColorPicker(true, false, GroudSoild);
    ColorSoild->setColor(clBlack);
    solid->addRow(QStringLiteral("Select Color::"), ColorSoild);

    auto *gradient = new QGridLayout(GroupGradient);
    gradient->addWidget(new QLabel(QStringLiteral("Select Color From To : "), GroupGradient), 0, 0, 1, 3);
    ColorFrom = new TColorPicker(true, false, GroupGradient);
    ColorFrom->setColor(clNavy);
    ColorTo = new TColorPicker(true, false, GroupGradient);
    ColorTo->setColor(clBlack);
    RzButton2 = new QPushButton(QStringLiteral("< = >"), GroupGradient);
    gradient->addWidget(ColorFrom, 1, 0);
    gradient->addWidget(RzButton2, 1, 1);
    gradient->addWidget(ColorTo, 1, 2);
    gradient->addWidget(new QLabel(QStringLiteral("Gradient Direction:"), GroupGradient), 2, 0);
    // Starts at position 5, "HorizontalEnd"; ApplyBackgroundPreview turns it into
    // GradientDirections[5], which is 2.
    ComGradient = dropDown({QStringLiteral("BigSquareBox"), QStringLiteral("DiagonalDown"),
                            QStringLiteral("DiagonalUp"), QStringLiteral("HorizontalBox"),
                            QStringLiteral("HorizontalCenter"), QStringLiteral("HorizontalEnd"),
                            QStringLiteral("SquareBox"), QStringLiteral("VerticalBox"),
                            QStringLiteral("VerticalCenter"), QStringLiteral("VerticalEnd")},
                           5, GroupGradient);
    gradient->addWidget(ComGradient, 2, 1, 1, 2);

    auto *wall = new QGridLayout(GroupWall);
    EdtPic = new QLineEdit(GroupWall);
    EdtPic->setReadOnly(true);
    RzButton3 = new QPushButton(QStringLiteral("&Brower"), GroupWall);
    wall->addWidget(EdtPic, 0, 0);
    wall->addWidget(RzButton3, 0, 1);
    wall->addWidget(new QLabel(QStringLiteral("Image Style:"), GroupWall), 1, 0);
    // Starts at position 2, "Tile to Full Screen"; this position is passed to the background
    // sample as the placing.
    ComImgStyle = dropDown({QStringLiteral("Center"), QStringLiteral("Stretch to Full Screen"),
                            QStringLiteral("Tile to Full Screen")},
                           2, GroupWall);
    wall->addWidget(ComImgStyle, 1, 1);

    // ApplyBackgroundPreview repaints this panel with the solid colour and lays the gradient or
    // wallpaper sample over it.
    PnlBack = new QWidget(tab);
    PnlBack->setObjectName(QStringLiteral("PnlBack"));
    PnlBack->setFixedSize(137, 113);
    fillBackground(PnlBack, Qt::black);
    Background = new TBackgroundSample(PnlBack);
    Background->setGeometry(PnlBack->rect());
    grid->addWidget(PnlBack, 0, 1, 3, 1, Qt::AlignTop);

    // Checked before the connections below exist, so this does not run the preview; the
    // constructor does that.
    RadioSoild->setChecked(true);

    for (QRadioButton *radio : {RadioSoild, RadioGradient, RadioWall})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ApplyBackgroundPreview();
        });
    for (TColorPicker *picker : {ColorSoild, ColorFrom, ColorTo})
        connect(picker, &TColorPicker::colorChanged, this, &TFrmOption::ApplyBackgroundPreview);
    connect(ComGradient, &QComboBox::currentIndexChanged, this, &TFrmOption::ApplyBackgroundPreview);
    connect(ComImgStyle, &QComboBox::currentIndexChanged, this, &TFrmOption::ApplyBackgroundPreview);
    connect(EdtPic, &QLineEdit::textChanged, this, &TFrmOption::ApplyBackgroundPreview);
    connect(RzButton2, &QPushButton::clicked, this, &TFrmOption::RzButton2Click);
    connect(RzButton3, &QPushButton::clicked, this, &TFrmOption::RzButton3Click);
    return tab;
}

QWidget *TFrmOption::buildImageTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    grid->addWidget(new QLabel(QStringLiteral("Image Size:"), tab), 0, 0);
    // Starts at position 2, the fit-to-screen entry; saved as imageSize.
    ComImagesize = dropDown({QStringLiteral("Keep Original Size"), QStringLiteral("Stretch Image to Full Screen"),
                             QStringLiteral("enlarge or Shrink images to Fit Screen")},
                            2, tab);
    grid->addWidget(ComImagesize, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Display Time(Sec):"), tab), 1, 0);
    EdtTime = new QSpinBox(tab);
    // At least one second: the preview's check timer runs at this pace.
    EdtTime->setRange(1, 9999);
    EdtTime->setValue(4);
    grid->addWidget(EdtTime, 1, 1);
    // The transition-effect list, filled by FillEffectList; saved projects refer to its entries by
    // position.
    CheckListBox1 = new QListWidget(tab);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    grid->addWidget(CheckListBox1, 2, 0, 1, 2);
    CheckMask = new QCheckBox(QStringLiteral("Masking Effect"), tab);
    grid->addWidget(CheckMask, 0, 2);
    // The mask list spans two rows beside the effects; it is enabled only while CheckMask is
    // checked.
    CheckListBox2 = new QListWidget(tab);
    CheckListBox2->setObjectName(QStringLiteral("CheckListBox2"));
    grid->addWidget(CheckListBox2, 1, 2, 2, 1);
    connect(CheckMask, &QCheckBox::toggled, this, &TFrmOption::CheckMaskClick);
    return tab;
}

QWidget *TFrmOption::buildFlashTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);

    auto *colourGroup = new QGroupBox(QStringLiteral("Screen Saver background color  "), tab);
    auto *colourRow = new QHBoxLayout(colourGroup);
    RadioFlashKeep = new QRadioButton(QStringLiteral("Keep Original"), colourGroup);
    RadioFlashCustom = new QRadioButton(QStringLiteral("Custom Color"), colourGroup);
    ColorFlash = new TColorPicker(true, true, colourGroup);
    ColorFlash->setColor(clBlack);
    colourRow->addWidget(RadioFlashKeep);
    colourRow->addWidget(RadioFlashCustom);
    colourRow->addWidget(ColorFlash);
    // Both radios share colourGroup as parent, so they are auto-exclusive. Connecting only
    // RadioFlashKeep's toggled covers both directions.
    RadioFlashKeep->setChecked(true);
    column->addWidget(colourGroup);

    auto *sizeGroup = new QGroupBox(QStringLiteral("Flash size  "), tab);
    auto *sizeRow = new QHBoxLayout(sizeGroup);
    sizeRow->addWidget(new QLabel(QStringLiteral("Display size:"), sizeGroup));
    ComFlashSize = dropDown(SizeItems, 0, sizeGroup);
    sizeRow->addWidget(ComFlashSize, 1);
    column->addWidget(sizeGroup);

    auto *settingGroup = new QGroupBox(QStringLiteral("Flash Setting "), tab);
    auto *settingColumn = new QVBoxLayout(settingGroup);
    CheckOcx = new QCheckBox(
        QStringLiteral("Add Flash.ocx to Screen Saver File, register service in running on other computer"),
        settingGroup);
    settingColumn->addWidget(CheckOcx);
    CheckMute = new QCheckBox(QStringLiteral("Mute Background Audio"), settingGroup);
    // Hidden, yet still saved and loaded as flashMute.
    CheckMute->hide();
    settingColumn->addWidget(CheckMute);
    column->addWidget(settingGroup);
    column->addStretch(1);

    connect(RadioFlashKeep, &QRadioButton::toggled, this, &TFrmOption::RadioFlashClick);
    // Runs on both checking and unchecking.
    connect(CheckOcx, &QCheckBox::toggled, this, &TFrmOption::CheckOcxClick);
    return tab;
}

QWidget *TFrmOption::buildVideoTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    auto *sizeGroup = new QGroupBox(QStringLiteral("Video size  "), tab);
    auto *sizeRow = new QHBoxLayout(sizeGroup);
    sizeRow->addWidget(new QLabel(QStringLiteral("Display size:"), sizeGroup));
    ComVideoSize = dropDown(SizeItems, 0, sizeGroup);
    sizeRow->addWidget(ComVideoSize, 1);
    column->addWidget(sizeGroup);
    auto *settingGroup = new QGroupBox(QStringLiteral("Video Setting "), tab);
    auto *settingColumn = new QVBoxLayout(settingGroup);
    CheckMuteAudio = new QCheckBox(QStringLiteral("Mute Background Audio"), settingGroup);
    settingColumn->addWidget(CheckMuteAudio);
    column->addWidget(settingGroup);
    column->addStretch(1);
    return tab;
}

// --- Lists ---------------------------------------------------------------------------------

void TFrmOption::FillEffectList()
{
    // Names from the three config entries are joined in key order: all of StyleName1, then
    // StyleName2, then StyleName3.
    QStringList names;
    for (int i = 1; i <= 3; ++i)
        names += ini::splitList(Share::ReadConfig(QStringLiteral("FrmPicture"), QStringLiteral("StyleName%1").arg(i)));
    CheckListBox1->clear();
    // Items are added in reverse. Example: names A, B, C give the list C, B, A, so position 0 is
    // C. Saved effects are positions, so changing this order changes what a project means.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        auto *item = new QListWidgetItem(*it, CheckListBox1);
        // Every effect is checkable and starts checked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void TFrmOption::FillMaskList(const QString &folder)
{
    CheckListBox2->clear();
    const QDir dir(folder);
    // Unsorted, so the list follows the file system's order and includes hidden and system files.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // The suffix is compared in lower case, so "Star.JPG" counts but "star.jpeg" does not.
        if (entry.suffix().toLower() != QLatin1String("jpg"))
            continue;
        const QString name = entry.fileName();
        // The shown name ends at the first dot. Example: "heart.small.jpg" is listed as "heart".
        // Saved masks are these names, matched without regard to case on load.
        auto *item = new QListWidgetItem(name.left(name.indexOf(u'.')), CheckListBox2);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (CheckListBox2->count() > 0)
        CheckListBox2->setCurrentRow(0);
}

bool TFrmOption::EffectChecked(int position) const
{
    // QListWidget::item returns nullptr for positions outside the list, so -1 or count() gives
    // false.
    const QListWidgetItem *item = CheckListBox1->item(position);
    return item && item->checkState() == Qt::Checked;
}

QList<int> TFrmOption::CheckedEffects() const
{
    QList<int> positions;
    // Walks from 0 upward, so the positions come out in increasing order.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (EffectChecked(i))
            positions << i;
    return positions;
}

int TFrmOption::PictureTimeSeconds() const { return EdtTime->value(); }

// --- Handlers ---------------------------------------------------------------------------------

void TFrmOption::CheckCaptionClick()
{
    // CheckCaption itself stays enabled so the caption can be turned back on.
    const bool on = CheckCaption->isChecked();
    LblCaption->setVisible(on);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckLine, ColorCaption, FontCaption, LblLocate, ComCaption})
        w->setEnabled(on);
}

void TFrmOption::CheckLineClick()
{
    // The outline colour is copied even when the outline is off, so turning it on later shows the
    // picker's colour at once.
    LblCaption->setOutlineColor(ToQColor(ColorCaption->Color()));
    LblCaption->setTextStyle(CheckLine->isChecked() ? TCaptionSample::tsRaised : TCaptionSample::tsNone);
}

void TFrmOption::FontCaptionClick()
{
    bool ok = false;
    // QFontDialog has no colour, so the current caption colour is carried into the new font.
    // Cancelling leaves the font unchanged.
    const Font current = LblCaption->CaptionFont();
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(current), this);
    if (ok)
        LblCaption->setCaptionFont(FromQFont(chosen, ToQColor(current.color)));
}

void TFrmOption::CheckBoxSplashClick()
{
    const bool on = CheckBoxSplash->isChecked();
    GroupBoxSplash->setEnabled(on);
    ImgCaption->setVisible(on);
}

void TFrmOption::RzButton1Click()
{
    // An empty result means the dialog was cancelled, and the field is left as it was.
    const QString file = openFileDialog(this, QString(), PictureFilter);
    if (!file.isEmpty())
        EdtSplash->setText(file);
}

void TFrmOption::EdtSplashChange()
{
    // Blank text returns early, so whatever thumbnail is shown stays.
    const QString file = EdtSplash->text().trimmed();
    if (file.isEmpty())
        return;
    // A missing or unreadable file clears the thumbnail instead of keeping the old picture.
    const QImage picture = QFileInfo::exists(file) ? loadPicture(file) : QImage();
    if (picture.isNull())
        ImgCaption->clear();
    else
        ImgCaption->setPixmap(QPixmap::fromImage(picture));
}

void TFrmOption::ApplyBackgroundPreview()
{
    // The exclusive button group means at most one of these three is true.
    const bool solid = RadioSoild->isChecked();
    const bool gradient = RadioGradient->isChecked();
    const bool wall = RadioWall->isChecked();

    GroudSoild->setEnabled(solid);
    // The sample is hidden for a solid background so the panel's fill shows through. The fill is
    // refreshed every time, whatever the choice.
    Background->setVisible(!solid);
    fillBackground(PnlBack, ToQColor(ColorSoild->Color()));

    GroupGradient->setEnabled(gradient);
    Background->setShowGradient(gradient);
    // Gradient values are passed even while the gradient is not shown, so switching to it needs no
    // extra step. The clamp keeps an index of -1 (empty box) within the table at position 0.
    Background->setGradient(ToQColor(ColorFrom->Color()), ToQColor(ColorTo->Color()),
                            GradientDirections[std::clamp(ComGradient->currentIndex(), 0, 9)]);

    GroupWall->setEnabled(wall);
    Background->setShowImage(wall);
    const QString file = EdtPic->text().trimmed();
    // An existing file is reloaded on every call. If the file cannot be decoded, the sample keeps
    // its previous image and placing.
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        const QImage picture = loadPicture(file);
        if (!picture.isNull())
            Background->setImage(picture, ComImgStyle->currentIndex());
    } else if (!Background->Image().isNull()) {
        // The placing follows the list even while the picture stays.
        Background->setImage(Background->Image(), ComImgStyle->currentIndex());
    }
}

void TFrmOption::RzButton2Click()
{
    const TColor from = ColorFrom->Color();
    const TColor to = ColorTo->Color();
    {
        // The blockers live only inside this block, so they release before the preview below runs;
        // without them each setColor would redraw with half-swapped colours.
        const QSignalBlocker blockFrom(ColorFrom);
        const QSignalBlocker blockTo(ColorTo);
        ColorFrom->setColor(to);
        ColorTo->setColor(from);
    }
    // The pickers were quiet while they swapped; the sample follows once.
    ApplyBackgroundPreview();
}

void TFrmOption::RzButton3Click()
{
    const QString file = openFileDialog(this, QString(), PictureFilter);
    if (!file.isEmpty())
        EdtPic->setText(file);
}

// ColorFlash is usable only while a custom colour is chosen.
void TFrmOption::RadioFlashClick() { ColorFlash->setEnabled(RadioFlashCustom->isChecked()); }

// The copy is attempted whether the box was checked or unchecked.
void TFrmOption::CheckOcxClick() { CopyFlashControl(); }

void TFrmOption::CheckMaskClick() { CheckListBox2->setEnabled(CheckMask->isChecked()); }

void TFrmOption::CopyFlashControl()
{
    const QString ocxFolder = Share::GetAppPath() + QStringLiteral("ocx");
    // Any spelling of the name counts as present: the check and the copy
    // spell it differently, and the file system here tells cases apart.
    const QDir existing(ocxFolder);
    // Returning here means nothing is created or copied when any spelling of flash.ocx is already
    // present.
    for (const QString &name : existing.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.toLower() == QLatin1String("flash.ocx"))
            return;
    Share::MakeDir(ocxFolder);

    // The first entry with an .ocx suffix whose lower-case name starts with "flash" is taken.
    // Example: "Flash32_11.ocx" becomes "flash32_11.ocx", begins with "flash", and is copied as
    // Flash.ocx. With Unsorted, the file system order decides between several matches.
    const QDir source(Share::GetSystemPath() + QStringLiteral("Macromed/Flash/"));
    const QFileInfoList entries =
        source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName().toLower();
        if (entry.suffix().toLower() == QLatin1String("ocx") && name.left(5) == QLatin1String("flash")) {
            const QString target = ocxFolder + QStringLiteral("/Flash.ocx");
            // QFile::copy does not overwrite an existing file, so any old target is removed first.
            QFile::remove(target);
            QFile::copy(entry.filePath(), target);
            return;
        }
    }
}

// --- Project ------------------------------------------------------------------------------

ShowOptions TFrmOption::Options() const
{
    // Only reads the controls; calling it changes nothing on the page.
    ShowOptions o;
    o.mediaOrder = ComMediaOrder->currentIndex();
    o.showCaption = CheckCaption->isChecked();
    o.captionLine = CheckLine->isChecked();
    o.captionLineColor = ColorCaption->Color();
    o.captionPlace = ComCaption->currentIndex();
    o.setCaptionFont(LblCaption->CaptionFont());
    o.exitOnMove = CheckMove->isChecked();
    o.exitOnClick = CheckClick->isChecked();
    o.exitOnKey = CheckKey->isChecked();
    o.useSplash = CheckBoxSplash->isChecked();
    o.splashFile = EdtSplash->text().trimmed();
    o.splashText = EdtLoad->text().trimmed();
    // Starts at 1, so the solid kind is stored if no radio is checked. The codes 1, 2 and 3 match
    // the switch in LoadFromProject.
    o.backgroundKind = 1;
    if (RadioSoild->isChecked())
        o.backgroundKind = 1;
    else if (RadioGradient->isChecked())
        o.backgroundKind = 2;
    else if (RadioWall->isChecked())
        o.backgroundKind = 3;
    o.solidColor = ColorSoild->Color();
    o.gradientFrom = ColorFrom->Color();
    o.gradientTo = ColorTo->Color();
    o.gradientStyle = ComGradient->currentIndex();
    o.wallpaper = EdtPic->text().trimmed();
    o.wallpaperStyle = ComImgStyle->currentIndex();
    o.imageSize = ComImagesize->currentIndex();
    o.imageSeconds = EdtTime->value();
    // Positions depend on the order FillEffectList built, which is reversed from the config.
    o.effects = CheckedEffects();
    o.useMasks = CheckMask->isChecked();
    o.masks.clear();
    // Masks are stored by their shown name, without the ".jpg" suffix.
    for (int i = 0; i < CheckListBox2->count(); ++i)
        if (CheckListBox2->item(i)->checkState() == Qt::Checked)
            o.masks << CheckListBox2->item(i)->text();
    // Custom colour is 2, otherwise 1; these codes match the switch in LoadFromProject.
    o.flashColorMode = RadioFlashCustom->isChecked() ? 2 : 1;
    o.flashColor = ColorFlash->Color();
    o.flashSize = ComFlashSize->currentIndex();
    o.packFlashControl = CheckOcx->isChecked();
    o.flashMute = CheckMute->isChecked();
    o.videoSize = ComVideoSize->currentIndex();
    o.videoMute = CheckMuteAudio->isChecked();
    return o;
}

void TFrmOption::WriteToProject(project::ProjectDocument &doc)
{
    // Writes the current control values into the given document.
    Options().write(doc);
}

void TFrmOption::LoadFromProject(const QString &path)
{
    // If the project has no readable options, read is empty and the page keeps its current values.
    const project::ProjectDocument doc(path);
    const std::optional<ShowOptions> read = ShowOptions::read(doc);
    if (!read)
        return;
    const ShowOptions &o = *read;

    // Each stored drop-down position passes through setPosition, so values outside a list leave
    // the current choice.
    setPosition(ComMediaOrder, o.mediaOrder);
    CheckCaption->setChecked(o.showCaption);
    CheckLine->setChecked(o.captionLine);
    ColorCaption->setColor(o.captionLineColor);
    setPosition(ComCaption, o.captionPlace);
    {
        // The font starts from the page's own font and text colour. It replaces the sample font
        // only when readCaptionFont reports success.
        Font font = FromQFont(this->font(), palette().color(QPalette::WindowText));
        if (o.readCaptionFont(font))
            LblCaption->setCaptionFont(font);
    }
    CheckMove->setChecked(o.exitOnMove);
    CheckClick->setChecked(o.exitOnClick);
    CheckKey->setChecked(o.exitOnKey);
    // setChecked and setText emit signals only on a real change, and the connected handlers then
    // update enabling and samples. An unchanged value was already consistent.
    CheckBoxSplash->setChecked(o.useSplash);
    EdtSplash->setText(o.splashFile);
    EdtLoad->setText(o.splashText);
    // An unknown kind leaves the currently checked radio.
    switch (o.backgroundKind) {
    case 1: RadioSoild->setChecked(true); break;
    case 2: RadioGradient->setChecked(true); break;
    case 3: RadioWall->setChecked(true); break;
    default: break;
    }
    ColorSoild->setColor(o.solidColor);
    ColorFrom->setColor(o.gradientFrom);
    ColorTo->setColor(o.gradientTo);
    setPosition(ComGradient, o.gradientStyle);
    EdtPic->setText(o.wallpaper);
    setPosition(ComImgStyle, o.wallpaperStyle);
    setPosition(ComImagesize, o.imageSize);
    // QSpinBox clamps to its 1 to 9999 range, so a stored 0 shows as 1.
    EdtTime->setValue(o.imageSeconds);
    // All effects are unchecked first, so only stored positions end up checked. Positions past the
    // list give a null item and are skipped.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    for (int position : o.effects)
        if (QListWidgetItem *item = CheckListBox1->item(position))
            item->setCheckState(Qt::Checked);
    CheckMask->setChecked(o.useMasks);
    // Each stored name checks the first mask whose text matches without regard to case. Names with
    // no match are ignored.
    for (const QString &name : o.masks) {
        for (int i = 0; i < CheckListBox2->count(); ++i) {
            if (CheckListBox2->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
                CheckListBox2->item(i)->setCheckState(Qt::Checked);
                break;
            }
        }
    }
    // Codes other than 1 and 2 leave the current radio checked.
    switch (o.flashColorMode) {
    case 1: RadioFlashKeep->setChecked(true); break;
    case 2: RadioFlashCustom->setChecked(true); break;
    default: break;
    }
    ColorFlash->setColor(o.flashColor);
    setPosition(ComFlashSize, o.flashSize);
    CheckOcx->setChecked(o.packFlashControl);
    CheckMute->setChecked(o.flashMute);
    setPosition(ComVideoSize, o.videoSize);
    CheckMuteAudio->setChecked(o.videoMute);
}

} // namespace maker
