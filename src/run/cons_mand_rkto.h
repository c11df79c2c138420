#pragma once

#include <QString>

namespace velukons {

// Writes the source Mandant's chart of accounts into the account file ("konsdettmp2.tmp" for the
// value file "konsdettmp.tmp"). ret becomes False on failure and stays as it is on success.
void cons_mand_rkto(const QString& target_name1, const QString& target_name2, QString& login,
                    QString& password, const QString& source_man_key, const QString& source_byr_key,
                    const QString& value_file, bool& ret);

// The same with a named result, for callers the routine's shape does not bind.
enum class Export { written, failed };
Export export_accounts(const QString& target_name1, const QString& target_name2, QString& login,
                       QString& password, const QString& source_man_key,
                       const QString& source_byr_key, const QString& value_file);

} // namespace velukons
