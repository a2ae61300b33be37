/*
 * Keeps one QStringList per element kind, indexed by the kind's integer value. Position n - 1
 * holds the name of the element numbered n, and an empty string marks a free number. Lists keep
 * the length clear() gives them; taking and releasing only fill or empty entries.
 */
#include "ElementSlots.h"

namespace maker::designer {

using description::ElementKind;

QStringList &ElementSlots::entries(ElementKind kind)
{
    // std::array::at throws for a kind value outside the array instead of reading past it.
    return m_entries.at(static_cast<size_t>(kind));
}

const QStringList &ElementSlots::entries(ElementKind kind) const
{
    return m_entries.at(static_cast<size_t>(kind));
}

std::optional<int> ElementSlots::firstFree(ElementKind kind) const
{
    const QStringList &list = entries(kind);
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).isEmpty())
            return int(i + 1);
    return std::nullopt;
}

bool ElementSlots::take(ElementKind kind, int number, const QString &name)
{
    QStringList &list = entries(kind);
    // An empty name is refused because empty means free.
    if (name.isEmpty() || number < 1 || number > list.size() || !list.at(number - 1).isEmpty())
        return false;
    list[number - 1] = name;
    return true;
}

bool ElementSlots::release(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QStringList &list : m_entries) {
        const qsizetype at = list.indexOf(name);
        if (at >= 0) {
            // The entry is emptied, not removed, so the numbers after it keep their positions.
            list[at].clear();
            return true;
        }
    }
    return false;
}

QString ElementSlots::nameAt(ElementKind kind, int number) const
{
    const QStringList &list = entries(kind);
    return number >= 1 && number <= list.size() ? list.at(number - 1) : QString();
}

bool ElementSlots::contains(const QString &name) const
{
    for (const QStringList &list : m_entries)
        if (!name.isEmpty() && list.contains(name))
            return true;
    return false;
}

void ElementSlots::clear()
{
    for (const description::KindInfo &info : description::allKinds()) {
        QStringList &list = entries(info.kind);
        list.clear();
        // resize() fills the list with empty strings, so every number from 1 to the kind's limit
        // starts free.
        list.resize(info.limit);
    }
}

} // namespace maker::designer
