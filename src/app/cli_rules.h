#pragma once

#include "platform/command_line.h"
#include "set/consolidation_set.h"

#include <QJsonObject>
#include <memory>

// velukons-cli's command on a set's group rules: shows them, imports and exports its mapping
// tables and elimination rules, sets shares, currencies, strictness and how eliminations are
// booked.
namespace velukons {

std::unique_ptr<Command> rules_command();

// The rules as "show --json" gives them.
QJsonObject json_of_rules(const ConsolidationSet& set);

} // namespace velukons
