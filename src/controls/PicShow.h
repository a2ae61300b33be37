// TPicShow: a picture control that brings each new picture in with one of the
// numbered transition styles of PicShowEffects.
//
// Use: set Picture (or LoadPicture), choose Style, call Execute. A timer then
// advances the transition by Step (out of 100) every Delay milliseconds until
// the new picture is fully shown and completed() is emitted. Style 0 is the
// custom style: it draws only through a handler set with setCustomDraw, and
// without one Execute does nothing.
#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

class TPicShow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QImage Picture READ Picture WRITE setPicture)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(int Delay READ Delay WRITE setDelay)
    Q_PROPERTY(int Step READ Step WRITE setStep)
    Q_PROPERTY(bool Stretch READ Stretch WRITE setStretch)
    Q_PROPERTY(bool Center READ Center WRITE setCenter)
    Q_PROPERTY(bool Proportional READ Proportional WRITE setProportional)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(bool Busy READ Busy)
    Q_PROPERTY(bool Empty READ Empty)
    Q_PROPERTY(int Progress READ Progress)

public:
    // Draws the frame of the custom style (0): old screen, new screen, progress 0..100.
    using CustomDraw = std::function<QImage(const QImage &from, const QImage &to, int progress)>;

    explicit TPicShow(QWidget *parent = nullptr);

    // The picture the next Execute brings in. Setting it does not change the
    // screen; the shown picture changes only through a transition.
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    // Loads the picture from a file; false (and Picture unchanged) when the
    // file cannot be read as an image.
    bool LoadPicture(const QString &fileName);

    int Style() const { return m_style; }
    void setStyle(int style); // kept to 0..StyleCount
    int Delay() const { return m_delay; }
    void setDelay(int ms);    // negative values count as 0
    int Step() const { return m_step; }
    void setStep(int step);   // kept to 1..100, so a transition always ends

    bool Stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool Center() const { return m_center; }
    void setCenter(bool on);
    bool Proportional() const { return m_proportional; }
    void setProportional(bool on);
    QColor Color() const { return m_color; }
    void setColor(const QColor &color);

    void setCustomDraw(CustomDraw draw) { m_customDraw = std::move(draw); }

    // A transition is running.
    bool Busy() const { return m_busy; }
    // No picture is set, so Execute has nothing to bring in.
    bool Empty() const { return m_picture.isNull(); }
    // A picture is on the screen (after a transition, until Clear).
    bool Showing() const { return m_showing; }
    int Progress() const { return m_progress; }

    // Starts the transition to Picture. False, and nothing changes, while a
    // transition runs, when Picture is empty, or for style 0 without a handler.
    bool Execute();
    // Ends a running transition at once with the new picture fully shown.
    void Stop();
    // Ends any transition and blanks the screen to Color; Picture is kept.
    void Clear();
    // One step of the running transition (what the timer does each Delay).
    void Advance();

    // What the control shows right now, at its size; null while nothing has
    // been shown (the control then shows only Color).
    QImage Screen() const { return m_screen; }
    // The picture placed on a Color background at `size` by Stretch, Center and
    // Proportional: the last frame of every transition.
    QImage ComposePicture(QSize size) const;

Q_SIGNALS:
    void progressChanged(int progress);
    // The transition started by Execute has reached the end (not after Stop).
    void completed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage frameAt(int progress) const;
    QImage screenAtSize(QSize size) const;
    void finish();
    // Ends a transition on its last frame, without signals.
    void showLastFrame();
    // Stretch, Center or Proportional changed.
    void placementChanged();

    QImage m_picture;
    QImage m_screen;
    QImage m_from;
    QImage m_to;
    QTimer m_timer;
    CustomDraw m_customDraw;
    QColor m_color = Qt::black;
    int m_style = 1;
    int m_delay = 40;
    int m_step = 4;
    int m_progress = 0;
    bool m_stretch = false;
    bool m_center = false;
    bool m_proportional = false;
    bool m_busy = false;
    bool m_showing = false;
};
