// TMyFlash: the Flash control as the programs' forms use it. The right mouse
// button is taken away from the player, so no player menu ever opens; forms
// that want the button for themselves listen to RightButtonDown. A movie is
// unloaded by setting a path that names no file.
#pragma once

#include "ShockwaveFlashObjects_TLB.h"

#include <QPoint>
#include <QString>

class TMyFlash : public TShockwaveFlash
{
    Q_OBJECT
public:
    using TShockwaveFlash::TShockwaveFlash;

    // The movie path that unloads the movie: it names no file.
    static inline const QString UnloadPath = QStringLiteral("c:\\sym.swf");
    void UnloadMovie() { setMovie(UnloadPath); }
    bool MovieUnloaded() const { return Movie() == UnloadPath; }

    // Text shown on a dark ground in place of a movie the player gave up on;
    // empty (the default): the stage as the player leaves it.
    void setFailureText(const QString &text);
    const QString &FailureText() const { return m_failureText; }

Q_SIGNALS:
    // A right-button press, at its screen position; the player never sees it.
    void RightButtonDown(const QPoint &globalPos);
    // A left-button press, before the control's ordinary handling.
    void LeftButtonDown(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_failureText;
};
