// TFrmPreviewWindow: the "Preview Window" page. It decides what a built saver
// shows in the small preview of the desktop's screen-saver settings: the
// project's own media one after the other, or one picture. It writes the
// "Preview" section and plays the same thing in a small television while the
// author looks at the page.
#pragma once

#include "ProjectPage.h"

#include <QPointer>
#include <QRandomGenerator>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class TPicShow;

namespace maker {

class TFrmOption;
class TMediaPlayer;
class TMyFlash;

class TFrmPreviewWindow : public TProjectPage
{
    Q_OBJECT
public:
    static inline const QString PictureFilter =
        QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp)|*.gif;*.jpg;*.jpeg;*.bmp");
    // Transition styles the cycle draws from: 0 to StyleLimit - 1.
    static constexpr int StyleLimit = 150;

    explicit TFrmPreviewWindow(QWidget *parent = nullptr);
    ~TFrmPreviewWindow() override;

    void WriteToProject(project::ProjectDocument &doc) override;
    void LoadFromProject(const QString &path) override;

    // Stops the preview cycle at its next check (set when another page is entered).
    bool StopRequested = false;
    // When set, choosing the movie option (re)starts the cycle.
    bool RestartPending = false;
    // Number of media entries read from the project when the cycle started,
    // the entry shown, and its media kind ("Image", "Flash", "Movie").
    int CycleCount = 0;
    int CycleIndex = 0;
    QString CurrentKind;

    // Paces the checks (interval set by the main window) and the step to the
    // next entry (100 ms).
    QTimer *TimerCheck = nullptr;
    QTimer *Timer1 = nullptr;

    // Reads the play list from the saved project and shows its first entry,
    // or shows the chosen picture.
    virtual void StartPreviewCycle();
    void ShowPreviewItem(const QString &path);
    void ShowPreviewPicture();
    void StopPreviewMedia();
    void TimerCheckTimer();
    void Timer1Timer();
    void RadioClick();
    void BtnDefaultClick();
    // The movie option is chosen.
    bool MovieOption() const;

    // Where the project and the effect list come from: the main window's
    // project and options page unless set here.
    void setProjectPath(const QString &path) { m_projectPath = path; }
    QString projectPath() const;
    void setOptionsPage(TFrmOption *page) { m_options = page; }
    // The transition style for the next picture: the style
    // (picshow::styleAtPosition) of one of the checked effect positions below
    // StyleLimit, at random; -1 when none is checked.
    int ChooseEffectStyle();
    // Seeds the generator (tests make the draw repeatable).
    void seedRandom(quint32 seed) { m_random.seed(seed); }

    QRadioButton *RzRadioButton1 = nullptr;
    QRadioButton *RzRadioButton2 = nullptr;
    QLabel *LblPicPath = nullptr;
    QLineEdit *EdtPicFile = nullptr;
    QPushButton *BtnDefault = nullptr;
    QLabel *ImageTv = nullptr;
    QWidget *PnlTV = nullptr;
    TPicShow *Image_Show = nullptr;
    TMyFlash *Flash = nullptr;
    TMediaPlayer *MediaPlayer1 = nullptr;

private:
    TFrmOption *optionsPage() const;
    // Starts the transition to the picture Image_Show holds; shows it at
    // once when style is -1 or the style draws nothing.
    void runTransition(int style);

    QString m_projectPath;
    QPointer<TFrmOption> m_options;
    QRandomGenerator m_random;
};

} // namespace maker
