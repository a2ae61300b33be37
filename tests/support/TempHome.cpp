/*
 * Points HOME, the XDG data and config folders and the program's own home and system-folder
 * variables into a fresh temporary folder for the life of the object. The constructor saves every
 * listed variable before it changes any, and the destructor restores each saved value or removes a
 * variable whose saved value is null.
 */
#include "TempHome.h"

#include <QDir>

namespace {
const char *const Variables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "GLIMMORA_HOME",
                                 "GLIMMORA_SYSTEM_DIR", "GLIMMORA_WINDOWS_DIR"};
}

TempHome::TempHome()
{
    // All six are saved before the first qputenv, so the values kept are the caller's and not ones
    // this constructor set.
    for (const char *name : Variables)
        m_saved.append({name, qgetenv(name)});
    const QString home = m_dir.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(appFolder());
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("GLIMMORA_HOME", appFolder().toLocal8Bit());
    qputenv("GLIMMORA_SYSTEM_DIR", (m_dir.path() + QStringLiteral("/system")).toLocal8Bit());
    qputenv("GLIMMORA_WINDOWS_DIR", (m_dir.path() + QStringLiteral("/windows")).toLocal8Bit());
}

TempHome::~TempHome()
{
    for (const auto &[name, value] : m_saved) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}
