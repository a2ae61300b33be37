// glimmora --build-scr PROJECT.qvp [--out FILE]
// glimmora --build-installer PROJECT.qvp [--out DIR]
//
// Builds the stand-alone saver of a project, or its installer, without
// opening a window: the title and the icon come from the project's "General"
// section. The saver goes to FILE or to the documents folder's
// "QVP Project/SCR/<title>.scr"; the installer is made from that saver and
// goes into DIR or the documents folder's "QVP Project/EXE". Prints the path
// of what was built on success; messages go to standard error.
#pragma once

namespace builder {

// True when the command line asks for a build without windows.
bool IsHeadlessBuild(int argc, char **argv);

// Runs the build and returns the process exit code: 0 built, 1 the build
// failed, 2 the command line is wrong.
int RunHeadlessBuild(int argc, char **argv);

} // namespace builder
