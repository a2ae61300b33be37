// TkrURLLabel: a label that is a web link. It turns to its hover colour while
// the mouse is over it and asks the desktop to open URL when clicked; the
// address "no" switches the link off but keeps the look and the click event.
#pragma once

#include "ClickTracker.h"

#include <QColor>
#include <QLabel>

class TkrURLLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE setURL)
    Q_PROPERTY(QColor FontHoverColor READ FontHoverColor WRITE setFontHoverColor)
    Q_PROPERTY(QColor FontLinkColor READ FontLinkColor WRITE setFontLinkColor)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)

public:
    static const QString DefaultCaption;
    static const QString DefaultURL;

    explicit TkrURLLabel(QWidget *parent = nullptr);

    QString URL() const { return m_url; }
    void setURL(const QString &url);
    QColor FontHoverColor() const { return m_hoverColor; }
    void setFontHoverColor(const QColor &color); // shows from the next mouse entry
    QColor FontLinkColor() const { return m_linkColor; }
    void setFontLinkColor(const QColor &color);  // shows at once

    QString Caption() const { return text(); }
    void setCaption(const QString &caption);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    QColor Color() const { return m_color; }
    void setColor(const QColor &color);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);
    // While a form is being designed the hover colour is plain blue.
    void setDesigning(bool on) { m_designing = on; }

    // The colour the text has now.
    QColor FontColor() const;
    // The cursor the label was created with (the pointing hand).
    Qt::CursorShape CreationCursor() const { return m_creationCursor; }

    // True when `url` switches the link off: blank, or exactly "no" once the
    // blanks at both ends are dropped.
    static bool IsSwitchedOff(const QString &url);
    // True when a click opens `url`: not switched off, and a web or mail
    // address (http, https or mailto). The address comes from a project
    // someone else may have written, and the desktop would run a program or
    // open a local file for any other scheme or a bare path.
    static bool OpensLink(const QString &url);

Q_SIGNALS:
    void OnClick();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setFontColor(const QColor &color);
    void applyBackground();
    void fitSize();

    QString m_url;
    QColor m_hoverColor = Qt::red;
    QColor m_linkColor = Qt::blue;
    QColor m_color;
    Qt::CursorShape m_creationCursor = Qt::PointingHandCursor;
    bool m_autoSize = true;
    bool m_transparent = false;
    bool m_designing = false;
    ClickTracker m_click;
};
