/*
 * Implements the options page's colour picker and two sample widgets. TColorPicker stores each
 * colour as the int value of its TColor in the item data and remembers the last real entry in
 * m_lastIndex, so "Custom..." can be left again. m_customIndex follows "Custom..." as entries are
 * inserted before it. The samples store what their setters get and repaint; Render gives the
 * background sample's picture as an image.
 */
#include "OptionControls.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>


namespace maker {

using namespace ShareFontUnit;

// --- TColorPicker ------------------------------------------------------------------

namespace {
const TColor StandardColors[] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                 clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};

// A colour for which ToQColor gives no valid QColor shows as an empty box with only its grey
// border.
QIcon swatch(TColor color)
{
    QPixmap pix(14, 14);
    const QColor shown = ToQColor(color);
    pix.fill(shown.isValid() ? shown : QColor(Qt::transparent));
    QPainter p(&pix);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 13, 13);
    return QIcon(pix);
}
} // namespace

TColorPicker::TColorPicker(bool withCustom, bool withDefault, QWidget *parent)
    : QComboBox(parent)
{
    // With withDefault the list is Default at 0, the 16 standard colours at 1 to 16 and Custom at
    // 17, so index 1 is black; without it black is at 0.
    if (withDefault)
        addColorEntry(clDefault);
    for (TColor color : StandardColors)
        addColorEntry(color);
    if (withCustom) {
        addItem(QStringLiteral("Custom..."));
        m_customIndex = count() - 1;
    }
    setCurrentIndex(withDefault ? 1 : 0);
    m_lastIndex = currentIndex();
    // Connected last, so filling the list emits no colorChanged.
    connect(this, &QComboBox::currentIndexChanged, this, &TColorPicker::entryChosen);
}

int TColorPicker::addColorEntry(TColor color, int at)
{
    // The name is "Default", the identifier without its "cl" prefix ("clRed" becomes "Red"), or
    // ColorToText for a colour with no identifier.
    QString name;
    if (color == clDefault)
        name = QStringLiteral("Default");
    else if (!ColorToIdent(color, name))
        name = ColorToText(color);
    else if (name.startsWith(QLatin1String("cl")))
        name = name.mid(2);
    if (at < 0)
        at = count();
    insertItem(at, swatch(color), name, QVariant::fromValue(int(color)));
    // Inserting at or above "Custom..." moves it down: with Custom at 17, a colour inserted at 17
    // leaves Custom at 18.
    if (m_customIndex >= at)
        ++m_customIndex;
    return at;
}

TColor TColorPicker::Color() const
{
    // While "Custom..." is up the colour is the one chosen before it.
    const int index = currentIndex() == m_customIndex ? m_lastIndex : currentIndex();
    const QVariant data = itemData(index);
    // An entry without data, such as "Custom...", reads as clBlack.
    return data.isValid() ? TColor(data.toInt()) : clBlack;
}

void TColorPicker::setColor(TColor color)
{
    int index = findData(QVariant::fromValue(int(color)));
    // A colour not yet listed goes just above "Custom...", or at the end when there is none;
    // setCurrentIndex then runs entryChosen, which records it and emits colorChanged, unless that
    // index was already current.
    if (index < 0)
        index = addColorEntry(color, m_customIndex >= 0 ? m_customIndex : -1);
    setCurrentIndex(index);
}

void TColorPicker::entryChosen(int index)
{
    if (index < 0)
        return;
    if (index == m_customIndex) {
        const QColor chosen = QColorDialog::getColor(ToQColor(Color()), this);
        if (!chosen.isValid()) {
            // Blocked so stepping back does not run entryChosen again; a cancelled dialog emits
            // nothing.
            const QSignalBlocker block(this);
            setCurrentIndex(m_lastIndex);
            return;
        }
        const TColor color = FromQColor(chosen);
        int at = findData(QVariant::fromValue(int(color)));
        if (at < 0)
            at = addColorEntry(color, m_customIndex);
        // Blocked as well, so the choice emits colorChanged once, below.
        const QSignalBlocker block(this);
        setCurrentIndex(at);
        index = at;
    }
    m_lastIndex = index;
    Q_EMIT colorChanged(Color());
}

// --- TCaptionSample -----------------------------------------------------------------

TCaptionSample::TCaptionSample(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TCaptionSample::setCaptionFont(const Font &font)
{
    m_font = font;
    update();
}

void TCaptionSample::setTextStyle(TextStyle style)
{
    m_style = style;
    update();
}

void TCaptionSample::setOutlineColor(const QColor &color)
{
    m_highlight = color;
    m_shadow = color;
    update();
}

void TCaptionSample::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(ToQFont(m_font));
    // The one-pixel inset keeps the copies shifted by one pixel inside the widget.
    const QRect r = rect().adjusted(1, 1, -1, -1);
    const int flags = Qt::AlignCenter;
    // The outline copies go first, so the caption in its own colour is drawn over them.
    if (m_style == tsRaised) {
        // All four diagonal neighbours, so that equal colours read as an outline.
        p.setPen(m_highlight);
        p.drawText(r.translated(-1, -1), flags, m_caption);
        p.drawText(r.translated(1, -1), flags, m_caption);
        p.setPen(m_shadow);
        p.drawText(r.translated(1, 1), flags, m_caption);
        p.drawText(r.translated(-1, 1), flags, m_caption);
    }
    const QColor text = ToQColor(m_font.color);
    p.setPen(text.isValid() ? text : palette().color(QPalette::WindowText));
    p.drawText(r, flags, m_caption);
}

// --- TBackgroundSample ---------------------------------------------------------------

TBackgroundSample::TBackgroundSample(QWidget *parent)
    : QWidget(parent)
{
}

void TBackgroundSample::setGradient(const QColor &from, const QColor &to, ::GradientDirection direction)
{
    m_from = from;
    m_to = to;
    m_direction = direction;
    update();
}

void TBackgroundSample::setShowGradient(bool on)
{
    m_showGradient = on;
    update();
}

void TBackgroundSample::setImage(const QImage &image, int style)
{
    m_image = image;
    m_imageStyle = style;
    update();
}

void TBackgroundSample::setShowImage(bool on)
{
    m_showImage = on;
    update();
}

QImage TBackgroundSample::Render() const
{
    // At least 1 by 1, so a sample not yet laid out still gives a valid image.
    QImage out(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    out.fill(palette().color(QPalette::Window));
    if (m_showGradient)
        PaintGradient(out, m_direction, m_from, m_to);
    if (m_showImage && !m_image.isNull()) {
        QPainter p(&out);
        switch (m_imageStyle) {
        case Stretch: p.drawImage(out.rect(), m_image); break;
        case Tile: p.drawTiledPixmap(out.rect(), QPixmap::fromImage(m_image)); break;
        // Any placing other than Stretch and Tile centres the image, and a larger one is cropped
        // evenly: 300 by 50 in a 200 by 100 sample lands at (-50, 25).
        default:
            p.drawImage((out.width() - m_image.width()) / 2, (out.height() - m_image.height()) / 2, m_image);
            break;
        }
    }
    return out;
}

void TBackgroundSample::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

} // namespace maker
