/*
 * Keeps the project's play list of media files with a caption each and previews the selected one
 * on a small television screen. Three stores must stay index-aligned: the list widget rows,
 * MediaPaths and MediaCaptions. Every add, swap, removal and clear updates all three together.
 * Each row also stores, in Qt::UserRole, an index into ImgLstMedia. The first two images of that
 * list are fixed (Flash and video), and every picture added appends its own thumbnail.
 * Programmatic row changes set m_quiet so currentRowChanged does not rerun the preview, and the
 * commands that need a preview call krListBox1Click themselves.
 */
#include "UnitMedia.h"

#include "Artwork.h"
#include "MakerFlash.h"
#include "MediaPlayer.h"
#include "Messages.h"
#include "PageArt.h"
#include "PageHeading.h"
#include "PageHost.h"
#include "PreviewFlashUnit.h"
#include "PreviewPicUnit.h"
#include "PreviewmMovieUnit.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "ShareWidgets.h"
#include "krExtDlgs.h"

#include <QAction>
#include <QBitmap>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace maker {

namespace {

// Compared with what Share::GetMediaKind returns; in AddMediaFile any other kind gets the Flash
// image, and in krListBox1Click any non-image goes to the player.
const QString KindImage = QStringLiteral("Image");
const QString KindFlash = QStringLiteral("Flash");
const QString KindMovie = QStringLiteral("Movie");

bool askYesNo(QWidget *owner, const QString &text)
{
    platform::MessageRequest request;
    request.caption = QStringLiteral("Information");
    request.text = text;
    request.icon = platform::MessageIcon::Question;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.owner = owner;
    // True only for Yes; any other result counts as No.
    return platform::showMessage(request) == QMessageBox::Yes;
}

} // namespace

TFrmMedia::TFrmMedia(QWidget *parent)
    : TProjectPage(parent)
{
    setObjectName(QStringLiteral("FrmMedia"));
    fillBackground(this, artwork::palette::Page);

    // The order must match FlashImage = 0 and VideoImage = 1, which AddMediaFile and setEntryImage
    // use as indices.
    ImgLstMedia << pageart::flashEntryImage() << pageart::videoEntryImage();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->setSpacing(6);
    root->addWidget(new TPageHeading(artwork::pageHeading(2), QStringLiteral("Loading Flash files"), this));
    QVBoxLayout *body = addPageBody(root);

    auto *group = new QGroupBox(QStringLiteral("Add flash animations  "), this);
    auto *grid = new QGridLayout(group);
    body->addWidget(group, 1);

    ToolBar1 = new QToolBar(group);
    ToolBar1->setIconSize(QSize(24, 24));
    AddMidea = ToolBar1->addAction(pageart::mediaToolIcon(QStringLiteral("add")), QString());
    AddMidea->setToolTip(QStringLiteral("Add Files..."));
    ToolBar1->addSeparator();
    BtnDel = ToolBar1->addAction(pageart::mediaToolIcon(QStringLiteral("remove")), QString());
    BtnDel->setToolTip(QStringLiteral("Remove File..."));
    auto *delMenu = new QMenu(this);
    RemoveFile = delMenu->addAction(QStringLiteral("Remove File"));
    DeleteAll1 = delMenu->addAction(QStringLiteral("Remove All Files"));
    // The main part of the button still triggers BtnDel; the arrow opens the menu offering one
    // removal or all.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(BtnDel))) {
        button->setMenu(delMenu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    ToolBar1->addSeparator();
    BtnUp = ToolBar1->addAction(pageart::mediaToolIcon(QStringLiteral("up")), QString());
    BtnUp->setToolTip(QStringLiteral("Move Up"));
    BtnDown = ToolBar1->addAction(pageart::mediaToolIcon(QStringLiteral("down")), QString());
    BtnDown->setToolTip(QStringLiteral("Move Down"));
    ToolBar1->addSeparator();
    BtnSet = ToolBar1->addAction(pageart::mediaToolIcon(QStringLiteral("preview")), QString());
    BtnSet->setToolTip(QStringLiteral("Full Preview"));
    grid->addWidget(ToolBar1, 0, 0, 1, 2);

    // The fixed width also sets each row's size hint in AddMediaFile (width minus 4, 52 high).
    krListBox1 = new QListWidget(group);
    krListBox1->setObjectName(QStringLiteral("krListBox1"));
    krListBox1->setFixedSize(287, 280);
    krListBox1->setIconSize(QSize(ThumbWidth, ThumbHeight));
    krListBox1->setSpacing(0);
    krListBox1->setUniformItemSizes(true);
    grid->addWidget(krListBox1, 1, 0, 2, 1, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    grid->addLayout(right, 1, 1);
    ImageTv = new QLabel(group);
    ImageTv->setObjectName(QStringLiteral("ImageTv"));
    ImageTv->setPixmap(artwork::television());
    ImageTv->setFixedSize(188, 161);
    right->addWidget(ImageTv, 0, Qt::AlignHCenter);

    // The small preview sits in the television's screen.
    PnlTV = makeTelevisionScreen(ImageTv);

    // A child of the screen panel, hidden until a picture entry is previewed; StopPreview hides it
    // again.
    Image_Show = new QLabel(PnlTV);
    Image_Show->setObjectName(QStringLiteral("Image_Show"));
    Image_Show->setScaledContents(true);
    Image_Show->hide();

    LblFileName = new QLabel(group);
    LblFileName->setObjectName(QStringLiteral("LblFileName"));
    LblFileName->setWordWrap(true);
    LblFileName->setFixedSize(201, 49);
    LblFileName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette grey = LblFileName->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    LblFileName->setPalette(grey);
    right->addWidget(LblFileName, 0, Qt::AlignHCenter);

    auto *captionGroup = new QGroupBox(QStringLiteral("Set Flash Caption  "), group);
    auto *captionLayout = new QVBoxLayout(captionGroup);
    captionLayout->addWidget(new QLabel(QStringLiteral("Caption:(the select Flash)"), captionGroup));
    EdtTitle = new QLineEdit(captionGroup);
    EdtTitle->setObjectName(QStringLiteral("EdtTitle"));
    captionLayout->addWidget(EdtTitle);
    right->addWidget(captionGroup);
    right->addStretch(1);

    Flash = CreatePageFlash(PnlTV);
    MediaPlayer1 = new TMediaPlayer(this);
    // The player draws into the small screen by default; BtnSetClick moves the display away for
    // the full preview and back again.
    MediaPlayer1->setDisplay(PnlTV, PnlTV->rect());

    connect(AddMidea, &QAction::triggered, this, &TFrmMedia::AddMideaClick);
    connect(BtnDel, &QAction::triggered, this, &TFrmMedia::BtnDelClick);
    connect(RemoveFile, &QAction::triggered, this, &TFrmMedia::BtnDelClick);
    connect(DeleteAll1, &QAction::triggered, this, &TFrmMedia::DeleteAll1Click);
    connect(BtnUp, &QAction::triggered, this, &TFrmMedia::BtnUpClick);
    connect(BtnDown, &QAction::triggered, this, &TFrmMedia::BtnDownClick);
    connect(BtnSet, &QAction::triggered, this, &TFrmMedia::BtnSetClick);
    connect(EdtTitle, &QLineEdit::textChanged, this, &TFrmMedia::EdtTitleChange);
    // Programmatic row changes run with m_quiet set and are ignored here; only user selection
    // reaches the handler.
    connect(krListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!m_quiet)
            krListBox1Click();
    });

    // All edit commands start disabled because the list is empty.
    UpdateEditButtons();
}

TFrmMedia::~TFrmMedia()
{
    // The player's picture may be in a window that goes first.
    MediaPlayer1->Close();
}

// --- Entries ---------------------------------------------------------------------------

QString TFrmMedia::DefaultCaption(const QString &path)
{
    // With a name such as "holiday.v2.swf" this gives "holiday"; "readme" gives an empty caption.
    const QString name = fileNamePart(path);
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? QString() : name.left(dot);
}

QRect TFrmMedia::ThumbnailRect(int w, int h)
{
    // Empty rect for a zero or negative size, which MakeThumbnail treats as nothing to draw.
    if (w <= 0 || h <= 0)
        return {};
    if (w >= h) {
        // Landscape: a 60-pixel-wide box with 2-pixel margins. For 200 x 100: height = 60*100/200
        // - 4 = 26, y = (48 - 26) / 2 = 11, giving (2, 11, 60, 26).
        const int drawnHeight = 60 * h / w - 4;
        return QRect(2, (ThumbHeight - drawnHeight) / 2, 60, drawnHeight);
    }
    // Portrait: a 44-pixel-high box. For 100 x 200: width = 44*100/200 - 4 = 18, x = (64 - 18) / 2
    // = 23, giving (23, 2, 18, 44).
    const int drawnWidth = 44 * w / h - 4;
    return QRect((ThumbWidth - drawnWidth) / 2, 2, drawnWidth, 44);
}

QImage TFrmMedia::MakeThumbnail(const QImage &picture)
{
    QImage thumb = pageart::thumbnailFrame();
    const QRect target = ThumbnailRect(picture.width(), picture.height());
    // A very flat or very thin picture leaves nothing to draw (the formula
    // goes negative); the frame alone stands for it.
    if (target.width() > 0 && target.height() > 0) {
        QPainter p(&thumb);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture);
    }
    return thumb;
}

void TFrmMedia::AddMediaFile(const QString &path, const QString &caption, bool isNew)
{
    // Duplicates are matched case-insensitively against every listed path; a second add of the
    // same file is dropped silently.
    const QString folded = path.toLower();
    for (const QString &listed : MediaPaths)
        if (listed.toLower() == folded)
            return;

    // Loaded entries keep their stored caption as given; new files take DefaultCaption, which may
    // be empty.
    const QString text = isNew ? DefaultCaption(path) : caption;
    const QString kind = Share::GetMediaKind(path);
    int image = FlashImage;
    if (kind == KindImage) {
        QImageReader reader(path);
        const QImage picture = reader.read();
        // An unreadable picture adds nothing to any of the three stores.
        if (picture.isNull())
            return;
        // Teal is the list image's see-through colour: it becomes alpha, so
        // only the frame and the picture are drawn.
        QImage drawn = MakeThumbnail(picture).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < drawn.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(drawn.scanLine(y));
            for (int x = 0; x < drawn.width(); ++x)
                if ((line[x] & RGB_MASK) == (pageart::ThumbnailTransparent & RGB_MASK))
                    line[x] = qRgba(0, 0, 0, 0);
        }
        // The index is the list size before the append, so it points at the thumbnail pushed on
        // the next line.
        image = int(ImgLstMedia.size());
        ImgLstMedia << QPixmap::fromImage(drawn);
    } else if (kind == KindMovie) {
        image = VideoImage;
    }

    auto *item = new QListWidgetItem(EntryPrefix + text);
    item->setSizeHint(QSize(krListBox1->width() - 4, 52));
    {
        // Adding a row may change the current row; the rollback restores m_quiet even if addItem
        // throws.
        const QScopedValueRollback<bool> quiet(m_quiet, true);
        krListBox1->addItem(item);
    }
    setEntryImage(krListBox1->count() - 1, image);
    MediaPaths << path;
    MediaCaptions << text;
    // Lets pending events run, so the window and the progress gauge can update between files
    // during a batch add.
    QCoreApplication::processEvents();
}

void TFrmMedia::setEntryImage(int row, int image)
{
    QListWidgetItem *item = krListBox1->item(row);
    item->setData(Qt::UserRole, image);
    // An out-of-range index stores the number but shows no icon.
    item->setIcon(image >= 0 && image < ImgLstMedia.size() ? QIcon(ImgLstMedia[image]) : QIcon());
}

int TFrmMedia::EntryImage(int i) const
{
    const QListWidgetItem *item = krListBox1->item(i);
    // -1 for a row that does not exist.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

QString TFrmMedia::EntryText(int i) const
{
    const QListWidgetItem *item = krListBox1->item(i);
    return item ? item->text() : QString();
}

int TFrmMedia::selectedIndex() const { return krListBox1->currentRow(); }

void TFrmMedia::clearEntries()
{
    {
        const QScopedValueRollback<bool> quiet(m_quiet, true);
        // Quiet because clearing moves the current row to -1; the paths and captions are cleared
        // right after to stay aligned.
        krListBox1->clear();
    }
    MediaPaths.clear();
    MediaCaptions.clear();
}

void TFrmMedia::selectQuietly(int row)
{
    const QScopedValueRollback<bool> quiet(m_quiet, true);
    krListBox1->setCurrentRow(row);
}

// --- Commands --------------------------------------------------------------------------

void TFrmMedia::AddMideaClick()
{
    // Any playing preview is stopped before the dialog opens.
    StopPreview();
    TOpenMediaDialog dialog(this);
    dialog.setFilter(AddFilter);
    if (!dialog.Execute())
        return;
    const QStringList files = dialog.Files();
    if (files.isEmpty())
        return;
    PageHost *gauge = host();
    if (gauge)
        gauge->showProgress(0, int(files.size()));
    for (const QString &file : files) {
        AddMediaFile(file, QString(), true);
        if (gauge)
            gauge->showProgress(gauge->progressValue() + 1, int(files.size()));
    }
    if (gauge)
        gauge->hideProgress();
    // Row 0 is selected quietly, and the handler then runs once explicitly to refresh the buttons
    // and preview.
    if (krListBox1->count() > 0) {
        selectQuietly(0);
        krListBox1Click();
    }
}

void TFrmMedia::krListBox1Click()
{
    const int count = krListBox1->count();
    if (count == 0)
        return;
    const int i = selectedIndex();
    BtnDel->setEnabled(i >= 0);
    RemoveFile->setEnabled(i >= 0);
    DeleteAll1->setEnabled(true);
    BtnUp->setEnabled(i > 0);
    // For 3 rows with row 2 selected, Up is on and Down is off.
    BtnDown->setEnabled(i < count - 1);
    if (i < 0)
        return;

    // Off until a preview succeeds; a missing file leaves only its path shown and Full Preview
    // disabled.
    BtnSet->setEnabled(false);
    const QString path = MediaPaths[i];
    LblFileName->setText(path);
    if (!QFileInfo::exists(path))
        return;
    try {
        // Setting the field fires EdtTitleChange, which leaves the entry alone when the text
        // matches the stored caption.
        EdtTitle->setText(MediaCaptions[i]);
        StopPreview();
        const QString kind = Share::GetMediaKind(path);
        if (kind == KindImage) {
            Image_Show->show();
            Share::ShowPictureFit(path, Image_Show, PnlTV);
        } else {
            PlayOnTelevision(this, PnlTV, Flash, MediaPlayer1, path, kind == KindFlash);
        }
        BtnSet->setEnabled(true);
    } catch (const std::exception &) {
        // A preview that fails stays as far as it got; the list is unaffected.
    }
}

// Swaps the row texts, the image indices and the paired path and caption, so all three stores move
// together.
void TFrmMedia::SwapEntries(int a, int b)
{
    EdtTitle->setFocus();
    QListWidgetItem *itemA = krListBox1->item(a);
    QListWidgetItem *itemB = krListBox1->item(b);
    const QString textA = itemA->text();
    const int imageA = EntryImage(a);
    itemA->setText(itemB->text());
    setEntryImage(a, EntryImage(b));
    itemB->setText(textA);
    setEntryImage(b, imageA);
    MediaPaths.swapItemsAt(a, b);
    MediaCaptions.swapItemsAt(a, b);
}

void TFrmMedia::BtnUpClick()
{
    const int i = selectedIndex();
    if (krListBox1->count() == 0 || i < 0)
        return;
    BtnDown->setEnabled(true);
    if (i > 0) {
        BtnUp->setEnabled(true);
        SwapEntries(i, i - 1);
        // The selection follows the moved entry: from row 3 it swaps rows 3 and 2 and selects 2,
        // without replaying the preview.
        selectQuietly(i - 1);
    } else {
        BtnUp->setEnabled(false);
    }
}

void TFrmMedia::BtnDownClick()
{
    const int i = selectedIndex();
    const int count = krListBox1->count();
    if (count == 0 || i < 0)
        return;
    if (i == count - 1) {
        BtnUp->setEnabled(true);
        BtnDown->setEnabled(false);
        return;
    }
    BtnUp->setEnabled(true);
    SwapEntries(i, i + 1);
    // At the last row nothing moves; otherwise the entry swaps down and stays selected.
    selectQuietly(i + 1);
}

void TFrmMedia::BtnDelClick()
{
    if (krListBox1->count() == 0)
        return;
    if (!askYesNo(this, QStringLiteral("Do you remove this document?")))
        return;
    const int i = selectedIndex();
    if (i < 0)
        return;
    {
        const QScopedValueRollback<bool> quiet(m_quiet, true);
        // takeItem hands over ownership, so the row is deleted here; quiet because removing it
        // shifts the current row.
        delete krListBox1->takeItem(i);
    }
    MediaPaths.removeAt(i);
    MediaCaptions.removeAt(i);
    if (krListBox1->count() > 0) {
        // The entry above the removed one is selected, or the new first row when row 0 went.
        // Deleting row 0 of 3 selects the former row 1.
        selectQuietly(i > 0 ? i - 1 : 0);
        krListBox1Click();
    } else {
        // Removing the last entry leaves nothing to select, so every edit command is disabled and
        // the preview stops.
        UpdateEditButtons();
    }
}

void TFrmMedia::DeleteAll1Click()
{
    if (!askYesNo(this, QStringLiteral("Do you remove these documents?")))
        return;
    clearEntries();
    UpdateEditButtons();
}

void TFrmMedia::UpdateEditButtons()
{
    // Disables every edit command and stops the preview; used whenever the list is, or may be,
    // empty.
    RemoveFile->setEnabled(false);
    DeleteAll1->setEnabled(false);
    BtnDel->setEnabled(false);
    BtnUp->setEnabled(false);
    BtnDown->setEnabled(false);
    StopPreview();
}

void TFrmMedia::StopPreview()
{
    Image_Show->hide();
    Flash->UnloadMovie();
    Flash->hide();
    // Close runs only when the player has a file open.
    if (MediaPlayer1->HasFile())
        MediaPlayer1->Close();
}

void TFrmMedia::EdtTitleChange()
{
    const int i = selectedIndex();
    if (krListBox1->count() == 0 || i < 0)
        return;
    const QString typed = EdtTitle->text().trimmed();
    // Letter case and surrounding blanks alone do not count as a new caption.
    if (typed.toLower() == MediaCaptions[i].toLower())
        return;
    krListBox1->item(i)->setText(EntryPrefix + typed);
    MediaCaptions[i] = typed;
}

void TFrmMedia::BtnSetClick()
{
    const int i = selectedIndex();
    // Guards against no selection, an index past the path list and a file that has since
    // disappeared.
    if (i < 0 || i >= MediaPaths.size() || !QFileInfo::exists(MediaPaths[i]))
        return;
    const QString path = MediaPaths[i];
    const QString kind = Share::GetMediaKind(path);
    if (kind == KindImage) {
        TFrmPreviewPic preview(path, window());
        preview.ShowModal();
    } else if (kind == KindFlash) {
        // The small screen's movie is unloaded while the modal window plays the file, then
        // reloaded after that window is destroyed at the end of its scope.
        Flash->UnloadMovie();
        {
            TFrmPreviewFlash preview(path, window());
            preview.ShowModal();
        }
        Flash->setMovie(path);
    } else {
        // The player is shared with the modal window. It restarts from 0 and draws there while the
        // window is open.
        auto *preview = new TFrmPreviewmMovie(MediaPlayer1, window());
        MediaPlayer1->Seek(0);
        MediaPlayer1->Play();
        MediaPlayer1->setDisplay(preview, preview->rect());
        preview->ShowModal();
        // The picture comes home before the window goes, or it would go with it.
        MediaPlayer1->setDisplay(PnlTV, PnlTV->rect());
        delete preview;
        update();
        // Playback resumes on the small screen once the full preview is gone.
        MediaPlayer1->Play();
    }
}

// --- Project ---------------------------------------------------------------------------

void TFrmMedia::LoadFromProject(const project::ProjectDocument &doc)
{
    if (!doc.hasSection(project::section::Media))
        return;
    // The count decides whether "Remove All Files" is enabled. Zero leaves the current list as it
    // is.
    const int n = project::listCount(doc, project::section::Media);
    DeleteAll1->setEnabled(n > 0);
    if (n <= 0)
        return;
    // The three lists go together; the page is fresh when a project opens.
    clearEntries();
    for (const project::MediaEntry &entry : doc.media()) {
        if (QFileInfo::exists(entry.path))
            AddMediaFile(entry.path, entry.caption, false);
        else
            Share::ShowMsg(1, QStringLiteral("Can not open the file!") + entry.path);
    }
}

void TFrmMedia::WriteToProject(project::ProjectDocument &doc)
{
    QList<project::MediaEntry> entries;
    // Each path is paired with the caption at the same index, relying on the two stores staying
    // aligned.
    for (int i = 0; i < MediaPaths.size(); ++i)
        entries.append({MediaPaths[i], MediaCaptions[i]});
    doc.setMedia(entries);
}

} // namespace maker
