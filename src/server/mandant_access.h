#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace velukons {

// Makes the Mandant and its fiscal year active on the server; True when it failed.
bool set_act_man_byr(const QString& man_key, const QString& byr_key);

// The same with a named result, for callers the routine's shape does not bind.
enum class Activation { active, failed };
Activation activate(const QString& man_key, const QString& byr_key);

// Opens the active fiscal year's BAB versions on the master-data object; false (after the
// server's error box) when the server refuses.
bool open_vts_dataset(qint32& count);

// The period record of a BAB: its mask, periodicity letter and two numbers; failed is True when
// the server could not give it.
void read_vts(const QString& bab_key, QString& mask, QString& letter, qint32& number1,
              qint32& number2, bool& failed);

// The same as a value: the BAB's period mask and periodicity letter; nullopt (after the server's
// box) where the server could not give them.
struct BabPeriods {
    QString mask;
    QString letter;
};
std::optional<BabPeriods> bab_periods(const QString& bab_key);

// The name the server holds for the Mandant man_key; nullopt (without a box) where it cannot
// tell.
std::optional<QString> mandant_name_on_server(const QString& man_key);

struct HeldBookings {
    struct Sum {
        qint64 count = 0;
        double total = 0;
    };
    Sum own;    // unposted, of the origin asked for
    Sum posted; // of any origin
    Sum others; // unposted, of other origins
};

// What a Mandant holds in one fiscal year (byr_key) or, without one, in all its years; nullopt
// where the server cannot tell.
std::optional<HeldBookings> held_bookings(const QString& man_key, const QString& byr_key,
                                          qint32 origin);

} // namespace velukons
