// ProjectSession: the open project of the maker, without any window. It holds
// the one project document: opening reads the file once and every section
// (page) loads from that document; saving lets every section write into it
// and writes the file once, atomically. It also keeps the snapshot beside the
// project (made on open, refreshed by every save, put back when the author
// declines to save, dropped on close) and whether there is unsaved work.
// The window that owns the session hands each section the document to load
// from when a project opens.
#pragma once

#include "ProjectDocument.h"

#include <QString>

#include <vector>

namespace maker {

// One part of the project that reads and writes its own keys (a wizard page).
class ProjectSection
{
public:
    virtual ~ProjectSection() = default;
    // Reads the section's keys from the document.
    virtual void LoadFromProject(const project::ProjectDocument &doc) = 0;
    // Writes the section's keys into the document.
    virtual void WriteToProject(project::ProjectDocument &doc) = 0;
};

using ProjectSections = std::vector<ProjectSection *>;

class ProjectSession
{
public:
    // --- State ---------------------------------------------------------------------
    // The project's file; empty until one is created or opened (closing
    // keeps the name).
    const QString &path() const { return m_path; }
    // The project as opened and last saved, with what the sections wrote.
    const project::ProjectDocument &document() const { return m_document; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // --- Lifecycle -----------------------------------------------------------------
    // A new project: the file at path is written afresh (header comment only).
    void create(const QString &path);
    // Reads the project at path (once) and makes its snapshot when none lies
    // beside it. A file that exists but cannot be read is never saved over.
    void open(const QString &path);
    // Every section writes into the document, which is written to the
    // project's file whole, in one step; then the snapshot follows. False
    // (and the work still counted as unsaved) when the file could not be
    // written.
    bool save(const ProjectSections &sections);
    // The project takes the name newPath (its file copied there, the copy's
    // snapshot made); the next save writes there.
    void rename(const QString &newPath);
    // The author declined to save: the snapshot goes back over the project.
    void revert();
    // Closing: the snapshot goes and nothing counts as unsaved any more.
    void close();

private:
    QString m_path;
    project::ProjectDocument m_document;
    bool m_readable = true;
    bool m_modified = false;
};

} // namespace maker
