// TFrmPreviewmMovie: a video full screen. The media page's own player draws
// into this window while it is open; Escape or the context menu's single item
// closes it.
#pragma once

#include <QDialog>
#include <QPointer>

class QAction;
class QMenu;

namespace maker {

class TEscapeHotKey;
class TMediaPlayer;

class TFrmPreviewmMovie : public QDialog
{
    Q_OBJECT
public:
    static inline const QString MenuCaption = QStringLiteral("Click left then Exit Full Screen");

    // player is the media page's player; it follows the window's size.
    explicit TFrmPreviewmMovie(TMediaPlayer *player, QWidget *parent = nullptr);

    // Opens maximised and returns when the window has been closed.
    int ShowModal();

    QMenu *PopupMenu1 = nullptr;
    QAction *Close1 = nullptr;
    TEscapeHotKey *HotKey = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPointer<TMediaPlayer> m_player;
};

} // namespace maker
