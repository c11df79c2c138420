#include "server/velu_error.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "common/run_log.h"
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
    static const std::map<qint16, std::pair<int, int>> labels = {
        {1006, {28, 1}}, {1000, {28, 2}}, {1004, {28, 3}}, {1005, {28, 4}}, {1009, {28, 5}},
        {1013, {28, 6}}, {1426, {28, 7}}, {1427, {28, 8}}, {1428, {28, 9}}, {1430, {26, 4}}};
    const auto found = labels.find(rc);
    if (found == labels.end()) {
        return std::nullopt;
    }
    return get_label(found->second.first, found->second.second);
}

} // namespace

void velu_error(const QString& operation, qint16 rc) {
    try {
        check_velusvr(ServerSlot::session);
        QString message(250, u' ');
        QString detail(250, u' ');
        QString code(20, u' ');
        const qint16 r = velusvr(ServerSlot::session)
                             .call(QStringLiteral("get_last_error"), message, detail, code);
        if (r != 0) {
            show_message(QStringLiteral("VELUDA OLE-Server Fehler !\n\n"
                                        "Fehler in der Funtkion 'get_last_eror'\n"
                                        "Bitte kontaktieren Sie den Hersteller..."));
            front_end().end_program(EXIT_FAILURE);
        }
        set_pointer(0);
        const std::optional<QString> meaning = meaning_of(rc);
        if (meaning) {
            do_log(operation + QStringLiteral(": ") + message.trimmed() + QStringLiteral(" - ") +
                       detail.trimmed() + QStringLiteral(" (") + code.trimmed() + u')',
                   1);
        }
        show_message(get_label(16, 4) + QStringLiteral("\n\n") + get_label(16, 5) + u' ' +
                     meaning.value_or(message.trimmed()) + QStringLiteral("\n\n") +
                     get_label(16, 6) + u' ' + detail.trimmed() + QStringLiteral("\n\n(") +
                     code.trimmed() + u')');
        set_pointer(11);
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("velu_error"), error);
    }
}

QString server_explanation() {
    try {
        check_velusvr(ServerSlot::session);
        QString message(250, u' ');
        QString detail(250, u' ');
        QString code(20, u' ');
        if (velusvr(ServerSlot::session)
                .call(QStringLiteral("get_last_error"), message, detail, code) == 0) {
            return message.trimmed();
        }
    } catch (const RunTimeError&) {
    }
    return QString();
}

QString server_refusal(qint16 rc) {
    return meaning_of(rc).value_or(server_explanation());
}

void require_success(qint16 rc, const QString& label) {
    if (rc != 0) {
        velu_error(label, rc);
        throw AlreadyReported{};
    }
}

void show_wait_msg(bool show, const std::optional<QString>& line1,
                   const std::optional<QString>& line2, const std::optional<QString>& title) {
    front_end().show_wait_message({show, line1, line2, title});
    if (show) {
        for (int i = 0; i < 10; ++i) {
            front_end().run_pending_events();
        }
    }
}

} // namespace velukons
