#pragma once

#include <QString>

namespace velukons {

// What both exports do first: log in when needed (false when that fails), make the source
// Mandant and fiscal year active and make sure the master-data object exists. A refusal is shown
// and thrown as AlreadyReported.
bool open_source_mandant(QString& login, QString& password, const QString& man_key,
                         const QString& byr_key);

} // namespace velukons
