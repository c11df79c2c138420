/*
 * Guards that operations call before they touch data, together with small conversions of keys,
 * filters and fiscal year dates. The guards build on each other: asking for the fiscal year asks
 * for the Mandant, which asks for the login, so one call covers the chain and the outermost
 * missing condition is the one reported. They read the shared server_state(), where an id of 0
 * means that nothing is active. A failed check leaves by throwing ServerFailure, so code after the
 * call may rely on the condition.
 */
#include "operation_support.h"

#include "program_contract.h"
#include "server_failure.h"
#include "server_state.h"
#include "store.h"

namespace veluserver {

void require_login() {
    if (!server_state().logged_in) {
        throw ServerFailure(code::not_logged_in, QStringLiteral("Not logged in"));
    }
}

qint64 require_mandant() {
    require_login();
    if (server_state().mandant_id == 0) {
        throw ServerFailure(code::no_active_mandant, QStringLiteral("No Mandant is active"));
    }
    return server_state().mandant_id;
}

qint64 require_fiscal_year() {
    require_mandant();
    if (server_state().fiscal_year_id == 0) {
        throw ServerFailure(code::no_active_fiscal_year,
                            QStringLiteral("No fiscal year is active"));
    }
    return server_state().fiscal_year_id;
}

void require_run_lock_kept(qint64 mandant) {
    ServerState& state = server_state();
    // Every write of a run asks: the lock that is held answers first.
    if (state.run_tokens.isEmpty() || state.run_locks.contains(mandant)) {
        return;
    }
    // A token counts only when it was taken on the database that is open now. With no token for
    // this Mandant, no open database or a token from another database, there is no lost lock to
    // report.
    const auto taken = state.run_tokens.constFind(mandant);
    if (taken == state.run_tokens.cend() || !state.database ||
        !(taken->database == state.database->connection())) {
        return;
    }
    throw ServerFailure(code::run_lock_lost,
                        QStringLiteral("The run lock of this Mandant was lost with its connection"),
                        key_of_id(mandant));
}

void require_new_mode(qint32 mode) {
    if (mode != 1) {
        throw ServerFailure(code::bad_argument, QStringLiteral("Only mode 1 (new) is supported"),
                            QString::number(mode));
    }
}

qint64 id_of_key(const QString& key) {
    bool ok = false;
    // "12" and " 12 " give 12, while an empty text, "abc", "0" and "-3" are refused, since record
    // ids start at 1.
    const qint64 id = key.trimmed().toLongLong(&ok);
    if (!ok || id <= 0) {
        throw ServerFailure(code::no_such_record, QStringLiteral("No record has this key"),
                            key.trimmed());
    }
    return id;
}

QString key_of_id(qint64 id) {
    return QString::number(id);
}

std::pair<QDate, QDate> active_fiscal_year_bounds() {
    ServerState& state = server_state();
    const qint64 year = require_fiscal_year();
    // The bounds are kept per fiscal year id, so repeated date checks cost one query. A missing
    // row throws before anything is stored.
    if (state.bounds_fiscal_year != year) {
        QSqlQuery& query = session_database().run(
            QStringLiteral("SELECT begin_date, end_date FROM fiscal_years WHERE id = ?"), {year});
        if (!query.next()) {
            query.finish();
            throw ServerFailure(code::no_active_fiscal_year,
                                QStringLiteral("The active fiscal year is gone"));
        }
        state.year_begin = date_of_stored(query.value(0).toString());
        state.year_end = date_of_stored(query.value(1).toString());
        query.finish();
        state.bounds_fiscal_year = year;
    }
    return {state.year_begin, state.year_end};
}

ServerDatabase& session_database() {
    require_login();
    return server_database();
}

std::optional<QRegularExpressionMatch> match_filter(const QString& filter,
                                                    const QRegularExpression& form) {
    // A blank filter counts as none. The form is matched against the untrimmed text, so it must
    // itself allow blanks at both ends.
    if (filter.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QRegularExpressionMatch match = form.match(filter);
    if (!match.hasMatch()) {
        throw ServerFailure(code::unsupported_filter, QStringLiteral("Filter not supported"),
                            filter);
    }
    return match;
}

} // namespace veluserver
