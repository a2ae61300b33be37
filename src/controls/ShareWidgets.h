// The helpers of Share and ShareFontUnit that work on widgets: the standard
// message boxes, fitting a picture into a label, the rows of an image list and
// a widget's font.
#pragma once

#include "Share.h"
#include "ShareFontUnit.h"

#include <QString>

class QLabel;
class QTreeWidget;
class QWidget;

namespace Share {

// Shows an error (1), warning (2) or information (3) box with an OK button;
// other kinds show nothing.
void ShowMsg(int kind, const QString &text);

// Shows the picture in `image`, centred in `box`: as it is when it fits,
// else shrunk to the box keeping its proportions.
void ShowPictureFit(const QString &pictureFile, QLabel *image, QWidget *box); // throws Share::FileError

// Rows are top-level items; the image index of a row lives in Qt::UserRole of
// column 0. When the tree has the dynamic property ListImagesProperty (a
// QList<QIcon> stored with QVariant::fromValue), the row's icon follows its index.
void SwapListItems(QTreeWidget *list, int rowA, int rowB, int imageForB, int imageForA);
inline constexpr const char *ListImagesProperty = "imageList";
// Sets a row's image index (and icon, as above); a negative index clears the icon.
void SetListItemImage(QTreeWidget *list, int row, int imageIndex);

} // namespace Share

namespace ShareFontUnit {

// Gives a widget the font and its colour as text (foreground) colour.
void ApplyFont(QWidget *widget, const Font &font);

} // namespace ShareFontUnit
