// Bitmap filters applied to a layer image before it is composited.
#pragma once

#include "SwfModel.h"

#include <QImage>
#include <QRect>

#include <vector>

namespace flash {

// Applies the filters in order to the pixels of image inside area
// (Format_ARGB32_Premultiplied). scale converts the filters' pixel
// distances to image pixels. Returns the area the result may cover, which
// grows by blur radii and shadow offsets, limited to the image.
QRect applyFilters(QImage &image, QRect area, const std::vector<Filter> &filters, double scale);

} // namespace flash
