// The Flash host of the saver's forms: the programs' Flash control (see
// MyFlash.h) and its creation.
#pragma once

#include "MyFlash.h"

namespace vespra {

// Creates the control inside `panel`. With `fill` it follows the panel's
// size (the preview); without, the caller places it (the show). Our player is
// built in, so creation cannot fail the way a missing ActiveX control does.
TMyFlash *CreateFlashHost(QWidget *panel, bool fill);

} // namespace vespra
