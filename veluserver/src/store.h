#pragma once

#include "records.h"
#include "server_database.h"

// Inserts shared by the server's operations and its admin command.
namespace veluserver {

qint64 insert_mandant(ServerDatabase& db, qint32 number, const QString& name1, const QString& name2,
                      const QString& name3, qint32 origin);
qint64 insert_fiscal_year(ServerDatabase& db, qint64 mandant_id, const QDate& begin,
                          const QDate& end, qint32 origin);
qint64 insert_account(ServerDatabase& db, qint64 mandant_id, const AccountRecord& account);
qint64 insert_bab_version(ServerDatabase& db, const BabVersion& version);
void insert_bab_line(ServerDatabase& db, qint64 bab_id, const BabLine& line);

// Adds the user or gives an existing one a new password.
void set_user(ServerDatabase& db, const QString& name, const QString& password);
bool user_matches(ServerDatabase& db, const QString& name, const QString& password);

// Dates are stored as ISO texts so that they sort and compare as dates in both engines.
QString stored_date(const QDate& date);
QDate date_of_stored(const QString& text);

} // namespace veluserver
