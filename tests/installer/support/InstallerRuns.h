// Running mkinstaller and the installers it makes in a private folder tree:
// the maker's side ("maker/": script, saver, licence, output folder) and the
// user's side ("home/": HOME and the XDG data folder the installer writes to).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace installer_testing {

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
    QString all() const { return out + err; }
};

class InstallerRuns {
public:
    InstallerRuns() : m_bin(qEnvironmentVariable("GLIMMORA_BIN_DIR"))
    {
        QDir().mkpath(maker());
        QDir().mkpath(home());
        QDir().mkpath(root() + QStringLiteral("tmp"));
        QDir().mkpath(root() + QStringLiteral("cwd"));
    }

    bool valid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path() + QLatin1Char('/'); }
    QString maker() const { return root() + QStringLiteral("maker"); }
    QString home() const { return root() + QStringLiteral("home"); }
    QString dataHome() const { return home() + QStringLiteral("/.local/share"); }
    QString systemDir() const { return dataHome() + QStringLiteral("/glimmora/system"); }
    QString installedDir(const QString &title) const { return dataHome() + QStringLiteral("/glimmora/installed/") + title; }
    QString applications() const { return dataHome() + QStringLiteral("/applications"); }
    QString xscreensaver() const { return home() + QStringLiteral("/.xscreensaver"); }
    QString mkinstaller() const { return m_bin + QStringLiteral("/mkinstaller"); }
    QString bin() const { return m_bin; }

    static bool haveMakeself() { return !QStandardPaths::findExecutable(QStringLiteral("makeself")).isEmpty(); }

    // The user's environment for installers: nothing of the test's own HOME,
    // no display (so nothing is ever asked), temporary files inside the tree.
    QProcessEnvironment userEnv() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("TMPDIR"), root() + QStringLiteral("tmp"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        return env;
    }

    Ran run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
            const QByteArray &input = QByteArray(), int timeoutMs = 180000) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root() + QStringLiteral("cwd"));
        p.start(program, arguments);
        Ran ran;
        if (!p.waitForStarted(10000))
            return ran;
        p.write(input);
        p.closeWriteChannel();
        ran.finished = p.waitForFinished(timeoutMs);
        if (!ran.finished) {
            p.kill();
            p.waitForFinished(5000);
        }
        ran.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        ran.out = QString::fromUtf8(p.readAllStandardOutput());
        ran.err = QString::fromUtf8(p.readAllStandardError());
        return ran;
    }

    // mkinstaller with this process's environment (the maker runs it so).
    Ran mkinstallerOn(const QString &script, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) const
    {
        return run(mkinstaller(), {script}, env);
    }

    // The installer as an unattended run does it.
    Ran install(const QString &installer, const QStringList &options = {}) const
    {
        QStringList arguments{QStringLiteral("--accept"), QStringLiteral("--nox11")};
        if (!options.isEmpty())
            arguments << QStringLiteral("--") << options;
        return run(installer, arguments, userEnv());
    }

    Ran uninstall(const QString &title) const
    {
        return run(QStringLiteral("/bin/sh"), {installedDir(title) + QStringLiteral("/uninstall.sh")}, userEnv());
    }

    // Every file and folder below `folder`, relative to it, sorted.
    static QStringList tree(const QString &folder)
    {
        QStringList all;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << QDir(folder).relativeFilePath(it.next());
        all.sort();
        return all;
    }

private:
    QTemporaryDir m_dir;
    QString m_bin;
};

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value of a key in a desktop entry's text ("Exec", "Name"), as written.
inline QString DesktopValue(const QByteArray &entry, const QString &key)
{
    for (const QString &line : QString::fromUtf8(entry).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return QString();
}

// An Exec value split into its arguments as a strict desktop-entry reader
// does: the string escapes first, then the quoting rule.
inline QStringList ExecArguments(const QString &exec)
{
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            value += next == QLatin1Char('s') ? QChar(u' ') : next == QLatin1Char('n') ? QChar(u'\n') : next;
        } else {
            value += exec[i];
        }
    }
    QStringList arguments;
    QString current;
    bool inQuotes = false, have = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (inQuotes) {
            // Inside quotes '"', '`', '$' and '\\' must be escaped, and only they.
            if (c == QLatin1Char('\\')) {
                if (i + 1 >= value.size() || !QStringLiteral("\"`$\\").contains(value[i + 1]))
                    return {QStringLiteral("<invalid escape>")};
                current += value[++i];
            } else if (c == QLatin1Char('`') || c == QLatin1Char('$')) {
                return {QStringLiteral("<unescaped reserved character>")};
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            have = true;
        } else if (c == QLatin1Char(' ')) {
            if (have)
                arguments << current;
            current.clear();
            have = false;
        } else {
            current += c;
            have = true;
        }
    }
    if (have)
        arguments << current;
    for (QString &a : arguments)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

// The command of the ~/.xscreensaver programs entry that shows `name`: the
// text after the quoted name, without the entry's "\n" and continuation.
inline QString XScreenSaverCommandOf(const QByteArray &file, const QString &name)
{
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    for (QString line : QString::fromUtf8(file).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(quoted);
        if (at < 0)
            continue;
        line = line.mid(at + quoted.size());
        if (line.endsWith(QLatin1Char('\\')))
            line.chop(1);
        if (line.endsWith(QStringLiteral("\\n")))
            line.chop(2);
        return line.trimmed();
    }
    return QString();
}

} // namespace installer_testing
