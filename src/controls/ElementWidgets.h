// ElementWidgets: the widget of one described settings-window element, set
// up from its stored values. The saver's settings window and the designer's
// canvas build their elements here, so a design looks the same in both; what
// differs between the two readers comes in as arguments.
#pragma once

#include "SettingsDescription.h"

#include <QImage>
#include <QStringList>

class QWidget;
class TElementButton;
class TElementImage;
class TKrPanel;
class TRzLabel;
class TkrBevel;
class TkrShape;
class TkrURLLabel;

namespace ElementWidgets {

// A picture from its file, or `builtIn` when the element names none. With
// its automatic size on, the picture keeps its own size whatever the stored
// width and height say.
TElementImage *picture(QWidget *parent, const description::PictureElement &e, const QImage &builtIn = {});

// `base` is the window's font, for an element whose font is missing. The
// saver always shows raised text; the designer honours the stored style
// (`honourStyle`). An opaque label takes `areaColor`.
TRzLabel *staticText(QWidget *parent, const description::StaticTextElement &e, const ShareFontUnit::Font &base,
                     bool honourStyle, const QColor &areaColor);

// `textWithoutFile` is what the panel shows when the element names no text file.
TKrPanel *aniText(QWidget *parent, const description::AniTextElement &e, const ShareFontUnit::Font &base,
                  const QStringList &textWithoutFile);

TkrURLLabel *urlText(QWidget *parent, const description::UrlTextElement &e, const QFont &base);
TkrBevel *bevel(QWidget *parent, const description::BevelElement &e);
TkrShape *shape(QWidget *parent, const description::ShapeElement &e);
TElementButton *button(QWidget *parent, const description::ButtonElement &e, const ShareFontUnit::Font &base);

} // namespace ElementWidgets
