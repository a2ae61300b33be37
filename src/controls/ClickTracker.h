// ClickTracker: the click of the programs' own controls. A click is a
// left-button press on the control followed by a left-button release inside
// its area; a press dragged off the control and released there is none, and
// neither is a release that no press of this control began.
#pragma once

#include <QMouseEvent>
#include <QRect>

class ClickTracker
{
public:
    void press(const QMouseEvent *event)
    {
        if (event->button() == Qt::LeftButton)
            m_pressed = true;
    }

    // Whether this release completes a click inside area (control coordinates).
    bool release(const QMouseEvent *event, const QRect &area)
    {
        if (event->button() != Qt::LeftButton || !m_pressed)
            return false;
        m_pressed = false;
        return area.contains(event->position().toPoint());
    }

private:
    bool m_pressed = false;
};
