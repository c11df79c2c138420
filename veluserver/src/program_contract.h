#pragma once

#include "contract/operation.h"
#include "contract/server_codes.h"

// The stand-in answers the program's operations as the program declares them, with the
// program's own list of codes.
namespace veluserver {
namespace code = velukons::server_code;
namespace contract = velukons::contract;
} // namespace veluserver
