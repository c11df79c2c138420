/*
 * Checks what the server reports about BAB versions and their lines, for each engine. SetUp writes
 * a Mandant, a fiscal year, two versions and two lines straight into the database, flushes them,
 * and only then logs in and makes that Mandant and year active. Most tests read back by opening a
 * dataset, which gives the row count, and then fetching a row by its number, counted from 1.
 */
#include "server_fixture.h"
#include "store.h"

namespace veluserver::testing {
namespace {

class Bab : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (!ready()) {
            return;
        }
        auto db = direct_database();
        mandant_ = insert_mandant(*db, 1, "Nordwerk", "", "", 0);
        year_ = insert_fiscal_year(*db, mandant_, {2026, 1, 1}, {2026, 12, 31}, 0);
        // The 10 and 17 return as the second and third part of the version's key: with Mandant id
        // 1 it reads 1_10_17. The next version shares the 10 but has 18 and another letter and
        // mask, which shows the tests which of the two was picked.
        BabVersion version{mandant_,
                           year_,
                           10,
                           17,
                           "BAB monatlich",
                           {2026, 12, 31},
                           "bab.vts",
                           "IST",
                           "M",
                           "111111111111000000",
                           3};
        const qint64 bab = insert_bab_version(*db, version);
        insert_bab_version(*db, {mandant_,
                                 year_,
                                 10,
                                 18,
                                 "BAB Quartal",
                                 {2026, 6, 30},
                                 "q.vts",
                                 "IST",
                                 "Q",
                                 "110000000000000000",
                                 4});
        for (qint32 n : {2, 1}) {
            BabLine line;
            line.line_no = n;
            line.cost_type_number = QStringLiteral("400%1").arg(n);
            line.cost_type_description = QStringLiteral("Löhne\tund Gehälter");
            line.cost_centre = "100";
            line.centre_description = "Verwaltung";
            for (int i = 0; i < bab_amount_count; ++i) {
                line.amounts[i] = i + 0.25 * n;
            }
            line.consolidation_mark = n;
            line.line_account = "9100";
            line.type1 = 3;
            line.type2 = 5;
            line.substitute = "900";
            insert_bab_line(*db, bab, line);
        }
        // Flushed before the login, so that the server, which reads over its own connection, finds
        // the rows.
        db->flush();
        login();
        ASSERT_EQ(slot1_->call("set_act_man", QString::number(mandant_)), 0);
        ASSERT_EQ(slot1_->call("set_act_byr", QString::number(year_)), 0);
    }

    qint64 mandant_ = 0;
    qint64 year_ = 0;
};

TEST_P(Bab, VersionsOfTheActiveYearAreListed) {
    qint32 count = 0;
    ASSERT_EQ(slot2_->call("create_vts_ds", count, 1), 0);
    ASSERT_EQ(count, 2);
    QString key = text(255), file = text(250), description = text(255), date = text(255),
            type = text(255), further = text(255);
    qint32 design = 0, vts = 0, more = 0;
    ASSERT_EQ(slot2_->call("get_vts_info2", 1, key, file, description, date, type, design, vts,
                           further, more),
              0);
    EXPECT_EQ(key.trimmed(), QStringLiteral("%1_10_17").arg(mandant_));
    // The text keeps the full length of its buffer, which is why the values around it are trimmed
    // before they are compared.
    EXPECT_EQ(file.size(), 250);
    EXPECT_EQ(file.trimmed(), "bab.vts");
    EXPECT_EQ(description.trimmed(), "BAB monatlich");
    EXPECT_EQ(date.trimmed(), "31.12.2026");
    EXPECT_EQ(design, 10);
    // This is the last field of the version in SetUp, not the 17 from its key.
    EXPECT_EQ(vts, 3);
}

TEST_P(Bab, ThePeriodRecordResolvesBabKeysAndDesignKeys) {
    struct Case {
        QString key;
        qint16 code;
        QString letter;
        QString mask;
    };
    // Three parts joined by underscores name one version, while a lone number names a design.
    // Design 10 has the versions 17 and 18, so it gives the letter M of 17. An unknown design, an
    // unknown BAB number and parts that are no numbers all end in 1004.
    const Case cases[] = {
        {QStringLiteral("%1_10_18").arg(mandant_), 0, "Q", "110000000000000000"},
        {QStringLiteral("%1_10_17").arg(mandant_), 0, "M", "111111111111000000"},
        {"10", 0, "M", "111111111111000000"}, // the design's lowest BAB number
        {"11", 1004, "", ""},
        {QStringLiteral("%1_10_99").arg(mandant_), 1004, "", ""},
        {"a_b_c", 1004, "", ""},
    };
    for (const Case& c : cases) {
        // These texts are passed in empty rather than with a set length, and letter and mask are
        // compared without trimming.
        QString key = c.key, t3, t4, t5, t9, letter, mask;
        qint32 n6 = 0, n7 = 0, n8 = 0, n10 = 0, n13 = 0, n14 = 0;
        EXPECT_EQ(slot2_->call("get_vts_info3", 0, key, t3, t4, t5, n6, n7, n8, t9, n10, letter,
                               mask, n13, n14),
                  c.code)
            << c.key.toStdString();
        if (c.code == 0) {
            EXPECT_EQ(letter, c.letter);
            EXPECT_EQ(mask, c.mask);
        }
    }
}

TEST_P(Bab, LinesComeWithAllTheirValues) {
    qint32 count = 0;
    // There is no version 99 under design 10, and opening it is refused rather than answered with
    // zero rows.
    EXPECT_EQ(slot2_->call("create_babdes_ds", count, 10, 99), 1004);
    ASSERT_EQ(slot2_->call("create_babdes_ds", count, 10, 17), 0);
    ASSERT_EQ(count, 2);
    qint32 mark = 0, type1 = 0, type2 = 0;
    QString cost_type = text(20), description = text(250), centre = text(20), object = text(20),
            centre_text = text(250), account = text(20), substitute = text(50);
    std::vector<QString> amounts(28, text(20));
    // The last of the 28 amounts gets a buffer of 50 where the others have 20; its length is
    // checked below.
    amounts[27] = text(50);
    ASSERT_EQ(slot2_->call("get_babdes_info2", 1, cost_type, description, centre, object,
                           centre_text, amounts[0], amounts[1], amounts[2], amounts[3], amounts[4],
                           amounts[5], amounts[6], amounts[7], amounts[8], amounts[9], amounts[10],
                           amounts[11], amounts[12], amounts[13], amounts[14], amounts[15],
                           amounts[16], amounts[17], amounts[18], amounts[19], amounts[20],
                           amounts[21], amounts[22], amounts[23], amounts[24], amounts[25],
                           amounts[26], amounts[27], mark, account, type1, type2, substitute),
              0);
    EXPECT_EQ(cost_type.trimmed(), "4001"); // lines come in line order
    EXPECT_EQ(description.trimmed(), "Löhne\tund Gehälter");
    EXPECT_EQ(centre.trimmed(), "100");
    EXPECT_EQ(amounts[0].trimmed(), "0,25");
    EXPECT_EQ(amounts[1].trimmed(), "1,25");
    EXPECT_EQ(amounts[27].size(), 50);
    EXPECT_EQ(amounts[27].trimmed(), "27,25");
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(account.trimmed(), "9100");
    EXPECT_EQ(type1, 3);
    EXPECT_EQ(type2, 5);
    EXPECT_EQ(substitute.trimmed(), "900");
}

TEST_P(Bab, VersionsNeedAnActiveFiscalYear) {
    QString other = text();
    ASSERT_EQ(slot1_->call("set_man_info", 1, other, QString("B"), QString(), QString(), 0), 0);
    ASSERT_EQ(slot1_->call("set_act_man", other), 0);
    qint32 count = 0;
    // The year that SetUp made active does not carry over to Mandant B, which has none of its own.
    // The call reports that as 1003 instead of listing the versions of the Mandant before.
    EXPECT_EQ(slot2_->call("create_vts_ds", count, 1), 1003);
}

INSTANTIATE_TEST_SUITE_P(Engines, Bab, ::testing::ValuesIn(test_engines()), engine_name);

} // namespace
} // namespace veluserver::testing
