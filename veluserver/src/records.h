#pragma once

#include "contract/master_data_operations.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <array>

// The records the server keeps, as its store writes and reads them.
namespace veluserver {

// An account (entry type "kar"), cost centre ("kst") or cost object ("ktr") of a Mandant, as the
// program reads and creates it.
using AccountRecord = velukons::contract::AccountEntry;

// A BAB version of a fiscal year (the VTS record).
struct BabVersion {
    qint64 mandant_id = 0;
    qint64 fiscal_year_id = 0;
    qint32 design_key = 0;
    qint32 bab_number = 0;
    QString description;
    QDate date;
    QString file_name;
    QString type;
    QString periodicity; // "M", "Q", "S" or "J"
    QString period_mask; // 18 characters "1"/"0"
    qint32 vts_number = 0;
};

inline constexpr int bab_amount_count = 28; // 18 months, 6 quarters, 3 half-years, the year

struct BabLine {
    qint32 line_no = 0;
    QString cost_type_number;
    QString cost_type_description;
    QString cost_centre;
    QString cost_object;
    QString centre_description;
    std::array<double, bab_amount_count> amounts{};
    qint32 consolidation_mark = 0;
    QString line_account;
    qint32 type1 = 3;
    qint32 type2 = 3;
    QString substitute;
};

} // namespace veluserver
