#pragma once

#include "set/consolidation_set.h"

namespace velukons {

// Takes the password the user logged in with into the set, when the set can hold it unchanged;
// otherwise says so and keeps the set's password. True when the set's password changed.
bool take_stored_password(ConsolidationSet& set, const QString& password);

} // namespace velukons
