// TRzLabel: a transparent label whose text can be drawn raised (a highlight
// one pixel up and left, a shadow one pixel down and right) or recessed (the
// other way round). With both colours the same, raised text gets an outline.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class TRzLabel : public QWidget {
    Q_OBJECT
public:
    enum TextStyle { tsNone, tsRaised, tsRecessed };

    explicit TRzLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &text);
    TextStyle textStyle() const { return m_style; }
    void setTextStyle(TextStyle style);
    QColor HighlightColor() const { return m_highlight; }
    void setHighlightColor(const QColor &color);
    QColor ShadowColor() const { return m_shadow; }
    void setShadowColor(const QColor &color);
    QColor TextColor() const { return m_textColor; }
    void setTextColor(const QColor &color);

    // Width and height of the caption measured in the label's font.
    QSize TextSize() const;
    // Sizes the label to its text (plus the pixel the relief needs each side).
    void AutoSize();
    // Places the label so that its text starts at `textTopLeft`.
    void MoveTextTo(QPoint textTopLeft);
    QPoint TextTopLeft() const { return pos() + QPoint(1, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_caption;
    TextStyle m_style = tsNone;
    QColor m_highlight = Qt::white;
    QColor m_shadow = Qt::black;
    QColor m_textColor = Qt::black;
};

