// TKrPanel: a panel that scrolls a block of text through its area, endlessly,
// in one of four directions, over its colour or over whatever lies behind it.
// The text lives in a child label that a timer moves 5 pixels per step.
#pragma once

#include "ClickTracker.h"
#include "ShareFontUnit.h"

#include <QColor>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;

enum TKrStyle { KrLToR = 0, KrRToL = 1, KrTToB = 2, KrBToT = 3 };

class TKrPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int KrStyle READ KrStyle WRITE setKrStyleValue)
    Q_PROPERTY(QStringList KrText READ KrText WRITE setKrText)
    Q_PROPERTY(int KrInterval READ KrInterval WRITE setKrInterval)
    Q_PROPERTY(bool KrTransparent READ KrTransparent WRITE setKrTransparent)
    Q_PROPERTY(bool KrEnabled READ KrEnabled WRITE setKrEnabled)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)

public:
    static constexpr int ScrollStep = 5;
    static constexpr int TextMargin = 10;

    explicit TKrPanel(QWidget *parent = nullptr);

    // The text a new panel shows: "KrPanel" of section "Control" in the INI
    // file at configPath, or the built-in greeting when the key is absent.
    static QString DefaultText(const QString &configPath);

    TKrStyle KrStyle() const { return m_style; }
    void setKrStyle(TKrStyle style);
    QStringList KrText() const { return m_text; }
    void setKrText(const QStringList &lines);
    int KrInterval() const { return m_interval; }
    void setKrInterval(int ms);
    ShareFontUnit::Font KrFont() const { return m_font; }
    void setKrFont(const ShareFontUnit::Font &font);
    bool KrTransparent() const { return m_transparent; }
    virtual void setKrTransparent(bool on);
    bool KrEnabled() const { return m_enabled; }
    void setKrEnabled(bool on);
    QColor Color() const { return m_color; }
    void setColor(const QColor &color);

    // One scrolling step (what the timer does every KrInterval).
    void ScrollOnce();

    // The label that carries the text (its position is the animation state).
    QLabel *TextLabel() const { return m_label; }
    bool TimerActive() const { return m_timer.isActive(); }
    int TimerInterval() const { return m_timer.interval(); }

Q_SIGNALS:
    void OnClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setKrStyleValue(int style) { setKrStyle(static_cast<TKrStyle>(style)); }
    void updateTimer();
    void sendLabelHome();
    void fitLabel();

    QLabel *m_label = nullptr;
    QTimer m_timer;
    QStringList m_text;
    QStringList m_shownText; // the lines as last put on the label
    ShareFontUnit::Font m_font;
    QColor m_color;
    TKrStyle m_style = KrBToT;
    int m_interval = 200;
    bool m_transparent = false;
    bool m_enabled = true;
    ClickTracker m_click;
};
