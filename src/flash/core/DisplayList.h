// Flattens the display list into the renderer's back-to-front command list.
#pragma once

#include "RenderCommands.h"

namespace flash {

class DisplayObject;

// Appends the commands that draw root (and everything under it) to list.
// movieSerial keeps cache keys of different movies apart.
void buildRenderList(const DisplayObject &root, uint64_t movieSerial, RenderList &list);

} // namespace flash
