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

private:
    bool hourglass_ = false;
};

} // namespace velukons
