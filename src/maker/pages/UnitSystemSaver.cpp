/*
 * Lists the installed screen savers (".scr" files) of the system folder or the Windows folder, and
 * lets the user preview or delete one. Each radio button carries its folder path as its text, and
 * clicking it lists that folder. Picking a list entry builds the full path and enables both
 * actions. Preview runs the file as a child program that draws into PnlScreen's native window.
 * Delete first ends that preview and any other process running the file, then removes the file and
 * the folder of the same name beside it. A running preview is stopped on destruction, done and
 * close.
 */
#include "UnitSystemSaver.h"

#include "ChildProcesses.h"
#include "KrFullPicture.h"
#include "Processes.h"
#include "Share.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace maker {

namespace {

// The client area has a fixed size, and every control below is placed with absolute coordinates
// inside it.
constexpr int kClientWidth = 466;
constexpr int kClientHeight = 359;

} // namespace

TFrmSystemSaver::TFrmSystemSaver(QWidget *parent)
    : Tkr_Form(parent)
{
    setObjectName(QStringLiteral("FrmSystemSaver"));
    setCaption(QStringLiteral("System Screen Saver Progerties"));
    buildControls();
    // The radio texts double as folder paths: the click handlers pass them straight to ShowFolder.
    RzRadioButton1->setText(Share::GetSystemPath());
    RzRadioButton2->setText(Share::GetWindowsPath());
    // Lists the system folder first, matching RzRadioButton1 being checked.
    ShowFolder(Share::GetSystemPath());
}

TFrmSystemSaver::~TFrmSystemSaver()
{
    StopRunningPreview();
}

void TFrmSystemSaver::buildControls()
{
    QWidget *client = ClientArea();
    client->setFixedSize(kClientWidth, kClientHeight);

    Image1 = new QLabel(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 8, 32, 32);
    Image1->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("Delete the system screen saver(.scr)"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(56, 16, 398, 16);
    auto *line = new QFrame(client);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 46, 450, 2);

    auto *listGroup = new QGroupBox(QStringLiteral("System ScreenSaver List"), client);
    listGroup->setGeometry(8, 54, 262, 260);
    RzRadioButton1 = new QRadioButton(listGroup);
    RzRadioButton1->setObjectName(QStringLiteral("RzRadioButton1"));
    RzRadioButton1->setGeometry(10, 22, 244, 18);
    RzRadioButton1->setChecked(true);
    RzRadioButton2 = new QRadioButton(listGroup);
    RzRadioButton2->setObjectName(QStringLiteral("RzRadioButton2"));
    RzRadioButton2->setGeometry(10, 44, 244, 18);
    FileListBox1 = new QListWidget(listGroup);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(10, 68, 242, 182);
    FileListBox1->setUniformItemSizes(true);

    auto *previewGroup = new QGroupBox(QStringLiteral("Preview"), client);
    previewGroup->setGeometry(278, 54, 180, 150);
    PnlScreen = new QFrame(previewGroup);
    PnlScreen->setObjectName(QStringLiteral("PnlScreen"));
    PnlScreen->setGeometry(5, 20, 169, 124);
    PnlScreen->setFrameShape(QFrame::Panel);
    PnlScreen->setFrameShadow(QFrame::Sunken);
    // The preview draws into this panel's own X window.
    PnlScreen->setAttribute(Qt::WA_NativeWindow);

    BtnPreview = new QPushButton(QStringLiteral("&Preview ScreenSaver"), client);
    BtnPreview->setObjectName(QStringLiteral("BtnPreview"));
    BtnPreview->setGeometry(278, 214, 180, 28);
    // Preview and Delete stay disabled until ListClick has a current item.
    BtnPreview->setEnabled(false);
    BtnDelete = new QPushButton(QStringLiteral("&Delete ScreenSaver"), client);
    BtnDelete->setObjectName(QStringLiteral("BtnDelete"));
    BtnDelete->setGeometry(278, 250, 180, 28);
    BtnDelete->setEnabled(false);
    BtnClose = new QPushButton(QStringLiteral("&Close"), client);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setGeometry(278, 322, 180, 28);

    // Handled on clicked, so clicking the already checked button reads its folder again.
    connect(RzRadioButton1, &QRadioButton::clicked, this, [this] { ShowFolder(RzRadioButton1->text()); });
    connect(RzRadioButton2, &QRadioButton::clicked, this, [this] { ShowFolder(RzRadioButton2->text()); });
    // itemClicked covers a click on the row that is already current, where currentRowChanged does
    // not fire; the row -1 sent after clear() is ignored.
    connect(FileListBox1, &QListWidget::itemClicked, this, [this] { ListClick(); });
    connect(FileListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ListClick();
    });
    connect(BtnPreview, &QPushButton::clicked, this, &TFrmSystemSaver::Preview);
    connect(BtnDelete, &QPushButton::clicked, this, &TFrmSystemSaver::Delete);
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
}

qint64 TFrmSystemSaver::PreviewProcessId() const
{
    return m_preview ? m_preview->runningPid() : 0;
}

void TFrmSystemSaver::ShowFolder(const QString &folder)
{
    m_saverFolder = folder;
    FileListBox1->clear();
    // Only files, sorted by name; a folder that does not exist gives an empty list.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.scr")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        auto *item = new QListWidgetItem(file, FileListBox1);
        item->setSizeHint(QSize(0, 18));
    }
}

void TFrmSystemSaver::ListClick()
{
    const QListWidgetItem *item = FileListBox1->currentItem();
    if (!item)
        return;
    // The full path is the shown folder plus the entry's name.
    m_selectedSaver = QDir(m_saverFolder).filePath(item->text());
    BtnPreview->setEnabled(true);
    BtnDelete->setEnabled(true);
}

void TFrmSystemSaver::Preview()
{
    BtnPreview->setEnabled(false);
    // Only one preview runs at a time: the previous one is ended before a new one starts.
    StopRunningPreview();
    if (m_selectedSaver.isEmpty())
        return;
    m_previewedSaver = m_selectedSaver;
    // The child program is created once, owned by this dialog, and reused for every preview.
    if (!m_preview)
        m_preview = new platform::ChildProgram(this);
    // A saver that cannot start simply shows nothing.
    m_preview->start(m_selectedSaver, {QStringLiteral("/p"), QString::number(PnlScreen->winId())});
    BtnPreview->setEnabled(true);
}

void TFrmSystemSaver::StopRunningPreview()
{
    // Waits at most kEndWaitMs (3000 ms) for the preview to end.
    if (m_preview)
        m_preview->stop(kEndWaitMs);
}

void TFrmSystemSaver::endSaversRunning(const QString &file)
{
    // Other copies of the saver started from this very file (the test run,
    // the desktop's saver) hold it open; other programs are never touched.
    for (const qint64 pid : platform::processesRunningFile(file)) {
        // Waits only for processes whose termination succeeded, up to 3000 ms each, so two copies
        // can take up to 6 s.
        if (platform::terminateProcess(pid))
            platform::waitForProcessEnd(pid, kEndWaitMs);
    }
}

void TFrmSystemSaver::Delete()
{
    BtnDelete->setEnabled(false);
    StopRunningPreview();
    if (!m_selectedSaver.isEmpty()) {
        endSaversRunning(m_selectedSaver);
        // Up to 11 remove attempts, back to back, stopping as soon as the file is gone.
        for (int attempt = 0; attempt < kDeleteTries && QFileInfo::exists(m_selectedSaver); ++attempt)
            QFile::remove(m_selectedSaver);
        // The working folder the saver unpacked into lies beside it.
        if (m_selectedSaver.endsWith(QLatin1String(".scr"), Qt::CaseInsensitive))
            Share::DeleteDir(m_selectedSaver.chopped(4));
    }
    // The folder is listed again so the deleted file disappears from the list.
    ShowFolder(m_saverFolder);
    BtnDelete->setEnabled(true);
}

void TFrmSystemSaver::done(int result)
{
    // The dialog can end through done or through a close event, so both paths end the preview.
    StopRunningPreview();
    Tkr_Form::done(result);
}

void TFrmSystemSaver::closeEvent(QCloseEvent *event)
{
    StopRunningPreview();
    Tkr_Form::closeEvent(event);
}

} // namespace maker
