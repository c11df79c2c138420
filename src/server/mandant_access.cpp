/*
 * Wraps the server calls that activate a Mandant, look up its name and held bookings, and read the
 * periods of a BAB. The server answers with a code where 0 means success, and the functions turn
 * that into a bool, an optional or an Activation. Activation and the BAB reads show a failure to
 * the user, while the two lookups stay silent and return nullopt. Datasets have to be created on
 * the server before their entries are read.
 */
#include "server/mandant_access.h"

#include "common/error_box.h"
#include "contract/booking_operations.h"
#include "contract/mandant_operations.h"
#include "contract/master_data_operations.h"
#include "platform/front_end.h"
#include "server/server_session.h"
#include "server/velu_error.h"

namespace velukons {

// Returns true on failure, which activate turns into an Activation. The Mandant is set before the
// fiscal year, and if the year is refused the Mandant is not switched back.
bool set_act_man_byr(const QString& man_key, const QString& byr_key) {
    try {
        AutomationObject& server = velusvr(ServerSlot::session);
        qint16 rc = contract::call(server, contract::SetActMan{man_key});
        if (rc != 0) {
            velu_error(QStringLiteral("act_man"), rc);
            return true;
        }
        rc = contract::call(server, contract::SetActByr{byr_key});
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

// nullopt means the server could not answer, which differs from a HeldBookings with counts of 0;
// callers should not treat the two alike.
std::optional<HeldBookings> held_bookings(const QString& man_key, const QString& byr_key,
                                          qint32 origin) {
    try {
        check_velusvr(ServerSlot::session);
        contract::GetRohbucHeldInfo info;
        info.mandant_key = man_key;
        info.fiscal_year_key = byr_key;
        info.origin = origin;
        if (contract::call(velusvr(ServerSlot::session), info) != 0) {
            return std::nullopt;
        }
        HeldBookings held;
        held.own = {info.own, info.own_total};
        held.posted = {info.posted, info.posted_total};
        held.others = {info.foreign, info.foreign_total};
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
        if (contract::call(server, contract::CreateManDs{}) != 0) {
            return std::nullopt;
        }
        contract::GetManInfo mandant;
        contract::blank_texts(mandant, 250);
        // Set after the texts are blanked, so that the blanking cannot touch the key.
        mandant.key = man_key;
        const qint16 rc = contract::call(server, mandant);
        // Released before rc is looked at, so the dataset is given back whether or not the Mandant
        // was found.
        contract::call(server, contract::ReleaseManDs{});
        if (rc != 0) {
            return std::nullopt;
        }
        return mandant.description.trimmed();
    } catch (const RunTimeError&) {
        return std::nullopt;
    }
}

// count is filled even when the call is refused, so it means something only if the result is true.
bool open_vts_dataset(qint32& count) {
    check_velusvr(ServerSlot::master_data);
    contract::CreateVtsDs versions;
    const qint16 rc = contract::call(velusvr(ServerSlot::master_data), versions);
    count = versions.rows;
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
        // Assumed failed until all results are copied, so the early return below needs no
        // assignment of its own. On a refusal mask, letter and the numbers keep what the caller
        // passed in.
        failed = true;
        contract::GetVtsInfo3 version;
        version.key = bab_key;
        const qint16 rc = contract::call(master_data, version);
        if (rc != 0) {
            velu_error(QStringLiteral("get_kgrt_info2"), rc);
            return;
        }
        mask = version.mask;
        letter = version.periodicity;
        number1 = version.periods_in_mask;
        number2 = version.periods;
        failed = false;
        front_end().run_pending_events();
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("read_vts"), error);
        failed = true;
    }
}

Activation activate(const QString& man_key, const QString& byr_key) {
    return set_act_man_byr(man_key, byr_key) ? Activation::failed : Activation::active;
}

// Runs read_vts for the mask and the letter; the two period counts are required by its signature
// and dropped here. A failure has already been shown to the user when nullopt comes back.
std::optional<BabPeriods> bab_periods(const QString& bab_key) {
    BabPeriods periods;
    qint32 periods_in_mask = 0, all_periods = 0;
    bool failed = false;
    read_vts(bab_key, periods.mask, periods.letter, periods_in_mask, all_periods, failed);
    return failed ? std::nullopt : std::optional(periods);
}

} // namespace velukons
