// What the maker's tests share beyond tests/support: project files, movies
// and the parts of a window.
#pragma once

#include "TempHome.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QAbstractButton;

// The key lines of one section of a project file as written (CR LF lines),
// in file order.
QStringList sectionLines(const QString &path, const QString &section);

// A Flash movie with an 11000 x 8000 twip stage at 12 frames a second and
// `frames` empty frames; with `background` it sets that stage colour (0xRRGGBB).
QByteArray plainMovie(int frames, int background = -1);

// A named part of a window (a control, a menu or an action); the test program
// stops with the name when the window has no such part.
template <class T>
T *part(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the window has no part named %s", name);
    return found;
}

// Page button n (1 to 7) of the main window.
QAbstractButton *pageButton(const QObject &window, int page);
