// A private home for one test: documents, program data and desktop files all
// live in a temporary folder that goes with the object.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString root() const { return m_dir.path(); }
    // GetAppPath() of the test (config.ini, Stuff/, log/).
    QString appFolder() const { return m_dir.path() + QStringLiteral("/app/"); }
    // The project folder the main window uses.
    QString projectFolder() const { return m_dir.path() + QStringLiteral("/home/Documents/QVP Project/"); }

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};

QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
bool exists(const QString &path);
// The key lines of one section of a project file as written (CR LF lines),
// in file order.
QStringList sectionLines(const QString &path, const QString &section);

// A Flash movie with an 11000 x 8000 twip stage at 12 frames a second and
// `frames` empty frames; with `background` it sets that stage colour (0xRRGGBB).
QByteArray plainMovie(int frames, int background = -1);
