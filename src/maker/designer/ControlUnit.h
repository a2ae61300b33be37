// TFrmControl: the designer's canvas, a window of its own that floats over
// the inspector's grey area while the "Settings Window" page is shown. It
// looks like the settings window it designs: a title bar with icon, title and
// close glyph, thin borders and the content area.
#pragma once

#include <QWidget>

namespace maker {

class TFrmControl : public QWidget
{
    Q_OBJECT
public:
    // The client area of a new canvas.
    static constexpr int DesignWidth = 316;
    static constexpr int DesignHeight = 238;
    static constexpr int TitleHeight = 30;
    static constexpr int BorderWidth = 4;
    static inline const QString DefaultTitle = QStringLiteral("ScreenSaver");

    explicit TFrmControl(QWidget *parent = nullptr);

    // The part of the window that holds the elements.
    QRect contentRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace maker
