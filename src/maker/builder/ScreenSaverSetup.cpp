/*
 * Makes a built saver the user's screen saver and starts it for testing. InstallAsScreenSaver
 * first writes the desktop values into its own INI store. It then rewrites ~/.xscreensaver through
 * SelectSaverInXScreenSaver, which joins the continued "programs:" value into entries, reuses or
 * appends the entry for this saver, rebuilds that block where it stood and sets "mode" and
 * "selected" to match. The two test starters run the saver as a detached process with "/s" or
 * "/c".
 */
#include "ScreenSaverSetup.h"

#include "Folders.h"
#include "IniFile.h"
#include "ProgramStarter.h"
#include "Share.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace builder {

namespace {

// One physical line of the programs list as XScreenSaver writes it.
QString programsLine(const QString &entry, bool last)
{
    // Each entry but the last ends with the literal "\n" separator and a backslash that continues
    // the value onto the next line. The last ends with "\n" only, which closes the value.
    return QStringLiteral("\t\t") + entry + (last ? QStringLiteral("\t\t\t\t    \\n") : QStringLiteral("\t\t\t\t    \\n\\"));
}

bool startsWithKey(const QString &line, const QString &key)
{
    // Leading blanks are ignored, but the colon must follow the key directly, so "programs:"
    // matches while "programs :" does not.
    return line.trimmed().startsWith(key + u':');
}

} // namespace

QString DesktopSettingsPath() { return platform::xdgConfigHome() + QStringLiteral("/glimmora/desktop.ini"); }

QString XScreenSaverConfigPath() { return QDir::homePath() + QStringLiteral("/.xscreensaver"); }

QString XScreenSaverCommand(const QString &saverPath)
{
    QString quoted = saverPath;
    // Each ' becomes '\'' (close the quote, an escaped quote, reopen it), so the path stays one
    // shell word. For example, /a/it's.scr gives '/a/it'\''s.scr' -root.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + QStringLiteral("' -root");
}

QString SelectSaverInXScreenSaver(const QString &current, const QString &name, const QString &saverPath)
{
    QString shownName = name;
    // Quotes are removed, and backslashes and control characters become blanks, so the shown name
    // cannot close its own quotes or put an escape or a line break into the continued value.
    shownName.remove(u'"');
    for (QChar &c : shownName) {
        if (c.unicode() < 0x20 || c == u'\\')
            c = u' ';
    }
    const QString ourEntry = u'"' + shownName + QStringLiteral("\" ") + XScreenSaverCommand(saverPath);

    QStringList lines = current.split(u'\n');
    // A trailing line break gives an empty last piece; it comes back on join.
    const bool endedWithBreak = current.endsWith(u'\n');
    if (endedWithBreak)
        lines.removeLast();

    // The programs list: the "programs:" line and every line that a trailing
    // backslash continues. Its value holds the entries separated by "\n".
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (startsWithKey(lines[i], QStringLiteral("programs"))) {
            first = last = i;
            // A line ending in a backslash pulls in the next line; the scan stops at the last line
            // even if that one still ends in a backslash.
            while (last + 1 < lines.size() && lines[last].endsWith(u'\\'))
                ++last;
            break;
        }
    }

    QStringList entries;
    if (first >= 0) {
        QString value;
        for (qsizetype i = first; i <= last; ++i) {
            QString part = lines[i];
            if (i == first)
                part = part.mid(part.indexOf(u':') + 1);
            if (part.endsWith(u'\\'))
                part.chop(1);
            value += part;
        }
        // Entries are split on the two characters backslash-n, and blank pieces such as the one
        // after the final separator are dropped.
        for (const QString &piece : value.split(QStringLiteral("\\n"))) {
            const QString entry = piece.trimmed();
            if (!entry.isEmpty())
                entries << entry;
        }
    }

    qsizetype selected = -1;
    // chopped(6) removes the six characters of " -root", so any entry whose command holds this
    // quoted path matches, whatever its title or options.
    const QString quotedPath = XScreenSaverCommand(saverPath).chopped(6); // without " -root"
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].contains(quotedPath)) {
            entries[i] = ourEntry; // enabled again, with the current name
            // selected counts entries from 0. With two other entries and none for this saver, ours
            // is appended at index 2 and the file gets "selected:\t2".
            selected = i;
            break;
        }
    }
    if (selected < 0) {
        entries << ourEntry;
        selected = entries.size() - 1;
    }

    QStringList block{QStringLiteral("programs:\t\t\t\t\t\t\t      \\")};
    for (qsizetype i = 0; i < entries.size(); ++i)
        block << programsLine(entries[i], i + 1 == entries.size());

    // The old block is replaced where it stood so the lines around it keep their order; a file
    // without one gets the block at its end.
    if (first >= 0) {
        lines.remove(first, last - first + 1);
        for (qsizetype i = 0; i < block.size(); ++i)
            lines.insert(first + i, block[i]);
    } else {
        lines << block;
    }

    // Every existing mode and selected line is rewritten. Missing ones are prepended, selected
    // first and then mode, so mode ends up as the first line.
    bool haveMode = false, haveSelected = false;
    for (QString &line : lines) {
        if (startsWithKey(line, QStringLiteral("mode"))) {
            line = QStringLiteral("mode:\t\tone");
            haveMode = true;
        } else if (startsWithKey(line, QStringLiteral("selected"))) {
            line = QStringLiteral("selected:\t") + QString::number(selected);
            haveSelected = true;
        }
    }
    if (!haveSelected)
        lines.prepend(QStringLiteral("selected:\t") + QString::number(selected));
    if (!haveMode)
        lines.prepend(QStringLiteral("mode:\t\tone"));
    return lines.join(u'\n') + u'\n';
}

bool InstallAsScreenSaver(const QString &saverPath)
{
    const QString store = DesktopSettingsPath();
    // The store's folder is created first so that the first save on a new account can succeed.
    QDir().mkpath(QFileInfo(store).absolutePath());
    ini::IniFile desktop;
    desktop.load(store);
    desktop.setValue(DesktopSection, QStringLiteral("SCRNSAVE.EXE"), saverPath);
    desktop.setValue(DesktopSection, QStringLiteral("ScreenSaveActive"), QStringLiteral("1"));
    bool ok = desktop.save(store);

    const QString configPath = XScreenSaverConfigPath();
    QString current;
    QFile existing(configPath);
    // A missing or unreadable file leaves current empty, which gives a new file.
    if (existing.open(QIODevice::ReadOnly))
        current = QString::fromUtf8(existing.readAll());
    existing.close();
    const QString name = QFileInfo(saverPath).completeBaseName();
    // The write comes before "&& ok" so it always runs, even when the desktop store could not be
    // saved; the result is false if either write failed.
    ok = ini::writeFileAtomic(configPath, SelectSaverInXScreenSaver(current, name, saverPath).toUtf8()) && ok;

    // Only the first tool found is started, and whether it starts does not change the result.
    for (const char *program : {"xscreensaver-settings", "xscreensaver-demo"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!found.isEmpty()) {
            platform::startDetached(found, {});
            break;
        }
    }
    return ok;
}

bool StartFullScreenTest(const QString &saverPath) { return platform::startDetached(saverPath, {QStringLiteral("/s")}); }

bool StartSettingsTest(const QString &saverPath) { return platform::startDetached(saverPath, {QStringLiteral("/c")}); }

} // namespace builder
