// Mandanten and their fiscal years.
#include "operation_support.h"
#include "platform/locale_format.h"
#include "return_codes.h"
#include "server_failure.h"
#include "server_state.h"
#include "store.h"
#include "velu_server_object.h"

namespace veluserver {
namespace {

void require_no_filter(const QString& filter, const QString& order) {
    if (!filter.trimmed().isEmpty() || !order.trimmed().isEmpty()) {
        throw ServerFailure(code::unsupported_filter,
                            QStringLiteral("This dataset takes no filter or order"),
                            filter + QLatin1Char(' ') + order);
    }
}

bool mandant_exists(ServerDatabase& db, qint64 id) {
    return db.scalar(QStringLiteral("SELECT id FROM mandants WHERE id = ?"), {id}).isValid();
}

QDate date_argument(const QString& text) {
    const auto parsed = velukons::parse_date_time(text.trimmed());
    if (!parsed) {
        throw ServerFailure(code::bad_argument, QStringLiteral("Not a date"), text.trimmed());
    }
    return parsed->date();
}

QString shown_date(const QString& stored) {
    return velukons::format_date(date_of_stored(stored), QStringLiteral("dd.mm.yyyy"));
}

[[noreturn]] void no_mandant(qint64 id) {
    throw ServerFailure(code::no_such_record, QStringLiteral("No Mandant has this key"),
                        key_of_id(id));
}

// The Mandant a key names; a key of none is refused.
qint64 existing_mandant(ServerDatabase& db, const QString& key) {
    const qint64 id = id_of_key(key);
    if (!mandant_exists(db, id)) {
        no_mandant(id);
    }
    return id;
}

[[noreturn]] void no_fiscal_year(qint64 id) {
    throw ServerFailure(code::no_such_record,
                        QStringLiteral("The active Mandant has no fiscal year with this key"),
                        key_of_id(id));
}

} // namespace

qint16 VeluServerObject::get_man_count(Args& a) {
    a.expect_count(1);
    a.integer(1) =
        session_database().scalar(QStringLiteral("SELECT COUNT(*) FROM mandants")).toInt();
    return code::ok;
}

qint16 VeluServerObject::create_man_ds(Args& a) {
    a.expect_count(3);
    require_no_filter(a.text(2), a.text(3));
    return open_dataset(mandants_, a, QStringLiteral("SELECT id FROM mandants ORDER BY number, id"),
                        {});
}

qint16 VeluServerObject::get_man_info(Args& a) {
    a.expect_count(7);
    ServerDatabase& db = session_database();
    const qint32 row = a.integer(1);
    const qint64 id = row == 0 ? id_of_key(a.text(2)) : row_id(mandants_, row);
    QSqlQuery& query = db.run(
        QStringLiteral("SELECT number, name1, name2, name3, origin FROM mandants WHERE id = ?"),
        {id});
    if (!query.next()) {
        query.finish();
        no_mandant(id);
    }
    a.fill_text(2, key_of_id(id));
    a.integer(3) = query.value(0).toInt();
    a.fill_text(4, query.value(1).toString());
    a.fill_text(5, query.value(2).toString());
    a.fill_text(6, query.value(3).toString());
    a.integer(7) = query.value(4).toInt();
    query.finish();
    return code::ok;
}

qint16 VeluServerObject::release_man_ds(Args& a) {
    a.expect_count(0);
    mandants_ = Dataset();
    return code::ok;
}

qint16 VeluServerObject::set_act_man(Args& a) {
    a.expect_count(1);
    const qint64 id = existing_mandant(session_database(), a.text(1));
    ServerState& state = server_state();
    if (state.mandant_id != id) {
        state.mandant_id = id;
        state.fiscal_year_id = 0;
    }
    return code::ok;
}

qint16 VeluServerObject::del_man(Args& a) {
    a.expect_count(1);
    ServerDatabase& db = session_database();
    const qint64 id = existing_mandant(db, a.text(1));
    require_run_lock_kept(id);
    db.before_write();
    db.run(QStringLiteral("DELETE FROM mandants WHERE id = ?"), {id});
    db.after_write();
    db.flush();
    ServerState& state = server_state();
    if (state.mandant_id == id) {
        state.mandant_id = 0;
        state.fiscal_year_id = 0;
    }
    if (state.entries_mandant == id) {
        state.entries.reset();
    }
    return code::ok;
}

qint16 VeluServerObject::set_man_info(Args& a) {
    a.expect_count(6);
    ServerDatabase& db = session_database();
    require_new_mode(a.integer(1));
    const qint32 number =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(number), 0) + 1 FROM mandants")).toInt();
    const qint64 id = insert_mandant(db, number, a.text(3).trimmed(), a.text(4).trimmed(),
                                     a.text(5).trimmed(), a.integer(6));
    // A key handed out is committed: the caller stores it at once, and a creation rolled back
    // after that would let the next Mandant take the same key.
    db.flush();
    a.fill_text(2, key_of_id(id));
    return code::ok;
}

qint16 VeluServerObject::get_byr_count(Args& a) {
    a.expect_count(1);
    const qint64 mandant = require_mandant();
    a.integer(1) = session_database()
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_years "
                                              "WHERE mandant_id = ?"),
                               {mandant})
                       .toInt();
    return code::ok;
}

qint16 VeluServerObject::create_byr_ds(Args& a) {
    a.expect_count(3);
    require_no_filter(a.text(2), a.text(3));
    const qint64 mandant = require_mandant();
    return open_dataset(fiscal_years_, a,
                        QStringLiteral("SELECT id FROM fiscal_years WHERE mandant_id = ? "
                                       "ORDER BY begin_date, id"),
                        {mandant});
}

qint16 VeluServerObject::get_byr_info(Args& a) {
    a.expect_count(6);
    const qint64 mandant = require_mandant();
    ServerDatabase& db = session_database();
    const qint32 row = a.integer(1);
    const qint64 id = row == 0 ? id_of_key(a.text(2)) : row_id(fiscal_years_, row);
    QSqlQuery& query = db.run(QStringLiteral("SELECT begin_date, end_date, origin FROM "
                                             "fiscal_years WHERE id = ? AND mandant_id = ?"),
                              {id, mandant});
    if (!query.next()) {
        query.finish();
        no_fiscal_year(id);
    }
    a.fill_text(2, key_of_id(id));
    a.integer(3) = date_of_stored(query.value(0).toString()).year();
    a.fill_text(4, shown_date(query.value(0).toString()));
    a.fill_text(5, shown_date(query.value(1).toString()));
    a.integer(6) = query.value(2).toInt();
    query.finish();
    return code::ok;
}

qint16 VeluServerObject::release_byr_ds(Args& a) {
    a.expect_count(0);
    fiscal_years_ = Dataset();
    return code::ok;
}

qint16 VeluServerObject::set_act_byr(Args& a) {
    a.expect_count(1);
    const qint64 mandant = require_mandant();
    const qint64 id = id_of_key(a.text(1));
    if (!session_database()
             .scalar(QStringLiteral("SELECT id FROM fiscal_years WHERE id = ? AND mandant_id = ?"),
                     {id, mandant})
             .isValid()) {
        no_fiscal_year(id);
    }
    server_state().fiscal_year_id = id;
    return code::ok;
}

qint16 VeluServerObject::del_byr(Args& a) {
    a.expect_count(1);
    const qint64 mandant = require_mandant();
    require_run_lock_kept(mandant);
    ServerDatabase& db = session_database();
    const qint64 id = id_of_key(a.text(1));
    if (!db.scalar(QStringLiteral("SELECT id FROM fiscal_years WHERE id = ? AND mandant_id = ?"),
                   {id, mandant})
             .isValid()) {
        no_fiscal_year(id);
    }
    db.before_write();
    db.run(QStringLiteral("DELETE FROM fiscal_years WHERE id = ?"), {id});
    db.after_write();
    db.flush();
    if (server_state().fiscal_year_id == id) {
        server_state().fiscal_year_id = 0;
    }
    return code::ok;
}

qint16 VeluServerObject::set_byr_info(Args& a) {
    a.expect_count(5);
    const qint64 mandant = require_mandant();
    require_run_lock_kept(mandant);
    require_new_mode(a.integer(1));
    const QDate begin = date_argument(a.text(3));
    const QDate end = date_argument(a.text(4));
    if (end < begin) {
        throw ServerFailure(code::bad_argument,
                            QStringLiteral("The fiscal year ends before it begins"),
                            a.text(3).trimmed() + QStringLiteral(" - ") + a.text(4).trimmed());
    }
    ServerDatabase& db = session_database();
    const qint64 id = insert_fiscal_year(db, mandant, begin, end, a.integer(5));
    db.flush(); // committed before its key leaves the server, as for a Mandant
    a.fill_text(2, key_of_id(id));
    return code::ok;
}

qint16 VeluServerObject::get_rohbuc_held_info(Args& a) {
    a.expect_count(9);
    ServerDatabase& db = session_database();
    const qint64 mandant = existing_mandant(db, a.text(1));
    const QString year_key = a.text(2).trimmed();
    QString matching = QStringLiteral("mandant_id = ?");
    QVariantList values{a.integer(3), a.integer(3), a.integer(3), a.integer(3), mandant};
    if (!year_key.isEmpty()) {
        matching += QStringLiteral(" AND fiscal_year_id = ?");
        values << id_of_key(year_key);
    }
    const std::optional<QVariantList> row = db.first_row(
        QStringLiteral("SELECT COUNT(CASE WHEN posted = 0 AND origin = ? THEN 1 END), "
                       "COALESCE(SUM(CASE WHEN posted = 0 AND origin = ? THEN amount END), 0), "
                       "COUNT(CASE WHEN posted <> 0 THEN 1 END), "
                       "COALESCE(SUM(CASE WHEN posted <> 0 THEN amount END), 0), "
                       "COUNT(CASE WHEN posted = 0 AND origin <> ? THEN 1 END), "
                       "COALESCE(SUM(CASE WHEN posted = 0 AND origin <> ? THEN amount END), 0) "
                       "FROM bookings WHERE ") +
            matching,
        values);
    for (int column = 0; column < 6; ++column) {
        const QVariant value = row ? row->at(column) : QVariant();
        if (column % 2 == 0) {
            a.integer(4 + column) = value.toInt();
        } else {
            a.number(4 + column) = value.toDouble();
        }
    }
    return code::ok;
}

} // namespace veluserver
