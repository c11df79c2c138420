/*
 * Keeps the first caller's thread id in a static and compares later callers.
 */
#include "platform/program_thread.h"

#include <thread>

namespace velukons {

bool on_program_thread() {
    static const std::thread::id program_thread = std::this_thread::get_id();
    return std::this_thread::get_id() == program_thread;
}

} // namespace velukons
