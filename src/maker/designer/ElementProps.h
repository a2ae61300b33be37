// How the property pages meet the element widgets on the canvas: applying a
// field to an element and reading the fields back from it. The list
// entries of the pages map onto the widgets' own values through tables.
#pragma once

#include "PropertyPage.h"

class QWidget;

namespace maker::designer {

// What a change of the field does to the element (nothing for fields that
// only go into the description).
void applyField(ElementKind kind, QWidget *element, const TPropertyPage &page, const QString &key);
// True when changing the field changes the element's size in a way the
// handles must follow (they are put back around it).
bool refitsHandles(const QString &key);
// Sets the fields that a refresh takes from the element.
void refreshFromElement(ElementKind kind, QWidget *element, TPropertyPage &page);

// The font of a text element (the moving text's for an animated text). A
// colour that shows as one of the candidates is stored as that one, so a
// system colour stays "clWindowText" rather than its value.
ShareFontUnit::Font elementFont(ElementKind kind, QWidget *element,
                                std::initializer_list<ShareFontUnit::TColor> candidates);
void setElementFont(ElementKind kind, QWidget *element, const ShareFontUnit::Font &font);

// The first candidate whose screen colour is `shown`, else shown's own RGB.
ShareFontUnit::TColor matchColor(const QColor &shown, std::initializer_list<ShareFontUnit::TColor> candidates);

} // namespace maker::designer
