#pragma once

#include "platform/automation.h"
#include "records.h"

#include <QHash>
#include <QString>
#include <vector>

// One server object (Velu.Server ... Velu.Server5). Every object answers every operation; what
// it keeps of its own are the datasets it opened.
namespace veluserver {

class VeluServerObject : public velukons::AutomationObject {
public:
    qint16 invoke(const QString& operation, velukons::AutomationArguments& arguments) override;

private:
    using Args = velukons::AutomationArguments;
    using Operation = qint16 (VeluServerObject::*)(Args&);
    // What an operation does with the database: the error query touches none (it must answer
    // whatever state the database is in), and every write goes past the write observer.
    enum class Access { none, reads, writes };
    struct Entry {
        Operation call;
        Access access = Access::reads;
        // Whether a group of writes lost earlier is reported by this operation. Giving a run lock
        // back must never fail on it: the failure waits for the next operation.
        bool reports_lost_writes = true;
    };
    static const QHash<QString, Entry>& operations();

    // A dataset fixes the keys of its rows, in order, when it is created.
    struct Dataset {
        bool open = false;
        std::vector<qint64> ids;
    };
    static qint64 row_id(const Dataset& dataset, qint32 row);
    // Where row (counted from 1) of a dataset of rows stands; throws row_out_of_range.
    static std::size_t row_index(qint32 row, std::size_t rows);
    static qint16 open_dataset(Dataset& dataset, Args& arguments, const QString& sql,
                               const QVariantList& values);

    // Profiles and login
    qint16 get_ces_count(Args& a);
    qint16 get_ces_info(Args& a);
    qint16 set_act_ces(Args& a);
    qint16 browse_ces(Args& a);
    qint16 get_act_ces(Args& a);
    qint16 login(Args& a);
    qint16 logout(Args& a);
    qint16 get_session_ticket(Args& a);
    qint16 open_session_ticket(Args& a);
    qint16 get_last_error(Args& a);

    // Mandanten and fiscal years
    qint16 get_man_count(Args& a);
    qint16 create_man_ds(Args& a);
    qint16 get_man_info(Args& a);
    qint16 release_man_ds(Args& a);
    qint16 set_act_man(Args& a);
    qint16 del_man(Args& a);
    qint16 set_man_info(Args& a);
    qint16 get_byr_count(Args& a);
    qint16 create_byr_ds(Args& a);
    qint16 get_byr_info(Args& a);
    qint16 release_byr_ds(Args& a);
    qint16 set_act_byr(Args& a);
    qint16 del_byr(Args& a);
    qint16 set_byr_info(Args& a);

    // BAB versions and lines
    qint16 create_vts_ds(Args& a);
    qint16 get_vts_info2(Args& a);
    qint16 get_vts_info3(Args& a);
    qint16 create_babdes_ds(Args& a);
    qint16 get_babdes_info2(Args& a);

    // Accounts, cost centres, cost objects and the chart of accounts
    qint16 create_kkon_ds(Args& a);
    qint16 get_kkon_info(Args& a);
    qint16 release_kkon_ds(Args& a);
    qint16 set_kkon_info(Args& a);
    qint16 get_kkpl_count(Args& a);
    qint16 create_kkpl_ds(Args& a);
    qint16 get_kkpl_info(Args& a);

    // Raw bookings, as contract/booking_operations.h declares them. del_rohbuc_range deletes in
    // one statement at most the number asked for, so that a caller can answer its user in between.
    qint16 get_next_rbuc_belnum(Args& a);
    qint16 set_rohbuc_info(Args& a);
    qint16 get_rohbuc_count(Args& a);
    qint16 create_rohbuc_ds(Args& a);
    qint16 get_rohbuc_info(Args& a);
    qint16 del_rohbuc(Args& a);
    qint16 del_rohbuc_range(Args& a);
    qint16 get_rohbuc_range_info(Args& a);
    qint16 create_rohbuc_amount_ds(Args& a);
    qint16 get_rohbuc_amount_info(Args& a);
    qint16 create_rohbuc_total_ds(Args& a);
    qint16 get_rohbuc_total_info(Args& a);
    qint16 get_rohbuc_held_info(Args& a);

    // Takes the run lock of the consolidation Mandant (1): answers the holder of a lock another
    // run has (2), and the token of this run's (3).
    qint16 lock_man_run(Args& a);
    // Whether the lock of Mandant (1) is still this run's, by its token (2): run_lock_lost when
    // its connection ended or another run took it.
    qint16 check_man_run(Args& a);
    // Whether another run holds the lock of Mandant (1), without taking it: run_locked and the
    // holder (2), as lock_man_run answers.
    qint16 test_man_run(Args& a);
    qint16 unlock_man_run(Args& a);
    // Removes the holder rows of runs that ended without giving their lock back (killed): answers
    // how many (1).
    qint16 release_stale_run_locks(Args& a);
    qint16 commit_writes(Args& a);

    Dataset mandants_;
    Dataset fiscal_years_;
    Dataset bab_versions_;
    Dataset bab_lines_;
    // The lines of bab_lines_ read with the one asked for, by id.
    QHash<qint64, BabLine> bab_line_block_;
    const BabLine& bab_line(qint32 row);
    Dataset accounts_;
    Dataset chart_;
    Dataset bookings_;
    struct BookingAmount {
        QString account;
        QString kind;
        QString entry;
        QString date;
        double amount = 0;
        QString side;
    };
    std::vector<BookingAmount> booking_amounts_;
    struct RangeTotal {
        qint64 first_voucher = 0;
        qint64 bookings = 0;
        double total = 0;
    };
    std::vector<RangeTotal> range_totals_;
};

} // namespace veluserver
