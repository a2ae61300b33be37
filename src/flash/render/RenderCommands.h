// What the timeline hands the renderer for one frame: a flat list of drawing
// commands in back-to-front order, with mask and layer brackets.
#pragma once

#include "SwfModel.h"

#include <QString>
#include <optional>
#include <vector>

namespace flash {

struct RenderCommand {
    enum Kind : uint8_t {
        DrawShape,     // shape (morphs are resolved to a ShapeDef by the timeline)
        DrawStaticText,
        DrawEditText,
        DrawBitmap,    // a bitmap character placed directly, or a video frame
        PushMask,      // following draws up to ActivateMask form the mask
        ActivateMask,  // following draws up to DeactivateMask are clipped by the mask
        DeactivateMask,// following draws up to PopMask erase the mask again
        PopMask,
        PushLayer,     // following draws go to an off-screen layer ...
        PopLayer,      // ... composited with blendMode, filters and alpha here
        DrawRect,      // rect filled with color (opaque backgrounds, scroll windows)
    };
    Kind kind = DrawShape;
    Matrix matrix;              // character space (twips) to stage space (twips)
    ColorTransform colorTransform;

    const ShapeDef *shape = nullptr;           // DrawShape
    const StaticTextDef *staticText = nullptr; // DrawStaticText
    const EditTextDef *editText = nullptr;     // DrawEditText
    QString text;                              // DrawEditText: the current text
    // DrawEditText: the field's frame as scripts left it; unset means as the
    // tag says (its border flag gives both a white background and a black border).
    std::optional<bool> editBorder, editBackground;
    Rgba editBorderColor{0, 0, 0, 255};
    Rgba editBackgroundColor{255, 255, 255, 255};
    const QImage *bitmap = nullptr;            // DrawBitmap
    bool smoothing = true;                     // DrawBitmap
    uint64_t cacheKey = 0;                     // stable identity for caches (0 = do not cache)
    uint64_t revision = 0;                     // DrawShape of a script's drawing: changes with it

    Rect rect;                                 // DrawRect; PushLayer with filters or cached: the object's bounds (matrix's space, twips)
    Rgba color;                                // DrawRect
    BlendMode blendMode = BlendMode::Normal;   // PushLayer / PopLayer
    std::vector<Filter> filters;               // PushLayer / PopLayer
    // PushLayer: a cached bitmap, which sits on whole pixels: its content
    // moves by the fraction of a pixel its bounds' corner is off the grid
    // (its matrix's origin when it has no bounds).
    bool cacheAsBitmap = false;
    // The movie whose characters (fonts, bitmap fills) the command refers
    // to; the list's movie when unset.
    const Movie *movie = nullptr;
};

struct RenderList {
    std::vector<RenderCommand> commands;
    Rgba background;
    // The movie whose characters commands without one of their own refer to.
    const Movie *movie = nullptr;
};

} // namespace flash
