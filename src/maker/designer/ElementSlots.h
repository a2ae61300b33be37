// ElementSlots: which element numbers of each kind are in use on the canvas.
// Numbered kinds have the numbers 1 to 20; a new element takes the lowest
// free one, so numbers freed by deleting are used again. The form picture
// has a single entry. Each taken entry remembers the element's name, so an
// element can give its number back by name alone.
#pragma once

#include "SettingsDescription.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace maker::designer {

class ElementSlots
{
public:
    ElementSlots() { clear(); }

    // The lowest free number of the kind, or nothing when all are taken.
    std::optional<int> firstFree(description::ElementKind kind) const;
    // Takes the entry; false (and nothing taken) when the number is outside
    // the kind's range or already in use.
    bool take(description::ElementKind kind, int number, const QString &name);
    // Frees the entry that holds this element name; false when none does.
    bool release(const QString &name);
    // The name in an entry, empty when it is free or out of range.
    QString nameAt(description::ElementKind kind, int number) const;
    bool contains(const QString &name) const;
    // Frees every entry.
    void clear();

private:
    QStringList &entries(description::ElementKind kind);
    const QStringList &entries(description::ElementKind kind) const;

    std::array<QStringList, description::KindCount> m_entries;
};

} // namespace maker::designer
