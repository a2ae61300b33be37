// TkrShape: a filled and outlined geometric shape that reports clicks.
#pragma once

#include "ClickTracker.h"

#include <QBrush>
#include <QPen>
#include <QWidget>

// The order matters: paintEvent antialiases every shape from stRoundRect onward, and the Shape
// property stores the enum as its int position.
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TkrShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Shape READ ShapeValue WRITE setShapeValue)
    Q_PROPERTY(QBrush Brush READ Brush WRITE setBrush)
    Q_PROPERTY(QPen Pen READ Pen WRITE setPen)

public:
    // Starts the control at 65 by 65 pixels.
    explicit TkrShape(QWidget *parent = nullptr);

    TShapeType Shape() const { return m_shape; }
    void setShape(TShapeType shape);
    QBrush Brush() const { return m_brush; }
    void setBrush(const QBrush &brush);
    QPen Pen() const { return m_pen; }
    void setPen(const QPen &pen);

Q_SIGNALS:
    void OnClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int ShapeValue() const { return m_shape; }
    void setShapeValue(int v) { setShape(static_cast<TShapeType>(v)); }

    // By default the control is a rectangle filled white with a one-pixel black outline.
    TShapeType m_shape = stRectangle;
    QBrush m_brush = QBrush(Qt::white);
    QPen m_pen = QPen(Qt::black, 1);
    // Pairs a press with its release to decide when OnClick fires.
    ClickTracker m_click;
};
