// Accounts, cost centres and cost objects (kkon) and the chart of accounts (kkpl) over them.
#include "operation_support.h"
#include "return_codes.h"
#include "server_failure.h"
#include "server_state.h"
#include "store.h"
#include "velu_server_object.h"

#include <QRegularExpression>

namespace veluserver {
namespace {

const QString account_columns =
    QStringLiteral("id, number, description, group_text, text6, kind, entry_type, text9, n10, "
                   "n11, origin");

// The only filter the program sends: one account number, bound as a parameter.
std::optional<QString> account_number_filter(const QString& filter) {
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
    while (number.endsWith(u' ')) {
        number.chop(1);
    }
    return number;
}

// "kkpl_typ D, kkpl_art A, kkpl_num A": fields of the chart and A(scending) or D(escending).
QString chart_order(const QString& order) {
    static const QHash<QString, QString> columns{{"kkpl_typ", "entry_type"},
                                                 {"kkpl_art", "kind"},
                                                 {"kkpl_num", "number"},
                                                 {"kkon_num", "number"}};
    if (order.trimmed().isEmpty()) {
        return QStringLiteral("entry_type DESC, kind, number");
    }
    QStringList terms;
    for (const QString& term : order.split(u',')) {
        const QStringList words = term.simplified().split(u' ');
        const QString column = columns.value(words.value(0).toLower());
        const QString direction = words.value(1, QStringLiteral("A")).toUpper();
        if (column.isEmpty() || words.size() > 2 || (direction != u"A" && direction != u"D")) {
            throw ServerFailure(code::unsupported_filter, QStringLiteral("Order not supported"),
                                order);
        }
        terms << column + (direction == u"D" ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    return terms.join(QStringLiteral(", ")) + QStringLiteral(", id");
}

struct AccountRow {
    qint64 id = 0;
    AccountRecord record;
};

AccountRow account_by_id(qint64 id) {
    QSqlQuery& query = session_database().run(
        QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(account_columns), {id});
    if (!query.next()) {
        query.finish();
        throw ServerFailure(code::no_such_record, QStringLiteral("The entry is gone"),
                            key_of_id(id));
    }
    AccountRow row;
    row.id = id;
    AccountRecord& r = row.record;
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

// Account and chart entries hand the same record fields back in arguments 3 to 12.
void fill_account_fields(velukons::AutomationArguments& a, const AccountRecord& r) {
    a.fill_text(3, r.number);
    a.fill_text(4, r.description);
    a.fill_text(5, r.group_text);
    a.fill_text(6, r.text6);
    a.fill_text(7, r.kind);
    a.fill_text(8, r.entry_type);
    a.fill_text(9, r.text9);
    a.integer(10) = r.n10;
    a.integer(11) = r.n11;
    a.integer(12) = r.origin;
}

QString entry_name(const QString& type, const QString& number) {
    return type + QLatin1Char(':') + number;
}

} // namespace

// Whether the active Mandant has an entry of this type and number; kept in memory per Mandant.
bool mandant_has_entry(const QString& type, const QString& number) {
    ServerState& state = server_state();
    const qint64 mandant = require_mandant();
    if (!state.entries || state.entries_mandant != mandant) {
        QSet<QString> entries;
        QSqlQuery& query = session_database().run(
            QStringLiteral("SELECT entry_type, number FROM accounts WHERE mandant_id = ?"),
            {mandant});
        while (query.next()) {
            entries.insert(entry_name(query.value(0).toString(), query.value(1).toString()));
        }
        query.finish();
        state.entries = std::move(entries);
        state.entries_mandant = mandant;
    }
    return state.entries->contains(entry_name(type, number));
}

qint16 VeluServerObject::create_kkon_ds(Args& a) {
    a.expect_count(3);
    const qint64 mandant = require_mandant();
    const std::optional<QString> number = account_number_filter(a.text(2));
    const QString order = chart_order(a.text(3));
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

qint16 VeluServerObject::get_kkon_info(Args& a) {
    a.expect_count(12);
    require_login();
    const AccountRow row = account_by_id(row_id(accounts_, a.integer(1)));
    a.fill_text(2, key_of_id(row.id));
    fill_account_fields(a, row.record);
    return code::ok;
}

qint16 VeluServerObject::release_kkon_ds(Args& a) {
    a.expect_count(0);
    accounts_ = Dataset();
    return code::ok;
}

qint16 VeluServerObject::set_kkon_info(Args& a) {
    a.expect_count(12);
    const qint64 mandant = require_mandant();
    require_run_lock_kept(mandant);
    require_new_mode(a.integer(1));
    AccountRecord r;
    r.number = a.text(3).trimmed();
    r.description = a.text(4).trimmed();
    r.group_text = a.text(5).trimmed();
    r.text6 = a.text(6).trimmed();
    r.kind = a.text(7).trimmed();
    r.entry_type = a.text(8).trimmed().toLower();
    r.text9 = a.text(9).trimmed();
    r.n10 = a.integer(10);
    r.n11 = a.integer(11);
    r.origin = a.integer(12);
    if (r.entry_type != u"kar" && r.entry_type != u"kst" && r.entry_type != u"ktr") {
        throw ServerFailure(code::bad_argument, QStringLiteral("Unknown entry type"), r.entry_type);
    }
    if (r.number.isEmpty() || r.number == u"0") {
        server_state().last_error = {QStringLiteral("set_kkon_info: nothing to create"),
                                     QStringLiteral("The entry has no number"),
                                     code::nothing_to_do};
        return code::nothing_to_do;
    }
    if (mandant_has_entry(r.entry_type, r.number)) {
        server_state().last_error = {QStringLiteral("set_kkon_info: the entry exists"),
                                     entry_name(r.entry_type, r.number), code::entry_exists};
        return code::entry_exists;
    }
    const qint64 id = insert_account(session_database(), mandant, r);
    server_state().entries->insert(entry_name(r.entry_type, r.number));
    a.fill_text(2, key_of_id(id));
    return code::ok;
}

qint16 VeluServerObject::get_kkpl_count(Args& a) {
    a.expect_count(1);
    const qint64 mandant = require_mandant();
    a.integer(1) =
        session_database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE mandant_id = ?"), {mandant})
            .toInt();
    return code::ok;
}

qint16 VeluServerObject::create_kkpl_ds(Args& a) {
    a.expect_count(3);
    const qint64 mandant = require_mandant();
    if (!a.text(2).trimmed().isEmpty()) {
        throw ServerFailure(code::unsupported_filter,
                            QStringLiteral("The chart of accounts takes no filter"), a.text(2));
    }
    return open_dataset(chart_, a,
                        QStringLiteral("SELECT id FROM accounts WHERE mandant_id = ? ORDER BY %1")
                            .arg(chart_order(a.text(3))),
                        {mandant});
}

qint16 VeluServerObject::get_kkpl_info(Args& a) {
    a.expect_count(15);
    require_login();
    const AccountRow row = account_by_id(row_id(chart_, a.integer(1)));
    a.fill_text(2, QStringLiteral("KKPL"));
    fill_account_fields(a, row.record);
    a.fill_text(13, key_of_id(row.id));
    a.fill_text(14, QString());
    a.fill_text(15, QString());
    return code::ok;
}

} // namespace veluserver
