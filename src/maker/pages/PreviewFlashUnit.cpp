/*
 * Plays a Flash movie in a frameless, maximised dialog. The constructor builds a black panel
 * holding the Flash control and a hidden close button. The movie loads and starts only on the
 * first show, and an event filter refits the control to the panel on every resize. A right click
 * puts the close button on the movie at the mouse and a left click hides it. The button or the
 * Escape hot key unloads and frees the movie, then closes the dialog.
 */
#include "PreviewFlashUnit.h"

#include "EscapeHotKey.h"
#include "MakerFlash.h"
#include "PageArt.h"
#include "krImgBtn.h"

#include <QEvent>
#include <QVBoxLayout>

namespace maker {

TFrmPreviewFlash::TFrmPreviewFlash(const QString &path, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_path(path)
{
    setObjectName(QStringLiteral("FrmPreviewFlash"));
    HotKey = new TEscapeHotKey(QStringLiteral("MyHotKey"), this);
    connect(HotKey, &TEscapeHotKey::HotKey, this, &TFrmPreviewFlash::Close1Click);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PnlFlash = new QWidget(this);
    PnlFlash->setObjectName(QStringLiteral("PnlFlash"));
    PnlFlash->setAutoFillBackground(true);
    QPalette pal = PnlFlash->palette();
    pal.setColor(QPalette::Window, Qt::black);
    PnlFlash->setPalette(pal);
    layout->addWidget(PnlFlash);
    // Sends the panel's resize events through eventFilter, which refits the movie.
    PnlFlash->installEventFilter(this);

    m_flash = NewMakerFlash(PnlFlash);
    m_flash->setBackgroundColor(0);
    m_flash->setQuality(TShockwaveFlash::QualityHigh);
    connect(m_flash, &TMyFlash::RightButtonDown, this, &TFrmPreviewFlash::FlashRightButtonDown);
    connect(m_flash, &TMyFlash::LeftButtonDown, this, &TFrmPreviewFlash::FlashLeftButtonDown);

    Close1 = new TkrImgBtn(this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->resize(16, 16);
    Close1->setPicIdle(pageart::closeGlyph(false));
    Close1->setPicDown(pageart::closeGlyph(true));
    // Hidden until a right click on the movie places it.
    Close1->hide();
    connect(Close1, &TkrImgBtn::OnClick, this, &TFrmPreviewFlash::Close1Click);
}

TFrmPreviewFlash::~TFrmPreviewFlash() = default;

int TFrmPreviewFlash::ShowModal()
{
    setWindowState(Qt::WindowMaximized);
    return exec();
}

void TFrmPreviewFlash::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starts only once, so showing the dialog again does not reload the movie; once Close1Click
    // has freed the control, m_flash is null and nothing plays.
    if (m_started || !m_flash)
        return;
    m_started = true;
    m_flash->setMovie(m_path);
    m_flash->Play();
    m_flash->Zoom(100);
    m_flash->setLoop(true);
}

void TFrmPreviewFlash::PnlFlashResize()
{
    if (!m_flash)
        return;
    // The control is hidden while it is moved and resized, then shown and zoomed to 100 so the
    // whole movie fits the new size and keeps the keyboard focus.
    m_flash->hide();
    m_flash->move(0, 0);
    m_flash->resize(PnlFlash->size());
    m_flash->show();
    m_flash->Zoom(100);
    m_flash->setFocus();
}

bool TFrmPreviewFlash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PnlFlash && event->type() == QEvent::Resize)
        PnlFlashResize();
    return QDialog::eventFilter(watched, event);
}

void TFrmPreviewFlash::FlashRightButtonDown(const QPoint &globalPos)
{
    if (!m_flash)
        return;
    // Reparented onto the Flash control so it shows above the movie. The screen position is mapped
    // into the control's coordinates, so a click at (500, 400) puts the button's corner at (482,
    // 382) on screen.
    Close1->setParent(m_flash);
    Close1->move(m_flash->mapFromGlobal(globalPos - QPoint(18, 18)));
    Close1->show();
    Close1->raise();
}

void TFrmPreviewFlash::FlashLeftButtonDown() { Close1->hide(); }

void TFrmPreviewFlash::Close1Click()
{
    // Close1 may sit on the movie; it must not go with it.
    Close1->hide();
    Close1->setParent(this);
    if (m_flash) {
        m_flash->UnloadMovie();
        m_flash->hide();
        // Deletion is left to the event loop; with m_flash null from here on, the show, resize and
        // right-click handlers skip the movie.
        m_flash->deleteLater();
        m_flash = nullptr;
    }
    close();
}

} // namespace maker
