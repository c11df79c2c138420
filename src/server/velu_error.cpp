/*
 * Turns a failed server call into something the user can read. velu_error fetches the server's
 * last error, replaces its message by a text of the program where meaning_of knows the code, and
 * shows both in one box; require_success adds an exception for callers that cannot go on.
 * server_refusal gives just the text, for a caller with its own dialog.
 */
#include "server/velu_error.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "common/run_log.h"
#include "contract/server_codes.h"
#include "contract/session_operations.h"
#include "platform/front_end.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"

#include <map>
#include <optional>
#include <utility>

namespace velukons {
namespace {

// The server's own texts are technical and English: the user reads what its answer means in the
// program's language, the run log keeps the server's words.
std::optional<QString> meaning_of(qint16 rc) {
    // Codes without an entry give nullopt, and the callers then fall back on the server's message.
    static const std::map<qint16, LabelId> labels = {
        {server_code::database_error, label::server_database_error},
        {server_code::login_required, label::login_wrong},
        {server_code::no_such_record, label::record_gone},
        {server_code::bad_argument, label::value_invalid},
        {server_code::booking_posted, label::booking_posted_stays},
        {server_code::date_outside_fiscal_year, label::date_outside_fiscal_year},
        {server_code::account_missing, label::account_missing},
        {server_code::cost_centre_missing, label::cost_centre_missing},
        {server_code::cost_object_missing, label::cost_object_missing},
        {server_code::run_locked, label::target_mandant_being_booked}};
    const auto found = labels.find(rc);
    if (found == labels.end()) {
        return std::nullopt;
    }
    return get_label(found->second);
}

// Blank texts of fixed length for the call to fill; the users trim them.
contract::GetLastError last_error_buffers() {
    return {QString(250, u' '), QString(250, u' '), QString(20, u' ')};
}

} // namespace

void velu_error(const QString& operation, qint16 rc) {
    try {
        check_velusvr(ServerSlot::session);
        contract::GetLastError last = last_error_buffers();
        // When even the error query fails there is nothing to explain, so a fixed text is shown
        // and the program ends.
        if (contract::call(velusvr(ServerSlot::session), last) != 0) {
            show_message(QStringLiteral("VELUDA OLE-Server Fehler !\n\n"
                                        "Fehler in der Funtkion 'get_last_eror'\n"
                                        "Bitte kontaktieren Sie den Hersteller..."));
            front_end().end_program(EXIT_FAILURE);
        }
        set_pointer(mouse_pointer::normal);
        const std::optional<QString> meaning = meaning_of(rc);
        // Logged only where the box replaces the server's message; without a meaning the box shows
        // that message itself.
        if (meaning) {
            do_log(operation + QStringLiteral(": ") + last.message.trimmed() +
                       QStringLiteral(" - ") + last.detail.trimmed() + QStringLiteral(" (") +
                       last.code.trimmed() + u')',
                   log_mode::line);
        }
        show_message(get_label(label::server_reports_error) + QStringLiteral("\n\n") +
                     get_label(label::error_heading) + u' ' +
                     meaning.value_or(last.message.trimmed()) + QStringLiteral("\n\n") +
                     get_label(label::description_heading) + u' ' + last.detail.trimmed() +
                     QStringLiteral("\n\n(") + last.code.trimmed() + u')');
        // The pointer becomes an hourglass after the box, whatever it was before.
        set_pointer(mouse_pointer::hourglass);
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("velu_error"), error);
    }
}

// Unlike velu_error it neither shows errors nor ends the program: a refused query or a run-time
// error gives an empty text, which the caller has to expect.
QString server_explanation() {
    try {
        check_velusvr(ServerSlot::session);
        contract::GetLastError last = last_error_buffers();
        if (contract::call(velusvr(ServerSlot::session), last) == 0) {
            return last.message.trimmed();
        }
    } catch (const RunTimeError&) {
    }
    return QString();
}

QString server_refusal(qint16 rc) {
    return meaning_of(rc).value_or(server_explanation());
}

// The throw spares callers a check after each call; by then the user has seen the box, so a
// handler need not report it again.
void require_success(qint16 rc, const QString& label) {
    if (rc != 0) {
        velu_error(label, rc);
        throw AlreadyReported{};
    }
}

void show_wait_msg(bool show, const std::optional<QString>& line1,
                   const std::optional<QString>& line2, const std::optional<QString>& title) {
    front_end().show_wait_message({show, line1, line2, title});
    // Closing the window does not run the event loop, so no queued events are handled at that
    // point.
    if (show) {
        for (int i = 0; i < 10; ++i) {
            front_end().run_pending_events();
        }
    }
}

} // namespace velukons
