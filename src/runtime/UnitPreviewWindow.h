// TFrmPreviewWindow: the small preview a host shows in its screen-saver
// settings. It plays the saver's movies one after the other, or brings in one
// picture with a random transition, as the project's "Preview" section says.
#pragma once

#include "FlashHost.h"
#include "PicShow.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <random>

namespace vespra {

class TFrmPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Reads WorkDir + "config.dat".
    explicit TFrmPreviewWindow(QWidget *parent = nullptr);
    // The same for a given project file (tests).
    explicit TFrmPreviewWindow(const QString &projectPath, QWidget *parent = nullptr);

    QWidget *PnlTV = nullptr;
    TPicShow *Image_Show = nullptr;
    TMyFlash *Flash = nullptr; // null when no media path names a movie
    QTimer Timer1;     // 100 ms: next movie
    QTimer TimerCheck; // 300 ms: has the movie reached its last frame?

    bool MovieMode() const { return m_movieMode; }
    int CurrentIndex() const { return m_currentIndex; }
    QString CurrentKind() const { return m_currentKind; }
    const QStringList &MediaList() const { return m_media; }
    QString PictureFile() const { return m_pictureFile; }

    void Reset();
    void PlayItem(int index);
    void EndCheck(); // TimerCheck
    void NextMovie(); // Timer1

    // The panel's colour (a mid blue).
    static QColor PanelColor() { return QColor(59, 110, 165); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void create(const QString &projectPath);
    void startShowing();

    QStringList m_media;
    int m_currentIndex = 0;
    QString m_currentKind;
    QString m_pictureFile;
    bool m_movieMode = true;
    bool m_shownOnce = false;
    std::mt19937 m_rng;
};

} // namespace vespra
