#pragma once

#include <QtGlobal>

// The codes the cost-accounting server answers, one list for the program and its stand-in. Those
// the program tests for keep the numbers it knows; the others are the server's own, each
// explained by get_last_error.
namespace velukons::server_code {

enum Code : qint16 {
    ok = 0,
    no_profile_choice = 80,
    // "Nothing there": no raw booking yet, nothing to create, nothing to release.
    nothing_to_do = 99,
    login_required = 1000,
    not_logged_in = 1001,
    no_active_mandant = 1002,
    no_active_fiscal_year = 1003,
    no_such_record = 1004,
    bad_argument = 1005,
    database_error = 1006,
    unknown_profile = 1007,
    unsupported_filter = 1008,
    booking_posted = 1009,
    cancelled = 1010,
    dataset_not_open = 1011,
    row_out_of_range = 1012,
    date_outside_fiscal_year = 1013,
    profile_file_error = 1014,
    entry_exists = 1419,
    account_missing = 1426,
    cost_centre_missing = 1427,
    cost_object_missing = 1428,
    run_locked = 1430,
    run_lock_lost = 1431,
    no_active_profile = -1,
};

// Whether a booking was refused for want of its account, cost centre or cost object, which the
// booking step creates and books again.
constexpr bool is_missing_entry(qint16 code) {
    return code == account_missing || code == cost_centre_missing || code == cost_object_missing;
}

} // namespace velukons::server_code
