#pragma once

#include "front_end.h"

namespace velukons {

// The desktop program's front end: Qt message boxes, the application-wide wait cursor and the
// Qt event loop.
class WidgetsFrontEnd : public FrontEnd {
public:
    Answer message_box(const MessageBoxRequest& request) override;
    void set_pointer(Pointer pointer) override;
    void run_pending_events() override;
    bool ask_login(QString& user, QString& password) override;
    void show_wait_message(const WaitMessage& message) override;
    [[noreturn]] void end_program(int exit_code) override;

private:
    bool hourglass_ = false;
};

} // namespace velukons
