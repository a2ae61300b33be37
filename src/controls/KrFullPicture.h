// TKrFullPicture: a panel that tiles a picture over its whole area, or shows
// its colour when it has none. Title bars, borders and page backgrounds.
#pragma once

#include "ClickTracker.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class TKrFullPicture : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QPixmap KrLoadPicture READ KrLoadPicture WRITE setKrLoadPicture)

public:
    explicit TKrFullPicture(QWidget *parent = nullptr);

    QColor Color() const { return m_color; }
    void setColor(const QColor &color);
    // Stored only: the panel never draws its caption.
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QPixmap KrLoadPicture() const { return m_picture; }
    void setKrLoadPicture(const QPixmap &picture);

    // Fills the whole area with Color at once, before the next full paint.
    virtual void FillWithColor();

    // The panel's painting without its children, at its current size.
    QImage RenderTiles() const;

Q_SIGNALS:
    void OnClick();
    void OnMouseDown(Qt::MouseButton button, QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintTiles(QPainter &p) const;

    QPixmap m_picture;
    QString m_caption;
    QColor m_color;
    ClickTracker m_click;
    bool m_colorOnly = false;
};
