// TFrmMedia: the "Load Flash" page. It holds the play list of the project,
// the media files in play order with a caption each, previews the selected
// file in a small television and writes the list as the "Media" section.
#pragma once

#include "ProjectPage.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStringList>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;
class QToolButton;

class TMyFlash;

namespace maker {

class TMediaPlayer;

class TFrmMedia : public TProjectPage
{
    Q_OBJECT
public:
    static inline const QString EntryPrefix = QStringLiteral("Caption: ");
    static inline const QString AddFilter = QStringLiteral("Swf Flash (*.swf)|*.swf");
    static constexpr int ThumbWidth = 64;
    static constexpr int ThumbHeight = 48;
    // Image list positions of the two fixed entry images.
    static constexpr int FlashImage = 0;
    static constexpr int VideoImage = 1;

    explicit TFrmMedia(QWidget *parent = nullptr);
    ~TFrmMedia() override;

    void WriteToProject(project::ProjectDocument &doc) override;
    void LoadFromProject(const project::ProjectDocument &doc) override;
    using TProjectPage::LoadFromProject;

    // Stops and hides the small preview; the main window calls it whenever
    // another page is entered.
    virtual void StopPreview();

    // Adds one entry unless the path is listed already (letter case ignored).
    // A new file is captioned after its name; a picture that cannot be loaded
    // is not added.
    void AddMediaFile(const QString &path, const QString &caption, bool isNew);
    int Count() const { return MediaPaths.size(); }

    // The file-name part of path up to its first "." (empty without one).
    static QString DefaultCaption(const QString &path);
    // Where a w x h picture is drawn inside its 64 x 48 thumbnail.
    static QRect ThumbnailRect(int w, int h);
    // The thumbnail of a picture, on the frame picture (teal still in it).
    static QImage MakeThumbnail(const QImage &picture);

    // Commands.
    void AddMideaClick();
    void krListBox1Click();
    void BtnUpClick();
    void BtnDownClick();
    void SwapEntries(int a, int b);
    void BtnDelClick();
    void DeleteAll1Click();
    void UpdateEditButtons();
    void EdtTitleChange();
    void BtnSetClick();

    // The image index of entry i.
    int EntryImage(int i) const;
    // The text of entry i as the list shows it.
    QString EntryText(int i) const;

    // The play list, in step with krListBox1.
    QStringList MediaPaths;
    QStringList MediaCaptions;
    // 64 x 48 list images: 0 Flash, 1 video, then one thumbnail per picture
    // ever added (never removed while the page lives).
    QList<QPixmap> ImgLstMedia;

    QToolBar *ToolBar1 = nullptr;
    QAction *AddMidea = nullptr;
    QAction *BtnDel = nullptr;
    QAction *RemoveFile = nullptr;
    QAction *DeleteAll1 = nullptr;
    QAction *BtnUp = nullptr;
    QAction *BtnDown = nullptr;
    QAction *BtnSet = nullptr;
    QListWidget *krListBox1 = nullptr;
    QLabel *ImageTv = nullptr;
    QWidget *PnlTV = nullptr;
    QLabel *Image_Show = nullptr;
    TMyFlash *Flash = nullptr;
    TMediaPlayer *MediaPlayer1 = nullptr;
    QLabel *LblFileName = nullptr;
    QLineEdit *EdtTitle = nullptr;

private:
    // Selects row without running the selection handler.
    void selectQuietly(int row);
    // Empties the list and the paths and captions that go with it.
    void clearEntries();
    void setEntryImage(int row, int image);
    int selectedIndex() const;

    bool m_quiet = false;
};

} // namespace maker
