// The recent-projects list in config.ini.
#include "MakerTestEnv.h"
#include "ProcessLimits.h"
#include "RecentProjects.h"
#include "Share.h"

#include <gtest/gtest.h>

namespace {

const QString Finished = QStringLiteral("Finished");

// Writes the starting list into the Finished section; a null number leaves the Number key
// unwritten, and items go to Item0, Item1 and on in list order.
void setList(const QString &number, const QStringList &items)
{
    if (!number.isNull())
        Share::WriteConfig(Finished, QStringLiteral("Number"), number);
    for (int i = 0; i < items.size(); ++i)
        Share::WriteConfig(Finished, QStringLiteral("Item%1").arg(i), items[i]);
}

// Reads back Item0 to Item(count-1); the cases expect a key that was never written to read as an
// empty string.
QStringList items(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << Share::ReadConfig(Finished, QStringLiteral("Item%1").arg(i));
    return list;
}

struct AddCase {
    const char *name;
    QString number; // null: no "Number" key
    QStringList before;
    QString saved;
    QStringList after;
};

class AddRecent : public ::testing::TestWithParam<AddCase>
{
protected:
    TempHome home;
};

TEST_P(AddRecent, PutsTheSavedProjectFirst)
{
    const AddCase &c = GetParam();
    setList(c.number, c.before);
    maker::AddRecentProject(c.saved);
    // Only the first after.size() items are compared, so any entries past that count go unchecked.
    EXPECT_EQ(items(c.after.size()), c.after);
    // The count read back must match what setList wrote, or stay null when no Number key was
    // written.
    EXPECT_EQ(Share::ReadConfig(Finished, QStringLiteral("Number")), c.number.isNull() ? QString() : c.number)
        << "Number is never written";
}

const QStringList Five = {"/p/1.qvp", "/p/2.qvp", "/p/3.qvp", "/p/4.qvp", "/p/5.qvp"};

// Each case is named by AddCase::name. In EntriesBeyondNumberStay, Number is 2: /p/d.qvp becomes
// Item0, /p/a.qvp shifts to Item1 and /p/b.qvp is dropped, while Item2 /p/c.qvp, beyond the count,
// is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddRecent,
    ::testing::Values(
        AddCase{"ThirdOfFiveMovesToTheFront", "5", Five, "/p/3.qvp",
                {"/p/3.qvp", "/p/1.qvp", "/p/2.qvp", "/p/4.qvp", "/p/5.qvp"}},
        AddCase{"NewOnePushesTheLastOffAFullList", "5", Five, "/p/6.qvp",
                {"/p/6.qvp", "/p/1.qvp", "/p/2.qvp", "/p/3.qvp", "/p/4.qvp"}},
        AddCase{"FirstStaysFirst", "5", Five, "/p/1.qvp", Five},
        AddCase{"OtherLetterCaseIsAnotherEntry", "3", {"/p/Rain.qvp", "/p/b.qvp", "/p/c.qvp"}, "/p/rain.qvp",
                {"/p/rain.qvp", "/p/Rain.qvp", "/p/b.qvp"}},
        AddCase{"WithoutNumberFiveTakePart", QString(), Five, "/p/6.qvp",
                {"/p/6.qvp", "/p/1.qvp", "/p/2.qvp", "/p/3.qvp", "/p/4.qvp"}},
        AddCase{"EmptyListGetsItem0", QString(), {}, "/p/a.qvp", {"/p/a.qvp", ""}},
        AddCase{"ShortListGrows", "5", {"/p/a.qvp"}, "/p/b.qvp", {"/p/b.qvp", "/p/a.qvp", ""}},
        AddCase{"EntriesBeyondNumberStay", "2", {"/p/a.qvp", "/p/b.qvp", "/p/c.qvp"}, "/p/d.qvp",
                {"/p/d.qvp", "/p/a.qvp", "/p/c.qvp"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecentMenu, ShowsTheEntriesBelowNumberAndNothingWithoutIt)
{
    TempHome home;
    setList(QString(), {"/p/a.qvp"});
    // Without a Number key no menu is produced, even though Item0 exists; a Number of 0 gives none
    // either.
    EXPECT_FALSE(maker::RecentMenuEntries().has_value());
    setList(QStringLiteral("0"), {});
    EXPECT_FALSE(maker::RecentMenuEntries().has_value());
    // Number 3 covers Item0 to Item2: the empty Item1 is skipped and Item3, past the count, is
    // left out.
    setList(QStringLiteral("3"), {"/p/a.qvp", "", "/p/c.qvp", "/p/d.qvp"});
    EXPECT_EQ(maker::RecentMenuEntries(), (QStringList{"/p/a.qvp", "/p/c.qvp"}));
}

// A count bomb in config.ini: two billion reads of the file before; now the
// list stops at the keys the section has (the watchdog ends a hang).
TEST(RecentMenu, HugeNumberListsOnlyTheEntriesThere)
{
    TempHome home;
    const Watchdog watchdog(60);
    setList(QStringLiteral("2147483647"), {"/p/a.qvp", "/p/b.qvp"});
    EXPECT_EQ(maker::RecentMenuEntries(), (QStringList{"/p/a.qvp", "/p/b.qvp"}));
    // Adding to the huge list puts /p/c.qvp first and keeps both entries that were already there.
    maker::AddRecentProject(QStringLiteral("/p/c.qvp"));
    EXPECT_EQ(maker::RecentMenuEntries(), (QStringList{"/p/c.qvp", "/p/a.qvp", "/p/b.qvp"}));
}

} // namespace
