/*
 * Copies the fields a run writes out of a set, and merges newer values from the file into a set
 * under edit. One table of member pairs drives both directions, so a field added there is copied
 * and merged alike. The merge needs two snapshots: the one seen earlier and the one the file holds
 * now.
 */
#include "set/run_fields.h"

#include "set/set_file.h"

namespace velukons {
namespace {

// Each run field with its member in the set and in RunFields.
struct Field {
    QString ConsolidationSet::*in_set;
    QString RunFields::*in_fields;
};

constexpr Field fields[] = {
    {&ConsolidationSet::target_mandant_key, &RunFields::mandant_key},
    {&ConsolidationSet::target_fiscal_year_key, &RunFields::fiscal_year_key},
    {&ConsolidationSet::last_run_date, &RunFields::date},
    {&ConsolidationSet::last_run_time, &RunFields::time},
    {&ConsolidationSet::last_run_duration, &RunFields::duration},
    {&ConsolidationSet::last_run_status, &RunFields::status},
    {&ConsolidationSet::last_run_end, &RunFields::end},
    {&ConsolidationSet::last_run_status_code, &RunFields::status_code},
};

} // namespace

RunFields run_fields_of(const ConsolidationSet& set) {
    RunFields run;
    for (const Field& field : fields) {
        run.*field.in_fields = set.*field.in_set;
    }
    return run;
}

std::optional<RunFields> read_run_fields(const QString& path) {
    ConsolidationSet set;
    // One overlong value anywhere in the set makes open_saveset answer false, so an existing file
    // can still give nullopt.
    if (!open_saveset(path, set)) {
        return std::nullopt;
    }
    return run_fields_of(set);
}

void take_run_fields(ConsolidationSet& set, const RunFields& seen, const RunFields& in_file) {
    for (const Field& field : fields) {
        // With seen and set at "A" and the file at "B", set becomes "B"; a set edited to "C" keeps
        // "C".
        if (set.*field.in_set == seen.*field.in_fields &&
            in_file.*field.in_fields != seen.*field.in_fields) {
            set.*field.in_set = in_file.*field.in_fields;
        }
    }
}

} // namespace velukons
