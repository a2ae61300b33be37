/*
 * Creates one widget per described element, parented and set from the stored geometry, colours,
 * fonts and texts, and leaves showing it to the caller. Missing optional values fall back to the
 * given base font or to fixed system colour constants. The order of the setters matters wherever a
 * later call resizes the widget from what earlier calls set.
 */
#include "ElementWidgets.h"

#include "ControlElements.h"
#include "ElementStyles.h"
#include "KrPanel.h"
#include "RzLabel.h"
#include "ShareWidgets.h"
#include "krBevel.h"
#include "krShape.h"
#include "krURLLabel.h"

namespace ElementWidgets {

using namespace description;
using ShareFontUnit::ToQColor;

namespace {
QRect boundsRect(const Bounds &b)
{
    // Negative stored widths and heights become 0.
    return QRect(b.left, b.top, std::max(0, b.width), std::max(0, b.height));
}
} // namespace

TElementImage *picture(QWidget *parent, const PictureElement &e, const QImage &builtIn)
{
    auto *image = new TElementImage(parent);
    image->move(e.bounds.left, e.bounds.top);
    if (e.picture.isEmpty())
        image->setPicture(builtIn);
    else
        image->LoadPicture(e.picture); // an unreadable file leaves an empty element in its place
    image->setStretch(e.stretch);
    image->setTransparent(e.transparent);
    // Automatic size comes after the picture, so it takes the picture's size at once.
    image->setAutoSize(e.autoSize);
    // The stored size applies when automatic size is off or no picture could be had; otherwise the
    // picture's own size stands.
    if (!e.autoSize || image->Picture().isNull())
        image->resize(std::max(0, e.bounds.width), std::max(0, e.bounds.height));
    return image;
}

TRzLabel *staticText(QWidget *parent, const StaticTextElement &e, const ShareFontUnit::Font &base, bool honourStyle,
                     const QColor &areaColor)
{
    auto *label = new TRzLabel(parent);
    label->setGeometry(boundsRect(e.bounds));
    const ShareFontUnit::Font font = e.font.value_or(base);
    label->setFont(ShareFontUnit::ToQFont(font));
    const QColor text = ToQColor(font.color);
    label->setTextColor(text.isValid() ? text : parent->palette().color(QPalette::WindowText));
    // Style 0 shows raised; any other stored style shows flat, but only when the designer honours
    // the style.
    const bool raised = !honourStyle || e.style == 0;
    label->setTextStyle(raised ? TRzLabel::tsRaised : TRzLabel::tsNone);
    label->setHighlightColor(ToQColor(e.highlightColor.value_or(ShareFontUnit::clBtnHighlight)));
    label->setShadowColor(ToQColor(ShareFontUnit::clBtnShadow));
    // An opaque label drops its translucency attributes and fills its background with the area
    // colour through its palette.
    if (!e.transparent) {
        label->setAttribute(Qt::WA_TranslucentBackground, false);
        label->setAttribute(Qt::WA_NoSystemBackground, false);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, areaColor);
        label->setPalette(pal);
        label->setAutoFillBackground(true);
    }
    label->setCaption(e.caption); // sizes the label to its text
    return label;
}

TKrPanel *aniText(QWidget *parent, const AniTextElement &e, const ShareFontUnit::Font &base,
                  const QStringList &textWithoutFile)
{
    auto *panel = new TKrPanel(parent);
    panel->setKrFont(base);
    panel->setKrStyle(ElementStyles::panelStyle(e.direction));
    panel->setKrInterval(e.interval);
    panel->setKrEnabled(e.enabled);
    // The border is made before the geometry is set, so the panel's resize event then stretches it
    // to the stored bounds.
    if (e.singleBorder)
        new TPanelBorder(panel);
    panel->setGeometry(boundsRect(e.bounds));
    // The element's own font replaces the base font set above.
    if (e.font)
        panel->setKrFont(*e.font);
    // A missing or unreadable text file gives a panel without text.
    panel->setKrText(e.textFile.isEmpty() ? textWithoutFile : readSideText(e.textFile));
    panel->setColor(ToQColor(e.color.value_or(ShareFontUnit::clBtnFace)));
    panel->setKrTransparent(e.transparent);
    return panel;
}

TkrURLLabel *urlText(QWidget *parent, const UrlTextElement &e, const QFont &base)
{
    auto *label = new TkrURLLabel(parent);
    QFont f = base;
    f.setUnderline(true);
    label->setFont(f);
    label->setCaption(e.caption);
    label->setURL(e.url);
    label->setTransparent(true);
    label->setAutoSize(true);
    // Only moved: automatic size gives the label its width and height from its caption and font.
    label->move(e.bounds.left, e.bounds.top);
    label->setFontLinkColor(ToQColor(e.linkColor)); // also the colour shown now
    label->setFontHoverColor(ToQColor(e.hoverColor));
    if (e.font) {
        // The stored font wins over everything above, its colour included,
        // until the mouse first passes over the label.
        ShareFontUnit::ApplyFont(label, *e.font);
        // Automatic size is set again so the label refits to the font just applied.
        label->setAutoSize(true);
    }
    return label;
}

TkrBevel *bevel(QWidget *parent, const BevelElement &e)
{
    auto *bevel = new TkrBevel(parent);
    bevel->setGeometry(boundsRect(e.bounds));
    // Any value other than Raised shows lowered.
    bevel->setStyle(e.style == BevelStyle::Raised ? bsRaised : bsLowered);
    bevel->setShape(ElementStyles::bevelShape(e.shape));
    return bevel;
}

TkrShape *shape(QWidget *parent, const ShapeElement &e)
{
    auto *shape = new TkrShape(parent);
    shape->setGeometry(boundsRect(e.bounds));
    QColor fill = ToQColor(e.color);
    // An invalid stored colour gives a white fill.
    if (!fill.isValid())
        fill = Qt::white;
    shape->setBrush(QBrush(fill, ElementStyles::brushStyle(e.brush)));
    shape->setShape(ElementStyles::shapeType(e.shape));
    return shape;
}

TElementButton *button(QWidget *parent, const ButtonElement &e, const ShareFontUnit::Font &base)
{
    auto *button = new TElementButton(parent);
    button->setGeometry(boundsRect(e.bounds));
    // An invalid colour leaves the button in its palette's button colour, through setColor.
    button->setColor(ToQColor(e.color));
    button->setHotTrack(e.hotTrack);
    ShareFontUnit::ApplyFont(button, e.font.value_or(base));
    button->setText(e.caption);
    return button;
}

} // namespace ElementWidgets
