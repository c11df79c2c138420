#pragma once

#include <QStringList>

namespace velukons {

// demo [--dir DIR] [--scale N]: creates, where absent, a demo database and a demo set that
// consolidates all its source Mandanten, then runs the set.
int cli_demo(const QStringList& arguments);

} // namespace velukons
