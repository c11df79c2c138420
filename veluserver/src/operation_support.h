#pragma once

#include "server_database.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

// Checks and conversions every operation needs.
namespace veluserver {

// Each throws ServerFailure with the code the program expects when the condition fails.
void require_login();
qint64 require_mandant();
qint64 require_fiscal_year();
// A write into a Mandant whose run lock this process took and lost (its connection ended or was
// opened anew) is refused with run_lock_lost until the run gives the lock back.
void require_run_lock_kept(qint64 mandant);
// The write operations create records only (mode 1, "new").
void require_new_mode(qint32 mode);

// The record id a key text names (blanks around it ignored); throws no_such_record.
qint64 id_of_key(const QString& key);
QString key_of_id(qint64 id);

// The database of the logged-in session.
ServerDatabase& session_database();

// Whether the active Mandant has an entry ("kar", "kst" or "ktr") of this number.
bool mandant_has_entry(const QString& type, const QString& number);

// The match of a dataset filter in the one form an operation takes; nullopt for no filter, and
// unsupported_filter for any other text.
std::optional<QRegularExpressionMatch> match_filter(const QString& filter,
                                                    const QRegularExpression& form);

// The begin and end of the active fiscal year.
std::pair<QDate, QDate> active_fiscal_year_bounds();

} // namespace veluserver
