/*
 * Builds the frame of a designed settings window as children of that window: a gradient title bar
 * holding a close button, three tiled border strips and a white content panel. createParts makes
 * the widgets once, and layout sets their geometry for a given window size, so it has to run again
 * whenever that size changes. showFrame only hides or shows the frame pieces; layout with the
 * frame off makes the content fill the whole window.
 */
#include "SettingsFrameArt.h"

#include "KrFullPicture.h"
#include "krImgBtn.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

namespace SettingsFrameArt {

QPixmap titleTile(int height)
{
    // At least two rows, so the divisor height - 1 below is never zero.
    QImage tile(1, std::max(2, height), QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y) {
        // t runs from 0 to 255 down the column: with height 28, row 0 gives 0 and row 27 gives
        // 255, fading red from 74 to 34, green from 122 to 62 and blue from 196 to 116.
        const int t = y * 255 / (tile.height() - 1);
        tile.setPixel(0, y, qRgb(74 - t * 40 / 255, 122 - t * 60 / 255, 196 - t * 80 / 255));
    }
    return QPixmap::fromImage(tile);
}

QPixmap borderTile(int side)
{
    QPixmap tile(side, side);
    tile.fill(QColor(38, 64, 120));
    return tile;
}

QPixmap closeGlyph(const QColor &face, const QColor &cross)
{
    QPixmap pix(16, 16);
    pix.fill(face);
    QPainter p(&pix);
    p.setPen(QColor(20, 30, 60));
    // With the default one-pixel pen this rectangle covers pixels 0 to 15, the glyph's outermost
    // ring.
    p.drawRect(0, 0, 15, 15);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(cross, 2));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return pix;
}

} // namespace SettingsFrameArt

namespace SettingsFrameArt {

Parts createParts(QWidget *window)
{
    Parts parts;
    parts.top = new TKrFullPicture(window);
    parts.top->setObjectName(QStringLiteral("PnlTop"));
    parts.top->setKrLoadPicture(titleTile(TitleHeight));

    // The button is a child of the title bar, so the position layout gives it is relative to the
    // bar, and it hides with the bar.
    parts.close = new TkrImgBtn(parts.top);
    parts.close->setObjectName(QStringLiteral("Ttl_BtnExit"));
    parts.close->resize(16, 16);
    parts.close->setPicUp(closeGlyph(QColor(232, 236, 246), QColor(200, 30, 30)));
    parts.close->setPicDown(closeGlyph(QColor(170, 180, 205), QColor(140, 20, 20)));
    parts.close->setPicIdle(closeGlyph(QColor(200, 210, 230), QColor(40, 50, 80)));

    // Each entry points at the Parts field it fills, so one loop creates all three borders with
    // the same name-setting and tile.
    const std::pair<TKrFullPicture **, const char *> borders[] = {
        {&parts.left, "KrPicLeft"}, {&parts.right, "KrPicRight"}, {&parts.bottom, "PnlBottom"}};
    for (const auto &[border, name] : borders) {
        *border = new TKrFullPicture(window);
        (*border)->setObjectName(QLatin1String(name));
        (*border)->setKrLoadPicture(borderTile(BorderWidth));
    }

    parts.content = new TKrFullPicture(window);
    parts.content->setObjectName(QStringLiteral("PnlMain"));
    parts.content->setColor(Qt::white);
    return parts;
}

QLabel *titleLabel(TKrFullPicture *titleBar, const char *name, const QString &text, QPoint at, const QColor &color)
{
    auto *label = new QLabel(text, titleBar);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TransparentForMouseEvents); // a press there drags the title bar
    label->adjustSize();
    return label;
}

void layout(const Parts &parts, QSize size, bool frameShown)
{
    const int w = size.width(), h = size.height();
    if (!frameShown) {
        parts.content->setGeometry(0, 0, w, h);
        return;
    }
    parts.top->setGeometry(0, 0, w, TitleHeight);
    // Right-aligned with a 6-pixel margin and centred vertically: (28 - 16) / 2 = 6.
    parts.close->move(w - 16 - 6, (TitleHeight - 16) / 2);
    // Height between the title bar and the bottom border; it is clamped at zero for windows
    // shorter than 32 pixels.
    const int middle = std::max(0, h - TitleHeight - BorderWidth);
    parts.left->setGeometry(0, TitleHeight, BorderWidth, middle);
    parts.right->setGeometry(w - BorderWidth, TitleHeight, BorderWidth, middle);
    parts.bottom->setGeometry(0, h - BorderWidth, w, BorderWidth);
    parts.content->setGeometry(BorderWidth, TitleHeight, std::max(0, w - 2 * BorderWidth), middle);
}

void showFrame(const Parts &parts, bool shown)
{
    // The close button is not listed; as a child of the title bar it follows the bar's visibility.
    for (QWidget *part : {static_cast<QWidget *>(parts.top), static_cast<QWidget *>(parts.left),
                          static_cast<QWidget *>(parts.right), static_cast<QWidget *>(parts.bottom)})
        part->setVisible(shown);
}

} // namespace SettingsFrameArt
