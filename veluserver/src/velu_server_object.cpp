#include "velu_server_object.h"

#include "operation_support.h"
#include "platform/run_time_error.h"
#include "return_codes.h"
#include "server_failure.h"
#include "server_state.h"

namespace veluserver {

const QHash<QString, VeluServerObject::Entry>& VeluServerObject::operations() {
    using O = VeluServerObject;
    static const QHash<QString, Entry> table{
        {"get_ces_count", {&O::get_ces_count}},
        {"get_ces_info", {&O::get_ces_info}},
        {"set_act_ces", {&O::set_act_ces}},
        {"browse_ces", {&O::browse_ces}},
        {"get_act_ces", {&O::get_act_ces}},
        {"login", {&O::login}},
        {"logout", {&O::logout}},
        {"get_last_error", {&O::get_last_error, Access::none}},
        {"get_man_count", {&O::get_man_count}},
        {"create_man_ds", {&O::create_man_ds}},
        {"get_man_info", {&O::get_man_info}},
        {"release_man_ds", {&O::release_man_ds}},
        {"set_act_man", {&O::set_act_man}},
        {"del_man", {&O::del_man, Access::writes}},
        {"set_man_info", {&O::set_man_info, Access::writes}},
        {"get_byr_count", {&O::get_byr_count}},
        {"create_byr_ds", {&O::create_byr_ds}},
        {"get_byr_info", {&O::get_byr_info}},
        {"release_byr_ds", {&O::release_byr_ds}},
        {"set_act_byr", {&O::set_act_byr}},
        {"del_byr", {&O::del_byr, Access::writes}},
        {"set_byr_info", {&O::set_byr_info, Access::writes}},
        {"create_vts_ds", {&O::create_vts_ds}},
        {"get_vts_info2", {&O::get_vts_info2}},
        {"get_vts_info3", {&O::get_vts_info3}},
        {"create_babdes_ds", {&O::create_babdes_ds}},
        {"get_babdes_info2", {&O::get_babdes_info2}},
        {"create_kkon_ds", {&O::create_kkon_ds}},
        {"get_kkon_info", {&O::get_kkon_info}},
        {"release_kkon_ds", {&O::release_kkon_ds}},
        {"set_kkon_info", {&O::set_kkon_info, Access::writes}},
        {"get_kkpl_count", {&O::get_kkpl_count}},
        {"create_kkpl_ds", {&O::create_kkpl_ds}},
        {"get_kkpl_info", {&O::get_kkpl_info}},
        {"get_next_rbuc_belnum", {&O::get_next_rbuc_belnum}},
        {"set_rohbuc_info", {&O::set_rohbuc_info, Access::writes}},
        {"get_rohbuc_count", {&O::get_rohbuc_count}},
        {"create_rohbuc_ds", {&O::create_rohbuc_ds}},
        {"get_rohbuc_info", {&O::get_rohbuc_info}},
        {"del_rohbuc", {&O::del_rohbuc, Access::writes}},
        {"del_rohbuc_range", {&O::del_rohbuc_range, Access::writes}},
        {"get_rohbuc_range_info", {&O::get_rohbuc_range_info}},
        {"create_rohbuc_amount_ds", {&O::create_rohbuc_amount_ds}},
        {"get_rohbuc_amount_info", {&O::get_rohbuc_amount_info}},
        {"create_rohbuc_total_ds", {&O::create_rohbuc_total_ds}},
        {"get_rohbuc_total_info", {&O::get_rohbuc_total_info}},
        {"get_rohbuc_held_info", {&O::get_rohbuc_held_info}},
        {"lock_man_run", {&O::lock_man_run, Access::writes}},
        {"check_man_run", {&O::check_man_run}},
        {"test_man_run", {&O::test_man_run}},
        {"unlock_man_run", {&O::unlock_man_run, Access::writes, false}},
        {"release_stale_run_locks", {&O::release_stale_run_locks, Access::writes}},
        {"commit_writes", {&O::commit_writes, Access::writes}},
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
        throw velukons::RunTimeError(
            velukons::error_number::operation_not_supported,
            velukons::standard_error_description(velukons::error_number::operation_not_supported),
            QStringLiteral("Velu.Server.") + operation);
    }
    const Entry& entry = found.value();
    ServerState& state = server_state();
    try {
        if (entry.access == Access::none) {
            return (this->*entry.call)(arguments);
        }
        // The lines of a BAB are read in one snapshot; any other operation ends it.
        if (state.database && entry.call != &VeluServerObject::get_babdes_info2) {
            state.database->end_reads();
        }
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
        return (this->*entry.call)(arguments);
    } catch (const ServerFailure& failure) {
        state.last_error = {QStringLiteral("%1: %2").arg(operation, failure.message),
                            failure.detail, failure.code};
        return failure.code;
    }
}

qint64 VeluServerObject::row_id(const Dataset& dataset, qint32 row) {
    if (!dataset.open) {
        throw ServerFailure(code::dataset_not_open, QStringLiteral("The dataset is not open"));
    }
    return dataset.ids[row_index(row, dataset.ids.size())];
}

std::size_t VeluServerObject::row_index(qint32 row, std::size_t rows) {
    if (row < 1 || row > static_cast<qint32>(rows)) {
        throw ServerFailure(code::row_out_of_range, QStringLiteral("No such row in the dataset"),
                            QStringLiteral("row %1 of %2").arg(row).arg(rows));
    }
    return static_cast<std::size_t>(row - 1);
}

qint16 VeluServerObject::open_dataset(Dataset& dataset, Args& arguments, const QString& sql,
                                      const QVariantList& values) {
    ServerDatabase& db = session_database();
    std::vector<qint64> ids;
    QSqlQuery& query = db.run(sql, values);
    while (query.next()) {
        ids.push_back(query.value(0).toLongLong());
    }
    query.finish();
    dataset.ids = std::move(ids);
    dataset.open = true;
    arguments.integer(1) = static_cast<qint32>(dataset.ids.size());
    return code::ok;
}

qint16 VeluServerObject::get_last_error(Args& a) {
    a.expect_count(3);
    const LastError& error = server_state().last_error;
    a.fill_text(1, error.message);
    a.fill_text(2, error.detail);
    a.fill_text(3, QString::number(error.code));
    return code::ok;
}

} // namespace veluserver
