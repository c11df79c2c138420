#pragma once

#include "platform/command_line.h"
#include "run/run_driver.h"
#include "run/run_figures.h"
#include "set/consolidation_set.h"
#include "set/csv_table.h"

#include <QStringList>
#include <functional>
#include <variant>

// velukons-cli's commands on a set file; each answers the process exit code.
namespace velukons {

struct LoadedSet {
    ConsolidationSet set;
    QStringList warnings;
};

// The set at path, or the exit code of the one-line error that says why there is none.
std::variant<LoadedSet, int> load_set(const QString& path);

std::unique_ptr<Command> show_command();
std::unique_ptr<Command> check_command();
std::unique_ptr<Command> run_command();

// The set file every command on a set takes first, and the chart file a run or a comparison
// writes.
CommandArgument set_argument();
CommandOption chart_file_option();

// Runs the set at path with the console front end; the exit code of the outcome.
int run_set_file(const QString& path, RunMode mode = RunMode::real);

// Writes the charts of the newest run recorded beside the log at log_path, or of figures, as a
// PNG file at path; the exit code.
int write_chart(const QString& log_path, const QString& path);
int write_chart(const RunFigures& figures, const QString& path);

// Nobody can pick a database profile in a batch run: the server's choice says so in one line,
// with the profiles there are and the one the set names (wanted; empty where it keeps none).
void install_batch_profile_chooser(const QString& wanted);

// Changes the set at path under the lock a run takes, so that neither overwrites the other, and
// saves it where change answers 0; what change told is printed once the set holds it. The exit
// code.
int change_set_file(const QString& path,
                    const std::function<int(ConsolidationSet&, QStringList& told)>& change);

// One line on standard error, the exit code that goes with it.
int cli_fail(const QString& message, int exit_code = 1);

// The files a command imports and exports: read whole into bytes, the line and column of what
// cannot be taken, written whole or not at all; 0, or the exit code of the failure told.
int read_command_file(const QString& path, QByteArray& bytes);
int cli_fail_at(const QString& path, const CsvError& error);
int write_command_file(const QString& path, const QByteArray& bytes);

} // namespace velukons
