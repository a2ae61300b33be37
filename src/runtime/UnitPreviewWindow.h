// TFrmPreviewWindow: the small preview a host shows in its screen-saver
// settings. It plays the saver's media one after the other in list order
// (movies, pictures with their transitions, videos), or brings in one picture
// with a random transition, as the project's "Preview" section says.
#pragma once

#include "FlashHost.h"
#include "PicShow.h"
#include "ShowOptions.h"
#include "ShowRules.h"
#include "VideoView.h"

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
    TVideoView *Video = nullptr;
    QTimer Timer1;     // 100 ms: next movie
    QTimer TimerCheck; // 300 ms: has the movie reached its last frame?
    QTimer TimerPicture; // "I_EdtTime" seconds after a picture is in: next item
    QTimer TimerSkip;    // after an item that cannot be played: next item

    bool MovieMode() const { return m_movieMode; }
    int CurrentIndex() const { return m_currentIndex; }
    QString CurrentKind() const { return m_currentKind; }
    const QStringList &MediaList() const { return m_media; }
    QString PictureFile() const { return m_pictureFile; }

    void Reset();
    void PlayItem(int index);
    void EndCheck(); // TimerCheck
    void NextMovie(); // Timer1
    // The current item cannot be played: the next one after a short time;
    // when none of the list plays, the panel stays alone.
    void ItemFailed();

    // The panel's colour (a mid blue).
    static QColor PanelColor() { return QColor(59, 110, 165); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void create(const QString &projectPath);
    void startShowing();
    void pictureIn();

    QStringList m_media;
    project::ShowOptions m_options; // defaults when the project has no options
    SkipRecord m_skips;
    int m_currentIndex = 0;
    QString m_currentKind;
    QString m_pictureFile;
    bool m_movieMode = true;
    bool m_shownOnce = false;
    std::mt19937 m_rng;
};

} // namespace vespra
