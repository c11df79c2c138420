/*
 * Sums what the sources book on the accounts named by the elimination rules, per rule, side and
 * period, and works out what to take out of each period. The constructor indexes the rules by
 * source, so that a caller can fetch a source's sides once and pass them to add with each record.
 * A record is matched by its own numbers, but summed under the target account the booking rules
 * give it. settle reads these sums, so it belongs after the last add.
 */
#include "booking/elimination_ledger.h"

#include "common/periodicity.h"
#include "platform/locale_format.h"

#include <algorithm>
#include <cmath>

namespace velukons {
namespace {

double to_cents(double amount) {
    return std::round(amount * 100) / 100;
}

// Zero counts as positive; settle_period asks only for amounts that are not zero.
double sign_of(double amount) {
    return amount < 0 ? -1 : 1;
}

// What the record adds to its account in a period, as the booking step books it: nothing where
// it books nothing, the whole-number form where it goes to the combined cost centre.
double booked_amount(const BookingRules& rules, const RecordTarget& target, double amount) {
    switch (period_booking(rules, target.on_cost_centre, amount)) {
    case PeriodBooking::none:
        return 0;
    case PeriodBooking::combined:
        return combination_amount(rules, amount);
    case PeriodBooking::direct:
        break;
    }
    return amount;
}

void settle_period(const Eliminations& e, EliminationPeriod& p) {
    p.difference = to_cents(p.side + p.counterpart);
    // Compared in whole cents, so that floating-point noise cannot tip the result. With a
    // tolerance of 250, a difference of 2.50 is still within it and 2.51 is beyond.
    p.beyond_tolerance = std::llround(std::abs(p.difference) * 100) > e.tolerance_cents;
    if (e.treatment == DifferenceTreatment::booked) {
        // Both sides go out in full and the difference is booked, so the three amounts sum to
        // zero: -100.00 and 97.50 give 100.00, -97.50 and -2.50.
        p.side_eliminated = -p.side;
        p.counterpart_eliminated = -p.counterpart;
        p.difference_booked = p.difference;
        return;
    }
    // Only what offsets is taken out: the smaller side, where the two stand on opposite sides.
    if (p.side * p.counterpart < 0) {
        // For -100.00 and 97.50 the offset is 97.50: the side gets 97.50, the counterpart -97.50,
        // and -2.50 stays. With equal signs or a zero side, nothing is eliminated.
        const double offset = std::min(std::abs(p.side), std::abs(p.counterpart));
        p.side_eliminated = -sign_of(p.side) * offset;
        p.counterpart_eliminated = -sign_of(p.counterpart) * offset;
    }
}

// Whether a record the source books under its own numbers belongs to the side.
bool on_elimination_side(const EliminationSide& side, const BookingState::OwnNumbers& own) {
    if (own.account != side.account) {
        return false;
    }
    // A side that names neither cost centre nor cost object takes every record of its account.
    if (side.cost_centre.isEmpty() && side.cost_object.isEmpty()) {
        return true;
    }
    return books_on_cost_centre(own.cost_centre, BadNumber::taken_as_zero)
               ? own.cost_centre == side.cost_centre
               : own.cost_object == side.cost_object;
}

// The source's chart row of account; none where its chart has no such account.
std::optional<AccountRow> chart_row_of(const BookingState& state, const QString& account,
                                       bool cost_types_only) {
    for (const AccountRow& row : state.accounts) {
        if (row[3] == account && (!cost_types_only || row[8] == u"kar")) {
            return row;
        }
    }
    return std::nullopt;
}

} // namespace

const EliminationLedger::SourceSides&
EliminationLedger::sides_of(const QString& mandant_key) const {
    // An unknown source gets this shared empty list, so the returned reference is valid and the
    // lookup inserts nothing.
    static const SourceSides none;
    const auto found = by_source_.constFind(mandant_key);
    return found == by_source_.cend() ? none : *found;
}

EliminationLedger::EliminationLedger(Eliminations eliminations, int periodicity, int last_period)
    : eliminations_(std::move(eliminations)), periodicity_(periodicity),
      last_period_(std::clamp(last_period, 1, 18)) {
    // Kept parallel to the rules: the index in a SideRef addresses both vectors.
    booked_.resize(eliminations_.rules.size());
    for (std::size_t i = 0; i < eliminations_.rules.size(); ++i) {
        const EliminationRule& rule = eliminations_.rules[i];
        by_source_[rule.side.mandant_key].push_back({i, false});
        by_source_[rule.counterpart.mandant_key].push_back({i, true});
    }
}

void EliminationLedger::look_for_difference_account(const QString& mandant_key,
                                                    const BookingState& state) {
    // Once per source, and only where differences are booked: this runs for every record.
    if (eliminations_.treatment != DifferenceTreatment::booked || difference_account_row_ ||
        sought_in_ == mandant_key) {
        return;
    }
    // Noted before the search, so that a chart without the account is not searched again for the
    // source's next record.
    sought_in_ = mandant_key;
    difference_account_row_ = chart_row_of(state, eliminations_.difference_account, true);
}

void EliminationLedger::add(const QString& mandant_key, const SourceSides& sides,
                            const BookingState& state) {
    if (sides.empty() || !state.own_numbers) {
        return;
    }
    look_for_difference_account(mandant_key, state);
    const BookingState::OwnNumbers& own = *state.own_numbers;
    const BookingRules& rules = state.rules();
    std::optional<RecordTarget> target;
    for (const SideRef& ref : sides) {
        const EliminationRule& rule = eliminations_.rules[ref.rule];
        if (!on_elimination_side(ref.counterpart ? rule.counterpart : rule.side, own)) {
            continue;
        }
        // Worked out at the first matching side and reused for the others.
        if (!target) {
            target = record_target(state.record, state.rule_line, BadNumber::taken_as_zero);
        }
        BookedSide& side = booked(ref);
        // The first matching record sets the account and chart row; later ones only add their
        // amounts.
        if (side.account.isEmpty()) {
            side.account = target->account;
            if (const auto row = chart_row_of(state, target->account, false)) {
                side.chart_row = *row;
            }
        }
        for (int period = 1; period <= last_period_; ++period) {
            side.amounts[static_cast<std::size_t>(period - 1)] +=
                booked_amount(rules, *target, period_amount(state.record, periodicity_, period));
        }
    }
}

std::vector<RuleSettlement> EliminationLedger::settle() const {
    // Works on a copy, so a second call does not append the periods twice.
    std::vector<RuleSettlement> settled = booked_;
    for (RuleSettlement& rule : settled) {
        for (int period = 1; period <= last_period_; ++period) {
            const auto index = static_cast<std::size_t>(period - 1);
            EliminationPeriod p;
            p.period = period;
            // Rounded only here, after all records are summed, so that both sides enter the
            // settlement in whole cents.
            p.side = to_cents(rule.side.amounts[index]);
            p.counterpart = to_cents(rule.counterpart.amounts[index]);
            settle_period(eliminations_, p);
            rule.periods.push_back(p);
        }
    }
    return settled;
}

} // namespace velukons
