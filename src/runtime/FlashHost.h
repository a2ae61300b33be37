// The Flash host of the saver's forms: TMyFlash (the player control with the
// right button swallowed, so no player menu ever opens) and its creation.
#pragma once

#include "ShockwaveFlashObjects_TLB.h"

#include <QMouseEvent>

namespace vespra {

// Setting the control's movie to this path unloads the movie (it names no file).
inline const QString kUnloadPath = QStringLiteral("c:\\sym.swf");

class TMyFlash : public TShockwaveFlash {
    Q_OBJECT
public:
    using TShockwaveFlash::TShockwaveFlash;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// Creates the control inside `panel`. With `fill` it follows the panel's
// size (the preview); without, the caller places it (the show). Our player is
// built in, so creation cannot fail the way a missing ActiveX control does.
TMyFlash *CreateFlashHost(QWidget *panel, bool fill);

} // namespace vespra
