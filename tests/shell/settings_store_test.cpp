/*
 * Checks how settings are written to and read from the registry and ini files, and how files and
 * folders are told apart. Results come back as values to compare, not as exceptions: registry
 * reads return text, registry writes return vb_true or an error number, and the ini helpers return
 * "1" or "?". The fixture gives each test its own TemporaryRegistry, whose folder also holds the
 * ini files.
 */
#include "common/settings_store.h"
#include "test_environment.h"

#include <QDir>
#include <QSize>
#include <gtest/gtest.h>

namespace velukons {
namespace {

const auto user = RegistryRoot::current_user;

class SettingsStore : public ::testing::Test {
protected:
    testing::TemporaryRegistry registry_;
};

TEST_F(SettingsStore, MissingValuesGiveTheDefaultOrFalse) {
    QString value = "untouched";
    // Without a default, a missing value is reported as the text "False" and the output variable
    // keeps what it held.
    EXPECT_EQ(reg_get_value(user, basedata_key, "KnoPath", value), "False");
    EXPECT_EQ(value, "untouched");
    // An empty default still counts as one, so the answer is empty and not "False". A numeric
    // default comes back as text, 0 as "0".
    EXPECT_EQ(reg_get_value(user, basedata_key, "KnoPath", value, QString()), "");
    EXPECT_EQ(reg_get_value(user, basedata_key, "debug", value, 0), "0");
    EXPECT_EQ(reg_get_value(user, basedata_key, "Sprache", value, "D"), "D");
}

TEST_F(SettingsStore, TextsAndNumbersRoundTrip) {
    EXPECT_EQ(reg_set_value(user, basedata_key, "KnoPath", "/sets/Konzern"), vb_true);
    EXPECT_EQ(reg_set_value(user, basedata_key, "debug", 99), vb_true);
    QString value;
    EXPECT_EQ(reg_get_value(user, basedata_key, "KnoPath", value), "/sets/Konzern");
    EXPECT_EQ(reg_get_value(user, basedata_key, "debug", value), "99");
    // A text that looks like a stored number stays a text.
    EXPECT_EQ(reg_set_value(user, basedata_key, "odd", "dword:5"), vb_true);
    EXPECT_EQ(reg_get_value(user, basedata_key, "odd", value), "dword:5");
}

TEST_F(SettingsStore, AStringIsReturnedUpToItsFirstNul) {
    const QString stored = QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def");
    ASSERT_EQ(reg_set_value(user, basedata_key, "LogPath", stored), vb_true);
    QString value;
    // The return value stops at the NUL, while the output variable gets all seven characters.
    EXPECT_EQ(reg_get_value(user, basedata_key, "LogPath", value), "abc");
    EXPECT_EQ(value, stored);
}

TEST_F(SettingsStore, NumbersAreRoundedToThirtyTwoBits) {
    struct Case {
        QVariant value;
        QString stored;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A date is stored as its day
    // count from 30 December 1899, and true as -1.
    const Case cases[] = {
        {1234.6, "1235"}, {2.5, "2"}, {3.5f, "4"}, {QDate(2009, 12, 31), "40178"}, {true, "-1"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(reg_set_value(user, screenpos_key, "n", c.value), vb_true);
        QString value;
        EXPECT_EQ(reg_get_value(user, screenpos_key, "n", value), c.stored);
    }
    // A refused number returns its run-time error instead of vb_true: 6 when it does not fit into
    // 32 bits, 13 when the type has no numeric form.
    EXPECT_EQ(reg_set_value(user, screenpos_key, "n", 3e10), 6); // overflow
    EXPECT_EQ(reg_set_value(user, screenpos_key, "n", QVariant::fromValue(QSize(1, 2))), 13);
}

TEST_F(SettingsStore, KeysAreCreatedOnce) {
    EXPECT_TRUE(reg_create_key(user, "Software\\quiro\\velukons\\empty"));
    EXPECT_FALSE(reg_create_key(user, "Software\\quiro\\velukons\\empty"));
    // Writing a value does not create its key, so this fails until reg_create_key has made the
    // key.
    EXPECT_FALSE(reg_write_value(user, "Software\\other", "v", 1));
    EXPECT_TRUE(reg_write_value(user, "Software\\quiro\\velukons\\empty", "v", 1));
}

TEST_F(SettingsStore, RootsAreSeparate) {
    ASSERT_EQ(reg_set_value(RegistryRoot::local_machine, basedata_key, "IniPath", "/opt/velukons"),
              vb_true);
    QString value;
    EXPECT_EQ(reg_get_value(user, basedata_key, "IniPath", value), "False");
    EXPECT_EQ(reg_get_value(RegistryRoot::local_machine, basedata_key, "IniPath", value),
              "/opt/velukons");
}

TEST_F(SettingsStore, IniHelpersAnswerQuestionMarkForNothing) {
    const QString path = registry_.path("set.kno");
    EXPECT_EQ(ini_get("HDR", "MBez1", path), "?");
    EXPECT_EQ(ini_set("HDR", "MBez1", "Konzern AG", path), "1");
    // Storing an empty text succeeds, yet reading it gives "?" just like an entry that was never
    // written.
    EXPECT_EQ(ini_set("HDR", "MBez2", "", path), "1");
    EXPECT_EQ(ini_get("HDR", "MBez1", path), "Konzern AG");
    EXPECT_EQ(ini_get("HDR", "MBez2", path), "?");
    // A read returns at most 399 characters; the rest of the 500 is cut off without an error.
    EXPECT_EQ(ini_set("HDR", "MBez1", QString(500, u'x'), path), "1");
    EXPECT_EQ(ini_get("HDR", "MBez1", path), QString(399, u'x'));
    // The folder "missing" does not exist and is not created for the write.
    EXPECT_EQ(ini_set("HDR", "k", "v", registry_.path("missing/set.kno")), "?");
}

TEST_F(SettingsStore, FileAndFolderExistence) {
    const QString file = registry_.path("set.kno");
    testing::write_file(file, "x");
    EXPECT_TRUE(file_exists(file));
    // Each check accepts its own kind only: a folder is no file, a file is no folder, and an empty
    // path is neither.
    EXPECT_FALSE(file_exists(registry_.folder().path()));
    EXPECT_FALSE(file_exists(registry_.path("none")));
    EXPECT_FALSE(file_exists(""));
    EXPECT_TRUE(dir_exists(registry_.folder().path()));
    EXPECT_FALSE(dir_exists(file));
    EXPECT_FALSE(dir_exists(""));
}

} // namespace
} // namespace velukons
