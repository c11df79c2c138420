#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <vector>

// The database alone: the rows of a booking bench inserted with the engine's own prepared
// statement in one transaction, and deleted with one statement (by their fiscal year: a DELETE
// without a condition would empty the table at once, which no run can do). The rows come converted,
// so that the figures hold nothing but the database's work.
namespace bench {

struct RawRow {
    QByteArray voucher;
    qint64 voucher_number = 0;
    QByteArray booking_date; // ISO, as the server stores it
    double amount = 0;
};

inline double seconds_of(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct RawTimes {
    double insert_seconds = 0;
    double delete_seconds = 0;
};

// The rows a bench books, as the program would pass them (voucher, dd.MM.yyyy, decimal comma).
struct BenchRow {
    QString voucher;
    QString date;
    QString amount;
};
std::vector<BenchRow> bench_rows(int count);
std::vector<RawRow> raw_rows(const std::vector<BenchRow>& rows);

// In a new SQLite file.
RawTimes raw_sqlite(const QString& path, const std::vector<RawRow>& rows);
// In a schema of its own in the PostgreSQL database of VELUSERVER_TEST_PG_HOST, _PORT, _DB and
// _USER (scripts/with-postgres.sh), dropped afterwards.
RawTimes raw_postgresql(const std::vector<RawRow>& rows);

} // namespace bench
