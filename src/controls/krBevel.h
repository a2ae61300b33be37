// TkrBevel: a bevelled line or box (the settings window's separators) that
// reports clicks.
#pragma once

#include "ClickTracker.h"

#include <QWidget>

// Shapes are stored as int through the Shape property, so the order of these values defines the
// numbers that property holds.
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
// Lowered is 0 and raised 1 when stored as the Style property.
enum TBevelStyle { bsLowered, bsRaised };

class TkrBevel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Shape READ ShapeValue WRITE setShapeValue)
    Q_PROPERTY(int Style READ StyleValue WRITE setStyleValue)

public:
    explicit TkrBevel(QWidget *parent = nullptr);

    TBevelShape Shape() const { return m_shape; }
    void setShape(TBevelShape shape);
    TBevelStyle Style() const { return m_style; }
    void setStyle(TBevelStyle style);

Q_SIGNALS:
    void OnClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int ShapeValue() const { return m_shape; }
    // These int setters cast without a range check; in paintEvent, any style other than bsLowered
    // paints as raised.
    void setShapeValue(int v) { setShape(static_cast<TBevelShape>(v)); }
    int StyleValue() const { return m_style; }
    void setStyleValue(int v) { setStyle(static_cast<TBevelStyle>(v)); }

    TBevelShape m_shape = bsBox;
    TBevelStyle m_style = bsLowered;
    ClickTracker m_click;
};
