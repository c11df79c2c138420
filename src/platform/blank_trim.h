#pragma once

#include <QString>

// Trimming as the legacy runtime's Trim does it: blanks (0x20) only; tabs and other white space
// stay.
namespace velukons {

QString trim_blanks(const QString& text);
QString trim_trailing_blanks(const QString& text);

} // namespace velukons
