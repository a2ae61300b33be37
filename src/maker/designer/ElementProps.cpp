/*
 * Moves values between a kind's property page and the widget that shows the element on the canvas.
 * applyField() pushes one changed field into the widget: the four geometry keys are recognised by
 * suffix, and every other key is looked up in a table of typed setters that run only when the
 * widget is of their class. refreshFromElement() goes the other way, writing geometry and then the
 * fields of whichever widget class the element turns out to be. Index tables translate list
 * entries into widget enums, and colours pass through matchColor() so a stored symbolic colour
 * survives a round trip.
 */
#include "ElementProps.h"

#include "ControlElements.h"
#include "KrPanel.h"
#include "RzLabel.h"
#include "ShareWidgets.h"
#include "krBevel.h"
#include "krShape.h"

#include <QHash>
#include <algorithm>
#include <QLabel>

#include <functional>

namespace maker::designer {

using namespace ShareFontUnit;
namespace key = description::key;

namespace {

// List entries in order, as the widgets know them.
const TBevelShape BevelShapes[] = {bsBottomLine, bsBox, bsFrame, bsLeftLine, bsRightLine, bsSpacer, bsTopLine};
// An entry's position in these arrays is the list index stored on the page, so reordering an array
// changes what stored indices mean.
const Qt::BrushStyle BrushStyles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                      Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
const TKrStyle Directions[] = {KrBToT, KrLToR, KrRToL, KrTToB};

// Out-of-range indices fall back to entry 0: index 9 or -1 in the eight BrushStyles both give
// Qt::SolidPattern.
template <class T, size_t N> T entryOf(const T (&table)[N], int index)
{
    return table[index >= 0 && size_t(index) < N ? index : 0];
}

// A value missing from the table reads as index 0, the same fallback entryOf() uses in the other
// direction.
template <class T, size_t N> int indexIn(const T (&table)[N], T value)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i] == value)
            return int(i);
    return 0;
}

int flagIndex(bool on)
{
    return description::listIndexOf(on);
}

using Apply = std::function<void(QWidget *, const TPropertyPage &, const QString &)>;

// Wraps a setter for one widget class into the untyped Apply the table stores. When the element is
// not a W, the cast yields null and the field is ignored, so a key aimed at the wrong kind does
// nothing.
template <class W> Apply on(void (*apply)(W *, const TPropertyPage &, const QString &))
{
    return [apply](QWidget *element, const TPropertyPage &page, const QString &k) {
        if (auto *w = qobject_cast<W *>(element))
            apply(w, page, k);
    };
}

bool isTrue(const TPropertyPage &page, const QString &k)
{
    return description::listBool(page.listIndex(k));
}

void setPanelBorder(TKrPanel *panel, bool single)
{
    // Only direct children are searched, the same check the TKrPanel refresh uses, so both agree
    // on whether a border exists. Asking twice for a single border keeps the existing one instead
    // of adding a second.
    TPanelBorder *border = panel->findChild<TPanelBorder *>(QString(), Qt::FindDirectChildrenOnly);
    if (single && !border)
        (new TPanelBorder(panel))->show();
    else if (!single)
        delete border;
}

void setLabelTransparent(TRzLabel *label, bool transparent)
{
    // An opaque label takes the colour of the area it lies on.
    if (!transparent && label->parentWidget()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, label->parentWidget()->palette().color(QPalette::Window));
        label->setPalette(pal);
    }
    // The refresh reads this flag back inverted: a label shows as transparent when it does not
    // fill its background.
    label->setAutoFillBackground(!transparent);
    label->update();
}

const QHash<QString, Apply> &applyTable()
{
    // Keyed by page field. Keys that are neither here nor geometry only go into the description.
    static const QHash<QString, Apply> table = {
        {key::PicAutosize, on<TElementImage>([](TElementImage *w, const TPropertyPage &p, const QString &k) {
             w->setAutoSize(isTrue(p, k));
         })},
        {key::PicStretch, on<TElementImage>([](TElementImage *w, const TPropertyPage &p, const QString &k) {
             w->setStretch(isTrue(p, k));
         })},
        {key::PicTrans, on<TElementImage>([](TElementImage *w, const TPropertyPage &p, const QString &k) {
             w->setTransparent(isTrue(p, k));
         })},
        {key::StaticCaption,
         on<TRzLabel>([](TRzLabel *w, const TPropertyPage &p, const QString &k) { w->setCaption(p.text(k)); })},
        {key::StaticColor, on<TRzLabel>([](TRzLabel *w, const TPropertyPage &p, const QString &k) {
             w->setHighlightColor(ToQColor(p.color(k)));
         })},
        {key::StaticTransparent, on<TRzLabel>([](TRzLabel *w, const TPropertyPage &p, const QString &k) {
             setLabelTransparent(w, isTrue(p, k));
         })},
        {key::StaticStyle, on<TRzLabel>([](TRzLabel *w, const TPropertyPage &p, const QString &k) {
             // List entry 0 means raised; any other index, including out-of-range ones, means no
             // style.
             w->setTextStyle(p.listIndex(k) == 0 ? TRzLabel::tsRaised : TRzLabel::tsNone);
         })},
        {key::AniBorder, on<TKrPanel>([](TKrPanel *w, const TPropertyPage &p, const QString &k) {
             // Entry 1 gives the single border; every other entry removes it.
             setPanelBorder(w, p.listIndex(k) == 1);
         })},
        {key::AniEnabled,
         on<TKrPanel>([](TKrPanel *w, const TPropertyPage &p, const QString &k) { w->setKrEnabled(isTrue(p, k)); })},
        {key::AniInterval,
         on<TKrPanel>([](TKrPanel *w, const TPropertyPage &p, const QString &k) { w->setKrInterval(p.number(k)); })},
        {key::AniStyle, on<TKrPanel>([](TKrPanel *w, const TPropertyPage &p, const QString &k) {
             w->setKrStyle(entryOf(Directions, p.listIndex(k)));
         })},
        {key::AniTrans, on<TKrPanel>([](TKrPanel *w, const TPropertyPage &p, const QString &k) {
             w->setKrTransparent(isTrue(p, k));
         })},
        {key::AniColor, on<TKrPanel>([](TKrPanel *w, const TPropertyPage &p, const QString &k) {
             w->setColor(ToQColor(p.color(k)));
         })},
        {key::UrlCaption, on<QLabel>([](QLabel *w, const TPropertyPage &p, const QString &k) {
             w->setText(p.text(k));
             w->adjustSize();
         })},
        {key::BevelShape, on<TkrBevel>([](TkrBevel *w, const TPropertyPage &p, const QString &k) {
             w->setShape(entryOf(BevelShapes, p.listIndex(k)));
         })},
        {key::BevelStyle, on<TkrBevel>([](TkrBevel *w, const TPropertyPage &p, const QString &k) {
             w->setStyle(p.listIndex(k) == 0 ? bsLowered : bsRaised);
         })},
        {key::ShapeColor, on<TkrShape>([](TkrShape *w, const TPropertyPage &p, const QString &k) {
             // The brush is copied, one property is changed and the brush is set back, so a colour
             // change keeps the brush style and a style change keeps the colour.
             QBrush brush = w->Brush();
             brush.setColor(ToQColor(p.color(k)));
             w->setBrush(brush);
         })},
        {key::ShapeBrushStyle, on<TkrShape>([](TkrShape *w, const TPropertyPage &p, const QString &k) {
             QBrush brush = w->Brush();
             brush.setStyle(entryOf(BrushStyles, p.listIndex(k)));
             w->setBrush(brush);
         })},
        {key::ShapeShapeStyle, on<TkrShape>([](TkrShape *w, const TPropertyPage &p, const QString &k) {
             // The index is clamped rather than checked: -1 becomes 0, and anything past stCircle
             // becomes stCircle.
             w->setShape(static_cast<TShapeType>(std::clamp(p.listIndex(k), 0, int(stCircle))));
         })},
        {key::ButtonCaption, on<TElementButton>([](TElementButton *w, const TPropertyPage &p, const QString &k) {
             w->setText(p.text(k));
         })},
        {key::ButtonColor, on<TElementButton>([](TElementButton *w, const TPropertyPage &p, const QString &k) {
             w->setColor(ToQColor(p.color(k)));
         })},
        {key::ButtonHotTrack, on<TElementButton>([](TElementButton *w, const TPropertyPage &p, const QString &k) {
             w->setHotTrack(isTrue(p, k));
         })},
    };
    return table;
}

// The geometry fields carry the same four names behind every prefix.
bool applyGeometry(QWidget *element, const TPropertyPage &page, const QString &k)
{
    // Returns false for any other key, so applyField() goes on to the table.
    const int value = page.number(k);
    if (k.endsWith(QLatin1String("_EdtTop")))
        element->move(element->x(), value);
    else if (k.endsWith(QLatin1String("_EdtLeft")))
        element->move(value, element->y());
    else if (k.endsWith(QLatin1String("_EdtWidth")))
        element->resize(value, element->height());
    else if (k.endsWith(QLatin1String("_EdtHeight")))
        element->resize(element->width(), value);
    else
        return false;
    return true;
}

void setGeometryFields(ElementKind kind, QWidget *element, TPropertyPage &page)
{
    // The keys are the kind's prefix plus these four names, the ones applyGeometry() recognises by
    // their suffix.
    const QString prefix = description::kindInfo(kind).keyPrefix;
    page.setNumber(prefix + QStringLiteral("EdtTop"), element->y());
    page.setNumber(prefix + QStringLiteral("EdtLeft"), element->x());
    page.setNumber(prefix + QStringLiteral("EdtWidth"), element->width());
    page.setNumber(prefix + QStringLiteral("EdtHeight"), element->height());
}

// The colour a field shows when it shows the element's: the field keeps its
// own colour text when that is what the element shows.
void refreshColor(TPropertyPage &page, const QString &k, const QColor &shown, TColor usual)
{
    // The field's current colour is tried first. If its screen value equals what the widget shows,
    // the field keeps its own text; otherwise usual is tried, and failing both the field gets the
    // shown RGB.
    page.setColor(k, matchColor(shown, {page.color(k), usual}));
}

void refreshFont(ElementKind kind, QWidget *element, TPropertyPage &page, const QString &k, TColor usual)
{
    Font stored;
    TColor storedColor = usual;
    // If the stored font text cannot be parsed, storedColor stays at usual, so the colour match
    // still has a first candidate.
    try {
        TextToFont(page.text(k), stored);
        storedColor = stored.color;
    } catch (const ConvertError &) {
    }
    page.setText(k, FontToText(elementFont(kind, element, {storedColor, usual})));
}

void refreshWidget(TElementImage *w, TPropertyPage &p)
{
    // Form pictures return here, so their pages get only the geometry fields.
    if (p.kind() == ElementKind::SkinPic)
        return;
    p.setListIndex(key::PicAutosize, flagIndex(w->AutoSize()));
    p.setListIndex(key::PicStretch, flagIndex(w->Stretch()));
    p.setListIndex(key::PicTrans, flagIndex(w->Transparent()));
}

void refreshWidget(TRzLabel *w, TPropertyPage &p)
{
    p.setText(key::StaticCaption, w->Caption());
    refreshColor(p, key::StaticColor, w->HighlightColor(), clBtnHighlight);
    refreshFont(ElementKind::StaticText, w, p, key::StaticFont, clWindowText);
    // Inverted because setLabelTransparent() turns background filling off for a transparent label.
    p.setListIndex(key::StaticTransparent, flagIndex(!w->autoFillBackground()));
    p.setListIndex(key::StaticStyle, w->textStyle() == TRzLabel::tsRaised ? 0 : 1);
}

void refreshWidget(TKrPanel *w, TPropertyPage &p)
{
    // Only the first line of the panel's text reaches the field; value(0) gives an empty string
    // when the list is empty.
    p.setText(key::AniText, w->KrText().value(0));
    refreshColor(p, key::AniColor, w->Color(), clBtnFace);
    // The moving font is written as the panel holds it, with no colour matching, unlike the other
    // text kinds.
    p.setText(key::AniFont, FontToText(w->KrFont()));
    p.setListIndex(key::AniEnabled, flagIndex(w->KrEnabled()));
    p.setNumber(key::AniInterval, w->KrInterval());
    const bool bordered = w->findChild<TPanelBorder *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
    p.setListIndex(key::AniBorder, bordered ? 1 : 0);
    p.setListIndex(key::AniTrans, flagIndex(w->KrTransparent()));
}

void refreshWidget(QLabel *w, TPropertyPage &p)
{
    p.setText(key::UrlCaption, w->text());
    refreshFont(ElementKind::UrlText, w, p, key::UrlFont, clBlue);
}

void refreshWidget(TkrBevel *w, TPropertyPage &p)
{
    p.setListIndex(key::BevelStyle, w->Style() == bsRaised ? 1 : 0);
    p.setListIndex(key::BevelShape, indexIn(BevelShapes, w->Shape()));
}

void refreshWidget(TkrShape *w, TPropertyPage &p)
{
    refreshColor(p, key::ShapeColor, w->Brush().color(), clWhite);
    p.setListIndex(key::ShapeBrushStyle, indexIn(BrushStyles, w->Brush().style()));
    p.setListIndex(key::ShapeShapeStyle, int(w->Shape()));
}

void refreshWidget(TElementButton *w, TPropertyPage &p)
{
    p.setText(key::ButtonCaption, w->text());
    refreshColor(p, key::ButtonColor, w->Color(), clBtnFace);
    refreshFont(ElementKind::Button, w, p, key::ButtonFont, clWindowText);
    p.setListIndex(key::ButtonHotTrack, flagIndex(w->HotTrack()));
}

template <class W> bool refreshAs(QWidget *element, TPropertyPage &page)
{
    // Returns whether the cast matched, so the chain in refreshFromElement() stops at the first
    // class that fits.
    auto *w = qobject_cast<W *>(element);
    if (w)
        refreshWidget(w, page);
    return w != nullptr;
}

} // namespace

TColor matchColor(const QColor &shown, std::initializer_list<TColor> candidates)
{
    // Both colours must be valid, so an invalid shown colour never matches and falls through to
    // FromQColor(shown). With candidates {A, B} where only B's screen value equals shown, B is
    // returned.
    for (TColor candidate : candidates) {
        const QColor c = ToQColor(candidate);
        if (c.isValid() && shown.isValid() && c.rgb() == shown.rgb())
            return candidate;
    }
    return FromQColor(shown);
}

void applyField(ElementKind, QWidget *element, const TPropertyPage &page, const QString &k)
{
    // A null element does nothing, and geometry keys are handled before they can reach the table.
    if (!element || applyGeometry(element, page, k))
        return;
    // QHash::value() returns an empty function for an unknown key, which tests false, so fields
    // with no effect on the widget are skipped.
    if (const Apply apply = applyTable().value(k))
        apply(element, page, k);
}

bool refitsHandles(const QString &k)
{
    return k == key::PicAutosize;
}

void refreshFromElement(ElementKind kind, QWidget *element, TPropertyPage &page)
{
    if (!element)
        return;
    // UrlText gets only its position; its size follows its text through adjustSize(), so no size
    // fields are written.
    if (kind == ElementKind::UrlText) {
        page.setNumber(key::UrlTop, element->y());
        page.setNumber(key::UrlLeft, element->x());
    } else {
        setGeometryFields(kind, element, page);
    }
    // QLabel is tried last, so if any earlier class also derives from QLabel, it still gets its
    // own refresh rather than the plain-label one.
    refreshAs<TElementImage>(element, page) || refreshAs<TRzLabel>(element, page)
        || refreshAs<TKrPanel>(element, page) || refreshAs<TkrBevel>(element, page)
        || refreshAs<TkrShape>(element, page) || refreshAs<TElementButton>(element, page)
        || refreshAs<QLabel>(element, page);
}

Font elementFont(ElementKind kind, QWidget *element, std::initializer_list<TColor> candidates)
{
    QColor shown;
    QFont qfont = element->font();
    // For AniText the panel's own font is returned whole, and the candidates play no part.
    if (auto *panel = qobject_cast<TKrPanel *>(element); panel && kind == ElementKind::AniText)
        return panel->KrFont();
    // The colour is read where each widget keeps it: the label's text colour, the button's
    // ButtonText role, or otherwise WindowText.
    if (auto *label = qobject_cast<TRzLabel *>(element))
        shown = label->TextColor();
    else if (kind == ElementKind::Button)
        shown = element->palette().color(QPalette::ButtonText);
    else
        shown = element->palette().color(QPalette::WindowText);
    Font font = FromQFont(qfont, shown);
    // FromQFont already set the shown colour; it is overwritten so that a matching candidate is
    // stored by name.
    font.color = matchColor(shown, candidates);
    return font;
}

void setElementFont(ElementKind kind, QWidget *element, const Font &font)
{
    // Mirrors elementFont(): AniText panels take the font whole, labels split it into font and
    // text colour, and the others go through ApplyFont().
    if (auto *panel = qobject_cast<TKrPanel *>(element); panel && kind == ElementKind::AniText) {
        panel->setKrFont(font);
    } else if (auto *label = qobject_cast<TRzLabel *>(element)) {
        label->setFont(ToQFont(font));
        label->setTextColor(ToQColor(font.color));
        label->AutoSize();
    } else {
        ApplyFont(element, font);
        if (auto *plain = qobject_cast<QLabel *>(element))
            plain->adjustSize();
    }
}

} // namespace maker::designer
