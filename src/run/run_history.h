#pragma once

#include "common/interned_text.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The record each run keeps of its result beside its log: one JSON file per run in the folder
// "<log>.verlauf", the newest few kept. Written whole or not at all; read tolerantly.
namespace velukons {

inline constexpr int run_record_format = 1;

// A run of a million bookings keeps as many totals, of few distinct texts: each is kept once.
struct HistoryTotal {
    InternedText account;
    InternedText kind;  // "kst" or "ktr"; empty in records of the account's whole
    InternedText entry; // the cost centre or cost object
    int period = 0;
    InternedText date; // the booking date that names the period
    double amount = 0;
};

struct HistorySource {
    QString mandant_text;
    QString mandant_key;
    QString fiscal_year_key;
    QString bab_key;
    // Of the value and the account file: an unchanged source gives the same.
    QString value_file_sha256;
    QString account_file_sha256;
    qint64 bookings = 0;
    double booked_total = 0;
    // What was booked per account, cost centre or cost object and period, in order.
    std::vector<HistoryTotal> totals;
    // Of a record read without its totals (a run of a million bookings keeps as many): reads
    // them from the record's file when they are compared; nullopt where it cannot.
    std::function<std::optional<std::vector<HistoryTotal>>()> load_totals{};
    // Whether every total kept its cost centre or cost object, known without loading them.
    bool totals_by_entry = true;
    // Of the group rules it booked by; empty without.
    QString rules_sha256{};
    // Of a source translated into the group's currency: its currency and the rate of each period
    // it booked; empty for one that was not.
    QString currency{};
    std::map<int, double> rates{};
};

// The run's eliminations are recorded as a source of no Mandant and no fiscal year.
inline bool is_eliminations(const HistorySource& source) {
    return source.mandant_key.isEmpty() && source.fiscal_year_key.isEmpty();
}

struct RunRecord {
    QString id; // when the run ended, as the file is named: the records sort by it
    QString set_path;
    QString started;
    QString finished;
    // "succeeded", "proof_differs", "booking_failed", "stopped", "lock_lost" or
    // "stopped_before_change"
    QString outcome;
    QString status; // the status text the set keeps
    QString mandant_key;
    QString fiscal_year_key;
    QString mandant_name;
    std::map<QString, QString> options; // the set's options that shape the bookings
    std::vector<HistorySource> sources;
    // Of this program, in the consolidation year, outside every source's proved vouchers: what a
    // run that ended early booked beyond its proof, or what no source of the run booked.
    qint64 unproved_bookings = 0;
    double unproved_total = 0;
};

QString history_folder(const QString& log_path);
// The file of the record id in the history beside the log.
QString record_path(const QString& log_path, const QString& id);
// The reconciliation and the change report a run leaves beside its log.
QString proof_csv_path(const QString& log_path);
QString change_csv_path(const QString& log_path);

// Whether the run booked every source to its end: only such runs are compared.
bool booked_every_source(const RunRecord& record);

// Writes record into the history of the log at log_path, then keeps only the newest `keep`
// records; false (and error) when the record cannot be written.
bool write_run_record(const QString& log_path, RunRecord& record, int keep, QString& error);

// The records of the history, oldest first. A record that cannot be read is skipped and its file
// named in skipped.
std::vector<RunRecord> read_run_records(const QString& log_path, QStringList* skipped = nullptr);
// The newest record before the run before_id names (before every other where it is empty) that
// matches. The records are read newest first and only up to the one found: a run at a hundred
// thousand bookings keeps records of megabytes, and reading them all made every run slower.
// totals: whether the sources' totals are read with them, or left in the file for load_totals.
enum class Totals { read, left_in_file };
std::optional<RunRecord> newest_run_record(const QString& log_path, const QString& before_id,
                                           const std::function<bool(const RunRecord&)>& matches,
                                           QStringList* skipped = nullptr,
                                           Totals totals = Totals::read);

// When a recorded run ended, as the user reads it: local time, in the program's date format.
QString shown_time(const QString& recorded);

// The SHA-256 of a file's bytes, in hex; empty when it cannot be read.
QString file_sha256(const QString& path);

} // namespace velukons
