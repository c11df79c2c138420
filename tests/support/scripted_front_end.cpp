#include "scripted_front_end.h"

namespace velukons::testing {

Answer ScriptedFrontEnd::message_box(const MessageBoxRequest& request) {
    messages.push_back(request);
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
}

ScopedScriptedFrontEnd::ScopedScriptedFrontEnd() {
    auto front_end = std::make_unique<ScriptedFrontEnd>();
    front_end_ = front_end.get();
    previous_ = install_front_end(std::move(front_end));
}

ScopedScriptedFrontEnd::~ScopedScriptedFrontEnd() {
    install_front_end(std::move(previous_));
}

} // namespace velukons::testing
