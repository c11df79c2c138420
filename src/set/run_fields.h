#pragma once

#include "set/consolidation_set.h"

#include <QString>
#include <optional>

// The members of a set that runs write: the consolidation Mandant's keys and the last run's date,
// time, duration and status. An editor that saves its set must not put back what it read before
// a run of another process wrote them: a status "interrupted" over a half-booked Mandant would
// turn into the success of an earlier run.
namespace velukons {

struct RunFields {
    QString mandant_key;
    QString fiscal_year_key;
    QString date;
    QString time;
    QString duration;
    QString status;
    QString end;
    QString status_code;
    bool operator==(const RunFields&) const = default;
};

RunFields run_fields_of(const ConsolidationSet& set);

// The run fields the set file at path holds now; nullopt when it cannot be read.
std::optional<RunFields> read_run_fields(const QString& path);

// Where set still holds what was seen in the file (the editor did not change the field) and the
// file now holds another value (a run wrote it), the set takes the file's.
void take_run_fields(ConsolidationSet& set, const RunFields& seen, const RunFields& in_file);

} // namespace velukons
