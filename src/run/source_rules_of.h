#pragma once

#include "booking/source_rules.h"
#include "set/group_rules.h"

#include <QString>
#include <memory>

namespace velukons {

// The rules a source of the set books by; none where the set gives it neither a table, a share
// below the whole nor strictness, so that it books exactly as without rules.
std::shared_ptr<const SourceRules> source_rules_of(const GroupRules& rules,
                                                   const QString& mandant_key);

// What identifies those rules for the run's record (their SHA-256, in hex): a change of the
// source's rules shows as such between two runs. Empty where the source books without rules.
QString source_rules_fingerprint(const GroupRules& rules, const QString& mandant_key);

} // namespace velukons
