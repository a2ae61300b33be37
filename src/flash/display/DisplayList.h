// Flattens the display list into the renderer's back-to-front command list.
#pragma once

#include "RenderCommands.h"

namespace flash {

class DisplayObject;

// Appends the commands that draw root (and everything under it) to list.
// movieSerial keeps cache keys of different movies apart.
void buildRenderList(const DisplayObject &root, uint64_t movieSerial, RenderList &list);
// Appends the commands that draw what root holds as though it were placed
// with matrix and ct: its own placement, layer, scroll window and mask are
// left out (BitmapData.draw renders objects this way).
void buildContentRenderList(const DisplayObject &root, uint64_t movieSerial, const Matrix &matrix,
                            const ColorTransform &ct, RenderList &list);

} // namespace flash
