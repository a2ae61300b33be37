// The Flash control as the maker's forms use it (see MyFlash.h): a movie the
// player gave up on says so instead of showing an empty stage.
#pragma once

#include "MyFlash.h"

#include <QString>

namespace maker {

class TMediaPlayer;

// What a preview shows in place of a movie the player gave up on.
inline const QString CannotPlayText = QStringLiteral("cannot play");

// A Flash control for a maker form, inside parent.
TMyFlash *NewMakerFlash(QWidget *parent);

// Creates a page's small-preview control inside panel: as large as the panel,
// black background, high quality, hidden until a movie is shown.
TMyFlash *CreatePageFlash(QWidget *panel);

// Starts a movie in a page's television panel tv: a Flash movie (flashMovie)
// in the page's small-preview control, anything else through the page's
// video player, which is first closed if it holds a file.
void PlayOnTelevision(QWidget *page, QWidget *tv, TMyFlash *flash, TMediaPlayer *player, const QString &path,
                      bool flashMovie);

} // namespace maker
