/*
 * Lets a test book chosen records and then inspect what went out to the server. SetUp prepares the
 * login state, the clock, the arguments and two accounts; a test may change args_, accounts_ or
 * the server's answers before it calls run(), which writes both input files and starts the
 * booking. Afterwards calls_of() and bookings() give the recorded calls, raw or decoded. Clock,
 * environment and run log state outlive a single test, so TearDown resets them.
 */
#pragma once

#include "booking/cons_mand_cr.h"
#include "common/program_info.h"
#include "common/run_log.h"
#include "contract/booking_operations.h"
#include "fake_server.h"
#include "platform/clock.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A booking of one source against the fake server: its value file and account file written from
// the records a test gives.
namespace velukons::testing {

// A value-file line: field number -> text; every other field empty, amounts "0".
inline QString value_line(std::map<int, QString> fields) {
    QStringList line;
    // Field numbers count from 1. A text the test gives wins, even an empty one; otherwise field 6
    // is empty and field 7 is "0".
    for (int f = 1; f <= 40; ++f) {
        const bool amount = f >= 7 && f <= 34;
        line << (fields.count(f) ? fields[f] : amount ? QStringLiteral("0") : QString());
    }
    return line.join(u'\t');
}

// An ordinary 3/3 record of account 4000 on cost centre 100.
inline std::map<int, QString> ordinary(const QString& number = "1") {
    // Field 35 lies just past the amounts, so its "0" must be given here. The amounts all stay "0"
    // until a test sets some in the returned map.
    return {{1, number},       {2, "Material"}, {3, "4000"}, {4, "100"}, {5, ""},
            {6, "Verwaltung"}, {35, "0"},       {37, "3"},   {38, "3"}};
}

inline QString account_line(int i, const QString& number, const QString& kind,
                            const QString& type) {
    // The first arg() fills %1, and the second call fills %2 to %4 together. The number goes in
    // twice: "4000" gives both the field 4000 and the name "Konto 4000".
    return QStringLiteral("%1\tKKPL\t%2\tKonto %2\tg\t\t%3\t%4\tx\t1\t0\t500\t\t\t\t")
        .arg(i)
        .arg(number, kind, type);
}

using Values = std::vector<AutomationValue>;

class Booking : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // args_ names the value file without a folder, while run() writes it into temp_; TMPDIR
        // makes that the temporary folder.
        qputenv("TMPDIR", temp_.path().toLocal8Bit());
        // Set directly, so no login call precedes the booking.
        server_session().logged_in = true;
        run_log_state() = RunLogState();
        run_log_state().log_to_window = true;
        run_log_state().window_raised = true;
        // A fixed time keeps anything taken from the clock the same in each run.
        pin_clock(QDateTime(QDate(2010, 3, 15), QTime(10, 0), Qt::UTC));
        args_.value_file = "konsdettmp.tmp";
        args_.target_name1 = "Konzern";
        args_.target_mandant_key = "9";
        args_.target_fiscal_year_key = "8";
        args_.fiscal_year_begin = "01.01.2009";
        args_.fiscal_year_end = "31.12.2009";
        args_.mandant_text = "1 / Alpha";
        args_.consolidate_cost_centres = "1";
        args_.booking_text = "Konsolidierung";
        args_.periodicity_code = "1";
        args_.cutoff_period = "1";
        server_.answer("get_next_rbuc_belnum", 0, {{1, qint32{41}}});
        // The first account is the one ordinary() books on, so a plain record finds its account.
        accounts_ = {account_line(1, "4000", "a", "kar"), account_line(2, "8000", "e", "kar")};
    }
    void TearDown() override {
        unpin_clock();
        run_log_state() = RunLogState();
        qunsetenv("TMPDIR");
        SessionFixture::TearDown();
    }

    bool run(const std::vector<QString>& records) {
        QStringList lines{"(VELUDA) L2/6\t1 / Alpha L18/6 BAB"};
        for (const QString& r : records) {
            lines << r;
        }
        // The header line comes first, then one line per record, each ended by CR LF and encoded
        // as Latin-1.
        write_file(temp_.filePath("konsdettmp.tmp"), (lines.join("\r\n") + "\r\n").toLatin1());
        // The number in angle brackets follows accounts_: the two default accounts give "<2>", and
        // a test that changes the list needs no other edit.
        write_file(temp_.filePath("konsdettmp2.tmp"),
                   (QStringLiteral("<%1>(VELUDA) L2/6\tKonzern  L18/6 \r\n").arg(accounts_.size()) +
                    accounts_.join("\r\n") + "\r\n")
                       .toLatin1());
        return cons_mand_cr(args_);
    }

    // Returns copies of the arguments, in the order the fake server lists its calls; empty when
    // the operation was not called.
    std::vector<Values> calls_of(const char* operation) const {
        std::vector<Values> found;
        for (const auto& call : server_.calls()) {
            if (call.operation == QLatin1String(operation)) {
                found.push_back(call.arguments);
            }
        }
        return found;
    }
    // The bookings as the server's contract reads them; booking_calls() as they went out.
    std::vector<Values> booking_calls() const { return calls_of("set_rohbuc_info"); }
    std::vector<contract::SetRohbucInfo> bookings() const {
        return server_.calls_as<contract::SetRohbucInfo>();
    }
    // Positions count from 1, so position 1 reads v[0]. std::get throws when the argument has
    // another type, which fails the test.
    static QString text(const Values& v, int position) {
        return std::get<QString>(v[static_cast<std::size_t>(position - 1)]);
    }
    static qint32 number(const Values& v, int position) {
        return std::get<qint32>(v[static_cast<std::size_t>(position - 1)]);
    }

    QTemporaryDir temp_;
    FakeServer server_;
    ScopedScriptedFrontEnd front_end_;
    BookingArguments args_;
    QStringList accounts_;
};

} // namespace velukons::testing
