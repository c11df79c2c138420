#pragma once

#include <QStringList>

// velukons-cli's commands on the history a set's runs keep beside its log; each answers the
// process exit code.
namespace velukons {

// history SET.kno: the recorded runs, oldest first.
int cli_history(const QStringList& arguments);
// diff SET.kno [RUN_A RUN_B] [--chart FILE]: what changed from run A to run B; without them,
// from the run before the newest to the newest. --chart: the charts of run B as a PNG file.
int cli_diff(const QStringList& arguments);

} // namespace velukons
