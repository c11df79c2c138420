#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>

namespace velukons {

struct BookingState;
class SourceRules;

// What the booking consolidation of one source Mandant is given by the run driver: the set's and
// the source Mandant's values it uses (the driver passes thirty; the others are not used).
struct BookingArguments {
    QString value_file;         // "konsdettmp.tmp": the value file, and the account file's name
    QString target_name1;       // shown when a line account is missing
    QString target_mandant_key; // activated before the bookings
    QString target_fiscal_year_key;
    QString fiscal_year_begin; // booking dates
    QString fiscal_year_end;   // booking and value dates
    QString login;             // used only when no login is active
    QString password;
    int log_booking_detail = 0;       // one log line per booking
    int zero_accounts = 0;            // create the whole chart of accounts
    int zero_totals = 0;              // create the accounts of total lines without values
    int zero_allocations = 0;         // create the accounts of allocation lines without values
    QString mandant_text;             // progress line, booking texts
    QString mandant_in_text;          // 1: the Mandant's name goes into the booking text
    QString consolidate_cost_centres; // 1: bookings on cost centres are made
    QString combine_cost_centres;     // set: all cost centres go to one combined cost centre
    QString booking_text;
    QString combined_account; // number of the combined cost centre
    QString periodicity_code; // "1" monthly, "2" quarterly, "3" half-yearly, "4" yearly
    qint32 running_count = 0; // maximum of the progress bar
    QString cutoff_period;    // number of periods booked
    // The group rules the source books by; none: its own numbers, whole.
    std::shared_ptr<const SourceRules> group_rules;
    // The record's own numbers stay known beside the group's (BookingState::own_numbers): an
    // elimination rule names what the source itself books.
    bool keep_own_numbers = false;
    // Answered: the voucher numbers of this source's bookings, first to last (0 when none was
    // started), so that they can be read back.
    qint32 first_voucher = 0;
    qint32 last_voucher = 0;
    // Answered: the bookings the server took, the combined cost-centre bookings among them, and
    // the entries created per type ("kar", "kst", "ktr").
    qint32 booked = 0;
    qint32 booked_combined = 0;
    std::map<QString, qint32> created;
    // Sees each value record the rules book, as they classified it, before it is booked.
    std::function<void(const BookingState&)> on_classified;
};

// Books one source Mandant's value records as raw bookings of the consolidation Mandant; true
// after a complete run, false after any failure (what was written before stays).
bool cons_mand_cr(BookingArguments& arguments);

} // namespace velukons
