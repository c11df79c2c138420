#include "common/run_log.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "platform/ansi_text_file.h"
#include "platform/clock.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"

#include <QFile>
#include <QFileInfo>

namespace velukons {
namespace {

const QString first_line_start = QStringLiteral("Start der Verarbeitung: ");

QString stamp() {
    return format_date_time(now(), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
}

// Opens a new log for the run, replacing only an earlier run log. Raises the file error when
// the file cannot be used; the caller then logs to the window alone.
std::unique_ptr<AnsiTextWriter> open_log_file(const QString& log_path) {
    if (!is_replaceable_log(log_path)) {
        raise_error(error_number::path_file_access_error, log_path);
    }
    auto file = std::make_unique<AnsiTextWriter>(log_path, false);
    // The log holds the figures of every source: its owner's alone, as the set and the database.
    QFile::setPermissions(log_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file->write_line(first_line_start + stamp());
    return file;
}

} // namespace

bool is_replaceable_log(const QString& log_path) {
    const QFileInfo info(log_path);
    if (log_path.isEmpty() || info.isDir()) {
        return false;
    }
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    if (!info.isFile() || info.isSymLink()) {
        return false;
    }
    if (info.size() == 0) {
        return true; // nothing there to lose
    }
    QFile file(log_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return file.readLine(first_line_start.size() + 1) == first_line_start.toLatin1();
}

bool log_is_writable(const QString& log_path) {
    const QFileInfo info(log_path);
    if (info.exists()) {
        return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
    }
    return QFileInfo(info.absolutePath()).isWritable();
}

RunLogState& run_log_state() {
    static RunLogState state;
    return state;
}

void do_log(const QString& text, qint16 mode, const QString& log_path, int log_file_on,
            int log_window_on) {
    if (const LogTaker* taker = ThreadLog::current()) {
        (*taker)(text, mode);
        return;
    }
    RunLogState& s = run_log_state();
    try {
        if (mode == 2) {
            front_end().run_pending_events();
            s.log_to_file = s.log_to_file || log_file_on != 0;
            s.log_to_window = s.log_to_window || log_window_on != 0;
        }
        if (mode == 1 || mode == -1 || mode == 2) {
            if (s.log_to_file && !s.log_open) {
                s.log_open = true;
                s.log_file = open_log_file(log_path);
            }
            if (mode == 2 && s.log_to_window) {
                front_end().protocol_caption(log_path);
                front_end().protocol_add_row(get_label(label::run_started_at) + u' ' + stamp());
                front_end().protocol_print_enabled(log_file_on == 1);
            }
            if (s.log_to_window && !s.window_raised) {
                front_end().protocol_raise();
                s.window_raised = true;
            }
            if (s.log_to_window) {
                front_end().protocol_add_row(text);
            }
            if (s.log_to_file && s.log_file) {
                s.log_file->write_line(text);
            }
        } else if (mode == 0) {
            const QString end_line = get_label(label::run_ended_at) + u' ' + stamp();
            if (s.log_to_window) {
                front_end().protocol_add_row(end_line);
            }
            if (s.log_to_file && s.log_file) {
                s.log_file->write_line(end_line);
                s.log_file->close();
            }
        }
    } catch (const RunTimeError& error) {
        // A file that cannot be opened or written is given up for the rest of the run after one
        // report: the lines still reach the window, and nothing writes to a file that failed.
        s.file_failed = s.file_failed || s.log_to_file;
        s.log_to_file = false;
        s.log_file.reset();
        show_error(QStringLiteral("do_log"), error);
    }
    if (mode == 0) {
        // Every run starts from a clear state, whether or not it wrote a file.
        s = RunLogState();
    }
}

} // namespace velukons
