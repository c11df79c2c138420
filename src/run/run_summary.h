#pragma once

#include "run/run_outcome.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <optional>

// What a run left behind, as the command line tells it when the run ends.
namespace velukons {

struct EliminationTotals {
    double eliminated = 0; // what the rules' sides took out of the group's figures
    double difference = 0; // what did not offset, over every rule and period
};

struct BookingArguments;

struct RunSummary {
    bool started = false; // the run came past its checks, its login and its locks
    RunOutcome outcome = RunOutcome::stopped_before_booking;
    QString mandant_key;
    QString mandant_name;     // as the server holds it
    QString set_mandant_name; // as the set names it, where that differs
    qint64 bookings = 0;      // committed, the combined cost-centre bookings included
    qint64 combined_bookings = 0;
    std::map<QString, qint64> created; // entry type ("kar", "kst", "ktr") -> count
    QString log_path;                  // empty without a log file
    QString set_path;
    QString proof_verdict; // empty where nothing was proved
    // What the eliminations took out and what did not offset, once they are committed.
    std::optional<EliminationTotals> eliminations;

    // Adds what a source's booking answered, once it is committed.
    void add_committed(const BookingArguments& booking);
};

// The outcome in the words the summary and a preview that stops begin with.
QString outcome_words(RunOutcome outcome);

// The outcome first, then what the server holds.
QStringList run_summary_lines(const RunSummary& summary);

} // namespace velukons
