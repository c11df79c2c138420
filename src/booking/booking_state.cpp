/*
 * Turns one line of a value file into a classified record in the call's state, and sends single
 * raw bookings to the server. A line passes through reading, classification and then the source's
 * group rules, each step changing the record that the next one works on. Booking rules and value
 * date are worked out from the arguments at first use and kept in the state, so a later change of
 * the arguments does not reach them. The voucher must stand in the state before a booking is
 * written, since it is copied as it is.
 */
#include "booking/booking_state.h"

#include "booking/unmapped_entries.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/settings_store.h"
#include "common/text_helpers.h"
#include "contract/booking_operations.h"
#include "platform/clock.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"

namespace velukons {
namespace {

// A cost centre or cost object number the rules compare: empty is none; anything else that is no
// number is the unexpected error of the booking step, not a line booked on entry 0.
double entry_number(const QString& text) {
    return text.trimmed().isEmpty() ? 0 : to_double(text);
}

} // namespace

// The type pair 3 and 3 is booked with or without a consolidation mark; every other accepted pair
// needs a mark above 0. Flags are set here but not cleared, so the caller clears them first.
bool classify_record(BookingState& state) {
    ValueRecord& r = state.record;
    const int t1 = r.type1;
    const int t2 = r.type2;
    const bool marked = r.consolidation_mark > 0;
    if (t1 == 3 && t2 == 3) {
        return true;
    }
    if (((t1 == 3 && t2 == 5) || (t1 == 5 && t2 == 3)) && marked) {
        state.rule_line = state.allocation_line = true;
        return true;
    }
    if (((t1 == 3 && t2 == 7) || (t1 == 7 && t2 == 3)) && marked) {
        state.rule_line = state.total_line = true;
        if (t1 == 7 && t2 == 3) {
            // The substitute replaces one entry, the cost centre before the cost object: with cost
            // centre 0 and cost object 12, the cost object is replaced. With neither above 0, both
            // stay.
            if (entry_number(r.cost_centre) > 0) {
                r.cost_centre = r.substitute;
            } else if (entry_number(r.cost_object) > 0) {
                r.cost_object = r.substitute;
            }
        }
        if (t1 == 3 && t2 == 7) {
            r.cost_type_number = r.line_account;
        }
        // Matters for the pair 7 and 3, since 3 and 7 has just made both numbers equal. The prefix
        // test is case-sensitive.
        if (!r.cost_type_number.startsWith(QStringLiteral("tot")) &&
            !r.cost_type_number.startsWith(QStringLiteral("uml"))) {
            r.line_account = r.cost_type_number;
        }
        return true;
    }
    if (t1 == 7 && t2 == 7 && marked) {
        state.rule_line = state.total_line = true;
        r.cost_object = r.substitute;
        return true;
    }
    if (((t1 == 5 && t2 == 7) || (t1 == 7 && t2 == 5)) && marked) {
        state.rule_line = state.allocation_line = state.total_line = true;
        r.cost_object = r.substitute;
        return true;
    }
    return false;
}

bool take_value_line(BookingState& state, const QString& line, std::vector<MissingEntry>* missing) {
    state.record = read_value_record(line, state.periodicity());
    state.rule_line = state.allocation_line = state.total_line = false;
    if (!classify_record(state)) {
        return false;
    }
    if (state.args.keep_own_numbers) {
        const ValueRecord& r = state.record;
        // Taken after classification has put in any substitute and before the group rules can
        // change the numbers.
        state.own_numbers = {record_account(r, state.rule_line), r.cost_centre, r.cost_object};
    }
    if (!state.args.group_rules) {
        return true;
    }
    const BookingRules& rules = state.rules();
    const SourceRules& group_rules = *state.args.group_rules;
    if (group_rules.share() != whole_share || group_rules.translates()) {
        // Must come before apply_source_rules, which changes the record these amounts are read
        // from. Period 1 goes to index 0, and places beyond the last period stay 0.
        auto& exact = state.exact_amounts.emplace();
        for (int period = 1; period <= periods_of(rules.periodicity); ++period) {
            exact[static_cast<std::size_t>(period - 1)] = group_rules.exact_in_group(
                period, period_amount(state.record, rules.periodicity, period));
        }
    }
    std::vector<MissingEntry> unmapped =
        apply_source_rules(group_rules, state.record, rules.periodicity, state.rule_line,
                           rules.consolidate_cost_centres && !rules.combine_cost_centres);
    if (unmapped.empty()) {
        return true;
    }
    // With a list to fill, the record still counts as booked, so a caller can gather the gaps of
    // many lines in one pass.
    if (missing) {
        missing->insert(missing->end(), unmapped.begin(), unmapped.end());
        return true;
    }
    log_unmapped(state.args.mandant_text, unmapped);
    throw AlreadyReported{};
}

bool BookingState::is_set(const QString& value) const {
    return CDouble(value) != 0;
}

// Read from the arguments at each call instead of through rules(), so that asking for it does not
// fix the kept rules.
int BookingState::periodicity() const {
    return periodicity_of(args);
}

void refresh_counts(BookingState& state, int gap) {
    front_end().show_progress({std::nullopt,
                               get_label(label::created_count) + QStringLiteral("  ") +
                                   QString::number(state.created) + QString(gap, u' ') +
                                   get_label(label::booked_count) + QStringLiteral("  ") +
                                   QString::number(state.booked),
                               std::nullopt, std::nullopt, std::nullopt});
}

void diagnostic(const QString& text) {
    if (debug_setting() == u"99") {
        front_end().message_box(
            {text, Buttons::ok_only, Icon::none, DefaultButton::first, QStringLiteral(" ")});
    }
}

QString value_date(const BookingState& state) {
    if (!state.value_date) {
        const QDate end = to_date(state.args.fiscal_year_end);
        // The later of today and the fiscal year's end: for a year ending on 31 December, a run on
        // 15 December gives 31 December, a run the following February its own day. Keeping the
        // text gives a run past midnight one value date.
        state.value_date = format_date(std::max(today(), end), QStringLiteral("dd.mm.yyyy"));
    }
    return *state.value_date;
}

QString amount_text(double amount) {
    return number_to_text(amount);
}

// Handing out the same object each time also keeps the booking dates it has already worked out.
const BookingRules& BookingState::rules() const {
    if (!rules_) {
        rules_ = booking_rules(args);
    }
    return *rules_;
}

// Neither reports a failure nor raises the booked count; the caller does both from the returned
// code.
qint16 write_booking(BookingState& state, const QString& date, const QString& text,
                     const QString& amount, const QString& account, const QString& cost_centre,
                     const QString& cost_object, const QString& side, const QString& kind) {
    contract::SetRohbucInfo booking;
    contract::RawBooking& b = booking.booking;
    b.voucher = state.voucher;
    b.booking_date = date;
    b.value_date = value_date(state);
    b.text = text;
    b.text_again = text;
    b.amount = amount;
    b.account = account;
    b.cost_centre = cost_centre;
    b.cost_object = cost_object;
    b.side = side;
    b.kind = kind;
    return contract::call(velusvr(ServerSlot::bookings), booking);
}

} // namespace velukons
