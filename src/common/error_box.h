#pragma once

#include "platform/run_time_error.h"

#include <QString>

namespace velukons {

// The central error box: what failed, where, and the system's error code. A routine name
// shorter than two characters is replaced by a general one, in the caller's variable too.
void show_error(QString& routine_name, const RunTimeError& error);
// The same for a name the caller does not keep.
void show_error(const QString& routine_name, const RunTimeError& error);

// 11: the hourglass for the whole screen; any other value: the normal pointer.
// The mouse pointer by the legacy codes the routines pass.
namespace mouse_pointer {
inline constexpr int normal = 0;
inline constexpr int hourglass = 11;
} // namespace mouse_pointer
void set_pointer(int mode);

// Backspace, tab, line feed and carriage return each become one blank; text is changed in place
// and returned. The length never changes.
QString clean_ctrl_chars(QString& text);

} // namespace velukons
