#include "RecentProjects.h"

#include "IniFile.h"
#include "Share.h"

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
        if (item.isEmpty() || item == path)
            break;
        kept << item;
    }
    if (cap > 0 && kept.size() == cap)
        kept.removeLast();
    kept.prepend(path);
    for (int i = 0; i < kept.size(); ++i)
        Share::WriteConfig(Section, itemKey(i), kept[i]);
}

std::optional<QStringList> RecentMenuEntries()
{
    const QString number = Share::ReadConfig(Section, QStringLiteral("Number"));
    const int count = ini::toInt(number, 0);
    if (number.isEmpty() || count == 0)
        return std::nullopt;
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        const QString item = Share::ReadConfig(Section, itemKey(i));
        if (!item.isEmpty())
            entries << item;
    }
    return entries;
}

} // namespace maker
