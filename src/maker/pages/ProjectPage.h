// TProjectPage: what every wizard page offers the main window. A page keeps
// its values in its controls, loads its section(s) from the project document
// when a project opens and writes them into it when the project is saved.
// What a page needs of the window around it, it asks its host.
#pragma once

#include "ProjectSession.h"

#include <QString>
#include <QWidget>

namespace project {
class ProjectDocument;
}

namespace maker {

class PageHost;

// The file-name part of a stored path. Projects written on Windows carry "\"
// separators, so both separators split.
QString fileNamePart(const QString &path);
// The name the title bar and the General page show for a project: the file
// name without its last four characters ("Rain.qvp" -> "Rain").
QString projectDisplayName(const QString &path);

class TProjectPage : public QWidget, public ProjectSection
{
    Q_OBJECT
public:
    // Pages are 597 x 428 and fill the main window's page area when docked.
    static constexpr int ClientWidth = 597;
    static constexpr int ClientHeight = 428;

    explicit TProjectPage(QWidget *parent = nullptr);

    // The window holding the page; null for a page on its own.
    PageHost *host() const { return m_host; }
    void setHost(PageHost *host) { m_host = host; }

    // Writes the page's keys into the document. The project session hands
    // every page the same document and writes it once, so a save is whole or
    // not at all.
    void WriteToProject(project::ProjectDocument &doc) override = 0;
    // Reads the page's keys from the document into the controls.
    void LoadFromProject(const project::ProjectDocument &doc) override = 0;

    // The page alone, on a file: loads the project at path, writes the
    // page's keys into it and saves it. False when the file could not be written.
    bool SaveToProject(const QString &path);
    // The page alone, from a file: reads the project at path and loads from it.
    void LoadFromProject(const QString &path);

private:
    PageHost *m_host = nullptr;
};

} // namespace maker
