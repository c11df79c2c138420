#pragma once

// A set's periodicity: 1 months, 2 quarters, 3 half-years, 4 the year. A fiscal year holds up to
// 18 months.
namespace velukons {

// The periods of periodicity 1 to 4 (18, 6, 3, 1).
constexpr int periods_of(int periodicity) {
    return periodicity == 1 ? 18 : periodicity == 2 ? 6 : periodicity == 3 ? 3 : 1;
}

// The months of one period (1, 3, 6, 12).
constexpr int months_per_period(int periodicity) {
    return periodicity == 1 ? 1 : periodicity == 2 ? 3 : periodicity == 3 ? 6 : 12;
}

} // namespace velukons
