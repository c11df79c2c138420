#include "server/velu_error.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "platform/front_end.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"

namespace velukons {

void velu_error(const QString& operation, qint16 rc) {
    Q_UNUSED(operation)
    Q_UNUSED(rc)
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
        show_message(get_label(16, 4) + QStringLiteral("\n\n") + get_label(16, 5) + u' ' +
                     message.trimmed() + QStringLiteral("\n\n") + get_label(16, 6) + u' ' +
                     detail.trimmed() + QStringLiteral("\n\n(") + code.trimmed() + u')');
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
