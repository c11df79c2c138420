/*
 * Stands in for the user: message boxes, logins and file dialogs are recorded first, then answered
 * from the front of their own queue, or with a fallback when it is empty. Tests queue answers
 * beforehand and inspect the records afterwards. ScopedScriptedFrontEnd swaps such a front end in
 * and puts the previous one back when it goes.
 */
#include "scripted_front_end.h"

namespace velukons::testing {

Answer ScriptedFrontEnd::message_box(const MessageBoxRequest& request) {
    messages.push_back(request);
    // The callback runs before the queue is looked at, so an answer it queues can still serve this
    // very box.
    if (on_message) {
        on_message(request);
    }
    if (answers_.empty()) {
        return default_answer(request.buttons, request.default_button);
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedFrontEnd::set_pointer(Pointer pointer) {
    pointers.push_back(pointer);
}

void ScriptedFrontEnd::run_pending_events() {
    ++pending_event_runs;
    if (on_pending_events) {
        on_pending_events();
    }
}

bool ScriptedFrontEnd::ask_login(QString& user, QString& password, const QString& refusal) {
    login_prompts.push_back({user, password});
    login_refusals.push_back(refusal);
    if (logins_.empty()) {
        return false;
    }
    const std::optional<ScriptedLogin> login = logins_.front();
    logins_.pop_front();
    // A queued nullopt is used up and cancels too; user and password keep what the caller passed
    // in.
    if (!login) {
        return false;
    }
    user = login->user;
    password = login->password;
    return true;
}

std::optional<QString> ScriptedFrontEnd::choose_file(bool save, const QString& folder) {
    file_dialogs.emplace_back(save, folder);
    if (files_.empty()) {
        return std::nullopt;
    }
    const std::optional<QString> path = files_.front();
    files_.pop_front();
    return path;
}

void ScriptedFrontEnd::show_wait_message(const WaitMessage& message) {
    wait_messages.push_back(message);
}

void ScriptedFrontEnd::end_program(int exit_code) {
    throw ProgramEnded{exit_code};
}

std::vector<QString> ScriptedFrontEnd::texts() const {
    std::vector<QString> shown;
    for (const MessageBoxRequest& box : messages) {
        shown.push_back(box.text);
    }
    return shown;
}

ScopedScriptedFrontEnd::ScopedScriptedFrontEnd() {
    auto front_end = std::make_unique<ScriptedFrontEnd>();
    // Taken before the move, which leaves front_end null; ownership goes to install_front_end.
    front_end_ = front_end.get();
    previous_ = install_front_end(std::move(front_end));
}

ScopedScriptedFrontEnd::~ScopedScriptedFrontEnd() {
    install_front_end(std::move(previous_));
}

} // namespace velukons::testing
