// TFrmPictureText: the "Settings Window" page. The settings-window designer's inspector; the canvas (TFrmControl) floats over its ScrollBoxBlk.
#pragma once

#include "ProjectPage.h"

namespace maker {

class TFrmPictureText : public TProjectPage
{
    Q_OBJECT
public:
    explicit TFrmPictureText(QWidget *parent = nullptr);

    void WriteToProject(project::ProjectDocument &doc) override;
    void LoadFromProject(const project::ProjectDocument &doc) override;
    using TProjectPage::LoadFromProject;

    // The designer's pair: the window and index sections of the settings
    // window description.
    virtual void LoadDescription(const QString &path);
    // The grey area the canvas window is laid over.
    QWidget *ScrollBoxBlk = nullptr;
};

} // namespace maker
