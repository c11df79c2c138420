#pragma once

namespace velukons {

// Whether the calling thread is the program's: the first that asks.
bool on_program_thread();

// What the program keeps once (its server session and the server's state of it) belongs to the
// program's thread; any other thread that asks has one of its own, which ends with the thread.
template <typename T> T& program_or_thread_own() {
    static T program_own;
    if (on_program_thread()) {
        return program_own;
    }
    thread_local T thread_own;
    return thread_own;
}

} // namespace velukons
