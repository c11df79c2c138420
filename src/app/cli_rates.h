#pragma once

#include "platform/command_line.h"

#include <memory>

// velukons-cli's command on a set's currency rates: lists them and imports them from the
// European Central Bank's files or a plain table.
namespace velukons {

std::unique_ptr<Command> rates_command();

} // namespace velukons
