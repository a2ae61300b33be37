/*
 * Provides an open-file dialog for media, built on Qt's own (non-native) file dialog, with a side
 * panel that previews the current file. Depending on its extension, the file is shown as a
 * picture, played as a Flash movie, or played through the media player. Two small widgets serve
 * the panel: a sunken frame with a centred caption, and a box that draws a picture fitted to its
 * size. Execute either runs the dialog or, when a process-wide interceptor is set, takes its
 * answer from the interceptor. Previews start from currentChanged and are torn down by stopPreview
 * and clearPreview. DoClose releases the player and the movie once per Execute.
 */
#include "krExtDlgs.h"

#include "FileDialogs.h"
#include "MakerFlash.h"
#include "MediaPlayer.h"
#include "PageArt.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

namespace maker {

namespace {
// A single function-local interceptor shared by every dialog; while it is empty, Execute shows the
// real dialog.
TOpenMediaDialog::Interceptor &interceptor()
{
    static TOpenMediaDialog::Interceptor current;
    return current;
}
} // namespace

// --- TCaptionPanel ---------------------------------------------------------------

TCaptionPanel::TCaptionPanel(QWidget *parent)
    : QFrame(parent)
{
    // Raised inner and lowered outer bevel.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
}

void TCaptionPanel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TCaptionPanel::paintEvent(QPaintEvent *event)
{
    // The frame is painted first, then the caption is drawn centred inside the bevel.
    QFrame::paintEvent(event);
    QPainter p(this);
    p.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}

// --- TPictureBox -------------------------------------------------------------------

TPictureBox::TPictureBox(QWidget *parent)
    : QWidget(parent)
{
}

void TPictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void TPictureBox::paintEvent(QPaintEvent *)
{
    // With no picture, nothing beyond the widget's background is drawn.
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Example: a 400x200 picture in a 100x100 box is scaled to 100x50 and drawn at y = 25, centred
    // vertically.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawImage(target, m_picture);
}

// --- TOpenMediaDialog ----------------------------------------------------------------

TOpenMediaDialog::TOpenMediaDialog(QWidget *parent)
    : QFileDialog(parent)
{
    setObjectName(QStringLiteral("OpenMediaDialog"));
    // The preview area lives inside the dialog, which a desktop's own dialog cannot offer.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // Allows several files to be selected; each must already exist.
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFilter(PictureFilter);

    PicturePanel = new QWidget(this);
    PicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    PicturePanel->setMinimumSize(169, 360);

    PaintPanel = new TCaptionPanel(PicturePanel);
    PaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    PaintPanel->setGeometry(6, 29, 157, 157);
    PaintPanel->setCaption(NoneCaption);

    PictureLabel = new QLabel(PicturePanel);
    PictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    PictureLabel->setWordWrap(true);
    PictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PictureLabel->setGeometry(6, 190, 100, 163);

    PreviewButton = new QToolButton(PicturePanel);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    PreviewButton->setGeometry(77, 1, 22, 23);
    PreviewButton->setIcon(QIcon(pageart::previewGlyph()));
    PreviewButton->setToolTip(QStringLiteral("Preview"));
    PreviewButton->setEnabled(false);
    PreviewButton->hide();

    // The picture box and the Flash control fill only the area inside the bevel, so the frame
    // stays visible.
    const QRect inside = PaintPanel->contentsRect();
    PaintBox = new TPictureBox(PaintPanel);
    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->setGeometry(inside);
    PaintBox->hide();

    FFlash = NewMakerFlash(PaintPanel);
    FFlash->setObjectName(QStringLiteral("FFlash"));
    FFlash->setGeometry(inside);
    FFlash->hide();

    Player = new TMediaPlayer(this);
    // A player failure clears the whole preview, caption and label included.
    connect(Player, &TMediaPlayer::Failed, this, [this] { clearPreview(); });

    // The panel is added as a new column spanning every row of the dialog's grid; if the layout is
    // not a grid, the panel is not placed in any layout.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(PicturePanel, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
}

TOpenMediaDialog::~TOpenMediaDialog() = default;

void TOpenMediaDialog::setFilter(const QString &filter)
{
    m_filter = filter;
    // m_filter keeps the text as given; the converted text is split at ";;" into one name filter
    // per entry.
    setNameFilter(QString());
    setNameFilters(toQtFilter(filter).split(QStringLiteral(";;")));
}

TOpenMediaDialog::Interceptor TOpenMediaDialog::setInterceptor(Interceptor next)
{
    // The previous interceptor is returned so the caller can restore it later.
    Interceptor previous = std::move(interceptor());
    interceptor() = std::move(next);
    return previous;
}

bool TOpenMediaDialog::Execute()
{
    // Clearing the state each call resets m_closed, which lets DoClose run once more for this
    // Execute.
    m_files.clear();
    m_closed = false;
    PicturePanel->setVisible(!OldStyle);
    if (interceptor()) {
        // A std::nullopt answer counts as a cancel; otherwise the interceptor's list becomes the
        // selection. DoClose is called directly here because done() never runs on this path.
        const std::optional<QStringList> answer = interceptor()(*this);
        DoClose();
        if (!answer)
            return false;
        m_files = *answer;
        return true;
    }
    // UniqueConnection keeps repeated Execute calls from connecting the handler more than once.
    connect(this, &QFileDialog::currentChanged, this, &TOpenMediaDialog::DoSelectionChange, Qt::UniqueConnection);
    const bool ok = exec() == QDialog::Accepted;
    if (ok)
        m_files = selectedFiles();
    return ok;
}

QString TOpenMediaDialog::MediaKindOf(const QString &name)
{
    // The match ignores case and looks only at the last suffix: "A.JPG" is an Image, and an
    // unknown suffix yields an empty kind with no preview.
    const QString ext = QFileInfo(name).suffix().toLower();
    static const QStringList images{QStringLiteral("gif"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("bmp")};
    static const QStringList movies{QStringLiteral("avi"), QStringLiteral("asf"), QStringLiteral("mpg"),
                                    QStringLiteral("mpeg"), QStringLiteral("wm"), QStringLiteral("wmv")};
    if (images.contains(ext))
        return QStringLiteral("Image");
    if (ext == QLatin1String("swf"))
        return QStringLiteral("Flash");
    if (movies.contains(ext))
        return QStringLiteral("Movie");
    return QString();
}

void TOpenMediaDialog::showEvent(QShowEvent *event)
{
    QFileDialog::showEvent(event);
    DoShow();
}

void TOpenMediaDialog::DoShow()
{
    // The preview button sits at the right edge of the picture area.
    PreviewButton->move(PaintPanel->geometry().right() + 1 - PreviewButton->width() - 2, PreviewButton->y());
    PaintBox->Clear();
    // Forgetting the last name makes the first current file after showing preview again, even if
    // it is the same one as before.
    m_remembered.clear();
    PaintPanel->setCaption(NoneCaption);
}

void TOpenMediaDialog::stopPreview()
{
    PaintBox->hide();
    FFlash->UnloadMovie();
    FFlash->hide();
    if (Player->HasFile())
        Player->Close();
}

void TOpenMediaDialog::clearPreview()
{
    stopPreview();
    PictureLabel->clear();
    PreviewButton->setEnabled(false);
    PaintBox->Clear();
    PaintPanel->setCaption(NoneCaption);
}

void TOpenMediaDialog::DoSelectionChange(const QString &name)
{
    // Repeating the same name leaves a running preview alone instead of restarting it.
    if (name == m_remembered)
        return;
    const QString kind = MediaKindOf(name);
    stopPreview();

    bool valid = QFileInfo::exists(name);
    // The name is remembered even when the file is missing, so it is not checked again until the
    // selection changes.
    m_remembered = name;
    if (!valid)
        return;

    PictureLabel->setText(name);
    PaintPanel->setCaption(QString());
    if (kind == QLatin1String("Image")) {
        QImageReader reader(name);
        const QImage picture = reader.read();
        if (picture.isNull()) {
            valid = false;
        } else {
            PaintBox->setPicture(picture);
            PaintBox->show();
        }
    } else if (kind == QLatin1String("Flash")) {
        FFlash->show();
        FFlash->setMovie(name);
        FFlash->Zoom(100);
        FFlash->Play();
        // The control loads silently; a movie without frames did not load.
        if (FFlash->TotalFrames() <= 0)
            valid = false;
    } else if (kind == QLatin1String("Movie")) {
        // A movie is not checked here; a failure arrives through the player's Failed signal and
        // clears the preview.
        Player->setFileName(name);
        Player->Open();
        Player->setDisplay(PaintPanel, PaintPanel->contentsRect());
        Player->Play();
    }
    if (!valid)
        clearPreview();
}

void TOpenMediaDialog::done(int result)
{
    // The player and movie are released before the base class ends the dialog.
    DoClose();
    QFileDialog::done(result);
}

void TOpenMediaDialog::DoClose()
{
    // Keeps Execute and done() from releasing the same preview twice; Execute resets the flag.
    if (m_closed)
        return;
    m_closed = true;
    if (Player->HasFile())
        Player->Close();
    FFlash->UnloadMovie();
    QToolTip::hideText();
}

} // namespace maker
