// The list of recently saved projects, kept in config.ini (section "Finished":
// "Number" and "Item0", "Item1", ... most recent first).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace maker {

// Puts a saved project at the front of the list. Only as many entries as
// "Number" says (5 when it is empty) take part: the entries up to the first
// empty one or the first equal to path (letter case counts) move down by one,
// the last of a full list falls off, and the entries behind path stay where
// they are. "Number" itself is never written.
void AddRecentProject(const QString &path);

// What the recent-projects menu shows: the non-empty entries below "Number";
// nothing when "Number" is empty or 0, in which case the menu stays as it is.
std::optional<QStringList> RecentMenuEntries();

} // namespace maker
