// The frame of a designed settings window: the title bar fading downwards,
// the plain borders and the close glyph. The saver's settings window and the
// designer's canvas both draw it, so a design looks the same in both.
#pragma once

#include <QColor>
#include <QPixmap>

namespace SettingsFrameArt {

// One column of the title bar, `height` pixels high, to be tiled.
QPixmap titleTile(int height);
// A square of the border colour, to be tiled.
QPixmap borderTile(int side);
// The 16 x 16 close glyph on `face` with a cross in `cross`.
QPixmap closeGlyph(const QColor &face, const QColor &cross);

} // namespace SettingsFrameArt
