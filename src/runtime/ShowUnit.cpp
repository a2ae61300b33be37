/*
 * Splash window of the show: it holds a picture and a centred caption, blocks the caller in its
 * own event loop while shown, and ends after two ticks of a one-second timer with a 200 ms shrink,
 * or at once through Abort. LoadPicture sizes the window, so it comes before SetText and
 * ShowModal, which both work from the current size.
 */
#include "ShowUnit.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPropertyAnimation>
#include <QScreen>

namespace vespra {

TFrmShow::TFrmShow(QWidget *parent) : QWidget(parent)
{
    // Without a parent it is its own frameless, topmost tool window; with one it stays a child
    // drawn inside it.
    if (!parent)
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    Image1 = new QLabel(this);
    Image1->move(0, 0);
    LblCaption = new TRzLabel(this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    LblCaption->setFont(font);
    LblCaption->setTextColor(Qt::red);
    LblCaption->setTextStyle(TRzLabel::tsRaised);
    LblCaption->setHighlightColor(Qt::white);
    LblCaption->setShadowColor(Qt::black);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TFrmShow::tick);
}

bool TFrmShow::LoadPicture(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    Image1->setPixmap(QPixmap::fromImage(image));
    Image1->resize(image.size());
    // The form takes the picture's size, which SetText and ShowModal then centre against.
    resize(image.size());
    return true;
}

void TFrmShow::SetText(const QString &text)
{
    LblCaption->setCaption(text);
    const QSize textSize = LblCaption->TextSize();
    // Uses the current width and height, so text set before LoadPicture is placed against the old
    // size.
    LblCaption->MoveTextTo(QPoint((width() - textSize.width()) / 2, height() - 30));
    LblCaption->raise();
}

void TFrmShow::ShowModal()
{
    QRect area;
    if (parentWidget())
        area = parentWidget()->rect();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    // Centred as (area - size) / 2; QRect::center() rounds an even area
    // down and would put the splash one pixel up and left.
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    show();
    raise();
    // Ticks are reset so that a second ShowModal again waits two full seconds.
    m_ticks = 0;
    Timer1.start();
    // Blocks here until finish quits the loop.
    m_loop.exec();
}

void TFrmShow::Abort()
{
    finish(false);
}

void TFrmShow::tick()
{
    // The second tick, about two seconds after showing, ends the splash with the shrink.
    if (++m_ticks >= 2)
        finish(true);
}

void TFrmShow::finish(bool animate)
{
    Timer1.stop();
    // A hidden splash is not animated; it just quits the loop so that ShowModal returns.
    if (!animate || !isVisible()) {
        hide();
        m_loop.quit();
        return;
    }
    // Shrinks toward its centre over 200 ms, then goes.
    auto *shrink = new QPropertyAnimation(this, "geometry", this);
    shrink->setDuration(200);
    shrink->setStartValue(geometry());
    shrink->setEndValue(QRect(geometry().center(), QSize(1, 1)));
    connect(shrink, &QPropertyAnimation::finished, this, [this] {
        hide();
        m_loop.quit();
    });
    // The animation deletes itself when it stops; its finished handler hides the splash and
    // releases ShowModal.
    shrink->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vespra
