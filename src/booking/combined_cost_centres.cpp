// A source Mandant whose cost centres are combined books them on its one combined cost centre:
// summed per account and period while the records are read, booked after the last one.
#include "booking/booking_state.h"
#include "common/labels.h"
#include "common/run_log.h"
#include "common/text_helpers.h"
#include "contract/server_codes.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/velu_error.h"

namespace velukons {
namespace {

// Keeps one row of text cells per account, with a running sum for each period. add_to_combination
// finds or adds the row and adds the current record's amount; write_combined_bookings then books
// the sums that are not zero and creates a master record where the server lacks the account. Both
// find a sum through period_column, so they agree on the layout. The second must run after the
// last record, since it overwrites fields of the state's record.
constexpr int most_creations_per_booking = 3;

// The ranges must not overlap: months start at column 2, quarters at 20, half-years at 26, and the
// year has 29. That leaves room for 18 months, 6 quarters and 3 half-years before the mark in
// column 30 and the description in 31.
int period_column(int periodicity, int period) {
    switch (periodicity) {
    case 1:
        return 1 + period;
    case 2:
        return 19 + period;
    case 3:
        return 25 + period;
    default:
        return 29;
    }
}

// An empty cell is a period no record added to; amounts that cancel out, such as 100 and -100,
// book nothing either, nor does text that cannot be read as a number.
bool sum_books_nothing(const QString& sum) {
    return sum.isEmpty() || velukons::books_nothing(parse_number(sum).value_or(0));
}

} // namespace

// Adds the current record without asking whether it is on a cost centre; the caller must have
// decided that.
void add_to_combination(BookingState& state, const QString& account, int period) {
    const BookingRules& rules = state.rules();
    if (!rules.combine_cost_centres) {
        return;
    }
    auto found = std::find_if(
        state.combination.begin(), state.combination.end(),
        [&account](const CombinationRow& row) { return row[1] == account && row[30] == u"k"; });
    if (found == state.combination.end()) {
        // The table takes 1001 accounts; the next new one raises the error instead of being
        // dropped.
        if (static_cast<int>(state.combination.size()) >= combination_rows) {
            raise_error(error_number::subscript_out_of_range,
                        QStringLiteral("velukons.add_to_combination"));
        }
        state.combination.emplace_back();
        // Adding a row can move the whole vector, so the iterator is taken afresh.
        found = state.combination.end() - 1;
    }
    CombinationRow& row = *found;
    row[1] = account;
    const double amount =
        combination_amount(rules, period_amount(state.record, rules.periodicity, period));
    QString& sum = row[static_cast<std::size_t>(period_column(rules.periodicity, period))];
    // The sum is kept as text and converted back at each addition, so amount_text must write what
    // CDouble can read. In a monthly source, period 3 is column 4: "100" there and an amount of 50
    // give "150".
    sum = amount_text(CDouble(sum) + amount);
    // Records of one account share a row, so the last one's description stays.
    row[31] = state.record.centre_description;
    row[30] = QStringLiteral("k");
}

void write_combined_bookings(BookingState& state) {
    const BookingRules& rules = state.rules();
    const int periodicity = rules.periodicity;
    int total = 0;
    for (const CombinationRow& row : state.combination) {
        for (int period = 1; period <= periods_of(periodicity); ++period) {
            const QString& sum = row[static_cast<std::size_t>(period_column(periodicity, period))];
            // Uses the same test as the booking loop below, so that the progress bar ends exactly
            // at its total.
            total += sum_books_nothing(sum) ? 0 : 1;
        }
    }
    front_end().show_progress(
        {get_label(label::booking_combined_cost_centres), std::nullopt, 0, total, 0});
    refresh_counts(state, 4);
    int written = 0;
    for (const CombinationRow& row : state.combination) {
        for (int period = 1; period <= periods_of(periodicity); ++period) {
            const QString& sum = row[static_cast<std::size_t>(period_column(periodicity, period))];
            if (sum_books_nothing(sum)) {
                continue;
            }
            // Only the overflow error counts; the result is dropped. Two amounts of 1,500,000,000
            // each fit, but their sum exceeds 2,147,483,647.
            if (periodicity >= 1 && periodicity <= 3) {
                // The sum of whole amounts must still be one the server takes (32 bits), as
                // every single period amount is.
                to_int32(CDouble(sum));
            }
            const QString account = row[1];
            const QString side = booking_side(state, account);
            const QString text = QStringLiteral("Kosolidierte Kst für Mandant: (") +
                                 state.args.mandant_text + QStringLiteral(") - Konto ") + account;
            const QString& date = rules.combined_date(period);
            // Has no end condition of its own: it ends on success or by the throw. At most three
            // creations are tried, so an account that stays missing fails at the fourth write.
            for (int creations = 0;; ++creations) {
                const qint16 rc =
                    write_booking(state, date, text, sum, account, state.args.combined_account,
                                  QStringLiteral("0"), side, QStringLiteral("kst"));
                if (rc == 0) {
                    front_end().show_progress(
                        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ++written});
                    // booked counts every kind of booking and written only this progress bar;
                    // booked_combined sits in args, so it outlives the state.
                    ++state.booked;
                    ++state.args.booked_combined;
                    refresh_counts(state, 1);
                    front_end().run_pending_events();
                    front_end().run_pending_events();
                    if (state.args.log_booking_detail != 0) {
                        do_log(get_label(label::combined_booking) + u' ' + account + u'/' +
                                   state.args.combined_account + u' ' + get_label(label::voucher) +
                                   u' ' + state.voucher + u' ' + get_label(label::date) + u' ' +
                                   date + u' ' + get_label(label::created_entry),
                               log_mode::line);
                    }
                    break;
                }
                // Any code other than a missing account gives up at once. Sums already written
                // stay booked and counted.
                if (rc != server_code::account_missing || creations >= most_creations_per_booking) {
                    velu_error(QStringLiteral("set_rohbuc_info"), rc);
                    log_booking_failure(state, account, state.args.combined_account,
                                        QStringLiteral("0"), date);
                    throw AlreadyReported{};
                }
                // The table keeps no cost-type description: the last record's goes with it.
                state.rule_line = false;
                // With rule_line off, record_account answers the cost type number, so the account
                // is put there before the master record is requested. The loop then writes the
                // same booking again.
                state.record.cost_type_number = account;
                state.record.substitute = QStringLiteral("k");
                ensure_master_record(state, QStringLiteral("kar"));
            }
        }
    }
}

} // namespace velukons
