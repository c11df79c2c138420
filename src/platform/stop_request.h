#pragma once

// A request to stop the run under way: from a signal (SIGINT, SIGTERM) or from the user closing
// the window of the run. Long loops ask for it at their safe points and leave the run there, with
// what was written so far committed and the run's end logged and stored.
namespace velukons {

void request_stop();
bool stop_requested();
void clear_stop_request();
// True when the request came from a signal (the program is to end after the run stops).
bool stop_came_from_signal();

// Installs handlers for SIGINT and SIGTERM. While a run is under way (arm_stop_signals(true)) a
// signal requests the stop; a second signal, or one outside a run, ends the program as it would
// without the handlers.
void install_stop_signal_handlers();
void arm_stop_signals(bool armed);

} // namespace velukons
