// Built-in pictures of the media, options and preview pages, drawn in code
// in the maker's palette: list images, tool-bar glyphs, the small close button
// of the Flash preview and the stock mask pictures.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace maker::pageart {

// Teal, the colour that list images treat as see-through.
inline constexpr QRgb ThumbnailTransparent = qRgb(0x00, 0x80, 0x80);

// 64 x 48 list images: the frame behind picture thumbnails (teal outside the
// frame), and the fixed images of Flash and video entries.
QImage thumbnailFrame();
QPixmap flashEntryImage();
QPixmap videoEntryImage();

// 24 x 24 tool-bar glyphs of the media page: "add", "remove", "up", "down", "preview".
QIcon mediaToolIcon(const QString &name);

// The 16 x 16 close button of the full-screen Flash preview.
QPixmap closeGlyph(bool pressed);
// The preview button of the media open dialog.
QPixmap previewGlyph();

// Names of the mask pictures the maker ships, and one of them drawn as a
// grey-level picture (white shows the new picture, black keeps the old one).
QStringList stockMaskNames();
QImage stockMask(const QString &name, QSize size = QSize(320, 240));
// Writes every stock mask missing from folder as "<name>.jpg" (the folder is
// made when absent); returns how many were written.
int seedStockMasks(const QString &folder);

} // namespace maker::pageart
