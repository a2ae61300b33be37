// TFrmShow: the splash of the full-screen show. A borderless topmost window
// centred on the screen (or, inside a host window, centred in the show) with
// the splash picture and a line of text 30 pixels above its bottom edge. It
// closes itself after two ticks of its one-second timer.
#pragma once

#include "RzLabel.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace vespra {

class TFrmShow : public QWidget {
    Q_OBJECT
public:
    // With a parent the splash is a child of it (a show inside a host window
    // must not open windows of its own on top of the host's screen).
    explicit TFrmShow(QWidget *parent = nullptr);

    // Loads the picture into Image1 and makes the client area its size; false
    // when the picture cannot be read.
    bool LoadPicture(const QString &path);
    // Puts the text into LblCaption, 30 pixels above the bottom, centred.
    void SetText(const QString &text);
    // Shows the splash and waits until it has closed.
    void ShowModal();
    // Ends the splash at once (the show is ending).
    void Abort();

    QLabel *Image1 = nullptr;
    TRzLabel *LblCaption = nullptr;
    QTimer Timer1;

private:
    void tick();
    void finish(bool animate);

    int m_ticks = 0;
    QEventLoop m_loop;
};

} // namespace vespra
