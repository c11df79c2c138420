// The raw bookings of one value record: one per period up to the cut-off period, or one for the
// year.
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

// A server that still misses the entry after it was created (or found existing) would keep the
// booking loop going for ever; after this many creations the booking counts as refused.
constexpr int most_creations_per_booking = 3;

const QString asterisks(55, u'*');

QString booking_text_of(const BookingState& state) {
    return record_booking_text(state.args.booking_text, state.args.mandant_text,
                               is_one(state.args.mandant_in_text));
}

// Never returns: the line account's absence goes to the log and to a message, then AlreadyReported
// is thrown. write_record_bookings calls it before it books anything, so the record leaves no
// partial bookings.
void missing_line_account(BookingState& state) {
    const ValueRecord& r = state.record;
    do_log(get_label(label::line_account_missing) + u' ' + state.args.target_name1 +
               get_label(label::comma_cost_type) + u' ' + r.cost_type_number + u' ' +
               get_label(label::cost_centre) + u' ' + r.cost_centre + u' ' +
               get_label(label::cost_object) + u' ' + r.cost_object + QStringLiteral(" Total: ") +
               amount_text(r.year),
           log_mode::line);
    show_message(get_label(label::line_account_missing) + u'\r' + get_label(label::run_aborted));
    throw AlreadyReported{};
}

struct Booking {
    RecordTarget target;
    QString side;
    QString text;
};

// Books one period's amount, or leaves it to the combination, as period_booking decides from the
// rules, the kind of target and the amount. A direct booking is retried after its missing master
// record has been created; any other refusal is logged and ends in AlreadyReported. Periods of the
// record written before that are not undone here.
void book_period(BookingState& state, const Booking& b, int period, double amount,
                 const QString& date) {
    const RecordTarget& t = b.target;
    switch (period_booking(state.rules(), t.on_cost_centre, amount)) {
    case PeriodBooking::none:
        return;
    case PeriodBooking::combined:
        // Only account and period are handed over; no voucher number is used and the booked count
        // stays as it is.
        add_to_combination(state, t.account, period);
        return;
    case PeriodBooking::direct:
        break;
    }
    const QString amount_as_text = amount_text(amount);
    // Steers only the diagnostics; the booking itself is the same for each periodicity.
    const bool yearly = state.rules().periodicity == 4;
    // The loop ends only by a return or a throw. With the limit at 3, a server that keeps
    // reporting a missing entry gets four attempts: creations follow the first three, and the
    // fourth refusal is reported as a failure.
    for (int creations = 0;; ++creations) {
        if (yearly) {
            diagnostic(QStringLiteral("Schreibe Jahresbuchung"));
        }
        const qint16 rc = write_booking(state, date, b.text, amount_as_text, t.account,
                                        t.cost_centre, t.cost_object, b.side, t.kind());
        if (rc == 0) {
            ++state.booked;
            refresh_counts(state);
            if (state.args.log_booking_detail != 0) {
                do_log(get_label(label::booking) + u' ' + t.account + u'/' + t.entry() + u' ' +
                           get_label(label::voucher) + u' ' + state.voucher + u' ' +
                           get_label(label::date) + u' ' + date + u' ' +
                           get_label(label::created_entry),
                       log_mode::line);
            }
            // Advanced only after a successful write and after the log line: the detail log names
            // the voucher just used, and a retry sends the same number again. Voucher "100" is
            // followed by "101".
            state.voucher = QString::number(to_int32(CDouble(state.voucher)) + 1);
            return;
        }
        if (!server_code::is_missing_entry(rc) || creations >= most_creations_per_booking) {
            velu_error(QStringLiteral("set_rohbuc_info"), rc);
            log_booking_failure(state, t.account, t.cost_centre, t.cost_object, date);
            throw AlreadyReported{};
        }
        // The code picks what is created: a missing account gets the "kar" record, any other
        // missing entry the "kstktr" one. The next pass then repeats the unchanged booking.
        if (rc == server_code::account_missing) {
            if (yearly) {
                diagnostic(QStringLiteral("Konto nicht vorhanden - Erstelle Konto"));
            }
            ensure_master_record(state, QStringLiteral("kar"));
        } else {
            ensure_master_record(state, QStringLiteral("kstktr"));
        }
    }
}

} // namespace

// With the text "Umlage" and the mandant text " Nord " this gives "Umlage (Nord)"; without the
// flag the text stays "Umlage".
QString record_booking_text(const QString& text, const QString& mandant_text,
                            bool mandant_in_text) {
    if (mandant_in_text) {
        return text + QStringLiteral(" (") + mandant_text.trimmed() + u')';
    }
    return text;
}

// Must run before the state moves on: voucher, line number and source line are read from it, and
// the voucher is still the refused one because book_period advances it only on success.
void log_booking_failure(BookingState& state, const QString& account, const QString& cost_centre,
                         const QString& cost_object, const QString& date) {
    do_log(asterisks, log_mode::line);
    do_log(get_label(label::account) + QStringLiteral(": ") + account, log_mode::line);
    do_log(get_label(label::cost_type) + QStringLiteral(": ") + account, log_mode::line);
    do_log(get_label(label::cost_centre_entry) + QStringLiteral(": ") + cost_centre,
           log_mode::line);
    do_log(get_label(label::cost_object_entry) + QStringLiteral(": ") + cost_object,
           log_mode::line);
    do_log(get_label(label::quantity) + QStringLiteral(": 0"), log_mode::line);
    do_log(get_label(label::date) + u' ' + date, log_mode::line);
    do_log(get_label(label::voucher) + u' ' + state.voucher, log_mode::line);
    do_log(get_label(label::created_entry) + QStringLiteral(": ") +
               QString::number(state.record.line_number),
           log_mode::line);
    do_log(get_label(label::date) + QStringLiteral(": ") + state.record.line, log_mode::line);
    do_log(asterisks, log_mode::line);
}

// Target, side and text are worked out once and shared by all periods of the record. The side is
// looked up by the target's account, so the target has to come first. A periodicity outside 1 to 4
// books nothing.
void write_record_bookings(BookingState& state) {
    const ValueRecord& r = state.record;
    if (state.rule_line && r.line_account.isEmpty()) {
        missing_line_account(state);
    }
    Booking b;
    b.text = booking_text_of(state);
    b.target = record_target(r, state.rule_line, BadNumber::shown);
    b.side = booking_side(state, b.target.account);

    const BookingRules& rules = state.rules();
    if (rules.periodicity >= 1 && rules.periodicity <= 3) {
        // With last_period 2 and quarterly amounts, the first two quarters are booked, each under
        // its own date, and later ones are left out.
        for (int period = 1; period <= rules.last_period; ++period) {
            const double amount = period_amount(r, rules.periodicity, period);
            to_int32(amount); // the combination's whole-number form must exist for every period
            book_period(state, b, period, amount, rules.booking_date(period));
        }
    } else if (rules.periodicity == 4) {
        // The year counts as period 1, so its date is that of period 1 and last_period has no
        // influence.
        book_period(state, b, 1, r.year, rules.booking_date(1));
    }
}

} // namespace velukons
