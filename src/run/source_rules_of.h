#pragma once

#include "booking/source_rules.h"
#include "set/consolidation_set.h"
#include "set/group_rules.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velukons {

// The rules a source of the set books by in a periodicity (1 months .. 4 the year); none where
// the set gives it neither a table, a share below the whole, a translation nor strictness, so
// that it books exactly as without rules.
std::shared_ptr<const SourceRules> source_rules_of(const GroupRules& rules,
                                                   const QString& mandant_key, int periodicity);

// The rate of each period a translated source of a set with the periodicity and cut-off period
// given books; a period without one is left out. Empty for a source that is not translated.
std::map<int, double> source_rates(const GroupRules& rules, const QString& mandant_key,
                                   const QString& periodicity_code, const QString& cutoff_period);

// What identifies those rules for the run's record (their SHA-256, in hex): a change of the
// source's rules shows as such between two runs. The rates are recorded on their own, so that a
// changed rate shows as itself. Empty where the source books without rules.
QString source_rules_fingerprint(const GroupRules& rules, const QString& mandant_key);

// The periodicity and the periods of it a set books, as the booking counts them: only those up
// to the cut-off.
std::pair<int, int> booked_periods(const QString& periodicity_code, const QString& cutoff_period);

// What identifies the set's eliminations for the run's record: their rules and settings, so that
// a change of them shows as such between two runs.
QString eliminations_fingerprint(const Eliminations& eliminations);

// Why the set's eliminations cannot be booked, as the log and the messages say it: settings that
// cannot be kept, or rules that name a Mandant that is no source of the set (each key once, in
// the order of the rules). nullopt where they can.
std::optional<QString> elimination_problem(const Eliminations& eliminations,
                                           const std::vector<SourceMandant>& sources);

// A currency and period that a source of the set books without a rate for.
struct MissingRate {
    QString currency;
    QString period_code;
    bool operator==(const MissingRate&) const = default;
};
// In the order of currencies and periods, each once: what the sources of a set with the
// periodicity and cut-off period given book without a rate.
std::vector<MissingRate> missing_rates(const GroupRules& rules,
                                       const std::vector<SourceMandant>& sources,
                                       const QString& periodicity_code,
                                       const QString& cutoff_period);
// "No rate: EUR M03, USD M03" as the log and the messages say it.
QString missing_rates_line(const std::vector<MissingRate>& missing);

} // namespace velukons
