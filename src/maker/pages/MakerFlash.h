// The Flash control as the maker's forms use it: the player widget with the
// right mouse button taken away from the player, so no player menu opens.
// Forms that want the right button for themselves (the full-screen Flash
// preview) listen to RightButtonDown.
#pragma once

#include "ShockwaveFlashObjects_TLB.h"

#include <QPoint>
#include <QString>

namespace maker {

class TMediaPlayer;

// Setting a control's movie to one of these paths unloads the movie: they
// name no file. The full-screen Flash preview uses its own.
inline const QString UnloadMoviePath = QStringLiteral("c:\\sym.swf");
inline const QString FullPreviewUnloadPath = QStringLiteral("c:\\kzt.swf");

class TMyFlash : public TShockwaveFlash
{
    Q_OBJECT
public:
    using TShockwaveFlash::TShockwaveFlash;

Q_SIGNALS:
    // A right-button press, at its screen position; the player never sees it.
    void RightButtonDown(const QPoint &globalPos);
    // A left-button press, before the control's ordinary handling.
    void LeftButtonDown(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // A movie the player gave up on says so instead of showing an empty stage.
    void paintEvent(QPaintEvent *event) override;
};

// What a preview shows in place of a movie the player gave up on.
inline const QString CannotPlayText = QStringLiteral("cannot play");

// Creates a page's small-preview control inside panel: as large as the panel,
// black background, high quality, hidden until a movie is shown.
TMyFlash *CreatePageFlash(QWidget *panel);

// Starts a movie in a page's television panel tv: a Flash movie (flashMovie)
// in the page's small-preview control, anything else through the page's
// video player, which is first closed if it holds a file.
void PlayOnTelevision(QWidget *page, QWidget *tv, TMyFlash *flash, TMediaPlayer *player, const QString &path,
                      bool flashMovie);

} // namespace maker
