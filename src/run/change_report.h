#pragma once

#include "run/run_history.h"

#include <QString>
#include <QStringList>
#include <vector>

// What changed between two recorded runs of a set: which sources changed, came or went, and per
// changed source the accounts, cost centres or cost objects and periods whose booked amount
// moved.
namespace velukons {

struct TotalChange {
    QString account;
    QString kind;  // empty where the report sums up per account
    QString entry; // the cost centre or cost object
    int period = 0;
    QString date;
    double before = 0;
    double after = 0;
    double difference() const { return after - before; }
};

// A rate a translated source booked a period at, in one run and the other (0: none).
struct RateChange {
    int period = 0;
    double before = 0;
    double after = 0;
};

struct SourceChange {
    enum class Kind { unchanged, changed, added, removed };
    Kind kind = Kind::unchanged;
    QString mandant_text;
    bool bab_changed = false;   // its value or account file differs
    bool rules_changed = false; // it booked by other group rules
    bool eliminations = false;  // the run's eliminations, which have rules of their own
    QString currency;           // of a translated source whose rates changed
    std::vector<RateChange> rates_changed;
    std::vector<TotalChange> changes; // largest difference first
};

struct ChangeReport {
    QString before_id;
    QString after_id;
    std::vector<SourceChange> sources;
};

// By cost centre or cost object, as the proof compares; or summed up per account, where the user
// asks for less detail or a run was recorded per account only.
enum class ChangeGrain { entry, account };

// Throws UnreadableRecord where a record read without its totals no longer gives them.
struct UnreadableRecord {};
ChangeReport compare_runs(const RunRecord& before, const RunRecord& after,
                          ChangeGrain grain = ChangeGrain::entry);

// The last record before `after` of the same set, consolidation Mandant and fiscal year that
// ended with success; null when there is none.
const RunRecord* previous_run(const std::vector<RunRecord>& records, const RunRecord& after);
// Whether record is a run a change report of after compares with: an earlier successful run of
// the same set into the same Mandant and year.
bool is_previous_run(const RunRecord& record, const RunRecord& after);
// The newest such run of the history beside the log, its totals left in its file until they are
// compared.
std::optional<RunRecord> previous_run_of(const QString& log_path, const RunRecord& after,
                                         QStringList* skipped = nullptr);

// The report in the program's language, a short section for the run log.
// every_change: each change in full, where no CSV file holds the rest (a report on the command
// line).
QStringList change_report_lines(const ChangeReport& report, bool every_change = false);

// Every changed amount as a CSV row (code page 1252, semicolons), replaced as a whole.
bool write_change_csv(const QString& path, const ChangeReport& report);
// Removes the change file at path unless it is another program's file; true where none is left.
bool remove_change_csv(const QString& path);

} // namespace velukons
