// TFrmPreviewFlash: a Flash movie full screen, looping. Escape closes it from
// anywhere in the program; the right mouse button offers a small close button
// at the mouse, the left button takes that button away again.
#pragma once

#include "MyFlash.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class TkrImgBtn;

namespace maker {

class TEscapeHotKey;

class TFrmPreviewFlash : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPreviewFlash(const QString &path, QWidget *parent = nullptr);
    ~TFrmPreviewFlash() override;

    // Opens maximised and returns when the window has been closed.
    int ShowModal();

    QString Path() const { return m_path; }
    // The Flash control; null once Close1 has freed it.
    TMyFlash *Flash() const { return m_flash; }

    // Right button on the movie at a screen position: Close1 appears there
    // (18 pixels up and left of the mouse), on the movie.
    void FlashRightButtonDown(const QPoint &globalPos);
    // Left button on the movie: Close1 goes away.
    void FlashLeftButtonDown();
    // Unloads and frees the movie and closes the window.
    void Close1Click();

    QWidget *PnlFlash = nullptr;
    TkrImgBtn *Close1 = nullptr;
    TEscapeHotKey *HotKey = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Keeps the whole movie in view whenever the panel changes size.
    void PnlFlashResize();

    QString m_path;
    QPointer<TMyFlash> m_flash;
    bool m_started = false;
};

} // namespace maker
