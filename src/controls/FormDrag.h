// FormDrag: lets a borderless window be moved by dragging one of its parts,
// as a title bar would. The window system moves the window when it can
// (QWindow::startSystemMove); where it cannot, the window follows the mouse.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;
class QMouseEvent;

class FormDrag : public QObject
{
    Q_OBJECT
public:
    // Dragging `handle` with the left button moves the window that holds it.
    // The helper belongs to the handle.
    static FormDrag *attach(QWidget *handle);

    // Starts moving the window of `handle` for a left-button press. Returns
    // true when the window system took over the move.
    static bool startMove(QWidget *handle);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FormDrag(QWidget *handle);
    QPointer<QWidget> m_handle;
    QPoint m_offset;       // mouse position inside the window during a manual move
    bool m_manual = false; // the window system declined: follow the mouse ourselves
};
