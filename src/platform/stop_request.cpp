/*
 * Keeps the stop request in flags that the signal handler sets and the run's loops poll. Only the
 * first signal of an armed run becomes a request; otherwise the handler hands the signal back to
 * the default action.
 */
#include "platform/stop_request.h"

#include <csignal>
#include <signal.h>

namespace velukons {
namespace {

volatile std::sig_atomic_t stop_flag = 0;
volatile std::sig_atomic_t from_signal = 0;
volatile std::sig_atomic_t armed_flag = 0;

extern "C" void on_stop_signal(int signal_number) {
    if (armed_flag != 0 && stop_flag == 0) {
        stop_flag = 1;
        from_signal = 1;
        return;
    }
    // The signal is blocked while its handler runs, so the raised one strikes on return, by then
    // under the default action.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

void request_stop() {
    stop_flag = 1;
}

bool stop_requested() {
    return stop_flag != 0;
}

void clear_stop_request() {
    stop_flag = 0;
    from_signal = 0;
}

bool stop_came_from_signal() {
    return from_signal != 0;
}

void install_stop_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void arm_stop_signals(bool armed) {
    armed_flag = armed ? 1 : 0;
}

} // namespace velukons
