#pragma once

#include "platform/front_end.h"
#include "qt_printers.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace velukons::testing {

// What the user types into the login dialog; cancelled when nullopt.
struct ScriptedLogin {
    QString user;
    QString password;
};

// Thrown where the program would end, so that a test can see it happen.
struct ProgramEnded {
    int exit_code;
};

// Replays the answers a test queues and records everything shown. A box with no queued answer
// gets its default button; a login with no queued answer is cancelled.
class ScriptedFrontEnd : public FrontEnd {
public:
    Answer message_box(const MessageBoxRequest& request) override;
    void set_pointer(Pointer pointer) override;
    void run_pending_events() override;
    bool ask_login(QString& user, QString& password, const QString& refusal) override;
    void show_wait_message(const WaitMessage& message) override;
    [[noreturn]] void end_program(int exit_code) override;
    void show_progress(const ProgressUpdate& update) override { progress.push_back(update); }
    void close_progress() override { ++progress_closed; }
    std::optional<QString> choose_file(bool save, const QString& folder) override;
    void protocol_caption(const QString& caption) override { protocol_caption_text = caption; }
    void protocol_print_enabled(bool enabled) override {
        print_enabled = enabled;
        print_shown_rows = false;
    }
    void protocol_print_shown_rows() override { print_enabled = print_shown_rows = true; }
    void protocol_raise() override { ++protocol_raised; }
    void protocol_add_row(const QString& text) override { protocol_rows.push_back(text); }

    void queue_answer(Answer answer) { answers_.push_back(answer); }
    void queue_login(std::optional<ScriptedLogin> login) { logins_.push_back(std::move(login)); }
    // The next file dialog's answer; nullopt: cancelled. Without one queued, dialogs cancel.
    void queue_file(std::optional<QString> path) { files_.push_back(std::move(path)); }

    std::vector<QString> texts() const;

    // Called with each box before it is answered, and at each run of pending events: a test acts
    // there as the user or the system would while the program waits.
    std::function<void(const MessageBoxRequest&)> on_message;
    std::function<void()> on_pending_events;

    std::vector<MessageBoxRequest> messages;
    std::vector<Pointer> pointers;
    int pending_event_runs = 0;
    // The user and password each login dialog opened with.
    std::vector<ScriptedLogin> login_prompts;
    // What each login dialog was told about the login refused before it (empty: none).
    std::vector<QString> login_refusals;
    std::vector<WaitMessage> wait_messages;
    // Each file dialog as it opened: save or open, and its folder.
    std::vector<std::pair<bool, QString>> file_dialogs;
    std::vector<ProgressUpdate> progress;
    int progress_closed = 0;
    QString protocol_caption_text;
    bool print_enabled = false;
    bool print_shown_rows = false;
    int protocol_raised = 0;
    std::vector<QString> protocol_rows;

private:
    std::deque<Answer> answers_;
    std::deque<std::optional<ScriptedLogin>> logins_;
    std::deque<std::optional<QString>> files_;
};

// Installs a ScriptedFrontEnd for the lifetime of the object and gives it back afterwards.
class ScopedScriptedFrontEnd {
public:
    ScopedScriptedFrontEnd();
    ~ScopedScriptedFrontEnd();
    ScopedScriptedFrontEnd(const ScopedScriptedFrontEnd&) = delete;
    ScopedScriptedFrontEnd& operator=(const ScopedScriptedFrontEnd&) = delete;

    ScriptedFrontEnd& operator*() const { return *front_end_; }
    ScriptedFrontEnd* operator->() const { return front_end_; }

private:
    ScriptedFrontEnd* front_end_;
    std::unique_ptr<FrontEnd> previous_;
};

} // namespace velukons::testing
