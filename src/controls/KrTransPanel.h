// TKrTransPanel: a plain panel that shows either its colour or whatever lies
// behind it.
#pragma once

#include "ClickTracker.h"

#include <QColor>
#include <QWidget>

// Paints nothing while KrTransparent is set, so the parent's painting shows through. Otherwise it
// fills its area with Color.
class TKrTransPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool KrTransparent READ KrTransparent WRITE setKrTransparent)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)

public:
    explicit TKrTransPanel(QWidget *parent = nullptr);

    bool KrTransparent() const { return m_transparent; }
    virtual void setKrTransparent(bool on);
    QColor Color() const { return m_color; }
    void setColor(const QColor &color);

Q_SIGNALS:
    void OnClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Starts as the palette's Button colour.
    QColor m_color;
    bool m_transparent = false;
    // Fed by the press and release handlers; a release it accepts within rect() emits OnClick.
    ClickTracker m_click;
};
