// Mandanten and their fiscal years.
#include "contract/booking_operations.h"
#include "contract/mandant_operations.h"
#include "operation_support.h"
#include "platform/locale_format.h"
#include "program_contract.h"
#include "server_failure.h"
#include "server_state.h"
#include "store.h"
#include "velu_server_object.h"

namespace veluserver {
namespace {

// Text made of blanks counts as no filter. Both create methods call this before open_dataset, so a
// refused call leaves the dataset opened earlier as it was.
void require_no_filter(const QString& filter, const QString& order) {
    if (!filter.trimmed().isEmpty() || !order.trimmed().isEmpty()) {
        throw ServerFailure(code::unsupported_filter,
                            QStringLiteral("This dataset takes no filter or order"),
                            filter + QLatin1Char(' ') + order);
    }
}

// Tells a missing row from a found one by whether scalar gives a valid QVariant; the id read back
// is not looked at.
bool mandant_exists(ServerDatabase& db, qint64 id) {
    return db.scalar(QStringLiteral("SELECT id FROM mandants WHERE id = ?"), {id}).isValid();
}

// The text is parsed as date and time and the time part is dropped, so set_byr_info compares whole
// days.
QDate date_argument(const QString& text) {
    const auto parsed = velukons::parse_date_time(text.trimmed());
    if (!parsed) {
        throw ServerFailure(code::bad_argument, QStringLiteral("Not a date"), text.trimmed());
    }
    return parsed->date();
}

// The pattern is meant for velukons::format_date. QDate::toString would read mm as minutes, so the
// two cannot be swapped without changing the pattern.
QString shown_date(const QString& stored) {
    return velukons::format_date(date_of_stored(stored), QStringLiteral("dd.mm.yyyy"));
}

// Declared noreturn because callers go straight on after their check and rely on the row being
// there.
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

// The call is a typed copy of the arguments. A field set on it reaches the caller through
// contract::answer, so that line has to come after the last assignment.
qint16 VeluServerObject::get_man_count(Args& a) {
    auto call = contract::arguments_of<contract::GetManCount>(a);
    call.count = session_database().scalar(QStringLiteral("SELECT COUNT(*) FROM mandants")).toInt();
    contract::answer(a, call);
    return code::ok;
}

// Keeps the ids in mandants_, where get_man_info later finds them by row. The id as second sort
// key gives Mandanten with equal numbers a fixed order.
qint16 VeluServerObject::create_man_ds(Args& a) {
    const auto call = contract::arguments_of<contract::CreateManDs>(a);
    require_no_filter(call.dataset.filter, call.dataset.order);
    return open_dataset(mandants_, a, QStringLiteral("SELECT id FROM mandants ORDER BY number, id"),
                        {});
}

qint16 VeluServerObject::get_man_info(Args& a) {
    auto call = contract::arguments_of<contract::GetManInfo>(a);
    ServerDatabase& db = session_database();
    // Row 0 means that the caller names the Mandant by key; any other value is looked up in the
    // dataset that create_man_ds opened.
    const qint64 id = call.row == 0 ? id_of_key(call.key) : row_id(mandants_, call.row);
    // The query is held by reference and outlives this method, so returning does not end it. Both
    // paths call finish() themselves, the failing one before it throws.
    QSqlQuery& query = db.run(
        QStringLiteral("SELECT number, name1, name2, name3, origin FROM mandants WHERE id = ?"),
        {id});
    if (!query.next()) {
        query.finish();
        no_mandant(id);
    }
    // Answered for a lookup by row as well, so a caller walking through the dataset learns the key
    // that the other operations ask for.
    call.key = key_of_id(id);
    call.number = query.value(0).toInt();
    call.description = query.value(1).toString();
    call.second_description = query.value(2).toString();
    call.third_text = query.value(3).toString();
    call.origin = query.value(4).toInt();
    query.finish();
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::release_man_ds(Args& a) {
    contract::arguments_of<contract::ReleaseManDs>(a);
    mandants_ = Dataset();
    return code::ok;
}

qint16 VeluServerObject::set_act_man(Args& a) {
    const auto call = contract::arguments_of<contract::SetActMan>(a);
    const qint64 id = existing_mandant(session_database(), call.key);
    ServerState& state = server_state();
    // A fiscal year belongs to one Mandant, so a change of Mandant drops the chosen year. Choosing
    // the active one again keeps it: with Mandant 3 and year 7 active, key 3 leaves year 7, while
    // key 4 sets the year to 0.
    if (state.mandant_id != id) {
        state.mandant_id = id;
        state.fiscal_year_id = 0;
    }
    return code::ok;
}

qint16 VeluServerObject::del_man(Args& a) {
    const auto call = contract::arguments_of<contract::DelMan>(a);
    ServerDatabase& db = session_database();
    const qint64 id = existing_mandant(db, call.key);
    // Stands ahead of the first write, so that a throw here leaves both the rows and the server
    // state untouched.
    require_run_lock_kept(id);
    db.before_write();
    db.run(QStringLiteral("DELETE FROM mandants WHERE id = ?"), {id});
    db.after_write();
    db.flush();
    ServerState& state = server_state();
    // The state is cleaned up after the flush: if the delete or its commit throws, the selection
    // still names a Mandant that exists. Ids of 0 stand for no selection.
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
    auto call = contract::arguments_of<contract::SetManInfo>(a);
    ServerDatabase& db = session_database();
    require_new_mode(call.mode);
    // The next number is one above the highest: an empty table gives 0 + 1 = 1, and numbers 1, 2
    // and 5 give 6. Gaps are not filled, but deleting the highest Mandant frees its number.
    const qint32 number =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(number), 0) + 1 FROM mandants")).toInt();
    const qint64 id =
        insert_mandant(db, number, call.description.trimmed(), call.second_description.trimmed(),
                       call.third_text.trimmed(), call.origin);
    // A key handed out is committed: the caller stores it at once, and a creation rolled back
    // after that would let the next Mandant take the same key.
    db.flush();
    call.key = key_of_id(id);
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::get_byr_count(Args& a) {
    auto call = contract::arguments_of<contract::GetByrCount>(a);
    const qint64 mandant = require_mandant();
    call.count = session_database()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_years "
                                            "WHERE mandant_id = ?"),
                             {mandant})
                     .toInt();
    contract::answer(a, call);
    return code::ok;
}

// The rows belong to the Mandant active at this moment. get_byr_info checks the Mandant again, so
// after a change of Mandant the old rows no longer yield a year.
qint16 VeluServerObject::create_byr_ds(Args& a) {
    const auto call = contract::arguments_of<contract::CreateByrDs>(a);
    require_no_filter(call.dataset.filter, call.dataset.order);
    const qint64 mandant = require_mandant();
    return open_dataset(fiscal_years_, a,
                        QStringLiteral("SELECT id FROM fiscal_years WHERE mandant_id = ? "
                                       "ORDER BY begin_date, id"),
                        {mandant});
}

qint16 VeluServerObject::get_byr_info(Args& a) {
    auto call = contract::arguments_of<contract::GetByrInfo>(a);
    const qint64 mandant = require_mandant();
    ServerDatabase& db = session_database();
    const qint64 id = call.row == 0 ? id_of_key(call.key) : row_id(fiscal_years_, call.row);
    // The condition on mandant_id makes a year of another Mandant look the same as a missing one,
    // whether it came by key or by row.
    QSqlQuery& query = db.run(QStringLiteral("SELECT begin_date, end_date, origin FROM "
                                             "fiscal_years WHERE id = ? AND mandant_id = ?"),
                              {id, mandant});
    if (!query.next()) {
        query.finish();
        no_fiscal_year(id);
    }
    call.key = key_of_id(id);
    // The year is that of the first day: a fiscal year from 01.07.2023 to 30.06.2024 is answered
    // as 2023.
    call.year = date_of_stored(query.value(0).toString()).year();
    call.begin = shown_date(query.value(0).toString());
    call.end = shown_date(query.value(1).toString());
    call.origin = query.value(2).toInt();
    query.finish();
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::release_byr_ds(Args& a) {
    contract::arguments_of<contract::ReleaseByrDs>(a);
    fiscal_years_ = Dataset();
    return code::ok;
}

qint16 VeluServerObject::set_act_byr(Args& a) {
    const auto call = contract::arguments_of<contract::SetActByr>(a);
    const qint64 mandant = require_mandant();
    const qint64 id = id_of_key(call.key);
    // Checked before the state changes, so a refused key leaves the year chosen before in place.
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
    const auto call = contract::arguments_of<contract::DelByr>(a);
    const qint64 mandant = require_mandant();
    require_run_lock_kept(mandant);
    ServerDatabase& db = session_database();
    const qint64 id = id_of_key(call.key);
    if (!db.scalar(QStringLiteral("SELECT id FROM fiscal_years WHERE id = ? AND mandant_id = ?"),
                   {id, mandant})
             .isValid()) {
        no_fiscal_year(id);
    }
    db.before_write();
    // The id alone is enough here, because the query above has shown that this year belongs to the
    // active Mandant.
    db.run(QStringLiteral("DELETE FROM fiscal_years WHERE id = ?"), {id});
    db.after_write();
    db.flush();
    if (server_state().fiscal_year_id == id) {
        server_state().fiscal_year_id = 0;
    }
    return code::ok;
}

qint16 VeluServerObject::set_byr_info(Args& a) {
    auto call = contract::arguments_of<contract::SetByrInfo>(a);
    const qint64 mandant = require_mandant();
    require_run_lock_kept(mandant);
    require_new_mode(call.mode);
    const QDate begin = date_argument(call.begin);
    const QDate end = date_argument(call.end);
    // Equal dates pass, so a fiscal year of a single day is accepted. Both dates are checked
    // before anything is inserted.
    if (end < begin) {
        throw ServerFailure(code::bad_argument,
                            QStringLiteral("The fiscal year ends before it begins"),
                            call.begin.trimmed() + QStringLiteral(" - ") + call.end.trimmed());
    }
    ServerDatabase& db = session_database();
    const qint64 id = insert_fiscal_year(db, mandant, begin, end, call.origin);
    db.flush(); // committed before its key leaves the server, as for a Mandant
    call.key = key_of_id(id);
    contract::answer(a, call);
    return code::ok;
}

// Sorts the bookings of the named Mandant, which need not be the active one, into three groups
// with count and total: unposted of the given origin, posted of whatever origin, and unposted of
// another origin. For origin 1, an unposted 10 of origin 1, a posted 20 of origin 2 and an
// unposted 5 of origin 2 give own 1 and 10, posted 1 and 20, foreign 1 and 5.
qint16 VeluServerObject::get_rohbuc_held_info(Args& a) {
    auto call = contract::arguments_of<contract::GetRohbucHeldInfo>(a);
    ServerDatabase& db = session_database();
    const qint64 mandant = existing_mandant(db, call.mandant_key);
    const QString year_key = call.fiscal_year_key.trimmed();
    QString matching = QStringLiteral("mandant_id = ?");
    // Bound by position: four times the origin for the placeholders in the SELECT list, then the
    // Mandant. The year's placeholder comes last in the text, so its value is appended last. A new
    // placeholder needs its value at the same place.
    QVariantList values{call.origin, call.origin, call.origin, call.origin, mandant};
    // A blank year key widens the answer to all fiscal years of the Mandant.
    if (!year_key.isEmpty()) {
        matching += QStringLiteral(" AND fiscal_year_id = ?");
        values << id_of_key(year_key);
    }
    // A CASE without ELSE yields NULL, which COUNT and SUM skip. SUM over no matching row is
    // itself NULL, hence the COALESCE to 0.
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
    const auto count = [&row](int column) { return row ? row->at(column).toInt() : 0; };
    const auto sum = [&row](int column) { return row ? row->at(column).toDouble() : 0.0; };
    call.own = count(0);
    call.own_total = sum(1);
    call.posted = count(2);
    call.posted_total = sum(3);
    call.foreign = count(4);
    call.foreign_total = sum(5);
    contract::answer(a, call);
    return code::ok;
}

} // namespace veluserver
