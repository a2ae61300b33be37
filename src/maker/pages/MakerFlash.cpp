#include "MakerFlash.h"

#include "MediaPlayer.h"

#include <QMouseEvent>
#include <QPainter>

namespace maker {

void TMyFlash::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        Q_EMIT RightButtonDown(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton)
        Q_EMIT LeftButtonDown(event->globalPosition().toPoint());
    TShockwaveFlash::mousePressEvent(event);
}

void TMyFlash::paintEvent(QPaintEvent *event)
{
    if (!Failed()) {
        TShockwaveFlash::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), QColor(32, 32, 32));
    p.setPen(QColor(224, 224, 224));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, CannotPlayText);
}

TMyFlash *CreatePageFlash(QWidget *panel)
{
    auto *flash = new TMyFlash(panel);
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
    player->setFileName(path);
    player->Open();
    player->setDisplay(tv, tv->rect());
    page->update();
    player->Play();
}

} // namespace maker
