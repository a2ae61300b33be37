// The settings-window description's list values as the properties of the
// controls that show them; the saver's window and the designer's canvas
// translate them alike.
#pragma once

#include "KrPanel.h"
#include "SettingsDescription.h"
#include "krBevel.h"
#include "krShape.h"

namespace ElementStyles {

TKrStyle panelStyle(description::AniDirection direction);
TBevelShape bevelShape(description::BevelShape shape);
Qt::BrushStyle brushStyle(description::BrushStyle style);
TShapeType shapeType(description::ShapeStyle style);

} // namespace ElementStyles
