/*
 * A black, full-screen window that an outside video player draws into. Each resize hands the
 * player this window and its whole rectangle, so the picture follows the maximised size; the
 * player is held by a QPointer and skipped once it is gone. The Escape hot key and the single
 * context-menu action both close the dialog.
 */
#include "PreviewmMovieUnit.h"

#include "EscapeHotKey.h"
#include "MediaPlayer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace maker {

TFrmPreviewmMovie::TFrmPreviewmMovie(TMediaPlayer *player, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_player(player)
{
    setObjectName(QStringLiteral("FrmPreviewmMovie"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    HotKey = new TEscapeHotKey(QStringLiteral("MyHotKey1"), this);
    connect(HotKey, &TEscapeHotKey::HotKey, this, &QDialog::close);

    PopupMenu1 = new QMenu(this);
    Close1 = PopupMenu1->addAction(MenuCaption);
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(Close1, &QAction::triggered, this, &QDialog::close);
}

int TFrmPreviewmMovie::ShowModal()
{
    setWindowState(Qt::WindowMaximized);
    return exec();
}

void TFrmPreviewmMovie::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_player)
        m_player->setDisplay(this, rect());
}

void TFrmPreviewmMovie::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() does not block: the menu opens at the mouse's screen position and this returns at
    // once.
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

} // namespace maker
