/*
 * Shows the about picture with the version in its lower right corner as a fixed-size, frameless
 * modal box centred on a screen, and closes it either on a left click or after a short animation.
 * Every box counts ticks of its one-second timer into one file-wide counter that is never reset.
 * Only the timeout on which that counter equals ClosingTick starts the shrink. A box opened after
 * that tick therefore stays until it is clicked. The shrink animates the geometry down to a 1×1
 * rectangle at the box's centre and calls accept when the animation finishes.
 */
#include "ShowUnit.h"

#include "Artwork.h"
#include "BuildSettings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace maker {

namespace {
// Shared by every TFrmShow and never reset, so the closing tick can happen at most once per run.
int g_ticks = 0;
} // namespace

TFrmShow::TFrmShow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmShow"));
    setModal(true);
    setFixedSize(ClientWidth, ClientHeight);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ImgShow"));
    picture->setPixmap(artwork::aboutPicture());
    picture->setGeometry(0, 0, ClientWidth, ClientHeight);
    // Clicks on the picture reach the box itself.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);

    LblVersion = new QLabel(build::ProductVersion, this);
    LblVersion->setObjectName(QStringLiteral("LblVersion"));
    LblVersion->setStyleSheet(QStringLiteral("color: #ffb43a; font-weight: bold; background: transparent;"));
    LblVersion->adjustSize();
    // adjustSize runs first so width() and height() are the text's size; the label then sits 14 px
    // from the right edge and 10 px from the bottom.
    LblVersion->move(ClientWidth - LblVersion->width() - 14, ClientHeight - LblVersion->height() - 10);
    LblVersion->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Uses the parent's screen, else the primary screen; with no screen at all the box keeps its
    // default position.
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    }

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmShow::Timer1Timer);
    Timer1->start();
}

int TFrmShow::TickCount() { return g_ticks; }

void TFrmShow::Timer1Timer()
{
    // The test comes before the increment: the timeouts see 0, 1 and 2, so with ClosingTick 2 the
    // third timeout starts the shrink.
    const bool closing = g_ticks == ClosingTick;
    ++g_ticks;
    if (closing)
        shrinkAndClose();
}

void TFrmShow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Stopped before accept so that no later tick starts the shrink on a box that is already
        // closed.
        Timer1->stop();
        accept();
    }
}

void TFrmShow::shrinkAndClose()
{
    // A second call would stack another animation on the first; m_closing makes it a no-op.
    if (m_closing)
        return;
    m_closing = true;
    Timer1->stop();
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(200);
    animation->setStartValue(geometry());
    // QRect(point, size) takes the point as the top-left, so the box shrinks to a 1×1 rectangle at
    // its old centre.
    animation->setEndValue(QRect(geometry().center(), QSize(1, 1)));
    // The dialog is accepted only once the animation has finished, so the shrink stays visible.
    connect(animation, &QPropertyAnimation::finished, this, &QDialog::accept);
    // A fixed size would hold the window at full size while it shrinks.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace maker
