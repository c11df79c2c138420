/*
 * Drives the calls for Mandanten and their fiscal years by name through slot1_, once for each
 * engine in test_engines(). A call returns 0 on success or an error code, and hands its results
 * back through the arguments. Reading by row number needs a dataset created first, and the fiscal
 * year calls need an active Mandant. Both selections live in the server state, so the order of
 * calls within a test matters.
 */
#include "server_fixture.h"
#include "server_state.h"

namespace veluserver::testing {
namespace {

class Mandants : public ServerTest {
protected:
    // The base class has to set up first; login follows only when it reports ready, so the test
    // bodies start logged in.
    void SetUp() override {
        ServerTest::SetUp();
        if (!ready()) {
            return;
        }
        login();
    }

    // Passes 1 as the first argument to create a record, whose key comes back in the text()
    // buffer. The key is trimmed because it arrives padded with blanks. EXPECT_EQ is used since
    // the ASSERT macros cannot appear in a function that returns a value.
    QString new_mandant(const QString& name) {
        QString key = text();
        EXPECT_EQ(slot1_->call("set_man_info", 1, key, name, QStringLiteral("zwei"),
                               QStringLiteral("drei"), 500),
                  0);
        return key.trimmed();
    }
};

TEST_P(Mandants, CreatedMandantenAreListedInADataset) {
    const QString first = new_mandant("Nordwerk GmbH");
    const QString second = new_mandant("Südhaus AG");
    qint32 count = 0;
    ASSERT_EQ(slot1_->call("get_man_count", count), 0);
    EXPECT_EQ(count, 2);
    qint32 rows = 0;
    ASSERT_EQ(slot1_->call("create_man_ds", rows, QString(), QString()), 0);
    EXPECT_EQ(rows, 2);

    QString key = text();
    qint32 number = 0;
    QString name1 = text();
    QString name2 = text();
    QString name3 = text();
    qint32 origin = 0;
    ASSERT_EQ(slot1_->call("get_man_info", 2, key, number, name1, name2, name3, origin), 0);
    // The key fills its whole 250 character buffer, which is why the comparisons trim it.
    EXPECT_EQ(key.size(), 250);
    EXPECT_EQ(key.trimmed(), second);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(name1.trimmed(), "Südhaus AG");
    EXPECT_EQ(name3.trimmed(), "drei");
    EXPECT_EQ(origin, 500);

    // Row 0 reads the record whose key is passed.
    key = first.leftJustified(250);
    ASSERT_EQ(slot1_->call("get_man_info", 0, key, number, name1, name2, name3, origin), 0);
    EXPECT_EQ(name1.trimmed(), "Nordwerk GmbH");
    key = QStringLiteral("999").leftJustified(250);
    EXPECT_EQ(slot1_->call("get_man_info", 0, key, number, name1, name2, name3, origin), 1004);
    // The dataset has two rows, so row 3 is past its end (1012), unlike the unknown key at row 0
    // (1004).
    EXPECT_EQ(slot1_->call("get_man_info", 3, key, number, name1, name2, name3, origin), 1012);

    ASSERT_EQ(slot1_->call("release_man_ds"), 0);
    EXPECT_EQ(slot1_->call("get_man_info", 1, key, number, name1, name2, name3, origin), 1011);
}

TEST_P(Mandants, ADatasetKeepsItsRowsWhileTheTableChanges) {
    new_mandant("A");
    const QString b = new_mandant("B");
    qint32 rows = 0;
    ASSERT_EQ(slot1_->call("create_man_ds", rows, QString(), QString()), 0);
    new_mandant("C");
    // D is created while the argument is evaluated, then deleted. The table now holds A, B and C,
    // but the dataset still ends at row 2, so row 3 gives 1012.
    ASSERT_EQ(slot1_->call("del_man", new_mandant("D")), 0);
    QString key = text();
    qint32 number = 0;
    QString name = text();
    // number is passed for two results here, so its value afterwards says nothing and is not
    // checked.
    ASSERT_EQ(slot1_->call("get_man_info", 2, key, number, name, text(), text(), number), 0);
    EXPECT_EQ(key.trimmed(), b);
    EXPECT_EQ(slot1_->call("get_man_info", 3, key, number, name, text(), text(), number), 1012);
}

TEST_P(Mandants, FiltersAreRefused) {
    qint32 rows = 0;
    EXPECT_EQ(slot1_->call("create_man_ds", rows, QStringLiteral("name1='x'"), QString()), 1008);
}

TEST_P(Mandants, FiscalYearsBelongToTheActiveMandant) {
    qint32 count = 0;
    // No Mandant is active yet, which gives 1002 rather than a count of 0.
    EXPECT_EQ(slot1_->call("get_byr_count", count), 1002);
    const QString mandant = new_mandant("Nordwerk GmbH");
    EXPECT_EQ(slot1_->call("set_act_man", QStringLiteral("4711")), 1004);
    ASSERT_EQ(slot1_->call("set_act_man", mandant), 0);

    QString year = text();
    ASSERT_EQ(slot1_->call("set_byr_info", 1, year, QStringLiteral("01.01.2026"),
                           QStringLiteral("31.12.2026"), 500),
              0);
    // A separate buffer keeps the key in year intact. Both an unreadable date and an end before
    // the begin give 1005, and the count of 1 below shows that neither was stored.
    QString bad = text();
    EXPECT_EQ(slot1_->call("set_byr_info", 1, bad, QStringLiteral("kein Datum"),
                           QStringLiteral("31.12.2026"), 500),
              1005);
    EXPECT_EQ(slot1_->call("set_byr_info", 1, bad, QStringLiteral("31.12.2026"),
                           QStringLiteral("01.01.2026"), 500),
              1005);

    ASSERT_EQ(slot1_->call("get_byr_count", count), 0);
    EXPECT_EQ(count, 1);
    qint32 rows = 0;
    ASSERT_EQ(slot1_->call("create_byr_ds", rows, QString(), QString()), 0);
    QString key = text(200);
    qint32 number = 0;
    QString begin = text(200);
    QString end = text(200);
    qint32 origin = 0;
    ASSERT_EQ(slot1_->call("get_byr_info", 1, key, number, begin, end, origin), 0);
    EXPECT_EQ(key.trimmed(), year.trimmed());
    EXPECT_EQ(begin.trimmed(), "01.01.2026");
    EXPECT_EQ(end.trimmed(), "31.12.2026");
    EXPECT_EQ(origin, 500);
    ASSERT_EQ(slot1_->call("get_byr_info", 0, key, number, begin, end, origin), 0);
    EXPECT_EQ(number, 2026);

    // Another Mandant's fiscal year cannot be made active or read.
    const QString other = new_mandant("Südhaus AG");
    ASSERT_EQ(slot1_->call("set_act_man", other), 0);
    EXPECT_EQ(slot1_->call("set_act_byr", year), 1004);
    // key still names the first Mandant's year, yet the lookup fails because the active Mandant is
    // now another one.
    EXPECT_EQ(slot1_->call("get_byr_info", 0, key, number, begin, end, origin), 1004);
    EXPECT_EQ(slot1_->call("del_byr", year), 1004);

    ASSERT_EQ(slot1_->call("set_act_man", mandant), 0);
    ASSERT_EQ(slot1_->call("set_act_byr", year), 0);
    ASSERT_EQ(slot1_->call("del_byr", year), 0);
    // Deleting the active fiscal year also clears the selection, so no later call works on a
    // record that is gone.
    EXPECT_EQ(server_state().fiscal_year_id, 0);
    EXPECT_EQ(slot1_->call("set_act_byr", year), 1004);
}

TEST_P(Mandants, DeletingAMandantTakesItsDataAlong) {
    const auto [mandant, year] = active_mandant();
    ASSERT_EQ(slot1_->call("del_man", mandant), 0);
    EXPECT_EQ(server_state().mandant_id, 0);
    EXPECT_EQ(slot1_->call("del_man", mandant), 1004);
    // Starts at -1 so that the 0 expected below must come from the call.
    qint32 count = -1;
    ASSERT_EQ(slot1_->call("get_man_count", count), 0);
    EXPECT_EQ(count, 0);
    // Looks through a separate connection, which sees only what the server has committed.
    auto db = direct_database();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM fiscal_years").toInt(), 0);
}

TEST_P(Mandants, OnlyNewRecordsAreWritten) {
    QString key = text();
    EXPECT_EQ(slot1_->call("set_man_info", 2, key, QString("a"), QString(), QString(), 500), 1005);
}

TEST_P(Mandants, AcknowledgedWritesSurviveANewServer) {
    const auto [mandant, year] = active_mandant("Bleibt AG");
    // No logout: the writes of the open group are committed when the server goes away.
    reset_server_state();
    // On PostgreSQL a profile has to be activated again before the login; the embedded database
    // has none.
    if (GetParam() == Engine::postgresql) {
        ASSERT_EQ(slot1_->call("set_act_ces", QStringLiteral("Gruppe")), 0);
    }
    login();
    qint32 count = 0;
    ASSERT_EQ(slot1_->call("get_man_count", count), 0);
    EXPECT_EQ(count, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Mandants, ::testing::ValuesIn(test_engines()), engine_name);

} // namespace
} // namespace veluserver::testing
