// krGradeColorImage: TKrChargeImg, a control that shows a two-colour gradient
// in one of thirteen patterns and behaves like a button, and FillGradient,
// the routine that draws the patterns.
#pragma once

#include "ShareFontUnit.h"

#include <QImage>
#include <QRect>
#include <QWidget>

class QPainter;

enum TGradientFillType {
    rgsHorizontal, rgsVertical, rgsElliptic, rgsRectangle, rgsVerticalCenter, rgsHorizontalCenter,
    rgsNWSE, rgsNWSW, rgsSENW, rgsSWNE, rgsSweet, rgsStrange, rgsNeo,
};

// The Windows multiply-then-divide: a * b / c rounded to the nearest integer
// (halves away from zero); -1 when c is 0.
int MulDiv(int a, int b, int c);

// Draws the pattern into a work bitmap as wide as rect's right edge and as
// high as its bottom edge. Colours are plain RGB values (red in the low byte);
// of a system colour only the low three bytes count.
QImage GradientBitmap(TGradientFillType style, ShareFontUnit::TColor fromColor, const QRect &rect,
                      ShareFontUnit::TColor toColor);
// Draws that bitmap onto `target` at (0, 0).
void FillGradient(QPainter &target, TGradientFillType style, ShareFontUnit::TColor fromColor,
                  const QRect &rect, ShareFontUnit::TColor toColor);

class TKrChargeImg : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int FromColor READ FromColor WRITE setFromColor)
    Q_PROPERTY(int ToColor READ ToColor WRITE setToColor)
    Q_PROPERTY(int GradientFillType READ GradientFillTypeValue WRITE setGradientFillTypeValue)

public:
    explicit TKrChargeImg(QWidget *parent = nullptr);

    ShareFontUnit::TColor FromColor() const { return m_fromColor; }
    void setFromColor(ShareFontUnit::TColor color);
    ShareFontUnit::TColor ToColor() const { return m_toColor; }
    void setToColor(ShareFontUnit::TColor color);
    TGradientFillType GradientFillType() const { return m_fillType; }
    void setGradientFillType(TGradientFillType type);

    // The cached pattern the control paints from.
    QImage CachedBitmap() const { return m_bitmap; }

Q_SIGNALS:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int GradientFillTypeValue() const { return m_fillType; }
    void setGradientFillTypeValue(int v) { setGradientFillType(static_cast<TGradientFillType>(v)); }
    void redraw();
    void pressed(QMouseEvent *event, bool doubleClick);

    QImage m_bitmap;
    QRect m_drawRect;
    ShareFontUnit::TColor m_fromColor = ShareFontUnit::clRed;
    ShareFontUnit::TColor m_toColor = ShareFontUnit::clWhite;
    TGradientFillType m_fillType = rgsElliptic;
    bool m_pressed = false;
};
