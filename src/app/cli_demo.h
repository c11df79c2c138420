#pragma once

#include "platform/command_line.h"

#include <memory>

namespace velukons {

// demo [--dir DIR] [--scale N]: creates, where absent, a demo database and a demo set that
// consolidates all its source Mandanten, then runs the set.
std::unique_ptr<Command> demo_command();

} // namespace velukons
