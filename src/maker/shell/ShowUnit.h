// TFrmShow: the about box, which is also the start-up splash. A borderless
// picture with the version; it closes on a click, and by itself on the third
// tick of its one-second timer counted from the program's start, so the
// splash goes after about three seconds while a box opened later stays.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace maker {

class TFrmShow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 402;
    static constexpr int ClientHeight = 251;
    // The tick on which the box goes by itself (counted from 0 for the whole run).
    static constexpr int ClosingTick = 2;

    explicit TFrmShow(QWidget *parent = nullptr);

    // One tick of Timer1: at the closing tick the box shrinks to its centre
    // and closes; every tick moves the program-wide counter on.
    void Timer1Timer();
    // Ticks counted since the program started.
    static int TickCount();

    QLabel *LblVersion = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void shrinkAndClose();
    bool m_closing = false;
};

} // namespace maker
