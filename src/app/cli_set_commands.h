#pragma once

#include "run/run_driver.h"

#include <QStringList>

// velukons-cli's commands on a set file; each answers the process exit code.
namespace velukons {

// show SET.kno [--json]
int cli_show(const QStringList& arguments);
// check SET.kno
int cli_check(const QStringList& arguments);

// run SET.kno [--replace-mandant yes|no] [--replace-year yes|no] [--accept-misfits] [--preview]
int cli_run(const QStringList& arguments);

// Runs the set at path with the console front end; the exit code of the outcome.
int run_set_file(const QString& path, RunMode mode = RunMode::real);

// One line on standard error, the exit code that goes with it.
int cli_fail(const QString& message, int exit_code = 1);

} // namespace velukons
