#pragma once

// A source's share in the group, in hundredths of a percent: 6000 is 60 %.
namespace velukons {

inline constexpr int whole_share = 10000;

} // namespace velukons
