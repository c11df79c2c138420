#pragma once

#include <QtGlobal>

// Booleans as the routines and their flags carry them: true is every bit set.
namespace velukons {

inline constexpr qint16 vb_true = -1;
inline constexpr qint16 vb_false = 0;

} // namespace velukons
