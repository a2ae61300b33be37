/*
 * Path helpers and the single-page save and load, each run through a project document opened on
 * the given path.
 */
#include "ProjectPage.h"

#include "ProjectDocument.h"

#include <algorithm>

namespace maker {

QString fileNamePart(const QString &path)
{
    // lastIndexOf gives -1 for a missing separator, so a bare "Rain.qvp" gives cut = -1 and mid(0)
    // returns the whole name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QString projectDisplayName(const QString &path)
{
    // Cuts at most four characters, so a name shorter than four, such as "ab", becomes empty.
    return fileNamePart(path).chopped(std::min<qsizetype>(4, fileNamePart(path).size()));
}

TProjectPage::TProjectPage(QWidget *parent)
    : QWidget(parent)
{
    resize(ClientWidth, ClientHeight);
}

bool TProjectPage::SaveToProject(const QString &path)
{
    project::ProjectDocument doc(path);
    WriteToProject(doc);
    return doc.save();
}

void TProjectPage::LoadFromProject(const QString &path)
{
    LoadFromProject(project::ProjectDocument(path));
}

} // namespace maker
