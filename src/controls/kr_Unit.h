// Tkr_Form: the borderless base form of the maker's smaller dialogs, with a
// picture title bar (icon, caption, minimise / maximise / restore / close
// buttons), picture borders and a client area. Dragging the title bar moves
// the window. It is a dialog, so a derived form can run modally (exec) and
// its close button ends that run.
#pragma once

#include <QDialog>

class QLabel;
class QToolButton;
class TKrFullPicture;
class TkrImgBtn;

class Tkr_Form : public QDialog
{
    Q_OBJECT
public:
    static constexpr int TitleHeight = 28;
    static constexpr int BorderWidth = 4;
    static constexpr int ButtonAreaWidth = 75;

    explicit Tkr_Form(QWidget *parent = nullptr);

    // Caption shown in the title bar (also the window title).
    void setCaption(const QString &caption);
    QString Caption() const;

    // Derived forms put their controls here.
    TKrFullPicture *ClientArea() const { return m_client; }

    QLabel *LblCaption() const { return m_lblCaption; }
    QToolButton *IconButton() const { return m_iconButton; }
    TKrFullPicture *TitlePicture() const { return m_title; }
    TKrFullPicture *ButtonArea() const { return m_buttonArea; }
    TkrImgBtn *BtnMin() const { return m_btnMin; }
    TkrImgBtn *BtnMax() const { return m_btnMax; }
    TkrImgBtn *BtnRestore() const { return m_btnRestore; }
    TkrImgBtn *Ttl_BtnExit() const { return m_btnExit; }

    // The frame buttons' actions.
    void MinimizeApplication();
    void MaximizeForm();
    void RestoreForm();

private:
    TKrFullPicture *m_title = nullptr;
    TKrFullPicture *m_buttonArea = nullptr;
    TKrFullPicture *m_client = nullptr;
    QLabel *m_lblCaption = nullptr;
    QToolButton *m_iconButton = nullptr;
    TkrImgBtn *m_btnMin = nullptr;
    TkrImgBtn *m_btnMax = nullptr;
    TkrImgBtn *m_btnRestore = nullptr;
    TkrImgBtn *m_btnExit = nullptr;
};
