// The designer's own pictures, all drawn here: the nine images of the element
// list (0 the window, 1 to 8 the element kinds), the tool palette's buttons
// and the pictures new form-picture and picture elements show until the
// author loads one.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

namespace maker::designer::art {

inline constexpr int ListImageCount = 9;

// List image 0 to 8 at 16 x 16.
QIcon listImage(int index);
QList<QIcon> listImages();
// The palette's "Select" arrow; the creation tools use the kinds' list images.
QIcon selectTool();

// 128 x 95: a window-shaped picture with a title strip.
QImage builtInFormPicture();
// 105 x 105: a small landscape.
QImage builtInPicture();

} // namespace maker::designer::art
