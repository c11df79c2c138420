#pragma once

#include "platform/ansi_text_file.h"
#include "platform/thread_scoped.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

// The run log: every step of a run as a line of the log file and of the protocol window, each as
// the set's switches say.
namespace velukons {

struct RunLogState {
    bool log_open = false;
    std::unique_ptr<AnsiTextWriter> log_file;
    bool window_raised = false;
    bool log_to_file = false;
    bool log_to_window = false;
    // The file could not take a line: the run's record is incomplete.
    bool file_failed = false;
};

RunLogState& run_log_state();

// Whether a run may write its log at log_path: nothing is there yet, an empty file, or a run log
// of this program (recognised by its first line), which a new run replaces. Anything else, a folder
// or another file, is never replaced.
bool is_replaceable_log(const QString& log_path);
// Whether the log file can be created or replaced at log_path (its folder and the file allow it).
bool log_is_writable(const QString& log_path);

// What a call of do_log does: begin_run starts a run and writes its first line (it reads
// log_path and the two switches); line (and -1) writes one line; end_run ends the run; any other
// mode does nothing.
namespace log_mode {
inline constexpr qint16 end_run = 0;
inline constexpr qint16 line = 1;
inline constexpr qint16 begin_run = 2;
} // namespace log_mode
void do_log(const QString& text, qint16 mode, const QString& log_path = QString(),
            int log_file_on = 0, int log_window_on = 0);

// Gives the calling thread a log of its own for as long as the object lives: its lines go to the
// function (text and mode), for the run to log in their place when their turn comes.
using LogTaker = std::function<void(const QString& text, qint16 mode)>;
using ThreadLog = ThreadScoped<const LogTaker>;

} // namespace velukons
