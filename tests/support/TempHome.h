// A private home for one test: documents, program data, desktop files and
// the system folders all live in a temporary folder that goes with the
// object; the environment comes back as it was.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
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
