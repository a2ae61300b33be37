/*
 * Maps zero-based list positions to the built-in styles one higher and back, and splits the names,
 * last position first, evenly over the config keys.
 */
#include "PicShowList.h"

#include "IniFile.h"

namespace picshow {

int styleAtPosition(int position)
{
    return position >= 0 && position < ListLength ? position + 1 : CustomStyle;
}

int positionOfStyle(int style)
{
    return style >= 1 && style <= ListLength ? style - 1 : -1;
}

QString nameAtPosition(int position)
{
    const int style = styleAtPosition(position);
    return style == CustomStyle ? QString() : styleInfo(style).name;
}

QString configKey(int index)
{
    return QStringLiteral("StyleName%1").arg(index);
}

QStringList configValues()
{
    QStringList reversed;
    for (int position = ListLength - 1; position >= 0; --position)
        reversed << nameAtPosition(position);
    // Split evenly so that no line of config.ini grows very long.
    const int perKey = (ListLength + ConfigKeyCount - 1) / ConfigKeyCount;
    QStringList values;
    // perKey rounds up, so with 10 names the three keys take 4, 4 and 2; mid stops at the list's
    // end.
    for (int k = 0; k < ConfigKeyCount; ++k)
        values << ini::joinList(reversed.mid(k * perKey, perKey));
    return values;
}

} // namespace picshow
