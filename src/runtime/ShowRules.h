// The rules of the full-screen show that need no window: where the movie area
// and the caption go, which item plays next, which input ends the show, and
// the movie size read from a movie file's header. The forms call these; the
// tests check them directly.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace vespra {

// Movie area for a size mode ("F_ComFlashSize") on a screen (or host window)
// of the given size. Modes 1..5 are 90 % down to 50 %, 6 is the movie's own
// size, anything else gives an empty area. The area is centred; a movie
// larger than the screen gets negative coordinates.
QRect MovieArea(int sizeMode, QSize screen, QSize movieSize);

// Top-left of the caption inside the movie control for a caption place
// ("G_ComCaption" 0..5); other places keep `current`.
QPoint CaptionPlace(int place, QSize control, QSize text, QPoint current);

// Play order ("MediaOrder"). `random(n)` answers a whole number from 0 to n - 1.
using RandomFn = std::function<int(int)>;
int FirstIndex(int mediaOrder, int count, const RandomFn &random);
int NextIndex(int mediaOrder, int current, int count, const RandomFn &random);

// One input message as the exit test sees it.
struct InputMessage {
    enum Kind { Other, ButtonDown, KeyDown };
    Kind kind = Other;
    Qt::MouseButton button = Qt::NoButton;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};

struct ExitRules {
    bool onMove = true;
    bool onClick = true;
    bool onKey = true;
};

// True when the show ends on this message: any cursor movement away from the
// start position (one pixel is enough), a left or right button press, a key
// press that is not a system key (Alt held, Alt itself, F10).
bool ExitTest(const ExitRules &rules, const InputMessage &message, QPoint cursor, QPoint startCursor);

// Width and height in pixels of the movie's frame rectangle, read by the
// player's header reader from an "FWS" or "CWS" file; 480 x 320 for any
// other file. False when the file cannot be read or its header is cut short
// or does not inflate.
bool MovieSize(const QString &path, QSize &size);
// The same over the file's bytes.
bool MovieSizeFromBytes(const QByteArray &bytes, QSize &size);

} // namespace vespra
