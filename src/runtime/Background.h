// TRzBackground: the show's background layer. It paints a two-colour
// gradient in one of ten directions, or a wallpaper picture centred,
// stretched or tiled, over the whole of its parent.
// The gradient itself (directions, colours) is BackgroundGradient.h of the
// controls, shared with the maker's sample.
#pragma once

#include "BackgroundGradient.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace vespra {

enum class ImageStyle { Center, Stretch, Tile };

class TRzBackground : public QWidget {
    Q_OBJECT
public:
    explicit TRzBackground(QWidget *parent = nullptr);

    void setGradient(const QColor &from, const QColor &to, GradientDirection direction);
    void setShowGradient(bool on);
    void setImage(const QImage &image, ImageStyle style);
    void setShowImage(bool on);

    bool ShowGradient() const { return m_showGradient; }
    bool ShowImage() const { return m_showImage; }
    GradientDirection Direction() const { return m_direction; }
    ImageStyle Style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void invalidate();

    QColor m_from = Qt::blue;
    QColor m_to = Qt::black;
    GradientDirection m_direction = GradientDirection::HorizontalEnd;
    bool m_showGradient = true;
    bool m_showImage = false;
    QImage m_image;
    ImageStyle m_style = ImageStyle::Center;
    QImage m_cache;
};

} // namespace vespra
