// TKrSkinForm: a control that gives its window the shape of a bitmap (every
// pixel of the transparent colour cut away) and moves the window when dragged.
#pragma once

#include "ClickTracker.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

class TKrSkinForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QImage Glyph READ Glyph WRITE setGlyph)
    Q_PROPERTY(QColor TransparentColor READ TransparentColor WRITE setTransparentColor)

public:
    // With a window as parent, that window becomes borderless and is shaped.
    explicit TKrSkinForm(QWidget *parent = nullptr);

    QImage Glyph() const { return m_glyph; }
    void setGlyph(const QImage &glyph);
    QColor TransparentColor() const { return m_transparentColor; }
    void setTransparentColor(const QColor &color);

    // The region of all pixels whose colour (alpha ignored) differs from
    // `transparent`, built from one-row runs.
    static QRegion RegionFromGlyph(const QImage &glyph, const QColor &transparent);

    // The form that is shaped (null when the control has no window parent).
    QWidget *Form() const { return m_form; }

Q_SIGNALS:
    void OnRegionChanged(TKrSkinForm *sender);
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button, QPoint pos);
    void OnMouseUp(Qt::MouseButton button, QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void reshape();

    QImage m_glyph;
    QColor m_transparentColor = QColor(255, 0, 255); // the colour the artwork uses for "no pixel"
    QPointer<QWidget> m_form;
    QPoint m_dragOffset;
    bool m_manualDrag = false;
    ClickTracker m_click;
};
