// Folder creation and removal with the results the callers rely on.
#pragma once

#include <QString>

namespace platform {

// Creates one folder level (the parent must exist). Returns whether the folder
// exists afterwards; callers that do not care ignore it.
bool makeDir(const QString &path);

// Removes a folder with everything in it, without asking and without a trash.
// False at once when the folder does not exist; true only when the removal
// succeeded and the folder is gone. A symbolic link to a folder is removed as a
// link: what it points to is left alone.
bool deleteTree(const QString &path);

} // namespace platform
