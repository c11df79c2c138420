#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <array>
#include <variant>
#include <vector>

// The database alone: booking rows inserted with the engine's own prepared statement in one
// transaction, and deleted with one statement (by their fiscal year: a DELETE without a condition
// would empty the table at once, which no run can do). The rows come converted, so that the
// figures hold nothing but the database's work.
namespace bench {

// One booking as the server stores it: the columns of the bookings table from mandant_id to
// origin, each of the type the server binds.
using RawValue = std::variant<qint64, double, QByteArray>;
using RawRow = std::array<RawValue, 21>;

inline double seconds_of(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct RawTimes {
    double insert_seconds = 0;
    double delete_seconds = 0;
    // PostgreSQL: the same rows sent with COPY into the emptied table, its indexes kept (the
    // engine's fastest load); 0 on SQLite.
    double copy_seconds = 0;
};

// The rows a bench books, as the program would pass them (voucher, dd.MM.yyyy, decimal comma).
struct BenchRow {
    QString voucher;
    QString date;
    QString amount;
};
std::vector<BenchRow> bench_rows(int count);
// The bench's rows as the server stores them for the bench's one account and cost centre.
std::vector<RawRow> raw_rows(const std::vector<BenchRow>& rows);
// The bookings a run stored for a Mandant in an SQLite database, as rows of the raw table's one
// Mandant and fiscal year: the raw insert of the very rows the run booked.
std::vector<RawRow> stored_rows(const QString& database, qint64 mandant_id);

// In a new SQLite file.
RawTimes raw_sqlite(const QString& path, const std::vector<RawRow>& rows);
// In a schema of its own in the PostgreSQL database of VELUSERVER_TEST_PG_HOST, _PORT, _DB and
// _USER (scripts/with-postgres.sh), dropped afterwards.
RawTimes raw_postgresql(const std::vector<RawRow>& rows);

} // namespace bench
