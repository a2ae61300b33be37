/*
 * Shows one picture in a frameless, maximised dialog on a black panel. An event filter on both the
 * panel and the picture label refits the picture whenever the panel changes size and closes the
 * dialog on any mouse press. keyPressEvent swallows Escape, so pressing it does not close the
 * dialog.
 */
#include "PreviewPicUnit.h"

#include "Share.h"
#include "ShareWidgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace maker {

TFrmPreviewPic::TFrmPreviewPic(const QString &path, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_path(path)
{
    setObjectName(QStringLiteral("FrmPreviewPic"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel_Img = new QWidget(this);
    Panel_Img->setObjectName(QStringLiteral("Panel_Img"));
    Panel_Img->setAutoFillBackground(true);
    QPalette pal = Panel_Img->palette();
    pal.setColor(QPalette::Window, Qt::black);
    Panel_Img->setPalette(pal);
    Panel_Img->setToolTip(HintText);
    Panel_Img->setCursor(Qt::PointingHandCursor);
    layout->addWidget(Panel_Img);

    Image_Show = new QLabel(Panel_Img);
    Image_Show->setObjectName(QStringLiteral("Image_Show"));
    // The label draws its picture stretched to the label's own size.
    Image_Show->setScaledContents(true);
    Image_Show->setCursor(Qt::PointingHandCursor);
    Image_Show->setToolTip(HintText);

    Panel_Img->installEventFilter(this);
    Image_Show->installEventFilter(this);
}

int TFrmPreviewPic::ShowModal()
{
    setWindowState(Qt::WindowMaximized);
    return exec();
}

void TFrmPreviewPic::fitPicture()
{
    try {
        Share::ShowPictureFit(m_path, Image_Show, Panel_Img);
    } catch (const Share::FileError &) {
        // A picture that went away or broke since it was listed: the screen stays black.
    }
}

bool TFrmPreviewPic::eventFilter(QObject *watched, QEvent *event)
{
    // The constructor loads nothing; the picture first appears when the panel gets its first size,
    // as the maximised dialog lays it out.
    if (watched == Panel_Img && event->type() == QEvent::Resize)
        fitPicture();
    if ((watched == Panel_Img || watched == Image_Show) && event->type() == QEvent::MouseButtonPress) {
        close();
        // Returning true consumes the press, so no widget handles it after the dialog has closed.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmPreviewPic::keyPressEvent(QKeyEvent *event)
{
    // Only a click closes this preview; the dialog's own Escape handling is kept out.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace maker
