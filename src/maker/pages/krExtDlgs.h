// TOpenMediaDialog: the open-file dialog of the media page. Beside the file
// list it shows the file under the cursor: a still picture, a playing Flash
// movie or a playing video, with its full path underneath.
#pragma once

#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

class TMyFlash;

namespace maker {

class TMediaPlayer;

// A panel with a centred caption that shows while nothing covers it.
class TCaptionPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TCaptionPanel(QWidget *parent = nullptr);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};

// Shows a picture scaled to fit, proportions kept, centred.
class TPictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPictureBox(QWidget *parent = nullptr);
    QImage Picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    void Clear() { setPicture(QImage()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

class TOpenMediaDialog : public QFileDialog
{
    Q_OBJECT
public:
    // The filter a new dialog starts with: every picture format.
    static inline const QString PictureFilter =
        QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp)|*.gif;*.jpg;*.jpeg;*.bmp");
    static inline const QString NoneCaption = QStringLiteral("(None)");
    static inline const QString InvalidImageCaption = QStringLiteral("Invalid image");

    explicit TOpenMediaDialog(QWidget *parent = nullptr);
    ~TOpenMediaDialog() override;

    // "description|pattern|description|pattern..." as the forms write filters.
    QString Filter() const { return m_filter; }
    void setFilter(const QString &filter);

    // Without the preview area (the plain dialog the author may prefer).
    bool OldStyle = false;

    // Runs the dialog; true on OK, with the chosen files in Files().
    bool Execute();
    QStringList Files() const { return m_files; }

    // "Image", "Flash", "Movie", or the empty text for anything else.
    static QString MediaKindOf(const QString &name);

    // The steps of the running dialog, public so that they can be driven
    // without a person at the keyboard.
    void DoShow();
    void DoSelectionChange(const QString &name);
    void DoClose();
    QString RememberedName() const { return m_remembered; }

    // Tests answer the dialog through this (nullopt = Cancel); an empty
    // function restores the real dialog. Returns the previous one.
    using Interceptor = std::function<std::optional<QStringList>(TOpenMediaDialog &)>;
    static Interceptor setInterceptor(Interceptor interceptor);

    QWidget *PicturePanel = nullptr;
    QLabel *PictureLabel = nullptr;
    QToolButton *PreviewButton = nullptr;
    TCaptionPanel *PaintPanel = nullptr;
    TPictureBox *PaintBox = nullptr;
    TMyFlash *FFlash = nullptr;
    TMediaPlayer *Player = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void stopPreview();
    void clearPreview();

    QString m_filter;
    QString m_remembered;
    QStringList m_files;
    bool m_closed = false;
};

} // namespace maker
