#pragma once

#include <QtGlobal>

namespace velukons::contract {

// The origin number that marks what a consolidation wrote: its Mandant, its fiscal years and its
// raw bookings. A run deletes and proves its bookings by it.
inline constexpr qint32 consolidation_origin = 500;

} // namespace velukons::contract
