/*
 * Builds a frameless dialog whose frame is made entirely of child widgets: a title picture with
 * icon and caption, a button area, three border strips and a client area, all in a three-row grid.
 * The helpers below paint all the artwork at run time. The four frame buttons are TkrImgBtn
 * instances whose OnClick drives close, MinimizeApplication, MaximizeForm and RestoreForm.
 * Maximise and restore share one spot and swap visibility, and the title, caption and button area
 * become drag handles.
 */
#include "kr_Unit.h"

#include "FormDrag.h"
#include "KrFullPicture.h"
#include "krImgBtn.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace {

// The frame's artwork, drawn here so the form works without asset files:
// a blue title gradient, grey border tiles and three states per button.
QPixmap titleTile()
{
    // The tile is one pixel wide and TitleHeight (28) high, with the gradient running from top to
    // bottom.
    QPixmap tile(1, Tkr_Form::TitleHeight);
    QPainter p(&tile);
    QLinearGradient g(0, 0, 0, Tkr_Form::TitleHeight);
    g.setColorAt(0.0, QColor(0x5A, 0x8C, 0xD8));
    g.setColorAt(1.0, QColor(0x1E, 0x46, 0x96));
    p.fillRect(tile.rect(), g);
    return tile;
}

QPixmap borderTile()
{
    QPixmap tile(Tkr_Form::BorderWidth, Tkr_Form::BorderWidth);
    tile.fill(QColor(0x1E, 0x46, 0x96));
    return tile;
}

enum class Glyph { Minimize, Maximize, Restore, Close };

QPixmap buttonPicture(Glyph glyph, QSize size, int state /* 0 idle, 1 hover, 2 down */)
{
    QPixmap pm(size);
    // state indexes faces directly, so it must be 0, 1 or 2; Close uses one red face for both
    // hover and down.
    const QColor faces[3] = {QColor(0x3C, 0x6E, 0xC8), QColor(0x64, 0x96, 0xEB), QColor(0x28, 0x50, 0xA0)};
    pm.fill(glyph == Glyph::Close && state > 0 ? QColor(0xD2, 0x3C, 0x32) : faces[state]);
    QPainter p(&pm);
    p.setPen(QPen(Qt::white, 1.5));
    // For a 16 by 16 button, the glyph box starts at (4, 4) and measures 7.5 by 7.5.
    const QRectF r = QRectF(pm.rect()).adjusted(4, 4, -4.5, -4.5);
    switch (glyph) {
    case Glyph::Minimize: p.drawLine(QPointF(r.left(), r.bottom()), r.bottomRight()); break;
    case Glyph::Maximize: p.drawRect(r); break;
    // Draws the box moved down 2 and narrowed 2 on the right, plus a top line that starts 2 pixels
    // in.
    case Glyph::Restore: p.drawRect(r.adjusted(0, 2, -2, 0)); p.drawLine(QPointF(r.left() + 2, r.top()), r.topRight()); break;
    case Glyph::Close:
        p.setRenderHint(QPainter::Antialiasing);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    }
    return pm;
}

TkrImgBtn *makeButton(QWidget *parent, Glyph glyph, QSize size, QPoint at)
{
    // setPicIdle also shows the idle picture at once; PicUp is the hover picture and PicDown the
    // pressed one.
    auto *b = new TkrImgBtn(parent);
    b->setGeometry(QRect(at, size));
    b->setPicIdle(buttonPicture(glyph, size, 0));
    b->setPicUp(buttonPicture(glyph, size, 1));
    b->setPicDown(buttonPicture(glyph, size, 2));
    return b;
}

} // namespace

Tkr_Form::Tkr_Form(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // A black window under 1-pixel margins leaves a one-pixel black line around the frame.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 1); // the one-pixel black border
    grid->setSpacing(0);

    // Top bar: title picture (icon and caption) and the button area.
    m_title = new TKrFullPicture(this);
    m_title->setFixedHeight(TitleHeight);
    m_title->setKrLoadPicture(titleTile());
    m_iconButton = new QToolButton(m_title);
    m_iconButton->setAutoRaise(true);
    m_iconButton->setGeometry(3, 3, 22, 22);
    m_iconButton->setIcon(QApplication::windowIcon());
    m_lblCaption = new QLabel(m_title);
    QFont bold = m_lblCaption->font();
    bold.setBold(true);
    m_lblCaption->setFont(bold);
    QPalette captionPal = m_lblCaption->palette();
    captionPal.setColor(QPalette::WindowText, Qt::white);
    m_lblCaption->setPalette(captionPal);
    // The caption starts at x 32, to the right of the 22-pixel icon button placed at x 3.
    m_lblCaption->move(32, 8);

    m_buttonArea = new TKrFullPicture(this);
    m_buttonArea->setFixedSize(ButtonAreaWidth, TitleHeight);
    m_buttonArea->setKrLoadPicture(titleTile());
    // In the 75-wide area the buttons sit at x 8, 29 and 51; maximise and restore share (29, 8),
    // and MaximizeForm and RestoreForm show one at a time.
    m_btnMin = makeButton(m_buttonArea, Glyph::Minimize, QSize(16, 16), QPoint(8, 8));
    m_btnMax = makeButton(m_buttonArea, Glyph::Maximize, QSize(18, 17), QPoint(29, 8));
    m_btnRestore = makeButton(m_buttonArea, Glyph::Restore, QSize(18, 17), QPoint(29, 8));
    m_btnExit = makeButton(m_buttonArea, Glyph::Close, QSize(16, 16), QPoint(51, 8));

    auto *left = new TKrFullPicture(this);
    left->setFixedWidth(BorderWidth);
    left->setKrLoadPicture(borderTile());
    auto *right = new TKrFullPicture(this);
    right->setFixedWidth(BorderWidth);
    right->setKrLoadPicture(borderTile());
    auto *bottom = new TKrFullPicture(this);
    bottom->setFixedHeight(BorderWidth);
    bottom->setKrLoadPicture(borderTile());
    m_client = new TKrFullPicture(this);

    // Row 0 holds the title across columns 0 and 1 with the button area in column 2, row 1 holds
    // the side borders around the client, and row 2 holds the bottom border.
    grid->addWidget(m_title, 0, 0, 1, 2);
    grid->addWidget(m_buttonArea, 0, 2);
    grid->addWidget(left, 1, 0);
    grid->addWidget(m_client, 1, 1);
    grid->addWidget(right, 1, 2, Qt::AlignRight);
    grid->addWidget(bottom, 2, 0, 1, 3);
    // Stretch on the middle column and row gives all extra size to the client area.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    for (QWidget *handle : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_lblCaption),
                            static_cast<QWidget *>(m_buttonArea)})
        FormDrag::attach(handle);

    connect(m_btnExit, &TkrImgBtn::OnClick, this, &QWidget::close);
    connect(m_btnMin, &TkrImgBtn::OnClick, this, &Tkr_Form::MinimizeApplication);
    connect(m_btnMax, &TkrImgBtn::OnClick, this, &Tkr_Form::MaximizeForm);
    connect(m_btnRestore, &TkrImgBtn::OnClick, this, &Tkr_Form::RestoreForm);

    // Only close shows unless a derived form shows the others.
    m_btnMax->hide();
    m_btnRestore->hide();
    m_btnMin->hide();

    resize(281, 174);
    // Centres the dialog in the primary screen's available area; without a primary screen the
    // dialog is not moved.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tkr_Form::setCaption(const QString &caption)
{
    m_lblCaption->setText(caption);
    // The label is placed by hand rather than by a layout, so it must resize itself to show the
    // whole caption.
    m_lblCaption->adjustSize();
    setWindowTitle(caption);
}

QString Tkr_Form::Caption() const
{
    return m_lblCaption->text();
}

void Tkr_Form::MinimizeApplication()
{
    // The whole application goes to the task bar, not just this dialog.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !(w->windowFlags() & Qt::Popup))
            w->showMinimized();
}

void Tkr_Form::MaximizeForm()
{
    // Keeps the other state flags but drops minimised, then swaps the maximise button for restore.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    m_btnMax->hide();
    m_btnRestore->show();
}

void Tkr_Form::RestoreForm()
{
    // Clears both maximised and minimised, then swaps restore back to maximise.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    m_btnRestore->hide();
    m_btnMax->show();
}
