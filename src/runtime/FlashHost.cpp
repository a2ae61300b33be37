/*
 * Builds the Flash control inside a panel, either stretched with it by a margin-free layout or
 * placed once at the panel's current size, and sets high quality.
 */
#include "FlashHost.h"

#include <QVBoxLayout>

namespace vespra {

TMyFlash *CreateFlashHost(QWidget *panel, bool fill)
{
    auto *flash = new TMyFlash(panel);
    if (fill) {
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(flash);
    } else {
        flash->setGeometry(0, 0, panel->width(), panel->height());
    }
    flash->setQuality(TShockwaveFlash::QualityHigh);
    return flash;
}

} // namespace vespra
