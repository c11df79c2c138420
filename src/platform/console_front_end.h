#pragma once

#include "front_end.h"

namespace velukons {

// The command line's front end: messages and the wait window's lines go to standard error, a box
// answers its default button, and a login comes from VELUKONS_USER / VELUKONS_PASSWORD or, on a
// terminal, from a prompt that does not echo the password.
class ConsoleFrontEnd : public FrontEnd {
public:
    Answer message_box(const MessageBoxRequest& request) override;
    void set_pointer(Pointer) override {}
    void run_pending_events() override {}
    bool ask_login(QString& user, QString& password) override;
    void show_wait_message(const WaitMessage& message) override;
    [[noreturn]] void end_program(int exit_code) override;
};

} // namespace velukons
