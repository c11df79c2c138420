#pragma once

#include "booking/value_record.h"
#include "common/periodicity.h"

#include <QString>
#include <map>

// What a value record books, decided once: the booking step writes it, the preview shows it and
// the proof compares the server with it, so only a server fault or a changed figure can make them
// differ.
namespace velukons {

struct BookingArguments;

// The options of a source that decide its bookings, read once.
struct BookingRules {
    int periodicity = 0; // 1 months, 2 quarters, 3 half-years, 4 the year
    bool consolidate_cost_centres = false;
    bool combine_cost_centres = false;
    int last_period = 0; // the cut-off period, within the periodicity's periods
    QString fiscal_year_begin;
    QString fiscal_year_end;

    // The date a direct booking of period carries: the period's last day, or for a yearly
    // booking the fiscal year's end.
    const QString& booking_date(int period) const;
    // The date of a combined cost centre's booking: the period's last day; the yearly one falls
    // on the twelfth month's end.
    const QString& combined_date(int period) const;

private:
    // Each worked out at its first booking, so that a date the set lacks stops only a run that
    // books on it.
    mutable std::map<int, QString> booking_dates_;
    mutable std::map<int, QString> combined_dates_;
};

BookingRules booking_rules(const BookingArguments& arguments);
// The periodicity alone, which the value records are read by before the first booking.
int periodicity_of(const BookingArguments& arguments);

// Whether a number the rules compare is the option "1".
bool is_one(const QString& value);

// The amount a record offers for period l of the periodicity.
double period_amount(const ValueRecord& record, int periodicity, int period);

// How a number that is none is met: the booking step says so in a box once; the proof, reading
// the same file again, takes it as 0 without a second box.
enum class BadNumber { shown, taken_as_zero };

// Where a record's bookings go: its account (the line account of a rule line), and its cost
// centre (kind "kst", a cost-centre number of 1 or more) or else its cost object ("ktr").
struct RecordTarget {
    QString account;
    QString cost_centre; // "0" on a cost object
    QString cost_object; // "0" on a cost centre
    bool on_cost_centre = false;

    QString kind() const;
    const QString& entry() const { return on_cost_centre ? cost_centre : cost_object; }
};

const QString& record_account(const ValueRecord& record, bool rule_line);
bool books_on_cost_centre(const QString& cost_centre, BadNumber bad_number);
RecordTarget record_target(const ValueRecord& record, bool rule_line, BadNumber bad_number);

// What becomes of a period's amount.
enum class PeriodBooking {
    none,     // nothing: a cost centre of a source that does not consolidate them, or zero
    combined, // summed on the combined cost centre, booked after the last record
    direct,   // one booking
};
PeriodBooking period_booking(const BookingRules& rules, bool on_cost_centre, double amount);

// What the booking step's text form of an amount calls zero: the form keeps 15 digits, so only
// zero itself.
bool books_nothing(double amount);

// The amount a period adds to the combination: its whole-number form under a periodicity of
// periods (raises overflow beyond 32 bits), the amount itself for the year.
double combination_amount(const BookingRules& rules, double amount);

} // namespace velukons
