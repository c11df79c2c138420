/*
 * Writes mandants, fiscal years, accounts, BAB versions, BAB lines and users through SQL with
 * bound values, and checks a user's password against the stored hash. Inserts that answer a new
 * row's id share one helper, which brackets the statement with before_write and after_write; the
 * BAB line insert and set_user place that bracket themselves. Dates become text on the way in and
 * are parsed back by date_of_stored. Nothing is caught here, so an exception from the database
 * reaches the caller.
 */
#include "store.h"

#include "passwords.h"
#include "schema.h"

namespace veluserver {
namespace {

// The id is kept in a local because after_write still has to run after the insert. If insert
// throws, after_write is not reached.
qint64 inserted_id(ServerDatabase& db, const QString& sql, const QVariantList& values) {
    db.before_write();
    const qint64 id = db.insert(sql, values);
    db.after_write();
    return id;
}

} // namespace

// Needs a year from 0 to 9999, since only four digits are kept. An invalid QDate has year, month
// and day 0 and gives 0000-00-00, which date_of_stored turns back into an invalid date.
QString stored_date(const QDate& date) {
    // Written by hand: every booking stores two dates.
    QString text(10, u'-');
    int year = date.year();
    // Fills the year from its last digit: 2024 puts 4 at index 3, then 2, 0 and 2 down to index 0.
    // The dashes at 4 and 7 are never overwritten.
    for (int i = 3; i >= 0; --i, year /= 10) {
        text[i] = QChar(u'0' + year % 10);
    }
    text[5] = QChar(u'0' + date.month() / 10);
    text[6] = QChar(u'0' + date.month() % 10);
    text[8] = QChar(u'0' + date.day() / 10);
    text[9] = QChar(u'0' + date.day() % 10);
    return text;
}

// Text that is no ISO date gives an invalid QDate rather than an exception, so callers test
// isValid where that can happen.
QDate date_of_stored(const QString& text) {
    return QDate::fromString(text, Qt::ISODate);
}

qint64 insert_mandant(ServerDatabase& db, qint32 number, const QString& name1, const QString& name2,
                      const QString& name3, qint32 origin) {
    return inserted_id(db,
                       QStringLiteral("INSERT INTO mandants (number, name1, name2, name3, origin) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {number, name1, name2, name3, origin});
}

qint64 insert_fiscal_year(ServerDatabase& db, qint64 mandant_id, const QDate& begin,
                          const QDate& end, qint32 origin) {
    return inserted_id(db,
                       QStringLiteral("INSERT INTO fiscal_years (mandant_id, begin_date, end_date, "
                                      "origin) VALUES (?, ?, ?, ?)"),
                       {mandant_id, stored_date(begin), stored_date(end), origin});
}

// Values bind by position: a new column needs its name, its placeholder and its value at the same
// place in all three lists.
qint64 insert_account(ServerDatabase& db, qint64 mandant_id, const AccountRecord& a) {
    return inserted_id(
        db,
        QStringLiteral("INSERT INTO accounts (mandant_id, number, description, group_text, text6, "
                       "kind, entry_type, text9, n10, n11, origin) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {mandant_id, a.number, a.description, a.group_text, a.text6, a.kind, a.entry_type, a.text9,
         a.n10, a.n11, a.origin});
}

qint64 insert_bab_version(ServerDatabase& db, const BabVersion& v) {
    return inserted_id(
        db,
        QStringLiteral("INSERT INTO bab_versions (mandant_id, fiscal_year_id, design_key, "
                       "bab_number, description, bab_date, file_name, bab_type, periodicity, "
                       "period_mask, vts_number) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {v.mandant_id, v.fiscal_year_id, v.design_key, v.bab_number, v.description,
         stored_date(v.date), v.file_name, v.type, v.periodicity, v.period_mask, v.vts_number});
}

void insert_bab_line(ServerDatabase& db, qint64 bab_id, const BabLine& line) {
    // Built on the first call and reused for each later line. Seven columns stand before the
    // amounts and five after them; the repeat covers all but the last placeholder, which is
    // written out to avoid a trailing comma. With 3 amounts, 7 + 3 + 4 = 14 repeats plus one make
    // 15.
    static const QString sql = [] {
        const QStringList amounts = amount_columns();
        return QStringLiteral("INSERT INTO bab_lines (bab_id, line_no, cost_type_number, "
                              "cost_type_description, cost_centre, cost_object, "
                              "centre_description, %1, consolidation_mark, line_account, type1, "
                              "type2, substitute) VALUES (%2?)")
            .arg(amounts.join(QStringLiteral(", ")),
                 QStringLiteral("?, ").repeated(7 + amounts.size() + 4));
    }();
    QVariantList values{
        bab_id,           line.line_no,     line.cost_type_number,  line.cost_type_description,
        line.cost_centre, line.cost_object, line.centre_description};
    // The amounts must match amount_columns() in number and order, or they and the five values
    // after them land in the wrong columns.
    for (const double amount : line.amounts) {
        values << amount;
    }
    values << line.consolidation_mark << line.line_account << line.type1 << line.type2
           << line.substitute;
    db.before_write();
    db.insert(sql, values);
    db.after_write();
}

// The hash is computed before before_write, so a failure in hashing leaves no write begun.
void set_user(ServerDatabase& db, const QString& name, const QString& password) {
    const QString hash = hash_password(password);
    db.before_write();
    // Deleting a name that has no row changes nothing, so the same two statements serve a new user
    // and a changed password.
    db.run(QStringLiteral("DELETE FROM users WHERE name = ?"), {name});
    db.run(QStringLiteral("INSERT INTO users (name, password_hash) VALUES (?, ?)"), {name, hash});
    db.after_write();
}

bool user_matches(ServerDatabase& db, const QString& name, const QString& password) {
    const QVariant hash =
        db.scalar(QStringLiteral("SELECT password_hash FROM users WHERE name = ?"), {name});
    // An invalid value counts as an unknown user and answers false before any hash is compared.
    return hash.isValid() && password_matches(hash.toString(), password);
}

} // namespace veluserver
