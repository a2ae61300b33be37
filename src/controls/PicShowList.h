// PicShowList: the transition list the maker offers (the effect list of the
// options page, whose positions projects store in "I_Effects") and the one
// map from a list position to the TPicShow style it draws. Everything that
// turns a stored position into a transition goes through this map.
#pragma once

#include "PicShowEffects.h"

#include <QString>
#include <QStringList>

namespace picshow {

// Position p (zero-based) draws the built-in style p + 1. Style 0, the custom
// style, draws nothing of its own and is not offered. Projects keep positions,
// so the map may only ever grow at the end.
constexpr int ListLength = StyleCount;

// The style of a list position; CustomStyle for a position outside the list.
int styleAtPosition(int position);
// The list position of a built-in style; -1 for style 0 and unknown numbers.
int positionOfStyle(int style);
// The name the list shows at a position; empty outside the list.
QString nameAtPosition(int position);

// Where config.ini keeps the names: section "FrmPicture", keys "StyleName1"
// to "StyleName3", each a list text. The options page collects the three
// values in that order and fills its list in reverse, so the values written
// here run from the last position down to the first.
inline const QString ConfigSection = QStringLiteral("FrmPicture");
constexpr int ConfigKeyCount = 3;
QString configKey(int index); // index 1..ConfigKeyCount
// The values of the three keys, in key order.
QStringList configValues();

} // namespace picshow
