/*
 * Checks the list of recently used files by the captions it shows, from adding a path to saving
 * the list and loading it again. The second argument of recent_files chooses the work: 1 adds a
 * path, 0 fills the list from the saved values. Tests that save or load put a TemporaryRegistry in
 * place first.
 */
#include "common/recent_files.h"
#include "common/settings_store.h"
#include "test_environment.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

QStringList shown(const RecentFiles& list) {
    QStringList captions;
    for (const RecentFileItem& item : list.items) {
        if (item.visible) {
            captions << item.caption;
        }
    }
    return captions;
}

// Adds the paths from last to first, because a new path goes on top: for {"b", "a"} it adds a,
// then b, and b becomes number 1.
RecentFiles list_of(const QStringList& paths) {
    RecentFiles list;
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        recent_files(list, 1, *it);
    }
    return list;
}

TEST(RecentFiles, AnEmptyListTakesTheFirstPath) {
    RecentFiles list;
    EXPECT_TRUE(shown(list).isEmpty());
    recent_files(list, 1, "/sets/a.kno");
    EXPECT_EQ(shown(list), QStringList{"&1 /sets/a.kno"});
}

TEST(RecentFiles, NewPathsGoOnTopAndTheOldestFallsOff) {
    RecentFiles list = list_of({"b", "a"});
    EXPECT_EQ(shown(list), (QStringList{"&1 b", "&2 a"}));
    // With b and a already there, eight more paths make ten. The list holds eight, so both old
    // ones fall off.
    for (int i = 1; i <= 8; ++i) {
        recent_files(list, 1, QStringLiteral("p%1").arg(i));
    }
    EXPECT_EQ(shown(list), (QStringList{"&1 p8", "&2 p7", "&3 p6", "&4 p5", "&5 p4", "&6 p3",
                                        "&7 p2", "&8 p1"}));
}

TEST(RecentFiles, ThePathOnTopIsNotAddedAgain) {
    RecentFiles list = list_of({"a", "b"});
    recent_files(list, 1, "a");
    EXPECT_EQ(shown(list), (QStringList{"&1 a", "&2 b"}));
}

// A path is left out only when it is already on top, so c then shows twice, as number 1 and number
// 4.
TEST(RecentFiles, APathFurtherDownStaysWhereItWasToo) {
    RecentFiles list = list_of({"a", "b", "c"});
    recent_files(list, 1, "c");
    EXPECT_EQ(shown(list), (QStringList{"&1 c", "&2 a", "&3 b", "&4 c"}));
}

TEST(RecentFiles, SavedListsComeBackAtStartup) {
    testing::TemporaryRegistry registry;
    save_recent_files(list_of({"/x/one.kno", "/x/two.kno"}));
    RecentFiles restored;
    recent_files(restored, 0);
    EXPECT_EQ(shown(restored), (QStringList{"&1 /x/one.kno", "&2 /x/two.kno"}));
}

// Saving one entry writes rcnt1 and neither clears nor overwrites rcnt5.
TEST(RecentFiles, SavingLeavesUnusedValuesAlone) {
    testing::TemporaryRegistry registry;
    ASSERT_EQ(reg_set_value(RegistryRoot::current_user, recent_files_key, "rcnt5", "/kept.kno"),
              vb_true);
    save_recent_files(list_of({"/x/one.kno"}));
    QString value;
    EXPECT_EQ(reg_get_value(RegistryRoot::current_user, recent_files_key, "rcnt5", value),
              "/kept.kno");
    EXPECT_EQ(reg_get_value(RegistryRoot::current_user, recent_files_key, "rcnt1", value),
              "/x/one.kno");
}

} // namespace
} // namespace velukons
