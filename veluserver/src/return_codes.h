#pragma once

#include <QtGlobal>

// The server's return codes. Those the program tests for keep the numbers it knows; the others
// are the server's own, each explained by get_last_error.
namespace veluserver::code {

inline constexpr qint16 ok = 0;
inline constexpr qint16 no_profile_choice = 80;
inline constexpr qint16 nothing_to_do = 99;
inline constexpr qint16 login_required = 1000;
inline constexpr qint16 not_logged_in = 1001;
inline constexpr qint16 no_active_mandant = 1002;
inline constexpr qint16 no_active_fiscal_year = 1003;
inline constexpr qint16 no_such_record = 1004;
inline constexpr qint16 bad_argument = 1005;
inline constexpr qint16 database_error = 1006;
inline constexpr qint16 unknown_profile = 1007;
inline constexpr qint16 unsupported_filter = 1008;
inline constexpr qint16 booking_posted = 1009;
inline constexpr qint16 cancelled = 1010;
inline constexpr qint16 dataset_not_open = 1011;
inline constexpr qint16 row_out_of_range = 1012;
inline constexpr qint16 date_outside_fiscal_year = 1013;
inline constexpr qint16 profile_file_error = 1014;
inline constexpr qint16 entry_exists = 1419;
inline constexpr qint16 account_missing = 1426;
inline constexpr qint16 cost_centre_missing = 1427;
inline constexpr qint16 cost_object_missing = 1428;
inline constexpr qint16 run_locked = 1430;
inline constexpr qint16 run_lock_lost = 1431;
inline constexpr qint16 no_active_profile = -1;

} // namespace veluserver::code
