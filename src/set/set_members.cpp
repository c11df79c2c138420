/*
 * Pairs member names with pointers to members, so that a caller can go through a set's text and
 * number members in one loop, visiting each variant to reach the QString or int.
 */
#include "set/set_members.h"

namespace velukons {

// The entries are bound to no particular set: the caller applies a pointer to the set at hand, as
// in set.*pointer.
const std::vector<SetMember>& set_members() {
    using S = ConsolidationSet;
    // Built once, at the first call. The declared type of a member picks the variant's
    // alternative: log_path goes in as a QString pointer, read_ahead as an int pointer, and a
    // member of another type, such as source_mandants, would not compile here.
    static const std::vector<SetMember> members{
        {"target_name1", &S::target_name1},
        {"target_name2", &S::target_name2},
        {"overwrite_target", &S::overwrite_target},
        {"log_booking_detail", &S::log_booking_detail},
        {"log_account_creation", &S::log_account_creation},
        {"per_period", &S::per_period},
        {"take_budget", &S::take_budget},
        {"store_login", &S::store_login},
        {"store_password", &S::store_password},
        {"write_log_file", &S::write_log_file},
        {"show_log_window", &S::show_log_window},
        {"zero_accounts", &S::zero_accounts},
        {"zero_totals", &S::zero_totals},
        {"zero_allocations", &S::zero_allocations},
        {"consolidate_totals", &S::consolidate_totals},
        {"consolidate_allocations", &S::consolidate_allocations},
        {"log_path", &S::log_path},
        {"stored_user", &S::stored_user},
        {"stored_password", &S::stored_password},
        {"fiscal_year_begin", &S::fiscal_year_begin},
        {"fiscal_year_end", &S::fiscal_year_end},
        {"cutoff_date", &S::cutoff_date},
        {"target_mandant_key", &S::target_mandant_key},
        {"target_fiscal_year_key", &S::target_fiscal_year_key},
        {"periodicity_text", &S::periodicity_text},
        {"periodicity_code", &S::periodicity_code},
        {"last_run_date", &S::last_run_date},
        {"last_run_time", &S::last_run_time},
        {"last_run_duration", &S::last_run_duration},
        {"last_run_status", &S::last_run_status},
        {"cutoff_period", &S::cutoff_period},
        {"profile_name", &S::profile_name},
        {"store_profile", &S::store_profile},
        {"read_ahead", &S::read_ahead},
    };
    // The reference outlives the call because the table is static.
    return members;
}

} // namespace velukons
