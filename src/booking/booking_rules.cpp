/*
 * Turns the text options of a source into typed rules and answers from them what a record books:
 * where, on which date and how much. booking_rules reads the options once; the other functions
 * take the rules or a record and leave both unchanged, apart from the two date caches.
 */
#include "booking/booking_rules.h"

#include "booking/cons_mand_cr.h"
#include "common/text_helpers.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"

#include <algorithm>

namespace velukons {
namespace {

QString day_text(const QDate& day) {
    return format_date(day, QStringLiteral("dd.mm.yyyy"));
}

// Going one day back from the next period's first day spares any month lengths: 01.01.2024 and 3
// months give 01.04.2024, less a day 31.03.2024.
QString period_end(const QString& fiscal_year_begin, int months) {
    return day_text(add_months(to_date(fiscal_year_begin), months).addDays(-1));
}

} // namespace

bool is_one(const QString& value) {
    return CDouble(value) == 1;
}

BookingRules booking_rules(const BookingArguments& a) {
    BookingRules rules;
    rules.periodicity = periodicity_of(a);
    rules.consolidate_cost_centres = is_one(a.consolidate_cost_centres);
    rules.combine_cost_centres = is_one(a.combine_cost_centres);
    // Any periodicity outside 1 to 3 counts as one period, and the cut-off is then not converted
    // at all.
    const bool of_periods = rules.periodicity >= 1 && rules.periodicity <= 3;
    // Periods beyond the periodicity's last one book nothing.
    rules.last_period =
        of_periods ? std::min(to_int32(to_double(a.cutoff_period)), periods_of(rules.periodicity))
                   : 1;
    rules.fiscal_year_begin = a.fiscal_year_begin;
    rules.fiscal_year_end = a.fiscal_year_end;
    return rules;
}

int periodicity_of(const BookingArguments& a) {
    return static_cast<int>(CDouble(a.periodicity_code));
}

// The reference stays valid while the rules live, since a std::map does not move its entries when
// others are added.
const QString& BookingRules::booking_date(int period) const {
    auto known = booking_dates_.find(period);
    if (known == booking_dates_.end()) {
        known = booking_dates_
                    .emplace(period, periodicity == 4
                                         ? day_text(to_date(fiscal_year_end))
                                         : period_end(fiscal_year_begin,
                                                      months_per_period(periodicity) * period))
                    .first;
    }
    return known->second;
}

// The yearly date can differ from booking_date: for a fiscal year from 01.01.2024 to 30.06.2025 a
// direct booking carries 30.06.2025, a combined one 31.12.2024. Hence the separate cache.
const QString& BookingRules::combined_date(int period) const {
    if (periodicity != 4) {
        return booking_date(period);
    }
    auto known = combined_dates_.find(period);
    if (known == combined_dates_.end()) {
        known = combined_dates_.emplace(period, period_end(fiscal_year_begin, 12)).first;
    }
    return known->second;
}

// period counts from 1 and must lie within the record's array; nothing is checked here.
double period_amount(const ValueRecord& r, int periodicity, int period) {
    const auto index = static_cast<std::size_t>(period - 1);
    switch (periodicity) {
    case 1:
        return r.months[index];
    case 2:
        return r.quarters[index];
    case 3:
        return r.half_years[index];
    default:
        return r.year;
    }
}

QString RecordTarget::kind() const {
    return on_cost_centre ? QStringLiteral("kst") : QStringLiteral("ktr");
}

const QString& record_account(const ValueRecord& r, bool rule_line) {
    return rule_line ? r.line_account : r.cost_type_number;
}

bool books_on_cost_centre(const QString& cost_centre, BadNumber bad_number) {
    if (bad_number == BadNumber::shown) {
        return CDouble(nz_value(cost_centre)) >= 1;
    }
    // Blank text is ruled out before the conversion; text that raises an error sends the record to
    // its cost object.
    try {
        return !cost_centre.trimmed().isEmpty() && to_double(cost_centre) >= 1;
    } catch (const RunTimeError&) {
        return false;
    }
}

RecordTarget record_target(const ValueRecord& r, bool rule_line, BadNumber bad_number) {
    RecordTarget target;
    target.account = record_account(r, rule_line);
    target.on_cost_centre = books_on_cost_centre(r.cost_centre, bad_number);
    target.cost_centre = target.on_cost_centre ? r.cost_centre : QStringLiteral("0");
    target.cost_object = target.on_cost_centre ? QStringLiteral("0") : r.cost_object;
    return target;
}

bool books_nothing(double amount) {
    return amount == 0;
}

// The order matters: a zero amount on a combined cost centre still answers combined, because zero
// is judged there on the finished sum.
PeriodBooking period_booking(const BookingRules& rules, bool on_cost_centre, double amount) {
    if (on_cost_centre && !rules.consolidate_cost_centres) {
        return PeriodBooking::none;
    }
    if (on_cost_centre && rules.combine_cost_centres) {
        return PeriodBooking::combined;
    }
    return books_nothing(amount) ? PeriodBooking::none : PeriodBooking::direct;
}

// Each amount is made whole before it is summed, so two records of 10.40 add 20, not 20.80.
double combination_amount(const BookingRules& rules, double amount) {
    return rules.periodicity >= 1 && rules.periodicity <= 3 ? to_int32(amount) : amount;
}

} // namespace velukons
