// The manager of installed screen savers: lists the ".scr" files of the
// system folder or the Windows folder, runs one in its preview mode inside a
// small panel, and deletes one together with its working folder.
#pragma once

#include "kr_Unit.h"

#include <QString>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace platform {
class ChildProgram;
}

namespace maker {

class TFrmSystemSaver : public Tkr_Form
{
    Q_OBJECT
public:
    explicit TFrmSystemSaver(QWidget *parent = nullptr);
    ~TFrmSystemSaver() override;

    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *RzRadioButton1 = nullptr;
    QRadioButton *RzRadioButton2 = nullptr;
    QListWidget *FileListBox1 = nullptr;
    QFrame *PnlScreen = nullptr;
    QPushButton *BtnPreview = nullptr;
    QPushButton *BtnDelete = nullptr;
    QPushButton *BtnClose = nullptr;

    QString SaverFolder() const { return m_saverFolder; }
    QString SelectedSaver() const { return m_selectedSaver; }
    QString PreviewedSaver() const { return m_previewedSaver; }
    // The preview process this window started and that still runs; 0 if none.
    qint64 PreviewProcessId() const;

    // Points the list at `folder` (the ".scr" files in it, by name).
    void ShowFolder(const QString &folder);
    void Preview();
    void Delete();
    // Ends the preview process this window started, waiting a bounded time.
    void StopRunningPreview();

    // How long a stopped preview or saver may take to go away.
    static constexpr int kEndWaitMs = 3000;
    static constexpr int kDeleteTries = 11;

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void ListClick();
    void endSaversRunning(const QString &file);

    QString m_saverFolder;
    QString m_selectedSaver;
    QString m_previewedSaver;
    platform::ChildProgram *m_preview = nullptr;
};

} // namespace maker
