// The two-colour background gradient of the show and of the options page's
// sample: ten directions, named and ordered as the options page lists them
// (the list position is what a project stores as "B_ComGradient").
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

enum class GradientDirection {
    BigSquareBox, DiagonalDown, DiagonalUp, HorizontalBox, HorizontalCenter,
    HorizontalEnd, SquareBox, VerticalBox, VerticalCenter, VerticalEnd,
};

// The direction at a list position 0..9; false (direction unchanged) for others.
bool GradientFromIndex(int index, GradientDirection &direction);

// Position along the gradient at a point of an area of `size`: 0 where the
// `from` colour lies, 1 where the `to` colour lies.
double GradientPosition(GradientDirection direction, QSize size, QPoint at);

// The gradient's colour at a point: `from` at the start of the direction,
// `to` at its end.
QColor GradientColorAt(GradientDirection direction, const QColor &from, const QColor &to, QSize size, QPoint at);

// Paints the gradient over the whole of `image` (a 32-bit RGB image).
void PaintGradient(QImage &image, GradientDirection direction, const QColor &from, const QColor &to);
