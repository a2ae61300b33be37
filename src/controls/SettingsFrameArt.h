// The frame of a designed settings window: the title bar fading downwards,
// the plain borders, the close glyph and the content area they surround.
// The saver's settings window and the designer's canvas both build it here,
// so a design looks the same in both.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>

class QLabel;
class QPoint;
class QWidget;
class TKrFullPicture;
class TkrImgBtn;

namespace SettingsFrameArt {

inline constexpr int TitleHeight = 28;
inline constexpr int BorderWidth = 4;

// One column of the title bar, `height` pixels high, to be tiled.
QPixmap titleTile(int height);
// A square of the border colour, to be tiled.
QPixmap borderTile(int side);
// The 16 x 16 close glyph on `face` with a cross in `cross`.
QPixmap closeGlyph(const QColor &face, const QColor &cross);

struct Parts
{
    TKrFullPicture *top = nullptr;    // PnlTop
    TkrImgBtn *close = nullptr;       // Ttl_BtnExit, on the title bar
    TKrFullPicture *left = nullptr;   // KrPicLeft
    TKrFullPicture *right = nullptr;  // KrPicRight
    TKrFullPicture *bottom = nullptr; // PnlBottom
    TKrFullPicture *content = nullptr; // PnlMain
};

// The parts on `window`, named as above.
Parts createParts(QWidget *window);
// A title label on the title bar (the title is shown twice, dark under light).
QLabel *titleLabel(TKrFullPicture *titleBar, const char *name, const QString &text, QPoint at, const QColor &color);
// Lays the parts over a window of `size`; without the frame the content area
// fills it.
void layout(const Parts &parts, QSize size, bool frameShown);
// Shows or hides the title bar and the three borders.
void showFrame(const Parts &parts, bool shown);

} // namespace SettingsFrameArt
