// TFrmPreviewPic: a still picture full screen. A click closes it; Escape
// does not (the picture preview has no hot key).
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace maker {

class TFrmPreviewPic : public QDialog
{
    Q_OBJECT
public:
    static inline const QString HintText = QStringLiteral("Click left then Exit Full Screen");

    explicit TFrmPreviewPic(const QString &path, QWidget *parent = nullptr);

    // Opens maximised and returns when the window has been closed.
    int ShowModal();

    QString Path() const { return m_path; }

    QWidget *Panel_Img = nullptr;
    QLabel *Image_Show = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Fits the picture into Panel_Img again (on every size change).
    void fitPicture();

    QString m_path;
};

} // namespace maker
