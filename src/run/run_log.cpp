/*
 * Feeds one run's log to two places, a text file and the protocol window of the front end. Calls
 * of do_log share the single RunLogState: mode 2 turns the targets on and begins the log, modes 1
 * and -1 add a row, and mode 0 writes the closing line and clears the state. A run therefore needs
 * its mode 0 call, or its targets and open file carry over into the next.
 */
#include "run_log.h"

#include "platform/ansi_text_file.h"
#include "platform/clock.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "shell/error_box.h"
#include "shell/labels.h"

#include <QFile>

namespace velukons {
namespace {

QString stamp() {
    return format_date_time(now(), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
}

} // namespace

RunLogState& run_log_state() {
    static RunLogState state;
    return state;
}

// A RunTimeError ends in an error box here, so the caller does not learn that a row was lost.
void do_log(const QString& text, qint16 mode, const QString& log_path, int log_file_on,
            int log_window_on) {
    RunLogState& s = run_log_state();
    try {
        if (mode == 2) {
            front_end().run_pending_events();
            // Or-ed with the old value: a target once on stays on until mode 0, even if a later
            // mode 2 call passes 0.
            s.log_to_file = s.log_to_file || log_file_on != 0;
            s.log_to_window = s.log_to_window || log_window_on != 0;
        }
        if (mode == 1 || mode == -1 || mode == 2) {
            if (s.log_to_file && !s.log_open) {
                // Reached once per log, since log_open then blocks it: later rows append, while an
                // earlier run's file at this path is replaced. log_open is set last, so if opening
                // throws, the next row tries again.
                QFile::remove(log_path);
                auto file = std::make_unique<AnsiTextWriter>(log_path, true);
                file->write_line(QStringLiteral("Start der Verarbeitung: ") + stamp());
                s.log_file = std::move(file);
                s.log_open = true;
            }
            if (mode == 2 && s.log_to_window) {
                front_end().protocol_caption(log_path);
                front_end().protocol_add_row(get_label(19, 8) + u' ' + stamp());
                front_end().protocol_print_enabled(log_file_on == 1);
            }
            if (s.log_to_window && !s.window_raised) {
                front_end().protocol_raise();
                s.window_raised = true;
            }
            if (s.log_to_window) {
                front_end().protocol_add_row(text);
            }
            if (s.log_to_file) {
                s.log_file->write_line(text);
            }
        } else if (mode == 0) {
            const QString end_line = get_label(19, 9) + u' ' + stamp();
            if (s.log_to_window) {
                front_end().protocol_add_row(end_line);
            }
            if (s.log_to_file) {
                s.log_file->write_line(end_line);
                s.log_file->close();
            }
            // Every run starts from a clear state, whether or not it wrote a file.
            s = RunLogState();
        }
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("do_log"), error);
    }
}

} // namespace velukons
