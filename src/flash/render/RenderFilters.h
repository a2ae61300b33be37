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
//
// Pixels outside area count as transparent. Blurs are box blurs, one box per
// pass (quality), each as wide as the blur amount in image pixels; an even
// width gives its two end pixels half weight so the box stays centred.
//
// Bevels take their first colour as the highlight, which shows on the side
// the angle points away from (top left for 45 degrees), the second as the
// shadow. Gradient glows map the glow's strength (0..255) through their
// gradient; gradient bevels map highlight (ratio 0) through neutral (128) to
// shadow (255).
QRect applyFilters(QImage &image, QRect area, const std::vector<Filter> &filters, double scale);

// How far the filters may spread the drawing beyond its bounds, in image pixels.
QMargins filterMargins(const std::vector<Filter> &filters, double scale);

} // namespace flash
