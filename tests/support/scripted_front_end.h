#pragma once

#include "platform/front_end.h"
#include "qt_printers.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace velukons::testing {

// Replays the answers a test queues and records everything shown. A box with no queued answer
// gets its default button.
class ScriptedFrontEnd : public FrontEnd {
public:
    Answer message_box(const MessageBoxRequest& request) override;
    void set_pointer(Pointer pointer) override;
    void run_pending_events() override;

    void queue_answer(Answer answer) { answers_.push_back(answer); }

    std::vector<MessageBoxRequest> messages;
    std::vector<Pointer> pointers;
    int pending_event_runs = 0;

private:
    std::deque<Answer> answers_;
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
