/*
 * Widget helpers: a message box chosen by a kind number and shown through platform::showMessage,
 * fitting a picture into a label centred in a box, setting and swapping the rows of a tree used as
 * an image list, and giving a widget a font with its colour.
 */
#include "ShareWidgets.h"

#include "Messages.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPalette>
#include <QTreeWidget>
#include <QVariant>

namespace Share {

void ShowMsg(int kind, const QString &text)
{
    platform::MessageRequest request;
    switch (kind) {
    case 1:
        request.caption = QStringLiteral("Error");
        request.icon = platform::MessageIcon::Error;
        break;
    case 2:
        request.caption = QStringLiteral("Warning");
        request.icon = platform::MessageIcon::Warning;
        break;
    case 3:
        request.caption = QStringLiteral("Information");
        request.icon = platform::MessageIcon::Information;
        break;
    // Any other kind returns before any request is built or shown.
    default:
        return;
    }
    request.text = text;
    request.buttons = QMessageBox::Ok;
    platform::showMessage(request);
}

void ShowPictureFit(const QString &pictureFile, QLabel *image, QWidget *box)
{
    image->clear();

    QImageReader reader(pictureFile);
    // Orientation metadata is ignored, so the picture is placed as it is stored.
    reader.setAutoTransform(false);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw FileError(QString("Cannot load picture \"" + pictureFile + "\". " + reader.errorString()).toStdString());

    // 64-bit products: a large picture times a large box would overflow int.
    const qint64 pw = picture.width();
    const qint64 ph = picture.height();
    const qint64 bw = box->width();
    const qint64 bh = box->height();
    qint64 left, top, width, height;
    // Shrinking starts when either side is too big. The height at full box width decides the case:
    // a 800x600 picture in a 400x400 box gives h = 600 * 400 / 800 = 300, which fits, so the
    // result is 400 by 300 with top (400 - 300) / 2 = 50.
    if (ph > bh || pw > bw) {
        const qint64 h = ph * bw / pw;
        // Too tall at full width, so the height is pinned to the box and the width follows,
        // centred horizontally.
        if (h > bh) {
            top = 0;
            height = bh;
            width = pw * height / ph;
            left = (bw - width) / 2;
        } else {
            left = 0;
            width = bw;
            height = ph * width / pw;
            top = (bh - height) / 2;
        }
    } else {
        // A picture that fits keeps its size and is centred: 100x50 in a 400x400 box gives left
        // 150 and top 175.
        width = pw;
        height = ph;
        left = (bw - pw) / 2;
        top = (bh - ph) / 2;
    }
    image->setGeometry(int(left), int(top), int(width), int(height));
    // A side rounded down to zero leaves the label cleared, with no pixmap set.
    if (width > 0 && height > 0) {
        const QImage scaled = picture.scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image->setPixmap(QPixmap::fromImage(scaled));
    }
}

void SetListItemImage(QTreeWidget *list, int row, int imageIndex)
{
    if (!list)
        return;
    QTreeWidgetItem *item = list->topLevelItem(row);
    if (!item)
        return;
    item->setData(0, Qt::UserRole, imageIndex);
    // Without the property only the index is stored; with it, an index outside the icon list gives
    // an empty icon.
    const QVariant images = list->property(ListImagesProperty);
    if (!images.isValid())
        return;
    const QList<QIcon> icons = images.value<QList<QIcon>>();
    item->setIcon(0, imageIndex >= 0 && imageIndex < icons.size() ? icons.at(imageIndex) : QIcon());
}

void SwapListItems(QTreeWidget *list, int rowA, int rowB, int imageForB, int imageForA)
{
    if (!list)
        return;
    QTreeWidgetItem *a = list->topLevelItem(rowA);
    QTreeWidgetItem *b = list->topLevelItem(rowB);
    if (!a || !b)
        return;
    const int columns = list->columnCount();
    // Row A's texts are saved before they are overwritten; the image indices are not read back,
    // because the caller passes both.
    QStringList savedA;
    for (int c = 0; c < columns; ++c)
        savedA << a->text(c);

    for (int c = 0; c < columns; ++c)
        a->setText(c, b->text(c));
    SetListItemImage(list, rowA, imageForA);

    for (int c = 0; c < columns; ++c)
        b->setText(c, savedA.at(c));
    SetListItemImage(list, rowB, imageForB);
}

} // namespace Share

namespace ShareFontUnit {

void ApplyFont(QWidget *widget, const Font &font)
{
    if (!widget)
        return;
    widget->setFont(ToQFont(font));
    // An invalid colour leaves the palette as it is; a valid one becomes the label, edit and
    // button text colour.
    const QColor c = ToQColor(font.color);
    if (c.isValid()) {
        QPalette pal = widget->palette();
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
        pal.setColor(QPalette::ButtonText, c);
        widget->setPalette(pal);
    }
}

} // namespace ShareFontUnit
