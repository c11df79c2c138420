/*
 * Turns an operation called by name into a member call, and its outcome into a numeric answer.
 * invoke finds the name in a static table, and the entry's flags decide what happens to the open
 * database around the call. A ServerFailure becomes its code, while its texts go into the session
 * state for get_last_error, so a caller must ask before another failure replaces them.
 * open_dataset keeps row ids, which row_id later finds by row number.
 */
#include "velu_server_object.h"

#include "contract/booking_operations.h"
#include "contract/mandant_operations.h"
#include "contract/master_data_operations.h"
#include "contract/run_lock_operations.h"
#include "contract/session_operations.h"
#include "operation_support.h"
#include "platform/run_time_error.h"
#include "program_contract.h"
#include "server_failure.h"
#include "server_state.h"

namespace veluserver {

const QHash<QString, VeluServerObject::Entry>& VeluServerObject::operations() {
    using O = VeluServerObject;
    // invoke tries a name as given and then lowered, so a key with a capital would answer to that
    // exact spelling only; hence the toLower on login and logout. An entry that names no access
    // counts as reading and reports lost writes, so a new operation that writes must say so here
    // or it bypasses the write observer.
    static const QHash<QString, Entry> table{
        {contract::GetCesCount::name(), {&O::get_ces_count}},
        {contract::GetCesInfo::name(), {&O::get_ces_info}},
        {contract::SetActCes::name(), {&O::set_act_ces}},
        {contract::BrowseCes::name(), {&O::browse_ces}},
        {contract::GetActCes::name(), {&O::get_act_ces}},
        {contract::Login::name().toLower(), {&O::login}},
        {contract::Logout::name().toLower(), {&O::logout}},
        {contract::GetSessionTicket::name(), {&O::get_session_ticket}},
        {contract::OpenSessionTicket::name(), {&O::open_session_ticket}},
        {contract::GetLastError::name(), {&O::get_last_error, Access::none}},
        {contract::GetManCount::name(), {&O::get_man_count}},
        {contract::CreateManDs::name(), {&O::create_man_ds}},
        {contract::GetManInfo::name(), {&O::get_man_info}},
        {contract::ReleaseManDs::name(), {&O::release_man_ds}},
        {contract::SetActMan::name(), {&O::set_act_man}},
        {contract::DelMan::name(), {&O::del_man, Access::writes}},
        {contract::SetManInfo::name(), {&O::set_man_info, Access::writes}},
        {contract::GetByrCount::name(), {&O::get_byr_count}},
        {contract::CreateByrDs::name(), {&O::create_byr_ds}},
        {contract::GetByrInfo::name(), {&O::get_byr_info}},
        {contract::ReleaseByrDs::name(), {&O::release_byr_ds}},
        {contract::SetActByr::name(), {&O::set_act_byr}},
        {contract::DelByr::name(), {&O::del_byr, Access::writes}},
        {contract::SetByrInfo::name(), {&O::set_byr_info, Access::writes}},
        {contract::CreateVtsDs::name(), {&O::create_vts_ds}},
        {contract::GetVtsInfo2::name(), {&O::get_vts_info2}},
        {contract::GetVtsInfo3::name(), {&O::get_vts_info3}},
        {contract::CreateBabdesDs::name(), {&O::create_babdes_ds}},
        {contract::GetBabdesInfo2::name(), {&O::get_babdes_info2}},
        {contract::CreateKkonDs::name(), {&O::create_kkon_ds}},
        {contract::GetKkonInfo::name(), {&O::get_kkon_info}},
        {contract::ReleaseKkonDs::name(), {&O::release_kkon_ds}},
        {contract::SetKkonInfo::name(), {&O::set_kkon_info, Access::writes}},
        {contract::GetKkplCount::name(), {&O::get_kkpl_count}},
        {contract::CreateKkplDs::name(), {&O::create_kkpl_ds}},
        {contract::GetKkplInfo::name(), {&O::get_kkpl_info}},
        {contract::GetNextRbucBelnum::name(), {&O::get_next_rbuc_belnum}},
        {contract::SetRohbucInfo::name(), {&O::set_rohbuc_info, Access::writes}},
        {contract::GetRohbucCount::name(), {&O::get_rohbuc_count}},
        {contract::CreateRohbucDs::name(), {&O::create_rohbuc_ds}},
        {contract::GetRohbucInfo::name(), {&O::get_rohbuc_info}},
        {contract::DelRohbuc::name(), {&O::del_rohbuc, Access::writes}},
        {contract::DelRohbucRange::name(), {&O::del_rohbuc_range, Access::writes}},
        {contract::GetRohbucRangeInfo::name(), {&O::get_rohbuc_range_info}},
        {contract::CreateRohbucAmountDs::name(), {&O::create_rohbuc_amount_ds}},
        {contract::GetRohbucAmountInfo::name(), {&O::get_rohbuc_amount_info}},
        {contract::CreateRohbucTotalDs::name(), {&O::create_rohbuc_total_ds}},
        {contract::GetRohbucTotalInfo::name(), {&O::get_rohbuc_total_info}},
        {contract::GetRohbucHeldInfo::name(), {&O::get_rohbuc_held_info}},
        {contract::LockManRun::name(), {&O::lock_man_run, Access::writes}},
        {contract::CheckManRun::name(), {&O::check_man_run}},
        {contract::TestManRun::name(), {&O::test_man_run}},
        {contract::UnlockManRun::name(), {&O::unlock_man_run, Access::writes, false}},
        {contract::ReleaseStaleRunLocks::name(), {&O::release_stale_run_locks, Access::writes}},
        {contract::CommitWrites::name(), {&O::commit_writes, Access::writes, false}},
    };
    return table;
}

qint16 VeluServerObject::invoke(const QString& operation, Args& arguments) {
    // Names are case-insensitive; the program writes them in lower case, and a call is spared
    // a lowered copy of its name.
    auto found = operations().find(operation);
    if (found == operations().end()) {
        found = operations().find(operation.toLower());
    }
    if (found == operations().end()) {
        // Thrown outside the try below: an unknown name reaches the caller as an exception, not as
        // an answer code, and leaves last_error untouched.
        throw velukons::RunTimeError(
            velukons::error_number::operation_not_supported,
            velukons::standard_error_description(velukons::error_number::operation_not_supported),
            QStringLiteral("Velu.Server.") + operation);
    }
    const Entry& entry = found.value();
    // The reference stays good even if the operation resets the session, because
    // reset_server_state assigns into the same object. The database pointer may change, though,
    // and is tested anew at each step.
    ServerState& state = server_state();
    try {
        // Leaves before the database is touched, so asking for the last error neither ends a
        // snapshot nor takes a deferred failure that a later operation has to report.
        if (entry.access == Access::none) {
            return (this->*entry.call)(arguments);
        }
        // The lines of a BAB are read in one snapshot; any other operation ends it.
        if (state.database && entry.call != &VeluServerObject::get_babdes_info2) {
            state.database->end_reads();
        }
        // A deferred failure refuses the current operation before it runs, even if that operation
        // only reads. unlock_man_run and commit_writes are entered with false and go ahead
        // regardless.
        if (state.database && entry.reports_lost_writes) {
            if (const auto failure = state.database->take_deferred_failure()) {
                throw ServerFailure(code::database_error,
                                    QStringLiteral("Earlier writes could not be committed"),
                                    *failure);
            }
        }
        if (entry.access == Access::writes && state.write_observer) {
            state.write_observer(operation.toLower());
        }
        // operation_answered follows whenever the method returns, whatever code it answers; a
        // thrown failure skips it.
        const qint16 answer = (this->*entry.call)(arguments);
        if (state.database) {
            state.database->operation_answered();
        }
        return answer;
    } catch (const ServerFailure& failure) {
        // Both texts go into a single arg call, so a "%2" inside the operation's name is not taken
        // for a placeholder. Success does not clear last_error here, and exceptions of other types
        // pass through to the caller.
        state.last_error = {QStringLiteral("%1: %2").arg(operation, failure.message),
                            failure.detail, failure.code};
        return failure.code;
    }
}

qint64 VeluServerObject::row_id(const Dataset& dataset, qint32 row) {
    // Tested before the row, so that a dataset never opened is told apart from an open one with no
    // rows, which answers row_out_of_range.
    if (!dataset.open) {
        throw ServerFailure(code::dataset_not_open, QStringLiteral("The dataset is not open"));
    }
    return dataset.ids[row_index(row, dataset.ids.size())];
}

std::size_t VeluServerObject::row_index(qint32 row, std::size_t rows) {
    // With 3 rows, row 1 gives index 0 and row 3 gives index 2, while 0 and 4 are refused. The
    // lower bound must hold before the subtraction, as a negative result would turn into a huge
    // index.
    if (row < 1 || row > static_cast<qint32>(rows)) {
        throw ServerFailure(code::row_out_of_range, QStringLiteral("No such row in the dataset"),
                            QStringLiteral("row %1 of %2").arg(row).arg(rows));
    }
    return static_cast<std::size_t>(row - 1);
}

qint16 VeluServerObject::open_dataset(Dataset& dataset, Args& arguments, const QString& sql,
                                      const QVariantList& values) {
    ServerDatabase& db = session_database();
    // Collected apart from the dataset, so that an exception on the way leaves its former rows in
    // place. The sql must select the id as its first column, and its order fixes the row numbers.
    std::vector<qint64> ids;
    QSqlQuery& query = db.run(sql, values);
    while (query.next()) {
        ids.push_back(query.value(0).toLongLong());
    }
    query.finish();
    dataset.ids = std::move(ids);
    // Set even when nothing was found: an empty dataset is open and has 0 rows.
    dataset.open = true;
    // Every dataset operation answers its rows first.
    arguments.integer(1) = static_cast<qint32>(dataset.ids.size());
    return code::ok;
}

// Reads the session state alone and does not clear it, so asking twice gives the same answer. The
// state belongs to the session, so one server object can report a failure met by another. Before
// any failure the answer is "No error" with the code as the text "0".
qint16 VeluServerObject::get_last_error(Args& a) {
    auto call = contract::arguments_of<contract::GetLastError>(a);
    const LastError& error = server_state().last_error;
    call.message = error.message;
    call.detail = error.detail;
    call.code = QString::number(error.code);
    contract::answer(a, call);
    return code::ok;
}

} // namespace veluserver
