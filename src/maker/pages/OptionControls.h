// Small controls of the options page: a colour picker that reads and writes
// project colours, the caption sample (raised text with an outline) and the
// background sample (gradient in one of ten directions, or a wallpaper).
#pragma once

#include "BackgroundGradient.h"

#include "ShareFontUnit.h"

#include <QComboBox>
#include <QImage>
#include <QWidget>

namespace maker {

class TColorPicker : public QComboBox
{
    Q_OBJECT
public:
    // withCustom adds the "Custom..." entry (a colour dialog), withDefault the
    // "Default" entry (clDefault).
    explicit TColorPicker(bool withCustom, bool withDefault = false, QWidget *parent = nullptr);

    ShareFontUnit::TColor Color() const;
    // Selects the colour, adding an entry for it when the list has none.
    void setColor(ShareFontUnit::TColor color);

Q_SIGNALS:
    void colorChanged(ShareFontUnit::TColor color);

private:
    int addColorEntry(ShareFontUnit::TColor color, int at = -1);
    void entryChosen(int index);

    int m_customIndex = -1;
    int m_lastIndex = -1;
};

// The sample caption: text in a font of its own, drawn raised (a highlight
// up-left and a shadow down-right) or plain; with both colours the same the
// raised text looks outlined.
class TCaptionSample : public QWidget
{
    Q_OBJECT
public:
    enum TextStyle { tsNone, tsRaised };

    explicit TCaptionSample(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    ShareFontUnit::Font CaptionFont() const { return m_font; }
    void setCaptionFont(const ShareFontUnit::Font &font);
    TextStyle textStyle() const { return m_style; }
    void setTextStyle(TextStyle style);
    QColor HighlightColor() const { return m_highlight; }
    QColor ShadowColor() const { return m_shadow; }
    void setOutlineColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    ShareFontUnit::Font m_font;
    TextStyle m_style = tsRaised;
    QColor m_highlight = Qt::black;
    QColor m_shadow = Qt::black;
};

class TBackgroundSample : public QWidget
{
    Q_OBJECT
public:
    enum ImageStyle { Center, Stretch, Tile };

    explicit TBackgroundSample(QWidget *parent = nullptr);

    void setGradient(const QColor &from, const QColor &to, ::GradientDirection direction);
    ::GradientDirection GradientDirection() const { return m_direction; }
    QColor FromColor() const { return m_from; }
    QColor ToColor() const { return m_to; }
    void setShowGradient(bool on);
    bool ShowGradient() const { return m_showGradient; }

    void setImage(const QImage &image, int style);
    QImage Image() const { return m_image; }
    int ImagePlacing() const { return m_imageStyle; }
    void setShowImage(bool on);
    bool ShowImage() const { return m_showImage; }

    // What the sample paints at its size.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_from = Qt::blue;
    QColor m_to = Qt::black;
    ::GradientDirection m_direction = ::GradientDirection::HorizontalEnd;
    bool m_showGradient = false;
    QImage m_image;
    int m_imageStyle = Center;
    bool m_showImage = false;
};

} // namespace maker
