#pragma once

#include "contract/mandant_operations.h"
#include "contract/operation.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <tuple>

// The master data of the active Mandant and fiscal year: its BAB versions and their lines, its
// accounts, cost centres and cost objects, and its chart of accounts.
namespace velukons::contract {

// The BAB versions of the active fiscal year, by design key and BAB number.
struct CreateVtsDs {
    static QString name() { return QStringLiteral("create_vts_ds"); }
    qint32 rows = 0;
    qint32 selection = 1;
    auto arguments() { return std::tie(rows, selection); }
};

struct GetVtsInfo2 {
    static QString name() { return QStringLiteral("get_vts_info2"); }
    qint32 row = 0;
    QString key; // "mandant_design_number"
    QString file_name;
    QString description;
    QString date;
    QString type;
    qint32 design_key = 0;
    qint32 vts_number = 0;
    QString periodicity; // "M", "Q", "S" or "J"
    qint32 bab_number = 0;
    auto arguments() {
        return std::tie(row, key, file_name, description, date, type, design_key, vts_number,
                        periodicity, bab_number);
    }
};

// A BAB version read by its key (row 0) or row: its periods as a mask of 18 positions.
struct GetVtsInfo3 {
    static QString name() { return QStringLiteral("get_vts_info3"); }
    qint32 row = 0;
    QString key;
    QString description;
    QString file_name;
    QString date;
    qint32 design_key = 0;
    qint32 bab_number = 0;
    qint32 vts_number = 0;
    QString type;
    qint32 fiscal_year = 0;
    QString periodicity;
    QString mask;
    qint32 periods_in_mask = 0;
    qint32 periods = 0;
    auto arguments() {
        return std::tie(row, key, description, file_name, date, design_key, bab_number, vts_number,
                        type, fiscal_year, periodicity, mask, periods_in_mask, periods);
    }
};

// The lines of a BAB version of the active Mandant.
struct CreateBabdesDs {
    static QString name() { return QStringLiteral("create_babdes_ds"); }
    qint32 rows = 0;
    qint32 design_key = 0;
    qint32 bab_number = 0;
    auto arguments() { return std::tie(rows, design_key, bab_number); }
};

// The amounts of a BAB line: 18 months, 6 quarters, 3 half-years and the year, as texts.
inline constexpr int bab_amounts = 28;

struct GetBabdesInfo2 {
    static QString name() { return QStringLiteral("get_babdes_info2"); }
    qint32 row = 0;
    QString cost_type_number;
    QString cost_type_description;
    QString cost_centre;
    QString cost_object;
    QString centre_description;
    std::array<QString, bab_amounts> amounts;
    qint32 consolidation_mark = 0;
    QString line_account;
    qint32 type1 = 0; // the line's row kind: 3 ordinary, 5 allocation, 7 total
    qint32 type2 = 0; // its column kind
    QString substitute;
    auto arguments() {
        return std::tuple_cat(
            std::tie(row, cost_type_number, cost_type_description, cost_centre, cost_object,
                     centre_description),
            std::apply([](auto&... amount) { return std::tie(amount...); }, amounts),
            std::tie(consolidation_mark, line_account, type1, type2, substitute));
    }
};

// An account, cost centre or cost object ("kar", "kst", "ktr") as the server keeps it.
struct AccountEntry {
    QString number;
    QString description;
    QString group_text;
    QString text6;
    QString kind; // "e": booked on the credit side
    QString entry_type;
    QString text9;
    qint32 n10 = 1;
    qint32 n11 = 0;
    qint32 origin = 0;
    auto arguments() {
        return std::tie(number, description, group_text, text6, kind, entry_type, text9, n10, n11,
                        origin);
    }
};

// The entries of the active Mandant, all or (filter "kkon_num='N'") those of a number.
struct CreateKkonDs {
    static QString name() { return QStringLiteral("create_kkon_ds"); }
    DatasetRequest dataset;
    auto arguments() { return std::tie(dataset.rows, dataset.filter, dataset.order); }
};

struct GetKkonInfo {
    static QString name() { return QStringLiteral("get_kkon_info"); }
    qint32 row = 0;
    QString key;
    AccountEntry entry;
    auto arguments() { return std::tuple_cat(std::tie(row, key), entry.arguments()); }
};

struct ReleaseKkonDs {
    static QString name() { return QStringLiteral("release_kkon_ds"); }
    auto arguments() { return std::tie(); }
};

// Creates an entry (mode 1, "new"): entry_exists where it is there, nothing_to_do where the
// server needs none.
struct SetKkonInfo {
    static QString name() { return QStringLiteral("set_kkon_info"); }
    qint32 mode = 1;
    QString key;
    AccountEntry entry;
    auto arguments() { return std::tuple_cat(std::tie(mode, key), entry.arguments()); }
};

// The chart of accounts of the active Mandant.
struct GetKkplCount {
    static QString name() { return QStringLiteral("get_kkpl_count"); }
    qint32 count = 0;
    auto arguments() { return std::tie(count); }
};

struct CreateKkplDs {
    static QString name() { return QStringLiteral("create_kkpl_ds"); }
    DatasetRequest dataset;
    auto arguments() { return std::tie(dataset.rows, dataset.filter, dataset.order); }
};

struct GetKkplInfo {
    static QString name() { return QStringLiteral("get_kkpl_info"); }
    qint32 row = 0;
    QString chart;
    AccountEntry entry;
    QString key;
    QString text14;
    QString text15;
    auto arguments() {
        return std::tuple_cat(std::tie(row, chart), entry.arguments(),
                              std::tie(key, text14, text15));
    }
};

} // namespace velukons::contract
