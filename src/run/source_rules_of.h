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

} // namespace velukons
