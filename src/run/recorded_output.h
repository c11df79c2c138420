#pragma once

#include "platform/front_end.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <variant>
#include <vector>

namespace velukons {

// What a step that ran beside the run logged and showed, in its order, for the run to log and
// show when the step's turn comes, as if the step ran then.
class RecordedOutput {
public:
    void log(const QString& text, qint16 mode);
    // An update merges into the one before it when nothing came between: a step that reads ten
    // thousand lines is replayed as the update it ended with.
    void progress(const ProgressUpdate& update);
    void progress_closed();
    void lines_counted(qint64 lines);
    // The step showed a message or asked something: a failure, which the run meets by taking
    // the step itself in its turn.
    void mark_asked() { asked_ = true; }
    bool asked() const { return asked_; }

    void replay() const;

private:
    struct LogLine {
        QString text;
        qint16 mode;
    };
    struct ProgressClosed {};
    struct LinesCounted {
        qint64 lines;
    };
    std::vector<std::variant<LogLine, ProgressUpdate, ProgressClosed, LinesCounted>> events_;
    bool asked_ = false;
};

// The front end of a thread that works beside the run: it records what it would show into the
// output of the step under way, answers every question as nobody is there, and ends the step at
// its next yield once cancelled is set.
class RecordingFrontEnd final : public FrontEnd {
public:
    explicit RecordingFrontEnd(const std::atomic<bool>& cancelled) : cancelled_(cancelled) {}
    // The step's output, until stop_recording; between steps, what comes is dropped.
    void record_into(RecordedOutput& output) { output_ = &output; }
    void stop_recording() { output_ = &scratch_; }
    RecordedOutput& output() { return *output_; }

    Answer message_box(const MessageBoxRequest& request) override;
    void set_pointer(Pointer) override {}
    void run_pending_events() override;
    bool ask_login(QString& user, QString& password, const QString& refusal) override;
    void show_wait_message(const WaitMessage&) override {}
    [[noreturn]] void end_program(int exit_code) override;
    void show_progress(const ProgressUpdate& update) override { output_->progress(update); }
    void close_progress() override { output_->progress_closed(); }
    std::optional<QString> choose_file(bool save, const QString& folder) override;
    void protocol_caption(const QString&) override {}
    void protocol_print_enabled(bool) override {}
    void protocol_print_shown_rows() override {}
    void protocol_raise() override {}
    void protocol_add_row(const QString&) override {}

private:
    const std::atomic<bool>& cancelled_;
    RecordedOutput scratch_;
    RecordedOutput* output_ = &scratch_;
};

} // namespace velukons
