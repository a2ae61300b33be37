/*
 * Builds a project page that chooses what a built saver shows in its small preview, and plays that
 * choice on a television picture while the page is open. There are two modes. In movie mode,
 * StartPreviewCycle reads the saved project's media list and shows the first entry.
 * TimerCheckTimer then polls whether the current entry has finished: a picture's transition has
 * ended, a Flash movie rests on its last frame, or a movie is at its end. Once an entry has
 * finished, Timer1Timer steps to the next entry and wraps around. In picture mode, one chosen file
 * is shown with a random transition. WriteToProject and LoadFromProject keep the chosen mode and
 * the picture path in the Preview section.
 */
#include "UnitPreviewWindow.h"

#include "PicShowList.h"

#include "Artwork.h"
#include "FileDialogs.h"
#include "MainUnit.h"
#include "MakerFlash.h"
#include "MediaPlayer.h"
#include "PageHeading.h"
#include "PicShow.h"
#include "ProjectDocument.h"
#include "Share.h"
#include "UnitOption.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace maker {

namespace {
// WriteToProject writes its keys to this section, and LoadFromProject reads them from it.
const QString Sec = project::section::Preview;
// CurrentKind is compared against these strings, as returned by Share::GetMediaKind: Image goes to
// the picture show, Flash to the Flash control, and any other kind is handled as a movie.
const QString KindImage = QStringLiteral("Image");
const QString KindFlash = QStringLiteral("Flash");
const QString KindMovie = QStringLiteral("Movie");
} // namespace

TFrmPreviewWindow::TFrmPreviewWindow(QWidget *parent)
    : TProjectPage(parent)
    , m_random(QRandomGenerator::securelySeeded())
{
    setObjectName(QStringLiteral("FrmPreviewWindow"));
    fillBackground(this, artwork::palette::Page);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->addWidget(new TPageHeading(artwork::pageHeading(4), QStringLiteral("Preview Window Options"), this));
    QVBoxLayout *body = addPageBody(root);

    auto *group = new QGroupBox(QStringLiteral("Set Preview window options  "), this);
    auto *grid = new QGridLayout(group);
    RzRadioButton1 = new QRadioButton(QStringLiteral("Use Screen Saver movie in Preview Window  "), group);
    RzRadioButton2 = new QRadioButton(QStringLiteral("Show picture in Preview Window"), group);
    LblPicPath = new QLabel(QStringLiteral("Picture file path ( Recommended size 156 X 112 )"), group);
    EdtPicFile = new QLineEdit(group);
    EdtPicFile->setObjectName(QStringLiteral("EdtPicFile"));
    EdtPicFile->setAutoFillBackground(true);
    BtnDefault = new QPushButton(QStringLiteral("&Brower..."), group);
    grid->addWidget(RzRadioButton1, 0, 0, 1, 2);
    grid->addWidget(RzRadioButton2, 1, 0, 1, 2);
    grid->addWidget(LblPicPath, 2, 0, 1, 2);
    grid->addWidget(EdtPicFile, 3, 0);
    grid->addWidget(BtnDefault, 3, 1);

    ImageTv = new QLabel(group);
    ImageTv->setObjectName(QStringLiteral("ImageTv"));
    // Uses the main window's television picture when one exists, otherwise the built-in artwork.
    ImageTv->setPixmap(FrmMain() ? FrmMain()->TelevisionPicture() : artwork::television());
    ImageTv->setFixedSize(188, 161);
    grid->addWidget(ImageTv, 4, 0, 1, 2, Qt::AlignHCenter);
    grid->setRowStretch(5, 1);
    body->addWidget(group, 1);

    PnlTV = makeTelevisionScreen(ImageTv);

    // The picture show covers the whole screen panel and stays hidden until a picture is shown on
    // it.
    Image_Show = new TPicShow(PnlTV);
    Image_Show->setObjectName(QStringLiteral("Image_Show"));
    Image_Show->setGeometry(PnlTV->rect());
    Image_Show->setColor(Qt::black);
    Image_Show->setStretch(true);
    Image_Show->setCenter(true);
    Image_Show->setDelay(50);
    Image_Show->setStep(5);
    Image_Show->setCursor(Qt::PointingHandCursor);
    Image_Show->hide();

    TimerCheck = new QTimer(this);
    // Although it repeats, TimerCheckTimer stops it on entry and restarts it only at its end, so
    // any early return there ends the polling loop.
    TimerCheck->setSingleShot(false);
    Timer1 = new QTimer(this);
    // Timer1Timer stops it on entry, so each start leads to exactly one step to the next entry.
    Timer1->setInterval(100);

    Flash = CreatePageFlash(PnlTV);
    // A movie must rest on its last frame for the check to see it finish;
    // a looping movie would pass its last frame between two checks.
    Flash->setLoop(false);
    MediaPlayer1 = new TMediaPlayer(this);
    MediaPlayer1->setDisplay(PnlTV, PnlTV->rect());

    connect(TimerCheck, &QTimer::timeout, this, &TFrmPreviewWindow::TimerCheckTimer);
    connect(Timer1, &QTimer::timeout, this, &TFrmPreviewWindow::Timer1Timer);
    // toggled fires for the button that turns off and for the one that turns on; acting only on
    // "on" runs RadioClick once per change.
    connect(RzRadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioClick();
    });
    connect(RzRadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioClick();
    });
    connect(BtnDefault, &QPushButton::clicked, this, &TFrmPreviewWindow::BtnDefaultClick);

    // Checking the movie button fires RadioClick while RestartPending is still false, so the edit
    // is greyed out but no cycle starts yet.
    RzRadioButton1->setChecked(true);
    StopPreviewMedia();
}

TFrmPreviewWindow::~TFrmPreviewWindow()
{
    // Ends the polling and releases the media file before the page's children are destroyed.
    TimerCheck->stop();
    Timer1->stop();
    MediaPlayer1->Close();
}

QString TFrmPreviewWindow::projectPath() const
{
    // A path set with setProjectPath takes precedence over the main window's project.
    if (!m_projectPath.isEmpty())
        return m_projectPath;
    return FrmMain() ? FrmMain()->ProjectPath() : QString();
}

TFrmOption *TFrmPreviewWindow::optionsPage() const
{
    // m_options is a QPointer, so a destroyed options page reads as null here and the main
    // window's page is used instead.
    if (m_options)
        return m_options;
    return FrmMain() ? FrmMain()->FrmOption.data() : nullptr;
}

bool TFrmPreviewWindow::MovieOption() const { return RzRadioButton1->isChecked(); }

// --- Options -----------------------------------------------------------------------------

void TFrmPreviewWindow::RadioClick()
{
    const bool movie = MovieOption();
    LblPicPath->setEnabled(!movie);
    EdtPicFile->setEnabled(!movie);
    BtnDefault->setEnabled(!movie);
    QPalette pal = EdtPicFile->palette();
    if (movie) {
        // The path stays in the edit but cannot be read: text and ground alike.
        const QColor face = palette().color(QPalette::Button);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Base, face);
            pal.setColor(group, QPalette::Text, face);
        }
        EdtPicFile->setPalette(pal);
        // RestartPending holds the previous call's !movie, so the cycle restarts only when the
        // user comes back from the picture option, not on the first movie selection.
        if (RestartPending)
            StartPreviewCycle();
    } else {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Base, Qt::white);
            pal.setColor(group, QPalette::Text, Qt::black);
        }
        EdtPicFile->setPalette(pal);
        ShowPreviewPicture();
    }
    // This value is read by the next RadioClick.
    RestartPending = !movie;
}

void TFrmPreviewWindow::BtnDefaultClick()
{
    // Stopping the check timer ends a running cycle; if the dialog is cancelled, the timer stays
    // stopped.
    TimerCheck->stop();
    const QString file = openFileDialog(this, QString(), PictureFilter);
    if (file.isEmpty())
        return;
    EdtPicFile->setText(file);
    ShowPreviewPicture();
}

// --- Cycle -------------------------------------------------------------------------------

void TFrmPreviewWindow::StartPreviewCycle()
{
    // Reads the project as saved at projectPath, not the page's unsaved state.
    const project::ProjectDocument doc(projectPath());
    CycleCount = project::listCount(doc, project::section::Media);
    if (!MovieOption()) {
        ShowPreviewPicture();
        return;
    }
    // With an empty media list nothing is shown and TimerCheck never starts, so no cycle runs.
    if (CycleCount > 0) {
        CycleIndex = 0;
        // Entries are keyed Item0, Item1, and so on; the cycle starts at the first.
        ShowPreviewItem(doc.value(project::section::Media, QStringLiteral("Item0")));
        TimerCheck->start();
    }
}

int TFrmPreviewWindow::ChooseEffectStyle()
{
    // Drawing among the checked positions gives each the chance that drawing
    // 0..149 until a checked one comes up would, and ends even when none is.
    QList<int> candidates;
    // Example: if the checked positions are 3, 7 and 200, then 200 is dropped as not below
    // StyleLimit, and any position that maps to CustomStyle is dropped too; each remaining
    // position then has an equal chance.
    if (TFrmOption *options = optionsPage()) {
        for (int position : options->CheckedEffects())
            if (position < StyleLimit && picshow::styleAtPosition(position) != picshow::CustomStyle)
                candidates << position;
    }
    if (candidates.isEmpty())
        return -1;
    // The same map from a list position to its style as the saver's show.
    return picshow::styleAtPosition(candidates[int(m_random.bounded(quint32(candidates.size())))]);
}

void TFrmPreviewWindow::runTransition(int style)
{
    // A transition that is still running is not interrupted or replaced.
    if (Image_Show->Busy())
        return;
    if (style >= 0) {
        Image_Show->setStyle(style);
        if (Image_Show->Execute())
            return;
    }
    // No effect to use, or one that draws nothing (the custom style): the
    // picture is shown at once.
    Image_Show->setStyle(1);
    if (Image_Show->Execute())
        Image_Show->Stop();
}

void TFrmPreviewWindow::ShowPreviewItem(const QString &path)
{
    // TimerCheckTimer reads this kind to pick its test for "finished".
    CurrentKind = Share::GetMediaKind(path);
    StopPreviewMedia();
    if (CurrentKind == KindImage) {
        QImageReader reader(path);
        const QImage picture = reader.read();
        // An unreadable picture leaves Image_Show hidden; TimerCheckTimer still treats the entry
        // as an Image and judges it finished by Image_Show not being busy.
        if (picture.isNull())
            return;
        // The picture is stretched to exactly the show's size, without keeping its aspect ratio.
        QImage fitted(Image_Show->size(), QImage::Format_RGB32);
        {
            QPainter p(&fitted);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(fitted.rect(), picture);
        }
        Image_Show->show();
        Image_Show->setPicture(fitted);
        runTransition(ChooseEffectStyle());
    } else {
        // The last argument tells PlayOnTelevision to use the Flash control rather than the media
        // player.
        PlayOnTelevision(this, PnlTV, Flash, MediaPlayer1, path, CurrentKind == KindFlash);
    }
}

void TFrmPreviewWindow::ShowPreviewPicture()
{
    StopPreviewMedia();
    const QString file = EdtPicFile->text().trimmed();
    // A blank path, a missing path or a folder shows nothing.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    Image_Show->show();
    if (!Image_Show->LoadPicture(file))
        return;
    // Unlike the cycle, picture mode draws any style number from 0 to 149 directly, ignoring the
    // checked effects and the position-to-style map.
    runTransition(int(m_random.bounded(quint32(StyleLimit))));
}

void TFrmPreviewWindow::StopPreviewMedia()
{
    Image_Show->hide();
    // Loading UnloadMoviePath is how the Flash control is emptied; the media player is only
    // paused, not closed.
    Flash->setMovie(UnloadMoviePath);
    Flash->hide();
    if (MediaPlayer1->HasFile() && MediaPlayer1->IsPlaying())
        MediaPlayer1->Pause();
}

void TFrmPreviewWindow::TimerCheckTimer()
{
    TimerCheck->stop();
    // A stop request fully releases Flash and the player and leaves TimerCheck stopped, which ends
    // the cycle.
    if (StopRequested) {
        Flash->setMovie(UnloadMoviePath);
        if (MediaPlayer1->HasFile())
            MediaPlayer1->Close();
        return;
    }
    // If the picture option was chosen meanwhile, polling ends here without a restart.
    if (!MovieOption())
        return;
    bool finished = false;
    if (CurrentKind == KindImage) {
        finished = !Image_Show->Busy();
    } else if (CurrentKind == KindFlash) {
        if (Flash->Movie() == UnloadMoviePath)
            finished = Timer1->isActive(); // unloaded: leave Timer1 as it is
        else
            finished = Flash->TotalFrames() == Flash->CurrentFrame();
    } else {
        finished = MediaPlayer1->AtEnd();
    }
    // A check that finds the entry still playing cancels a pending step, so Timer1 fires only
    // while the entry stays finished.
    if (finished)
        Timer1->start();
    else
        Timer1->stop();
    TimerCheck->start();
    QCoreApplication::processEvents();
}

void TFrmPreviewWindow::Timer1Timer()
{
    Timer1->stop();
    // Nothing to step to when the cycle began with an empty list.
    if (CycleCount <= 0)
        return;
    // With three entries the index runs 0, 1, 2, 0, and so on.
    ++CycleIndex;
    if (CycleIndex >= CycleCount)
        CycleIndex = 0;
    // The project is read again at each step, but CycleCount is not, so entries added after the
    // start are only reached after a restart.
    const project::ProjectDocument doc(projectPath());
    ShowPreviewItem(doc.value(project::section::Media, QStringLiteral("Item") + QString::number(CycleIndex)));
}

// --- Project ---------------------------------------------------------------------------------

void TFrmPreviewWindow::WriteToProject(project::ProjectDocument &doc)
{
    // 1 stands for the movie option and 2 for the picture option.
    doc.setInt(Sec, QStringLiteral("RadioCheck"), MovieOption() ? 1 : 2);
    doc.setValue(Sec, QStringLiteral("EdtPicFile"), EdtPicFile->text().trimmed());
}

void TFrmPreviewWindow::LoadFromProject(const QString &path)
{
    const project::ProjectDocument doc(path);
    // A missing key reads as 1 (movie); any other stored value selects the picture option.
    if (doc.intValue(Sec, QStringLiteral("RadioCheck"), 1) == 1)
        RzRadioButton1->setChecked(true);
    else
        RzRadioButton2->setChecked(true);
    EdtPicFile->setText(doc.value(Sec, QStringLiteral("EdtPicFile")));
}

} // namespace maker
