// glimmora --build-scr PROJECT.qvp [--out FILE]
//
// Builds the stand-alone saver of a project without opening a window: the
// title and the icon come from the project's "General" section, the saver
// goes to FILE or to the documents folder's "QVP Project/SCR/<title>.scr".
// Prints the saver's path on success; messages go to standard error.
#pragma once

namespace builder {

// True when the command line asks for a build without windows.
bool IsHeadlessBuild(int argc, char **argv);

// Runs the build and returns the process exit code: 0 built, 1 the build
// failed, 2 the command line is wrong.
int RunHeadlessBuild(int argc, char **argv);

} // namespace builder
