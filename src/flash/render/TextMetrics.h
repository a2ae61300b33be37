// How much room an edit text field's text takes: its lines as the renderer
// breaks them, for the metrics scripts read (textWidth, scroll...).
#pragma once

#include "SwfModel.h"

#include <QString>

namespace flash {

// The font a field is set in: its tag's font, else the movie's font of the
// name a script gave it (an exported symbol of that name first, then one
// with outlines); nullptr when the movie has none.
const FontDef *editTextFont(const Movie *movie, const EditTextDef &et);

// The family of the system font that stands for a device font name.
QString deviceFontFamily(const QString &name);

struct TextLines {
    double width = 0;  // the widest line, twips
    double height = 0; // all lines with the leading between them, twips
    int count = 1;     // lines; an empty field has one
    double lineHeight = 0; // one line with its leading, twips
};

// The lines of plain text (paragraphs split at '\r') in the field.
TextLines measureEditText(const Movie *movie, const EditTextDef &et, const QString &text);

} // namespace flash
