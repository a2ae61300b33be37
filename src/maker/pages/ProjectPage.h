// TProjectPage: what every wizard page offers the main window. A page keeps
// its values in its controls and writes its section(s) of the project file
// when the project is saved; opening a project hands the file to every page.
#pragma once

#include <QString>
#include <QWidget>

namespace project {
class ProjectDocument;
}

namespace maker {

// The file-name part of a stored path. Projects written on Windows carry "\"
// separators, so both separators split.
QString fileNamePart(const QString &path);
// The name the title bar and the General page show for a project: the file
// name without its last four characters ("Rain.qvp" -> "Rain").
QString projectDisplayName(const QString &path);

class TProjectPage : public QWidget
{
    Q_OBJECT
public:
    // Pages are 597 x 428 and fill the main window's page area when docked.
    static constexpr int ClientWidth = 597;
    static constexpr int ClientHeight = 428;

    explicit TProjectPage(QWidget *parent = nullptr);

    // Writes the page's keys into the document. The main window hands every
    // page the same document and writes it once, so a save is whole or not
    // at all.
    virtual void WriteToProject(project::ProjectDocument &doc) = 0;
    // The page alone: loads the project at path, writes the page's keys into
    // it and saves it. False when the file could not be written.
    bool SaveToProject(const QString &path);
    // Reads the page's keys from the project at path into the controls.
    virtual void LoadFromProject(const QString &path) = 0;
};

} // namespace maker
