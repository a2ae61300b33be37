// Pictures for the show's tests in the formats the maker accepts, written at
// test time. Qt writes no GIF, so a solid GIF is put together here.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace runtime_testing {

// A GIF of one colour (LZW with a clear code before every second pixel, so
// every code stays three bits wide).
QByteArray SolidGif(QSize size, const QColor &color);
// A picture of one colour in a format Qt writes ("PNG", "BMP", "JPG").
QByteArray SolidPicture(QSize size, const QColor &color, const char *format);
// Its left half in one colour, its right half in another: shows where a
// picture sits and that it is neither mirrored nor scaled.
QByteArray TwoColourPicture(QSize size, const QColor &left, const QColor &right, const char *format);

} // namespace runtime_testing
