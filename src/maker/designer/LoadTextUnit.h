// TFrmLoadText_English: the small skinned dialog in which the author types
// (or loads from a ".txt" file) the text of an animated-text element.
#pragma once

#include "kr_Unit.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace maker::designer {

class TFrmLoadText_English : public Tkr_Form
{
    Q_OBJECT
public:
    // A text file larger than this is refused: the text of a moving panel
    // is a few lines, and the whole file goes into an edit box.
    static constexpr qint64 MaxFileBytes = 256 * 1024;

    explicit TFrmLoadText_English(QWidget *parent = nullptr);

    QString Text() const;
    void setText(const QString &text);

    // "Load file(.txt)": a chosen file's text goes into the box.
    void BtnLoadClick();
    // "&Open": an empty box is refused with a warning, else the text is accepted.
    void BtnOpenClick();

    QLabel *LblInfo = nullptr;
    QPlainTextEdit *MemoText = nullptr;
    QPushButton *BtnLoad = nullptr;
    QPushButton *BtnOpen = nullptr;
    QPushButton *BtnCancel = nullptr;
};

} // namespace maker::designer
