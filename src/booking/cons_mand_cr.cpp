/*
 * Books the value records of one source as raw bookings on the server and answers with the voucher
 * range, the counts and whether the run was complete. cons_mand_cr clears the answers, then
 * run_booking activates the target, opens the files, loads the account table and fetches a voucher
 * number before book_records goes through the value file line by line. One BookingState carries
 * the files, the current record, the line flags and the counters through these steps. Failures
 * travel up as exceptions, and close_run settles the answers after them just as it does after a
 * complete run.
 */
#include "booking/cons_mand_cr.h"

#include "booking/booking_state.h"
#include "common/error_box.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/run_log.h"
#include "common/temp_files.h"
#include "common/text_helpers.h"
#include "contract/booking_operations.h"
#include "contract/mandant_operations.h"
#include "contract/server_codes.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "platform/stop_request.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"

namespace velukons {
namespace {

void start_voucher_number(BookingState& state) {
    diagnostic(QStringLiteral("Evaluiere letzte Belegnummer"));
    contract::GetNextRbucBelnum next;
    const qint16 rc = contract::call(velusvr(ServerSlot::bookings), next);
    // nothing_to_do is accepted as well, and the number in next is then used as it stands. For
    // other codes velu_error comes first, and AlreadyReported keeps cons_mand_cr from adding a box
    // of its own.
    if (rc != 0 && rc != server_code::nothing_to_do) {
        velu_error(QStringLiteral("next_rbuc"), rc);
        throw AlreadyReported{};
    }
    diagnostic(QStringLiteral("Höchste Belegnummer ist: ") + QString::number(next.next));
    state.voucher = QString::number(next.next);
}

// An empty line does not end the reading: it only leaves the inner loop, and the outer one starts
// it again. The end of the file is the one normal way out.
void book_records(BookingState& state) {
    AnsiLineReader& file = *state.value_file;
    int progress = 0;
    for (;;) {
        diagnostic(QStringLiteral("Vor Inputdaten lesen"));
        for (;;) {
            const std::optional<QString> line = file.next_line();
            if (!line) {
                return;
            }
            if (program_info().debug_level == 99) {
                do_log(QStringLiteral("Record read: ") + replace_char(*line, "\t", ">"),
                       log_mode::line);
            }
            if (line->isEmpty()) {
                break; // back to the diagnostic point
            }
            if (stop_requested()) {
                throw AlreadyReported{}; // what stands is committed by the run's end
            }
            // Header lines count too, empty ones do not: a header and three value lines bring the
            // bar to 4.
            front_end().show_progress(
                {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ++progress});
            // The window gets its turn while a large BAB is booked, not only between BABs (the
            // front end paces the yields by time).
            front_end().run_pending_events();
            if (is_value_file_header(*line)) {
                front_end().show_progress({get_label(label::processing) + u' ' +
                                               get_field(*line, QStringLiteral("\t"), 2).toString(),
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt});
                front_end().run_pending_events();
                continue;
            }
            if (take_value_line(state, *line)) {
                if (state.args.on_classified) {
                    state.args.on_classified(state);
                }
                write_record_bookings(state);
            }
            // Decided even when take_value_line returned false. With zero_totals 1 and
            // zero_allocations 0, a total line whose year is 0 gets its entries, an allocation
            // line does not.
            if (state.rule_line && state.record.year == 0) {
                state.create_zero = (state.args.zero_allocations != 0 && state.allocation_line) ||
                                    (state.args.zero_totals != 0 && state.total_line);
            }
            if (state.create_zero) {
                ensure_master_record(state, QStringLiteral("kar"));
                ensure_master_record(state, QStringLiteral("kstktr"));
            }
            // Cleared only now because ensure_master_record still reads rule_line. create_zero is
            // assigned here only for rule lines with a zero year, so a leftover true would reach
            // the lines after it.
            state.rule_line = state.allocation_line = state.total_line = state.create_zero = false;
        }
    }
}

void run_booking(BookingState& state) {
    BookingArguments& a = state.args;
    check_velusvr(ServerSlot::session);
    check_velusvr(ServerSlot::master_data);
    check_velusvr(ServerSlot::bookings);
    AutomationObject& server = velusvr(ServerSlot::session);
    // The request for the voucher number names neither Mandant nor year, so both must be active
    // before it.
    require_success(contract::call(server, contract::SetActMan{a.target_mandant_key}),
                    QStringLiteral("set_act_man"));
    require_success(contract::call(server, contract::SetActByr{a.target_fiscal_year_key}),
                    QStringLiteral("set_act_byr"));
    state.value_file = std::make_unique<AnsiLineReader>(temp_file_path(a.value_file));
    state.account_file = std::make_unique<AnsiLineReader>(
        temp_file_path(sibling_file_name(a.value_file, QStringLiteral("2"))));

    front_end().show_progress({get_label(label::booking_values_of) + u' ' + a.mandant_text,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    refresh_counts(state);
    front_end().run_pending_events();
    front_end().show_progress({std::nullopt, std::nullopt, 0, a.running_count, 0});
    diagnostic(QStringLiteral("Nach dem Setzen der Statusmaske"));

    load_account_table(state);
    // The combined cost centre has no line in the value file, so a record with just its number and
    // description stands in for one while the entry is created.
    if (state.is_set(a.combine_cost_centres)) {
        state.record = ValueRecord();
        state.record.cost_centre = a.combined_account;
        state.record.centre_description = QStringLiteral("Kostenstellen - ") + a.mandant_text;
        ensure_master_record(state, QStringLiteral("kstktr"));
        // Set after the call, not before: once it is true, ensure_master_record returns early for
        // cost centres and would skip the combined one too.
        state.combine_created = true;
    }
    start_voucher_number(state);
    // Kept before any record is booked, because close_run reads the same voucher field again for
    // the last number.
    a.first_voucher = to_int32(CDouble(state.voucher));
    book_records(state);
    do_log(get_label(label::created_count) + QStringLiteral("  ") + QString::number(state.created) +
               u' ' + get_label(label::booked_count) + QStringLiteral("  ") +
               QString::number(state.booked),
           log_mode::line);
    if (state.is_set(a.combine_cost_centres)) {
        front_end().run_pending_events();
        write_combined_bookings(state);
    }
}

void close_run(BookingState& state) {
    // A run that failed before its voucher number was fetched keeps 0 in both fields, which tells
    // prove_source that there is nothing to read back.
    if (state.args.first_voucher > 0) {
        state.args.last_voucher = to_int32(CDouble(state.voucher));
    }
    state.args.booked = state.booked;
    state.value_file.reset();
    state.account_file.reset();
    front_end().close_progress();
}

} // namespace

bool cons_mand_cr(BookingArguments& arguments) {
    // server_login answers true on failure. The answers in arguments are then left as the caller
    // passed them.
    if (!server_session().logged_in && server_login(arguments.login, arguments.password)) {
        return false;
    }
    arguments.first_voucher = 0;
    arguments.last_voucher = 0;
    arguments.booked = 0;
    arguments.booked_combined = 0;
    arguments.created.clear();
    BookingState state(arguments);
    try {
        run_booking(state);
        close_run(state);
        front_end().run_pending_events();
        return true;
    } catch (const AlreadyReported&) {
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("cons_mand_cr"), error);
    }
    // Bookings written before the failure stay on the server, so the voucher range and the count
    // are answered here too.
    close_run(state);
    set_pointer(mouse_pointer::normal);
    return false;
}

} // namespace velukons
