// TFrmOption: the "Set Options" page. How the saver shows its media: play
// order, captions, what ends the saver, splash, background and the Flash
// settings, plus the transition-effect and mask lists; all of it is the
// project's "Options" section (read and written through project::ShowOptions,
// the one reader and writer both programs share).
#pragma once

#include "ProjectPage.h"
#include "ShowOptions.h"

#include <QList>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace maker {

class TBackgroundSample;
class TCaptionSample;
class TColorPicker;

class TFrmOption : public TProjectPage
{
    Q_OBJECT
public:
    static inline const QString PictureFilter = QStringLiteral(
        "All (*.gif;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf)|*.gif;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|"
        "GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
        "Metafiles (*.wmf)|*.wmf|Enhanced Metafiles (*.emf)|*.emf");
    // ComGradient position -> the background control's direction value.
    static constexpr int GradientDirections[10] = {9, 1, 0, 4, 3, 2, 8, 7, 6, 5};

    explicit TFrmOption(QWidget *parent = nullptr);

    void WriteToProject(project::ProjectDocument &doc) override;
    void LoadFromProject(const QString &path) override;
    // The page's values as the project stores them.
    project::ShowOptions Options() const;

    // Seconds each picture is shown (EdtTime); the main window paces the
    // Preview Window page's checks with it.
    virtual int PictureTimeSeconds() const;
    // Whether entry `position` of the transition-effect list is checked
    // (false for positions outside the list).
    bool EffectChecked(int position) const;
    // Positions of the checked effects, in increasing order.
    QList<int> CheckedEffects() const;

    // Fills CheckListBox1 from config.ini ("FrmPicture", "StyleName1" to "StyleName3").
    void FillEffectList();
    // Fills CheckListBox2 with the ".jpg" pictures of folder.
    void FillMaskList(const QString &folder);
    // Copies the installed Flash control into the program's "ocx" folder,
    // once, so that builds can pack it.
    void CopyFlashControl();
    // Enabling and sample of the background tab.
    void ApplyBackgroundPreview();

    // Handlers (public so that they can be driven without a mouse).
    void CheckCaptionClick();
    void CheckLineClick();
    void FontCaptionClick();
    void CheckBoxSplashClick();
    void RzButton1Click();
    void EdtSplashChange();
    void RzButton2Click();
    void RzButton3Click();
    void RadioFlashClick();
    void CheckOcxClick();
    void CheckMaskClick();

    QTabWidget *RzPageControl1 = nullptr;
    // Tab 1
    QComboBox *ComMediaOrder = nullptr;
    QCheckBox *CheckCaption = nullptr;
    QWidget *PnlCaption = nullptr;
    TCaptionSample *LblCaption = nullptr;
    QCheckBox *CheckLine = nullptr;
    TColorPicker *ColorCaption = nullptr;
    QLabel *LblLocate = nullptr;
    QComboBox *ComCaption = nullptr;
    QPushButton *FontCaption = nullptr;
    QCheckBox *CheckMove = nullptr;
    QCheckBox *CheckClick = nullptr;
    QCheckBox *CheckKey = nullptr;
    QCheckBox *CheckBoxSplash = nullptr;
    QGroupBox *GroupBoxSplash = nullptr;
    QLineEdit *EdtSplash = nullptr;
    QPushButton *RzButton1 = nullptr;
    QLabel *ImgCaption = nullptr;
    QLineEdit *EdtLoad = nullptr;
    // Tab 2
    QRadioButton *RadioSoild = nullptr;
    QRadioButton *RadioGradient = nullptr;
    QRadioButton *RadioWall = nullptr;
    QGroupBox *GroudSoild = nullptr;
    QGroupBox *GroupGradient = nullptr;
    QGroupBox *GroupWall = nullptr;
    TColorPicker *ColorSoild = nullptr;
    TColorPicker *ColorFrom = nullptr;
    TColorPicker *ColorTo = nullptr;
    QPushButton *RzButton2 = nullptr;
    QComboBox *ComGradient = nullptr;
    QLineEdit *EdtPic = nullptr;
    QPushButton *RzButton3 = nullptr;
    QComboBox *ComImgStyle = nullptr;
    QWidget *PnlBack = nullptr;
    TBackgroundSample *Background = nullptr;
    // Tab 3
    QComboBox *ComImagesize = nullptr;
    QSpinBox *EdtTime = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QCheckBox *CheckMask = nullptr;
    QListWidget *CheckListBox2 = nullptr;
    // Tab 4
    QRadioButton *RadioFlashKeep = nullptr;
    QRadioButton *RadioFlashCustom = nullptr;
    TColorPicker *ColorFlash = nullptr;
    QComboBox *ComFlashSize = nullptr;
    QCheckBox *CheckOcx = nullptr;
    QCheckBox *CheckMute = nullptr;
    // Tab 5
    QComboBox *ComVideoSize = nullptr;
    QCheckBox *CheckMuteAudio = nullptr;

private:
    QWidget *buildGeneralTab();
    QWidget *buildBackgroundTab();
    QWidget *buildImageTab();
    QWidget *buildFlashTab();
    QWidget *buildVideoTab();
};

} // namespace maker
