// TkrImgBtn: a picture button with idle, hover and pressed pictures, used for
// the buttons of the picture title bars.
#pragma once

#include <QPixmap>
#include <QMetaType>
#include <QPoint>
#include <QWidget>

// The mouse message an image-button event passes on.
struct TWMMouse {
    QPoint pos;                       // in the button's coordinates
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;         // held after the event
    Qt::KeyboardModifiers modifiers;
};

Q_DECLARE_METATYPE(TWMMouse)

class TkrImgBtn : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap PicIdle READ PicIdle WRITE setPicIdle)
    Q_PROPERTY(QPixmap PicDown READ PicDown WRITE setPicDown)
    Q_PROPERTY(QPixmap PicUp READ PicUp WRITE setPicUp)
    Q_PROPERTY(bool Supported READ Supported WRITE setSupported)

public:
    explicit TkrImgBtn(QWidget *parent = nullptr);

    QPixmap PicIdle() const { return m_picIdle; }
    void setPicIdle(const QPixmap &pic); // also shown at once
    QPixmap PicDown() const { return m_picDown; }
    void setPicDown(const QPixmap &pic);
    QPixmap PicUp() const { return m_picUp; }
    void setPicUp(const QPixmap &pic);
    bool Supported() const { return m_supported; }
    void setSupported(bool on) { m_supported = on; }

    // The picture shown now.
    QPixmap Picture() const { return m_shown; }
    void setPicture(const QPixmap &pic);

    bool Hovered() const { return m_hovered; }
    bool Pressed() const { return m_pressed; }

Q_SIGNALS:
    void OnMouseDown(const TWMMouse &msg);
    void OnMouseEnter(const TWMMouse &msg);
    void OnMouseLeave(const TWMMouse &msg);
    void OnMouseUp(const TWMMouse &msg);
    void OnClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picIdle, m_picDown, m_picUp, m_shown;
    bool m_supported = true;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_clickArmed = false; // the image control's own press, for its click
};
