/*
 * Builds a small input dialog with a bold label, a scrolling plain-text box and Load, Open and
 * Cancel buttons, and holds the text the author types or loads. Load replaces the box's contents
 * with a .txt file, refusing one above MaxFileBytes. Open accepts the dialog only when the box is
 * not empty, and Cancel rejects it. Text() and setText() read and preset the box.
 */
#include "LoadTextUnit.h"

#include "FileDialogs.h"
#include "IniFile.h"
#include "KrFullPicture.h"
#include "ShareWidgets.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace maker::designer {

TFrmLoadText_English::TFrmLoadText_English(QWidget *parent)
    : Tkr_Form(parent)
{
    setObjectName(QStringLiteral("FrmLoadText_English"));
    setCaption(QStringLiteral("Input window"));
    QWidget *client = ClientArea();
    client->setMinimumSize(360, 240);
    auto *column = new QVBoxLayout(client);
    LblInfo = new QLabel(QStringLiteral("Input info"), client);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    QFont bold = LblInfo->font();
    bold.setBold(true);
    LblInfo->setFont(bold);
    MemoText = new QPlainTextEdit(client);
    MemoText->setObjectName(QStringLiteral("MemoText"));
    MemoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BtnLoad = new QPushButton(QStringLiteral("Load file(.txt)"), client);
    BtnLoad->setObjectName(QStringLiteral("BtnLoad"));
    BtnOpen = new QPushButton(QStringLiteral("&Open"), client);
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    // As the default button, Open is what Enter presses when focus is outside the edit box.
    BtnOpen->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), client);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnLoad);
    buttons->addStretch(1);
    buttons->addWidget(BtnOpen);
    buttons->addWidget(BtnCancel);
    column->addWidget(LblInfo);
    column->addWidget(MemoText, 1);
    column->addLayout(buttons);
    connect(BtnLoad, &QPushButton::clicked, this, &TFrmLoadText_English::BtnLoadClick);
    connect(BtnOpen, &QPushButton::clicked, this, &TFrmLoadText_English::BtnOpenClick);
    // Cancel goes straight to QDialog::reject, so the box's text is neither checked nor cleared.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrmLoadText_English::Text() const
{
    return MemoText->toPlainText();
}

void TFrmLoadText_English::setText(const QString &text)
{
    MemoText->setPlainText(text);
}

void TFrmLoadText_English::BtnLoadClick()
{
    // An empty path leaves the box as it was.
    const QString path = openFileDialog(this, QString(), QStringLiteral("*.txt|*.txt"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // The size is checked from the file's metadata before opening. With the 256 * 1024 limit, a
    // 300000-byte file is refused and the message reports the limit as 256 KB.
    if (QFileInfo(path).size() > MaxFileBytes) {
        Share::ShowMsg(1, QStringLiteral("The file %1 is larger than %2 KB and was not loaded; a moving text "
                                         "is a few lines long.")
                              .arg(path)
                              .arg(MaxFileBytes / 1024));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Share::ShowMsg(1, QStringLiteral("The file %1 could not be read.").arg(path));
        return;
    }
    // Read no further than the limit, whatever the file has grown to since.
    QString text = ini::decodeText(file.read(MaxFileBytes));
    // Windows line ends become single newlines, so a file holding "a\r\nb" shows two lines and
    // Text() returns "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setText(text);
}

void TFrmLoadText_English::BtnOpenClick()
{
    // Only an empty box is refused; text made only of spaces counts as text and is accepted.
    if (Text().isEmpty()) {
        Share::ShowMsg(2, QStringLiteral("Please input some wish languages"));
        return;
    }
    accept();
}

} // namespace maker::designer
