#pragma once

#include "set/consolidation_set.h"

#include <variant>
#include <vector>

namespace velukons {

// The members of a set in the order of the set's description: their names and where they live,
// for everything that lists a set whole.
struct SetMember {
    const char* name;
    std::variant<QString ConsolidationSet::*, int ConsolidationSet::*> member;
};

const std::vector<SetMember>& set_members();

} // namespace velukons
