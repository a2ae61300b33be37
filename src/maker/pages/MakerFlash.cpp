#include "MakerFlash.h"

#include <QMouseEvent>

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

TMyFlash *CreatePageFlash(QWidget *panel)
{
    auto *flash = new TMyFlash(panel);
    flash->setGeometry(0, 0, panel->width(), panel->height());
    flash->setBackgroundColor(0);
    flash->setQuality(TShockwaveFlash::QualityHigh);
    flash->hide();
    return flash;
}

} // namespace maker
