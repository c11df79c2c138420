#pragma once

#include "platform/command_line.h"

#include <memory>

// velukons-cli's commands on the history a set's runs keep beside its log; each answers the
// process exit code.
namespace velukons {

// history SET.kno: the recorded runs, oldest first.
std::unique_ptr<Command> history_command();
// diff SET.kno [RUN_A RUN_B] [--accounts] [--chart FILE]: what changed from run A to run B;
// without them, from the run before the newest to the newest. --chart: the charts of run B as a
// PNG file.
std::unique_ptr<Command> diff_command();

} // namespace velukons
