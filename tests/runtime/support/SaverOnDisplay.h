// A test fixture for built savers on the test X display: a private folder
// tree the saver writes into, the display, and the saver's process (killed
// when the test ends).
#pragma once

#include "RuntimeFixtures.h"
#include "SaverDisplay.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace runtime_testing {

class SaverOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!screen.usable() || !QFileInfo(screen.bin() + QStringLiteral("/vespra")).isExecutable())
            GTEST_SKIP() << "needs GLIMMORA_TEST_DISPLAY, the X utilities and the built vespra";
        // Everything the saver writes stays in the private tree.
        screen.setEnv(QStringLiteral("GLIMMORA_SYSTEM_DIR"), folders.systemDir());
        screen.setEnv(QStringLiteral("TMPDIR"), folders.tempDir());
        screen.setEnv(QStringLiteral("HOME"), folders.root() + QStringLiteral("home"));
        screen.setEnv(QStringLiteral("XDG_DATA_HOME"), folders.root() + QStringLiteral("home/.local/share"));
        screen.setEnv(QStringLiteral("XDG_CONFIG_HOME"), folders.root() + QStringLiteral("home/.config"));
    }
    void TearDown() override
    {
        if (saver.state() != QProcess::NotRunning) {
            saver.kill();
            saver.waitForFinished(5000);
        }
    }

    // A saver of `files` (the project last, as config.dat) in the private tree.
    QString buildSaver(const QString &title, const QList<QPair<QString, QByteArray>> &files, const QString &project)
    {
        QStringList paths;
        for (const auto &[name, bytes] : files) {
            paths << folders.root() + QStringLiteral("src/") + name;
            WriteFile(paths.last(), bytes);
        }
        paths << folders.root() + QStringLiteral("src/config.dat");
        WriteFile(paths.last(), project.toUtf8());
        const QString path = folders.root() + title + QStringLiteral(".scr");
        EXPECT_TRUE(BuildSaver(path, ReadFile(screen.bin() + QStringLiteral("/vespra")), paths,
                               QDateTime::currentDateTime()));
        QFile::setPermissions(path, QFile::permissions(screen.bin() + QStringLiteral("/vespra")));
        return path;
    }

    void start(const QString &path, const QStringList &arguments)
    {
        saver.setProcessEnvironment(screen.env());
        saver.start(path, arguments);
        ASSERT_TRUE(saver.waitForStarted(5000));
    }

    bool endsWithin(int ms) { return saver.state() == QProcess::NotRunning || saver.waitForFinished(ms); }

    IsolatedFolders folders;
    saver_display::SaverDisplay screen{folders.root() + QStringLiteral("shots")};
    QProcess saver;
};

} // namespace runtime_testing
