/*
 * Records what a step logs and shows as one list of events, and plays it back in the same order to
 * the real log and front end. RecordingFrontEnd feeds the list from the step's thread; whatever
 * would need a user is answered at once and marks the output as asked.
 */
#include "run/recorded_output.h"

#include "common/run_log.h"
#include "platform/run_progress.h"
#include "platform/run_time_error.h"

namespace velukons {
namespace {

// A field the newer update leaves empty keeps its value: a text followed by an update with just a
// value ends as one event with both.
template <typename T> void take_newer(std::optional<T>& field, const std::optional<T>& newer) {
    if (newer) {
        field = newer;
    }
}

} // namespace

void RecordedOutput::log(const QString& text, qint16 mode) {
    events_.emplace_back(LogLine{text, mode});
}

void RecordedOutput::progress(const ProgressUpdate& update) {
    ProgressUpdate* last = events_.empty() ? nullptr : std::get_if<ProgressUpdate>(&events_.back());
    if (!last) {
        events_.emplace_back(update);
        return;
    }
    take_newer(last->line1, update.line1);
    take_newer(last->line2, update.line2);
    take_newer(last->minimum, update.minimum);
    take_newer(last->maximum, update.maximum);
    take_newer(last->value, update.value);
    take_newer(last->position, update.position);
}

void RecordedOutput::progress_closed() {
    events_.emplace_back(ProgressClosed{});
}

void RecordedOutput::lines_counted(qint64 lines) {
    events_.emplace_back(LinesCounted{lines});
}

// Leaves the events in place; a second call would show them again.
void RecordedOutput::replay() const {
    for (const auto& event : events_) {
        if (const auto* line = std::get_if<LogLine>(&event)) {
            do_log(line->text, line->mode);
        } else if (const auto* update = std::get_if<ProgressUpdate>(&event)) {
            front_end().show_progress(*update);
        } else if (std::holds_alternative<ProgressClosed>(event)) {
            front_end().close_progress();
        } else {
            // std::get throws for any other type, so a new kind of event needs a branch of its own
            // above.
            run_progress().source_lines(std::get<LinesCounted>(event).lines);
        }
    }
}

Answer RecordingFrontEnd::message_box(const MessageBoxRequest& request) {
    output_->mark_asked();
    return default_answer(request.buttons, request.default_button);
}

void RecordingFrontEnd::run_pending_events() {
    if (cancelled_) {
        // Marked before the throw, so that the output of a step cut short is not taken for a whole
        // one.
        output_->mark_asked();
        throw AlreadyReported();
    }
}

bool RecordingFrontEnd::ask_login(QString&, QString&, const QString&) {
    output_->mark_asked();
    return false;
}

void RecordingFrontEnd::end_program(int) {
    output_->mark_asked();
    // The caller counts on no return, so the step is left by an exception; the exit code is
    // dropped.
    throw AlreadyReported();
}

std::optional<QString> RecordingFrontEnd::choose_file(bool, const QString&) {
    output_->mark_asked();
    return std::nullopt;
}

} // namespace velukons
