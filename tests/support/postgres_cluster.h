#pragma once

#include "server_database.h"

#include <optional>

namespace veluserver::testing {

// The throwaway PostgreSQL cluster that scripts/with-postgres.sh starts, if any.
std::optional<ConnectionSpec> test_postgresql();

// Every PostgreSQL test starts from an empty database; false when it could not be emptied.
[[nodiscard]] bool empty_postgresql(const ConnectionSpec& connection);

} // namespace veluserver::testing
