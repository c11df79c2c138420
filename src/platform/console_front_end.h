#pragma once

#include "platform/front_end.h"

#include <map>

namespace velukons {

// The command line's front end: messages and the wait window's lines go to standard error, a box
// answers its default button, and a login comes from VELUKONS_USER / VELUKONS_PASSWORD or, on a
// terminal, from a prompt that does not echo the password. The run's log lines go to standard
// output; a progress bar goes to standard error when that is a terminal.
class ConsoleFrontEnd : public FrontEnd {
public:
    ConsoleFrontEnd();

    // The answer to give a question instead of its default button.
    void answer(Question question, Answer answer) { answers_[question] = answer; }
    // What the user is told when a login is refused and when one is needed but cannot be asked
    // for, in the program's language (the caller has the labels).
    void set_login_words(const QString& refused, const QString& needed) {
        login_refused_words_ = refused;
        login_needed_words_ = needed;
    }

    Answer message_box(const MessageBoxRequest& request) override;
    void set_pointer(Pointer) override {}
    void run_pending_events() override {}
    bool ask_login(QString& user, QString& password, const QString& refusal) override;
    void show_wait_message(const WaitMessage& message) override;
    [[noreturn]] void end_program(int exit_code) override;
    void show_progress(const ProgressUpdate& update) override;
    void close_progress() override;
    std::optional<QString> choose_file(bool, const QString&) override { return std::nullopt; }
    void protocol_caption(const QString&) override {}
    void protocol_print_enabled(bool) override {}
    void protocol_print_shown_rows() override {}
    void protocol_raise() override {}
    void protocol_add_row(const QString& text) override;

private:
    bool environment_login_used_ = false;
    QString login_refused_words_ = QStringLiteral("login refused:");
    QString login_needed_words_ = QStringLiteral("the server needs a login:");
    void draw_progress();

    std::map<Question, Answer> answers_;
    bool progress_on_terminal_;
    bool progress_shown_ = false;
    QString progress_line_;
    QString progress_position_;
    int minimum_ = 0;
    int maximum_ = 0;
    int value_ = 0;
    int drawn_percent_ = -1;
};

} // namespace velukons
