#include "ControlUnit.h"

#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>

namespace maker {

TFrmControl::TFrmControl(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmControl"));
    resize(DesignWidth, DesignHeight);
}

QRect TFrmControl::contentRect() const
{
    return QRect(BorderWidth, TitleHeight, width() - 2 * BorderWidth, height() - TitleHeight - BorderWidth);
}

void TFrmControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Frame: the same deep blue as the settings window's own frame.
    const QColor frame(0x1e, 0x46, 0x96);
    p.fillRect(rect(), frame);
    QLinearGradient title(0, 0, 0, TitleHeight);
    title.setColorAt(0.0, QColor(0x5a, 0x8c, 0xd8));
    title.setColorAt(1.0, frame);
    p.fillRect(QRect(0, 0, width(), TitleHeight), title);

    p.drawImage(QRect(6, 7, 16, 16), artwork::appIcon(16));
    QFont font = p.font();
    font.setPointSize(9);
    font.setBold(true);
    p.setFont(font);
    // The title twice, black under white, for a shadowed look.
    const QRect text(29, 7, width() - 60, 18);
    p.setPen(Qt::black);
    p.drawText(text.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, DefaultTitle);
    p.setPen(Qt::white);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, DefaultTitle);

    // Close glyph (it has no action in the designer).
    const QRect close(width() - BorderWidth - 20, 7, 16, 16);
    p.fillRect(close, QColor(0x3c, 0x6e, 0xc8));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    const QRectF cross = QRectF(close).adjusted(4, 4, -4.5, -4.5);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
    p.setRenderHint(QPainter::Antialiasing, false);

    // Content area in the window-border grey a new settings window starts with.
    p.fillRect(contentRect(), QColor(0xd4, 0xd0, 0xc8));
}

} // namespace maker
