/*
 * Makes the maker's Flash previews and sends a television preview either to the Flash control or
 * to the media player.
 */
#include "MakerFlash.h"

#include "MediaPlayer.h"

namespace maker {

TMyFlash *NewMakerFlash(QWidget *parent)
{
    auto *flash = new TMyFlash(parent);
    flash->setFailureText(CannotPlayText);
    return flash;
}

TMyFlash *CreatePageFlash(QWidget *panel)
{
    auto *flash = NewMakerFlash(panel);
    flash->setGeometry(0, 0, panel->width(), panel->height());
    flash->setBackgroundColor(0);
    flash->setQuality(TShockwaveFlash::QualityHigh);
    flash->hide();
    return flash;
}

void PlayOnTelevision(QWidget *page, QWidget *tv, TMyFlash *flash, TMediaPlayer *player, const QString &path,
                      bool flashMovie)
{
    if (flashMovie) {
        flash->show();
        flash->setMovie(path);
        flash->Zoom(100);
        flash->Play();
        return;
    }
    if (player->HasFile())
        player->Close();
    // The name is set before Open and Play, because Play loads whatever file name the player
    // holds.
    player->setFileName(path);
    player->Open();
    // setDisplay comes after Open, because the player keeps its view hidden while no file is open.
    player->setDisplay(tv, tv->rect());
    page->update();
    player->Play();
}

} // namespace maker
