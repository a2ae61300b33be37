// PageHost: what a wizard page may ask of the window that holds it. Pages
// know nothing else of the main window; a page without a host (as in the
// page tests) runs alone and skips what needs one.
#pragma once

#include <QList>
#include <QString>

namespace project {
class ProjectDocument;
}

namespace maker {

// The two ways of trying a built saver that the author can ask for before
// the build runs.
enum class TestRun { FullScreen, Settings };

class PageHost
{
public:
    virtual ~PageHost() = default;

    // --- The project ------------------------------------------------------------------
    virtual QString projectPath() const = 0;
    // The project as last opened or saved (what the preview plays).
    virtual const project::ProjectDocument &projectDocument() const = 0;
    // Saves the project (every page, one write); false when it failed.
    virtual bool saveProject() = 0;
    // A page changed the project outside its own controls (the designer
    // writes each edit as it happens): the project counts as unsaved.
    virtual void markModified() = 0;
    // The saver's title as typed and its icon file, as the General page holds them.
    virtual QString saverTitle() const = 0;
    virtual QString saverIcon() const = 0;

    // --- Progress -----------------------------------------------------------------------
    // Shows the window's gauge at value of maximum (0 to maximum).
    virtual void showProgress(int value, int maximum) = 0;
    virtual int progressValue() const = 0;
    virtual int progressMaximum() const = 0;
    virtual void hideProgress() = 0;

    // --- Test runs ----------------------------------------------------------------------
    // True when the run was asked for; the request is used up.
    virtual bool takeTestRequest(TestRun run) = 0;
    // A failed build drops every request.
    virtual void clearTestRequests() = 0;

    // --- The preview --------------------------------------------------------------------
    // The transition positions checked on the options page.
    virtual QList<int> checkedEffects() const = 0;
};

} // namespace maker
