#include "server/mandant_access.h"

#include "common/error_box.h"
#include "platform/front_end.h"
#include "server/server_session.h"
#include "server/velu_error.h"

namespace velukons {

bool set_act_man_byr(const QString& man_key, const QString& byr_key) {
    try {
        AutomationObject& server = velusvr(ServerSlot::session);
        qint16 rc = server.call(QStringLiteral("set_act_man"), man_key);
        if (rc != 0) {
            velu_error(QStringLiteral("act_man"), rc);
            return true;
        }
        rc = server.call(QStringLiteral("set_act_byr"), byr_key);
        if (rc != 0) {
            velu_error(QStringLiteral("act_byr"), rc);
            return true;
        }
        return false;
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("set_act_man_byr"), error);
        return true;
    }
}

std::optional<HeldBookings> held_bookings(const QString& man_key, const QString& byr_key,
                                          qint32 origin) {
    try {
        check_velusvr(ServerSlot::session);
        HeldBookings held;
        qint32 own = 0, posted = 0, others = 0;
        const qint16 rc =
            velusvr(ServerSlot::session)
                .call(QStringLiteral("get_rohbuc_held_info"), man_key, byr_key, origin, own,
                      held.own.total, posted, held.posted.total, others, held.others.total);
        if (rc != 0) {
            return std::nullopt;
        }
        held.own.count = own;
        held.posted.count = posted;
        held.others.count = others;
        return held;
    } catch (const RunTimeError&) {
        return std::nullopt;
    }
}

std::optional<QString> mandant_name_on_server(const QString& man_key) {
    if (man_key.trimmed().isEmpty()) {
        return std::nullopt;
    }
    try {
        check_velusvr(ServerSlot::session);
        AutomationObject& server = velusvr(ServerSlot::session);
        qint32 count = 0;
        if (server.call(QStringLiteral("create_man_ds"), count, QString(), QString()) != 0) {
            return std::nullopt;
        }
        QString key = man_key;
        QString name(250, u' '), second(250, u' '), third(250, u' ');
        qint32 number = 0, origin = 0;
        const qint16 rc = server.call(QStringLiteral("get_man_info"), 0, key, number, name, second,
                                      third, origin);
        server.call(QStringLiteral("release_man_ds"));
        if (rc != 0) {
            return std::nullopt;
        }
        return name.trimmed();
    } catch (const RunTimeError&) {
        return std::nullopt;
    }
}

bool open_vts_dataset(qint32& count) {
    check_velusvr(ServerSlot::master_data);
    const qint16 rc =
        velusvr(ServerSlot::master_data).call(QStringLiteral("create_vts_ds"), count, 1);
    if (rc != 0) {
        velu_error(QStringLiteral("create_vts_ds"), rc);
        return false;
    }
    return true;
}

void read_vts(const QString& bab_key, QString& mask, QString& letter, qint32& number1,
              qint32& number2, bool& failed) {
    try {
        check_velusvr(ServerSlot::session);
        qint32 count = 0;
        if (!open_vts_dataset(count)) {
            failed = true;
            return;
        }
        AutomationObject& master_data = velusvr(ServerSlot::master_data);
        failed = true;
        qint32 row = 0;
        QString key = bab_key;
        QString t3, t4, t5, t9, letter_out, mask_out;
        qint32 n6 = 0, n7 = 0, n8 = 0, n10 = 0, n13 = 0, n14 = 0;
        const qint16 rc = master_data.call(QStringLiteral("get_vts_info3"), row, key, t3, t4, t5,
                                           n6, n7, n8, t9, n10, letter_out, mask_out, n13, n14);
        if (rc != 0) {
            velu_error(QStringLiteral("get_kgrt_info2"), rc);
            return;
        }
        mask = mask_out;
        letter = letter_out;
        number1 = n13;
        number2 = n14;
        failed = false;
        front_end().run_pending_events();
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("read_vts"), error);
        failed = true;
    }
}

} // namespace velukons
