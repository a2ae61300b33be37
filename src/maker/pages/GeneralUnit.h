// TFrmGeneral: the "Information" page. Edits the saver's identity (icon,
// title, author, version, web site, copyright, description) and owns the
// project's "General" section.
#pragma once

#include "ProjectPage.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace maker {

class TFrmGeneral : public TProjectPage
{
    Q_OBJECT
public:
    static constexpr int TitleMaxLength = 40;
    // The text LblIcoFile holds while the built-in icon is chosen.
    static inline const QString DefaultIcon = QStringLiteral("Default");

    // projectPath names the project the page is made for; a new project's
    // title is made from it.
    explicit TFrmGeneral(const QString &projectPath, QWidget *parent = nullptr);

    void WriteToProject(project::ProjectDocument &doc) override;
    void LoadFromProject(const project::ProjectDocument &doc) override;
    using TProjectPage::LoadFromProject;

    // Built-in icon back in place.
    void BtnDefaultClick();
    // Asks for an icon file in GetAppPath + "Stuff/Icons".
    void BtnChangeClick();

    // The builders read these: the title as typed and the chosen icon.
    QString titleAsTyped() const;
    QString iconFile() const;
    bool showsChosenIcon() const;

    QLabel *ImgIco = nullptr;
    QLabel *ImgSelectIco = nullptr;
    QLabel *LblIcoFile = nullptr;
    QPushButton *BtnDefault = nullptr;
    QPushButton *BtnChange = nullptr;
    QLineEdit *EdtTitle = nullptr;
    QLineEdit *EdtAuthor = nullptr;
    QLineEdit *EdtVersion = nullptr;
    QLineEdit *EdtWeb = nullptr;
    QLineEdit *EdtCopy = nullptr;
    QLineEdit *EdtDescription = nullptr;

private:
    // Shows the icon file as the chosen icon; an unreadable file leaves the
    // built-in icon on show, while the path is kept all the same.
    void showChosenIcon(const QString &file);
};

// Start texts of a new page.
namespace general_start {
inline const QString Version = QStringLiteral("1.0");
inline const QString Description = QStringLiteral("Describe here your screensaver!");
QString Copyright();
} // namespace general_start

} // namespace maker
