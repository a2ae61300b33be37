/*
 * A transparent widget that stays fitted to its caption plus a one-pixel margin on every side, so
 * the relief copies drawn one pixel up-left and down-right stay inside it. Each setter stores its
 * value and repaints, and a new caption or font also refits the size.
 */
#include "RzLabel.h"

#include <QEvent>
#include <QPainter>

TRzLabel::TRzLabel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The label is decoration: input goes to whatever lies below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TRzLabel::setCaption(const QString &text)
{
    m_caption = text;
    AutoSize();
    update();
}

void TRzLabel::setTextStyle(TextStyle style)
{
    m_style = style;
    update();
}

void TRzLabel::setHighlightColor(const QColor &color)
{
    m_highlight = color;
    update();
}

void TRzLabel::setShadowColor(const QColor &color)
{
    m_shadow = color;
    update();
}

void TRzLabel::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

QSize TRzLabel::TextSize() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(m_caption), fm.height());
}

void TRzLabel::AutoSize()
{
    // The text origin is read before the resize and restored after it, so the label grows right
    // and down while its text stays in place.
    const QPoint text = TextTopLeft();
    resize(TextSize() + QSize(2, 2));
    move(text - QPoint(1, 1));
}

void TRzLabel::MoveTextTo(QPoint textTopLeft)
{
    move(textTopLeft - QPoint(1, 1));
}

void TRzLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes the text's measured size, so the label refits.
    if (event->type() == QEvent::FontChange)
        AutoSize();
}

void TRzLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    // The text starts one pixel in, so the copy at base - (1, 1) still lands on the widget; the
    // baseline lies one ascent below that.
    const QPoint base(1, 1 + fm.ascent());
    if (m_style != tsNone) {
        // Raised puts the highlight up-left and the shadow down-right, and recessed swaps them;
        // the main text is drawn last so it covers the middle.
        const QColor up = m_style == tsRaised ? m_highlight : m_shadow;
        const QColor down = m_style == tsRaised ? m_shadow : m_highlight;
        p.setPen(up);
        p.drawText(base - QPoint(1, 1), m_caption);
        p.setPen(down);
        p.drawText(base + QPoint(1, 1), m_caption);
    }
    p.setPen(m_textColor);
    p.drawText(base, m_caption);
}

