/*
 * Keeps the recent-projects list in config.ini's "Finished" section: AddRecentProject reads and
 * rewrites it through Share's config calls, while RecentMenuEntries loads config.ini itself and
 * only reads.
 */
#include "RecentProjects.h"

#include "IniFile.h"
#include "Share.h"

#include <algorithm>

namespace maker {

namespace {
const QString Section = QStringLiteral("Finished");
QString itemKey(int i) { return QStringLiteral("Item") + QString::number(i); }
} // namespace

void AddRecentProject(const QString &path)
{
    const QString number = Share::ReadConfig(Section, QStringLiteral("Number"));
    const int cap = number.isEmpty() ? 5 : ini::toInt(number, 5);

    QStringList kept;
    for (int i = 0; i < cap; ++i) {
        const QString item = Share::ReadConfig(Section, itemKey(i));
        // Stopping at path keeps the entries behind it in place: with A, B, P, C and path P, kept
        // is A, B, and the writes give P, A, B, C.
        if (item.isEmpty() || item == path)
            break;
        kept << item;
    }
    // A scan that ran to the cap drops its last entry, so at most cap items are written.
    if (cap > 0 && kept.size() == cap)
        kept.removeLast();
    kept.prepend(path);
    for (int i = 0; i < kept.size(); ++i)
        Share::WriteConfig(Section, itemKey(i), kept[i]);
}

std::optional<QStringList> RecentMenuEntries()
{
    ini::IniFile config;
    config.load(Share::GetAppPath() + QStringLiteral("config.ini"));
    const QString number = config.value(Section, QStringLiteral("Number"));
    const int count = ini::toInt(number, 0);
    // A Number that toInt cannot read also falls back to 0, so the menu is left alone.
    if (number.isEmpty() || count == 0)
        return std::nullopt;
    // No more entries than the section has keys, whatever "Number" says.
    const int listed = int(std::min<qsizetype>(count, config.keyNames(Section).size()));
    QStringList entries;
    for (int i = 0; i < listed; ++i) {
        const QString item = config.value(Section, itemKey(i));
        if (!item.isEmpty())
            entries << item;
    }
    return entries;
}

} // namespace maker
