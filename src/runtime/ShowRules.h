// The rules of the full-screen show that need no window: where the movie area
// and the caption go, which item plays next, which input ends the show, and
// the movie size read from a movie file's header. The forms call these; the
// tests check them directly.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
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

// Width and height in pixels of the movie's frame rectangle, read from the
// header of an "FWS" or "CWS" file; 480 x 320 for any other file. False when
// the file cannot be read or its header is cut short or does not inflate.
bool MovieSize(const QString &path, QSize &size);
// The same over the file's bytes.
bool MovieSizeFromBytes(const QByteArray &bytes, QSize &size);

// --- Pictures and items that cannot be played --------------------------------------

// Where a picture of `picture` size goes on a screen of `screen` size, by
// "I_ComImagesize": 0 its own size, 1 stretched over the screen, 2 enlarged
// or shrunk to fit the screen with its proportions kept; centred. Any other
// value keeps its own size.
QRect PictureArea(int imageSize, QSize screen, QSize picture);

// The transition style for the next picture: the TPicShow style of one of the
// chosen positions of the transition list ("I_Effects", mapped by
// picshow::styleAtPosition), at random. Positions outside the list are
// skipped; CustomStyle (0) when none is left, which shows the picture at once.
int ChooseTransitionStyle(const QList<int> &effects, const RandomFn &random);

// One frame of a masked transition: where the mask is darker than the
// progress (0..100) has reached, the new picture shows; elsewhere the old
// one. At 0 only `from` shows, at 100 only `to`. The mask is scaled to the
// pictures' size; `to` gives the size.
QImage MaskedFrame(const QImage &from, const QImage &to, const QImage &mask, int progress);

// Items of the list that could not be played (a missing file, a damaged
// picture, video or movie, a movie the player stopped), counted since the
// last item that played. The show skips a failed item after SkipDelayMs and
// gives up only when every item of the list has failed: then the background
// stays alone.
class SkipRecord
{
public:
    static constexpr int SkipDelayMs = 1000;

    // Item `index` of a list of `count` failed. True when another item is
    // worth trying; false when every item has now failed in a row.
    bool Failed(int index, int count);
    // An item played: every item is worth trying again.
    void Played() { m_failed.clear(); }
    int FailedCount() const { return int(m_failed.size()); }

private:
    QSet<int> m_failed;
};

} // namespace vespra
