// Artwork of the maker, drawn in code so that it scales, needs no image files
// in the tree and keeps one palette: deep indigo with a warm amber glimmer.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

namespace maker::artwork {

namespace palette {
inline const QColor Night(0x1b, 0x1f, 0x4b);
inline const QColor Indigo(0x3a, 0x2f, 0x8f);
inline const QColor Violet(0x6d, 0x4a, 0xc4);
inline const QColor Teal(0x1f, 0x9e, 0xa8);
inline const QColor Amber(0xff, 0xb4, 0x3a);
inline const QColor Page(0xd9, 0xdc, 0xe4);
} // namespace palette

// The program's own icon (a television with a sparkle) at size x size.
QImage appIcon(int size);
QIcon appWindowIcon();
// The icon of a project file (".qvp") at size x size.
QImage projectIcon(int size);

// Icons that ship in "Stuff/Icons" for the author to give a saver: names
// without extension, and the picture of one of them.
QStringList stockIconNames();
QImage stockIcon(const QString &name, int size);

// The television picture of the pages (188 x 161) and the rectangle of its
// screen, where the small previews are set in.
QPixmap television();
QRect televisionScreen();

// About box / splash picture, 402 x 251.
QPixmap aboutPicture();

// Pictures beside the page headings, 48 x 48; pages numbered 1 to 7.
QPixmap pageHeading(int page);

// Tool-bar pictures, 24 x 24: "new", "save", "open", "preview", "fullscreen",
// "build", "install".
QIcon toolIcon(const QString &name);

// Title-bar buttons: "help", "min", "exit", "about"; hovered draws lighter.
QIcon titleButtonIcon(const QString &name);

// Background of the title bar at the given size.
QPixmap titleBar(QSize size);
// The left column behind the page buttons (173 wide).
QPixmap leftColumn(QSize size);
// The arrow beside the page buttons.
QPixmap pageArrow();
// The picture in the empty page area.
QPixmap dockPicture();

// Writes every stock icon missing from folder as "<name>.ico"; returns how
// many were written.
int seedStockIcons(const QString &folder);

} // namespace maker::artwork
