#pragma once

#include "booking/booking_rules.h"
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
    QString side;   // "s" debit, "h" credit: a booking on the other side is another cell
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
    QString kind;
    QString entry;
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
    std::vector<BookedTotal> totals;    // by account, cost centre or object and period
    bool read_failed = false;           // the bookings could not be read back
    // Under a share below the whole: per period, what the amounts at the share lost or gained by
    // their rounding to the cent; booked nowhere.
    std::map<int, double> share_rounding;
    // Whether the totals differ by a cent or more: cells that each agree within their rounding
    // can still add up to a loss.
    bool total_differs() const;
    bool clean() const { return !read_failed && differences.empty() && !total_differs(); }
};

// Whether two sums differ by a cent or more.
bool differs_by_a_cent(double one, double other);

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

    std::unique_ptr<Cells> cells_;
    std::optional<BookingRules> rules_;
    // The side each account is booked on, as the booking step finds it in the account file.
    std::map<QString, QString> sides_;
    std::map<std::pair<QString, int>, double> combined_; // account, period
    std::map<int, double> share_rounding_;
};

// Proves the booking of the source that arguments describe, once it is committed. each_cell sees
// every compared cell, in a stable order.
SourceProof prove_source(BookingArguments& arguments, ExpectedBookings& expected,
                         const std::function<void(const ProofCell&)>& each_cell);

// What the server holds, after the last source, of each source's voucher range: its bookings
// and their sum, and of the consolidation's unposted bookings outside every range. One grouped
// query; nullopt where the server could not answer it, offered false where it does not know it.
struct RangeTotals {
    struct Range {
        qint64 bookings = 0;
        double total = 0;
    };
    bool offered = true;
    std::vector<Range> ranges; // in the order asked
    Range outside;
};
std::optional<RangeTotals> read_range_totals(const std::vector<std::pair<qint32, qint32>>& ranges);

} // namespace velukons
