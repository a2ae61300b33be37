// Small widgets of the saver's settings window that have no control of their
// own elsewhere: the picture element, the push button with a colour of its
// own, and the single border an animated-text panel can carry.
#pragma once

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QWidget>

// TElementImage: a picture at its own size or stretched to the element. A
// transparent bitmap loses the colour of its bottom-left pixel, as bitmaps
// with a background colour were made to be shown; pictures that carry their
// own transparency (GIF, icons, PNG) show as they are.
class TElementImage : public QWidget
{
    Q_OBJECT
public:
    explicit TElementImage(QWidget *parent = nullptr);

    // Loads the file; false (and no picture) when it cannot be read.
    bool LoadPicture(const QString &path);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture, bool isBitmap = false);

    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);     // takes the picture's size now and on every new picture
    bool Stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);

    // The picture as it is drawn (transparent colour cut away when it applies).
    QImage ShownPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitSize();

    QImage m_picture;
    bool m_isBitmap = false;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_transparent = false;
};

// TElementButton: a push button painted in its own colour, whose frame lights
// up while the mouse is over it when hot tracking is on.
class TElementButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TElementButton(QWidget *parent = nullptr);

    QColor Color() const { return m_color; }
    void setColor(const QColor &color);
    bool HotTrack() const { return m_hotTrack; }
    void setHotTrack(bool on);
    // True while the mouse is over the button and hot tracking shows it.
    bool HotTracking() const { return m_hotTrack && m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_color = Qt::black;
    bool m_hotTrack = false;
    bool m_hovered = false;
};

// TPanelBorder: a one-pixel frame laid over a widget that has no border of
// its own (the animated-text panel). It follows the widget's size, stays
// above the widget's other children and lets the mouse through.
class TPanelBorder : public QWidget
{
    Q_OBJECT
public:
    explicit TPanelBorder(QWidget *host);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

