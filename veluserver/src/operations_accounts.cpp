// Accounts, cost centres and cost objects (kkon) and the chart of accounts (kkpl) over them.
#include "contract/master_data_operations.h"
#include "operation_support.h"
#include "program_contract.h"
#include "server_failure.h"
#include "server_state.h"
#include "store.h"
#include "velu_server_object.h"

#include <QRegularExpression>

namespace veluserver {
namespace {

// Keeps a Mandant's accounts, cost centres and cost objects, all rows of one table, and answers
// for them as kkon and as kkpl. A create operation selects ids into accounts_ or chart_; the
// matching info operation turns a row into an id and reads that record through account_by_id. A
// new entry is checked against the sets of known numbers in the server state, inserted, then added
// to them. account_by_id reads by position, so it has to follow the order of these columns.
const QString account_columns =
    QStringLiteral("id, number, description, group_text, text6, kind, entry_type, text9, n10, "
                   "n11, origin");

// The only filter the program sends: one account number, bound as a parameter.
std::optional<QString> account_number_filter(const QString& filter) {
    // A quote inside the number is doubled, and the anchors refuse anything after the closing
    // quote: kkon_num = 'A''1' yields A'1.
    static const QRegularExpression form(
        QStringLiteral("^\\s*kkon_num\\s*=\\s*'((?:[^']|'')*)'\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = match_filter(filter, form);
    if (!match) {
        return std::nullopt;
    }
    // Callers pass fixed-width buffers: trailing blanks of a number are not part of it, as in
    // SQL's comparison of fixed-width texts.
    QString number = match->captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
    // Leading blanks stay; '4711  ' becomes 4711.
    while (number.endsWith(u' ')) {
        number.chop(1);
    }
    return number;
}

// "kkpl_typ D, kkpl_art A, kkpl_num A": fields of the chart and A(scending) or D(escending).
QString chart_order(const QString& order) {
    // ORDER BY takes no bound parameters, so column names reach the SQL text only as values of
    // this table.
    static const QHash<QString, QString> columns{{"kkpl_typ", "entry_type"},
                                                 {"kkpl_art", "kind"},
                                                 {"kkpl_num", "number"},
                                                 {"kkon_num", "number"}};
    if (order.trimmed().isEmpty()) {
        // Descending by type puts ktr before kst before kar.
        return QStringLiteral("entry_type DESC, kind, number");
    }
    QStringList terms;
    for (const QString& term : order.split(u',')) {
        // "kkpl_typ  d" becomes entry_type DESC. An empty term, as after a trailing comma, finds
        // no column and is refused.
        const QStringList words = term.simplified().split(u' ');
        const QString column = columns.value(words.value(0).toLower());
        const QString direction = words.value(1, QStringLiteral("A")).toUpper();
        if (column.isEmpty() || words.size() > 2 || (direction != u"A" && direction != u"D")) {
            throw ServerFailure(code::unsupported_filter, QStringLiteral("Order not supported"),
                                order);
        }
        terms << column + (direction == u"D" ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    // The id settles ties, such as a kar and a kst both numbered 100 when ordered by number alone.
    return terms.join(QStringLiteral(", ")) + QStringLiteral(", id");
}

// The id stands beside the record because the answers hand it out as the key.
struct AccountRow {
    qint64 id = 0;
    AccountRecord record;
};

// Throws no_such_record when the entry has been deleted since its id was selected.
AccountRow account_by_id(qint64 id) {
    QSqlQuery& query = session_database().run(
        QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(account_columns), {id});
    if (!query.next()) {
        // The query is a reference to one the database object holds, so it is finished on both
        // ways out and leaves no read open.
        query.finish();
        throw ServerFailure(code::no_such_record, QStringLiteral("The entry is gone"),
                            key_of_id(id));
    }
    AccountRow row;
    row.id = id;
    AccountRecord& r = row.record;
    // Position 0 is the id, which is known already.
    r.number = query.value(1).toString();
    r.description = query.value(2).toString();
    r.group_text = query.value(3).toString();
    r.text6 = query.value(4).toString();
    r.kind = query.value(5).toString();
    r.entry_type = query.value(6).toString();
    r.text9 = query.value(7).toString();
    r.n10 = query.value(8).toInt();
    r.n11 = query.value(9).toInt();
    r.origin = query.value(10).toInt();
    query.finish();
    return row;
}

// Names an entry in an error text, for example kst:100.
QString entry_name(const QString& type, const QString& number) {
    return type + QLatin1Char(':') + number;
}

} // namespace

// Whether the active Mandant has an entry of this type and number; kept in memory per Mandant.
bool mandant_has_entry(const QString& type, const QString& number) {
    ServerState& state = server_state();
    const qint64 mandant = require_mandant();
    ServerDatabase& db = session_database();
    // Read anew on first use, for another Mandant, and after a group of writes was rolled back:
    // the set could then still name entries whose insert was undone.
    if (!state.entries || state.entries_mandant != mandant ||
        state.entries_rolled_back != db.groups_rolled_back()) {
        QHash<QString, QSet<QString>> entries;
        QSqlQuery& query =
            db.run(QStringLiteral("SELECT entry_type, number FROM accounts WHERE mandant_id = ?"),
                   {mandant});
        while (query.next()) {
            entries[query.value(0).toString()].insert(query.value(1).toString());
        }
        query.finish();
        // Replaced only once all rows are read, so a failing query leaves the former set with its
        // own Mandant and count.
        state.entries = std::move(entries);
        state.entries_mandant = mandant;
        state.entries_rolled_back = db.groups_rolled_back();
    }
    const auto of_type = state.entries->constFind(type);
    return of_type != state.entries->cend() && of_type->contains(number);
}

// Even one number can give several rows, as it may exist once per entry type, so the order applies
// with the filter too.
qint16 VeluServerObject::create_kkon_ds(Args& a) {
    const auto call = contract::arguments_of<contract::CreateKkonDs>(a);
    const qint64 mandant = require_mandant();
    const std::optional<QString> number = account_number_filter(call.dataset.filter);
    const QString order = chart_order(call.dataset.order);
    if (number) {
        return open_dataset(accounts_, a,
                            QStringLiteral("SELECT id FROM accounts WHERE mandant_id = ? AND "
                                           "number = ? ORDER BY %1")
                                .arg(order),
                            {mandant, *number});
    }
    return open_dataset(
        accounts_, a,
        QStringLiteral("SELECT id FROM accounts WHERE mandant_id = ? ORDER BY %1").arg(order),
        {mandant});
}

// Reads the record at the time of the call, so changes made since the dataset was opened show.
qint16 VeluServerObject::get_kkon_info(Args& a) {
    auto call = contract::arguments_of<contract::GetKkonInfo>(a);
    require_login();
    const AccountRow row = account_by_id(row_id(accounts_, call.row));
    call.key = key_of_id(row.id);
    call.entry = row.record;
    contract::answer(a, call);
    return code::ok;
}

// Needs no login or Mandant; chart_ stays open.
qint16 VeluServerObject::release_kkon_ds(Args& a) {
    contract::arguments_of<contract::ReleaseKkonDs>(a);
    accounts_ = Dataset();
    return code::ok;
}

// An unknown type or a wrong mode throws; a missing number or an existing entry returns its code
// with last_error set and no answer written.
qint16 VeluServerObject::set_kkon_info(Args& a) {
    auto call = contract::arguments_of<contract::SetKkonInfo>(a);
    const qint64 mandant = require_mandant();
    require_run_lock_kept(mandant);
    require_new_mode(call.mode);
    const contract::AccountEntry& e = call.entry;
    AccountRecord r;
    r.number = e.number.trimmed();
    r.description = e.description.trimmed();
    r.group_text = e.group_text.trimmed();
    r.text6 = e.text6.trimmed();
    r.kind = e.kind.trimmed();
    // Types are compared case-sensitively in the sets and the queries, so KST has to be stored as
    // kst.
    r.entry_type = e.entry_type.trimmed().toLower();
    r.text9 = e.text9.trimmed();
    r.n10 = e.n10;
    r.n11 = e.n11;
    r.origin = e.origin;
    if (r.entry_type != u"kar" && r.entry_type != u"kst" && r.entry_type != u"ktr") {
        throw ServerFailure(code::bad_argument, QStringLiteral("Unknown entry type"), r.entry_type);
    }
    // "0" counts as no number, as it does for the cost object of a booking.
    if (r.number.isEmpty() || r.number == u"0") {
        server_state().last_error = {QStringLiteral("set_kkon_info: nothing to create"),
                                     QStringLiteral("The entry has no number"),
                                     code::nothing_to_do};
        return code::nothing_to_do;
    }
    // Numbers are unique per type only: kar 100 does not stand in the way of kst 100. This call
    // also loads the sets that are written to below.
    if (mandant_has_entry(r.entry_type, r.number)) {
        server_state().last_error = {QStringLiteral("set_kkon_info: the entry exists"),
                                     entry_name(r.entry_type, r.number), code::entry_exists};
        return code::entry_exists;
    }
    // The number joins the set only after the insert, so a failed insert does not make the entry
    // look present.
    const qint64 id = insert_account(session_database(), mandant, r);
    (*server_state().entries)[r.entry_type].insert(r.number);
    call.key = key_of_id(id);
    contract::answer(a, call);
    return code::ok;
}

// Counts all entry types together, the same rows create_kkpl_ds lists.
qint16 VeluServerObject::get_kkpl_count(Args& a) {
    auto call = contract::arguments_of<contract::GetKkplCount>(a);
    const qint64 mandant = require_mandant();
    call.count =
        session_database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE mandant_id = ?"), {mandant})
            .toInt();
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::create_kkpl_ds(Args& a) {
    const auto call = contract::arguments_of<contract::CreateKkplDs>(a);
    const qint64 mandant = require_mandant();
    // Refused rather than ignored, so that a caller does not take the whole chart for a selection.
    if (!call.dataset.filter.trimmed().isEmpty()) {
        throw ServerFailure(code::unsupported_filter,
                            QStringLiteral("The chart of accounts takes no filter"),
                            call.dataset.filter);
    }
    return open_dataset(chart_, a,
                        QStringLiteral("SELECT id FROM accounts WHERE mandant_id = ? ORDER BY %1")
                            .arg(chart_order(call.dataset.order)),
                        {mandant});
}

// Same record as get_kkon_info, but the row counts in chart_, so both datasets can be walked side
// by side.
qint16 VeluServerObject::get_kkpl_info(Args& a) {
    auto call = contract::arguments_of<contract::GetKkplInfo>(a);
    require_login();
    const AccountRow row = account_by_id(row_id(chart_, call.row));
    call.chart = QStringLiteral("KKPL");
    call.entry = row.record;
    call.key = key_of_id(row.id);
    // The call still holds what the caller passed in; cleared, these texts do not travel back as
    // if they were data.
    call.text14.clear();
    call.text15.clear();
    contract::answer(a, call);
    return code::ok;
}

} // namespace veluserver
