// Pictures that ship in the program-data folder for the settings-window
// designer: window skins ("Stuff/FormPic") and pictures ("Stuff/Image").
// Drawn in code in the maker's palette, so nothing is copied from anywhere.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace maker::stockart {

// Skins are bitmaps whose pure white pixels are cut away from the window
// (white is the colour a new form picture makes transparent); no pixel
// inside a skin is pure white.
inline const QColor SkinCutAway = Qt::white;
constexpr int SkinWidth = 320;
constexpr int SkinHeight = 240;
QStringList formSkinNames();
QImage formSkin(const QString &name); // null for an unknown name

constexpr int PictureWidth = 640;
constexpr int PictureHeight = 480;
QStringList pictureNames();
QImage picture(const QString &name); // null for an unknown name

} // namespace maker::stockart
