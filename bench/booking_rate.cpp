// The stand-in server's booking and range deletion beside the database alone: N bookings through
// the late-bound set_rohbuc_info and del_rohbuc_range over them as a run walks it, against a raw
// prepared insert of the same rows in one transaction and one raw DELETE.
//   booking_rate [N] [--postgresql] [--rows-of DB MANDANT_KEY]
// --postgresql works on the cluster of scripts/with-postgres.sh. --rows-of also inserts the very
// rows a run booked into a Mandant of an SQLite database, raw, on the same engine: the baseline
// of the run's own figures, beside the bench's rows of one account and one text.
#include "contract/booking_operations.h"
#include "engine/sqlite_engine.h"
#include "platform/automation.h"
#include "platform/locale_format.h"
#include "raw_baseline.h"
#include "register_server.h"
#include "server_state.h"
#include "store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <sys/resource.h>

using namespace veluserver;

namespace {

// Names one database twice: the returned spec is what bench_mandant opens directly, while the
// environment variables and the profile file are all that server_times leaves the server objects
// to go by. Both must point to the same place, or the bench would book into a database without its
// Mandant.
ConnectionSpec server_database(const QTemporaryDir& folder, bool postgresql) {
    ConnectionSpec connection;
    const QString profiles = folder.filePath(QStringLiteral("profiles.ini"));
    qputenv("VELUSERVER_PROFILES", profiles.toLocal8Bit());
    if (!postgresql) {
        connection.path = folder.filePath(QStringLiteral("server.db"));
        qputenv("VELUSERVER_DB", connection.path.toLocal8Bit());
        return connection;
    }
    connection.engine = ConnectionSpec::Engine::postgresql;
    connection.host = qEnvironmentVariable("VELUSERVER_TEST_PG_HOST");
    connection.port = qEnvironmentVariableIntValue("VELUSERVER_TEST_PG_PORT");
    connection.database = qEnvironmentVariable("VELUSERVER_TEST_PG_DB");
    connection.user = qEnvironmentVariable("VELUSERVER_TEST_PG_USER");
    QFile file(profiles);
    // The section name Bench is the one server_times passes to set_act_ces, so the two have to
    // change together.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral("[Bench]\nengine=postgresql\nhost=%1\nport=%2\ndatabase=%3\n"
                                  "user=%4\n")
                       .arg(connection.host)
                       .arg(connection.port)
                       .arg(connection.database, connection.user)
                       .toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(profiles));
        std::exit(1);
    }
    return connection;
}

// A Mandant with its fiscal year and the account and cost centre every bench booking names;
// answers the Mandant's and the year's keys.
std::pair<QString, QString> bench_mandant(const ConnectionSpec& connection) {
    ServerDatabase db(connection);
    // An SQLite run starts on a new file in the temporary folder, but the PostgreSQL database can
    // still hold the Mandants of an earlier run, so they go first.
    if (db.is_postgresql()) {
        db.execute(QStringLiteral("DELETE FROM mandants"));
    }
    const qint64 mandant = insert_mandant(db, 1, "Bench", "", "", 0);
    const qint64 year = insert_fiscal_year(db, mandant, {2026, 1, 1}, {2026, 12, 31}, 0);
    // Accounts 4000 and 100 and the user bench are the ones server_times names in its bookings and
    // its Login; a change here has to be made there too.
    insert_account(db, mandant, {"4000", "Material", "", "", "a", "kar", "", 1, 0, 0});
    insert_account(db, mandant, {"100", "Verwaltung", "", "2", "", "kst", "", 1, 0, 0});
    set_user(db, "bench", "bench");
    // The server objects log in through their own access to the database, so the rows have to be
    // written out before the keys are handed back.
    db.flush();
    return {QString::number(mandant), QString::number(year)};
}

// Sets up the Mandant and logs in before the clock starts, then times two phases: one call for
// each row up to the Logout, and, after a second login, the range deletion up to its Logout. Any
// refused call or a wrong number of deleted bookings ends the process, so the returned times stand
// for the full set of rows.
bench::RawTimes server_times(const ConnectionSpec& connection,
                             const std::vector<bench::BenchRow>& rows) {
    const auto [mandant, year] = bench_mandant(connection);
    register_veluserver();
    auto slot1 = velukons::create_object("Velu.Server");
    auto slot3 = velukons::create_object("Velu.Server3");
    if (connection.engine == ConnectionSpec::Engine::postgresql) {
        slot1->call("set_act_ces", QStringLiteral("Bench"));
    }
    slot1->call("Login", QStringLiteral("bench"), QStringLiteral("bench"));
    slot1->call("set_act_man", mandant);
    slot1->call("set_act_byr", year);

    bench::RawTimes times;
    QElapsedTimer timer;
    timer.start();
    for (const bench::BenchRow& row : rows) {
        // A new request for each row keeps anything a call writes into it from reaching the next
        // one. Filling it is part of the measured time, unlike the raw baseline, whose rows come
        // converted.
        velukons::contract::SetRohbucInfo booking;
        velukons::contract::RawBooking& b = booking.booking;
        b.voucher = row.voucher;
        b.booking_date = row.date;
        b.value_date = "31.12.2026";
        b.text = b.text_again = "Konsolidierung (Bench)";
        b.amount = row.amount;
        b.account = "4000";
        b.cost_centre = "100";
        b.cost_object = "0";
        b.side = "s";
        b.kind = "kst";
        if (velukons::contract::call(*slot3, booking) != 0) {
            std::fprintf(stderr, "booking refused\n");
            std::exit(1);
        }
    }
    slot1->call("Logout"); // commits the last group
    times.insert_seconds = bench::seconds_of(timer);

    slot1->call("Login", QStringLiteral("bench"), QStringLiteral("bench"));
    slot1->call("set_act_man", mandant);
    slot1->call("set_act_byr", year);
    // Walked as a run walks it, in calls of about the size a run's calls grow to.
    velukons::contract::DelRohbucRange deletion;
    // The range spans the whole fiscal year, and bench_rows dates its bookings on the 28th of some
    // month of 2026, so every booking falls inside it.
    deletion.range = {QStringLiteral("01.01.2026"), QStringLiteral("31.12.2026"), 500};
    deletion.at_most = 20000;
    qint32 deleted = 0;
    // Restarted only after the login and the choice of Mandant and year, so these stay out of the
    // deletion's time.
    timer.start();
    // The same request object goes into each call, so the next_voucher one call leaves is there
    // for the following one. The walk ends when it comes back empty or blank; deleted counts a
    // single call and has to be summed.
    do {
        if (velukons::contract::call(*slot3, deletion) != 0) {
            std::fprintf(stderr, "deletion refused\n");
            std::exit(1);
        }
        deleted += deletion.deleted;
    } while (!deletion.next_voucher.trimmed().isEmpty());
    slot1->call("Logout");
    times.delete_seconds = bench::seconds_of(timer);
    // A walk that stopped early would look fast, so the time counts only if the sum equals the
    // number of bookings made.
    if (deleted != static_cast<qint32>(rows.size())) {
        std::fprintf(stderr, "deleted %d of %zu bookings\n", deleted, rows.size());
        std::exit(1);
    }
    reset_server_state();
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The raw baseline uses the library as the server does.
    veluserver::configure_sqlite_library();
    // The bench writes its dates and amounts the German way, such as 28.02.2026 and 13,13, so the
    // locale is fixed here and not left to the machine.
    velukons::set_default_locale(QLocale(QLocale::German, QLocale::Germany));
    const QStringList args = application.arguments();
    const bool postgresql = args.contains(QStringLiteral("--postgresql"));
    if (postgresql && qEnvironmentVariableIsEmpty("VELUSERVER_TEST_PG_HOST")) {
        std::fprintf(stderr, "--postgresql: run through scripts/with-postgres.sh\n");
        return 2;
    }
    // N counts only as the first argument: with --postgresql in front the default of 50000 holds.
    // Text that is no number converts to 0 and is raised to 1, which keeps the rates below from
    // dividing an empty run.
    const int count =
        args.size() > 1 && !args[1].startsWith(u"--") ? std::max(1, args[1].toInt()) : 50000;
    const qsizetype rows_of = args.indexOf(QStringLiteral("--rows-of"));
    // Both values after the option must exist: with --rows-of at index 1 the key is at index 3, so
    // at least four arguments are needed.
    if (rows_of >= 0 && rows_of + 2 >= args.size()) {
        std::fprintf(stderr, "--rows-of DB MANDANT_KEY\n");
        return 2;
    }
    QTemporaryDir folder;
    // Each SQLite call needs a file name of its own, because raw_sqlite creates the tables anew
    // and would fail on a file that has them. PostgreSQL ignores the name, as raw_postgresql
    // rebuilds its schema on each call.
    const auto raw_times = [&](const std::vector<bench::RawRow>& raw_rows, const char* file) {
        return postgresql ? bench::raw_postgresql(raw_rows)
                          : bench::raw_sqlite(folder.filePath(file), raw_rows);
    };
    const std::vector<bench::BenchRow> rows = bench::bench_rows(count);
    const bench::RawTimes raw = raw_times(bench::raw_rows(rows), "raw.db");
    std::optional<std::pair<std::size_t, bench::RawTimes>> run_rows; // how many, times
    if (rows_of >= 0) {
        const std::vector<bench::RawRow> stored =
            bench::stored_rows(args[rows_of + 1], args[rows_of + 2].toLongLong());
        run_rows = {stored.size(), raw_times(stored, "run_rows.db")};
    }
    const bench::RawTimes server = server_times(server_database(folder, postgresql), rows);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("engine:                 %s\n", postgresql ? "PostgreSQL" : "SQLite");
    std::printf("bookings:               %d\n", count);
    std::printf("raw insert:             %.0f rows/s\n", count / raw.insert_seconds);
    if (run_rows) {
        const auto& [stored, times] = *run_rows;
        std::printf("raw insert, run's rows: %.0f rows/s (%zu rows)\n",
                    static_cast<double>(stored) / times.insert_seconds, stored);
        if (postgresql) {
            std::printf("raw copy, run's rows:   %.0f rows/s\n",
                        static_cast<double>(stored) / times.copy_seconds);
        }
    }
    std::printf("set_rohbuc_info:        %.0f bookings/s\n", count / server.insert_seconds);
    // Raw time over server time, so 1.00 means as fast as the bare database: 2 s raw against 4 s
    // through the server gives 0.50. The delete ratio reads the same way.
    std::printf("insert ratio:           %.2f\n", raw.insert_seconds / server.insert_seconds);
    std::printf("raw delete:             %.3f s\n", raw.delete_seconds);
    std::printf("del_rohbuc_range:       %.3f s\n", server.delete_seconds);
    std::printf("delete ratio (>= 0.5):  %.2f\n", raw.delete_seconds / server.delete_seconds);
    // Linux reports ru_maxrss in KiB, hence the division. The peak is that of the whole process,
    // raw baselines and prepared rows included.
    std::printf("peak memory:            %ld MiB\n", usage.ru_maxrss / 1024);
    return 0;
}
