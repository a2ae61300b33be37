#include "ProjectSession.h"

#include <QFileInfo>

namespace maker {

void ProjectSession::create(const QString &path)
{
    m_path = path;
    project::createNewProject(path);
    m_readable = m_document.load(path) || !QFileInfo::exists(path);
}

void ProjectSession::open(const QString &path)
{
    m_path = path;
    project::ensureSnapshotOnOpen(path);
    // An empty document written over a file that is there but unreadable
    // would throw away every section of it.
    m_readable = m_document.load(path) || !QFileInfo::exists(path);
}

bool ProjectSession::save(const ProjectSections &sections)
{
    for (ProjectSection *section : sections) {
        if (section)
            section->WriteToProject(m_document);
    }
    // The document is the project: it goes to the file whole, whatever was
    // written there behind the session's back since.
    if (!m_readable || !m_document.save(m_path)) {
        m_modified = true;
        return false;
    }
    m_modified = false;
    project::commitSnapshot(m_path);
    return true;
}

void ProjectSession::rename(const QString &newPath)
{
    if (newPath != m_path)
        project::copyFileAtomic(m_path, newPath);
    m_path = newPath;
    project::commitSnapshot(newPath);
}

void ProjectSession::revert() { project::restoreSnapshot(m_path); }

void ProjectSession::close()
{
    if (!m_path.isEmpty())
        project::dropSnapshot(m_path);
    m_modified = false;
}

} // namespace maker
