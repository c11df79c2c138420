#pragma once

#include "booking/cons_mand_cr.h"

#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The proof of a source's booking: what its value file asks to be booked, under the booking
// rules, against what the server holds of the bookings the source wrote, cell by cell.
namespace velukons {

struct ProofCell {
    QString account;
    QString kind;   // "kst" or "ktr"
    QString entry;  // the cost centre or cost object
    QString date;   // the booking date, which names the period
    QDate day;      // the same as a date, for the order of the cells
    int period = 0; // 0 for a date the value file does not give
    double expected = 0;
    double booked = 0;
    qint64 bookings = 0;
    bool differs() const;
};

// What was booked on one account in one period, over its cost centres and cost objects.
struct BookedTotal {
    QString account;
    int period = 0;
    QString date;
    double booked = 0;
};

struct SourceProof {
    double expected_total = 0;
    double booked_total = 0;
    qint64 cells = 0;
    qint64 bookings = 0;
    std::vector<ProofCell> differences; // largest difference first
    std::vector<BookedTotal> totals;    // by account and period
    bool read_failed = false;           // the bookings could not be read back
    bool clean() const { return !read_failed && differences.empty(); }
};

struct BookingState;

// What a source's value file asks to be booked under the booking rules, summed per cell. The
// booking step hands over each record it books (BookingArguments::on_classified); a booking that
// broke off leaves the rest unseen, and the value file is read again instead.
class ExpectedBookings {
public:
    ExpectedBookings();
    ~ExpectedBookings();
    ExpectedBookings(const ExpectedBookings&) = delete;
    ExpectedBookings& operator=(const ExpectedBookings&) = delete;

    void add(const BookingState& state);
    void read_value_file(BookingArguments& arguments);

    struct Cells;

private:
    friend SourceProof prove_source(BookingArguments&, ExpectedBookings&,
                                    const std::function<void(const ProofCell&)>&);
    void close(const BookingArguments& arguments);

    struct Rules {
        int periodicity = 0;
        bool consolidate = false;
        bool combine = false;
        int last_period = 0;
        QString year_end; // the date of a yearly booking
    };
    std::unique_ptr<Cells> cells_;
    std::optional<Rules> rules_;
    std::map<std::pair<QString, QString>, double> combined_; // account, date
};

// Proves the booking of the source that arguments describe, once it is committed. each_cell sees
// every compared cell, in a stable order.
SourceProof prove_source(BookingArguments& arguments, ExpectedBookings& expected,
                         const std::function<void(const ProofCell&)>& each_cell);

} // namespace velukons
