// Folder creation and removal with the results the callers rely on, and the
// few file steps that must not be fooled by links or lost in a power cut.
#pragma once

#include <QString>

#include <functional>

namespace platform {

// Creates one folder level (the parent must exist). Returns whether the folder
// exists afterwards; callers that do not care ignore it.
bool makeDir(const QString &path);

// Removes a folder with everything in it, without asking and without a trash.
// False at once when the folder does not exist; true only when the removal
// succeeded and the folder is gone. A symbolic link to a folder is removed as a
// link: what it points to is left alone.
bool deleteTree(const QString &path);

// A folder only this user may enter, for files others must not swap: created
// with mode 0700 (the parent must exist), or, when it exists, accepted only as
// a real folder (not a link) owned by this user and then narrowed to 0700.
// False when the folder cannot be made or is not safe to use.
bool makePrivateDir(const QString &path);

// Moves a file over `to` in one step. A link at `to` is replaced itself;
// nothing is ever written to where it points.
bool renameReplacing(const QString &from, const QString &to);

// Flushes the file's data, or the folder's entries (a rename), to the disk.
bool syncFile(const QString &path);
bool syncFolder(const QString &path);
// Sees every sync, after it was made, with its path (a power cut cannot be
// staged in a test, the order of the steps can). Empty: nobody watches.
void setSyncObserver(std::function<void(const QString &path)> observer);

} // namespace platform
