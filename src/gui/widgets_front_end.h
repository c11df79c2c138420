/*
 * Implements the FrontEnd interface with desktop dialogs and windows, so that code written against
 * the interface need not name a widget. Between calls it keeps one flag and one pacing object.
 */
#pragma once

#include "gui/progress_pacing.h"
#include "platform/front_end.h"

namespace velukons {

// The desktop program's front end: Qt message boxes, the application-wide wait cursor and the
// Qt event loop.
class WidgetsFrontEnd : public FrontEnd {
public:
    Answer message_box(const MessageBoxRequest& request) override;
    void set_pointer(Pointer pointer) override;
    void run_pending_events() override;
    bool ask_login(QString& user, QString& password, const QString& refusal) override;
    void show_wait_message(const WaitMessage& message) override;
    // Control does not come back from this call, so a caller must finish its own work before it.
    [[noreturn]] void end_program(int exit_code) override;
    void show_progress(const ProgressUpdate& update) override;
    void close_progress() override;
    // The optional lets a caller tell "no file" apart from a path.
    std::optional<QString> choose_file(bool save, const QString& folder) override;
    void protocol_caption(const QString& caption) override;
    void protocol_print_enabled(bool enabled) override;
    void protocol_print_shown_rows() override;
    void protocol_raise() override;
    void protocol_add_row(const QString& text) override;

private:
    void show_held_back_progress();

    bool hourglass_ = false;
    ProgressPacing pacing_;
};

} // namespace velukons
