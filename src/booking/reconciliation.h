#pragma once

#include "booking/cons_mand_cr.h"

#include <QString>
#include <functional>
#include <vector>

// The proof of a source's booking: what its value file asks to be booked, under the booking
// rules, against what the server holds of the bookings the source wrote, cell by cell.
namespace velukons {

struct ProofCell {
    QString account;
    QString kind;   // "kst" or "ktr"
    QString entry;  // the cost centre or cost object
    QString date;   // the booking date, which names the period
    int period = 0; // 0 for a date the value file does not give
    double expected = 0;
    double booked = 0;
    qint64 bookings = 0;
    bool differs() const;
};

struct SourceProof {
    double expected_total = 0;
    double booked_total = 0;
    qint64 cells = 0;
    qint64 bookings = 0;
    std::vector<ProofCell> differences; // largest difference first
    bool read_failed = false;           // the bookings could not be read back
    bool clean() const { return !read_failed && differences.empty(); }
};

// Proves the booking of the source that arguments describe, right after cons_mand_cr and while
// its value file is there. each_cell sees every compared cell, in a stable order.
SourceProof prove_source(BookingArguments& arguments,
                         const std::function<void(const ProofCell&)>& each_cell);

} // namespace velukons
