// TFrmInstall: the "Installer Settings" page. The look of the installer; owns the "Install" section.
#pragma once

#include "ProjectPage.h"

namespace maker {

class TFrmInstall : public TProjectPage
{
    Q_OBJECT
public:
    explicit TFrmInstall(QWidget *parent = nullptr);

    void WriteToProject(project::ProjectDocument &doc) override;
    void LoadFromProject(const QString &path) override;
};

} // namespace maker
