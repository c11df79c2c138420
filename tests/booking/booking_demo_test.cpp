/*
 * Runs the whole chain from login to booking against the demo server and compares the database
 * with the value file. The keys that create_mand hands back and the count from cons_mand flow into
 * the booking arguments, so the steps must keep their order. The expected sums come from the
 * file's text, not from the booking code, which keeps the two sides of the comparison independent.
 */
#include "booking/cons_mand_cr.h"
#include "common/run_log.h"
#include "demo_server.h"
#include "platform/locale_format.h"
#include "run/cons_mand.h"
#include "run/cons_mand_rkto.h"
#include "run/create_mand.h"
#include "scripted_front_end.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server_database.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>

namespace velukons {
namespace {

// One demo source Mandant booked into a fresh consolidation Mandant through the stand-in.
class BookingDemo : public testing::DemoSessionFixture {
protected:
    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_F(BookingDemo, EveryAccountAndQuarterHoldsTheSumOfItsValueRecords) {
    QString login = "anna";
    QString password = "geheim";
    ASSERT_FALSE(server_login(login, password));
    QString man_key, byr_key;
    qint16 ret = 0;
    create_mand(create_mand_new, "Konzern", "Demo", man_key, byr_key, "01.01.2026", "31.12.2026",
                login, password, ret);
    // The test goes on only with -1 here, since the booking below needs both keys.
    ASSERT_EQ(ret, -1);

    const SourceMandant source = testing::demo_source_mandant();
    bool ok = true;
    // Both steps get the same file name, which cons_mand_cr then takes as its value file; ok is
    // checked once, after the second.
    cons_mand_rkto("Konzern", "Demo", login, password, "2", "3", "konsdettmp.tmp", ok);
    qint32 count = 0;
    cons_mand(login, password, source, "konsdettmp.tmp", count, ok);
    ASSERT_TRUE(ok);

    BookingArguments args;
    args.value_file = "konsdettmp.tmp";
    args.target_name1 = "Konzern";
    args.target_mandant_key = man_key;
    args.target_fiscal_year_key = byr_key;
    args.fiscal_year_begin = "01.01.2026";
    args.fiscal_year_end = "31.12.2026";
    args.mandant_text = source.mandant_text;
    args.consolidate_cost_centres = "1";
    args.booking_text = "Konsolidierung";
    args.periodicity_code = "2";
    args.running_count = count;
    args.cutoff_period = "4";
    ASSERT_TRUE(cons_mand_cr(args));
    EXPECT_TRUE(front_end_->messages.empty());

    // The sums the value file asks for, worked out from its ordinary lines alone.
    const QDate quarter_end[] = {{2026, 3, 31}, {2026, 6, 30}, {2026, 9, 30}, {2026, 12, 31}};
    // Records that share an account add up: 100 and 50 in the first quarter of one account make
    // 150 under 31 March.
    std::map<std::pair<QString, QDate>, double> expected;
    const QList<QByteArray> lines =
        testing::read_file(temp_.filePath("konsdettmp.tmp")).split('\n');
    for (const QByteArray& raw : lines) {
        const QStringList f = QString::fromLatin1(raw).trimmed().split(u'\t');
        // Indexes count from 0, so f[36] and f[37] are fields 37 and 38 of the line. Lines without
        // exactly 40 fields, such as the empty one after the last line break, are passed over.
        if (f.size() != 40 || f[36] != "3" || f[37] != "3") {
            continue;
        }
        for (int q = 0; q < 4; ++q) {
            // f[24] belongs to 31 March and f[27] to 31 December.
            expected[{f[2].trimmed(), quarter_end[q]}] += to_double(f[24 + q]);
        }
    }
    // With no expected sums the comparison loop below would pass without checking anything.
    ASSERT_FALSE(expected.empty());

    velusvr(ServerSlot::session).call("Logout"); // commits the last group of bookings
    veluserver::ConnectionSpec connection;
    connection.path = folder_.filePath("velu.db");
    veluserver::ServerDatabase db(connection);
    std::map<std::pair<QString, QDate>, double> booked;
    QSqlQuery& rows = db.run("SELECT account, booking_date, SUM(amount) FROM bookings "
                             "WHERE mandant_id = ? AND origin = 500 GROUP BY account, booking_date",
                             {man_key.toLongLong()});
    while (rows.next()) {
        booked[{rows.value(0).toString(),
                QDate::fromString(rows.value(1).toString(), Qt::ISODate)}] =
            rows.value(2).toDouble();
    }
    // Ends the result set before db runs its next statement.
    rows.finish();
    for (const auto& [key, sum] : expected) {
        // A pair that was never booked reads as 0 through operator[], so it fails unless its
        // expected sum is itself about 0. Bookings beyond the expected pairs are not looked at.
        // The tolerance of 0.005 absorbs the rounding of summed doubles.
        EXPECT_NEAR(booked[key], sum, 0.005)
            << key.first.toStdString() << " " << key.second.toString().toStdString();
    }
    // Credit-side accounts are booked on the credit side.
    EXPECT_EQ(
        db.scalar("SELECT COUNT(*) FROM bookings WHERE account = '8000' AND side <> 'h'").toInt(),
        0);
}

} // namespace
} // namespace velukons
