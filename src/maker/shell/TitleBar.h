// The pieces of the main window's frame that paint themselves: the title bar
// that drags the frameless window, and the page area with its waiting text.
#pragma once

#include <QPoint>
#include <QWidget>

namespace maker {

class TTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit TTitleBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Set while the window follows the mouse by itself (where the window
    // system cannot move it for us).
    bool m_dragging = false;
    QPoint m_grabOffset;
};

// PnlDock: the page area. Every page docked here fills it; while none covers
// it, it shows a picture and "Loading, Please wait......".
class TDockPanel : public QWidget
{
    Q_OBJECT
public:
    static inline const QString LoadingText = QStringLiteral("Loading, Please wait......");
    explicit TDockPanel(QWidget *parent = nullptr);
    // Makes page a child of the panel, sized to it.
    void dock(QWidget *page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace maker
