#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace velukons {

// What create_mand does with the set's consolidation Mandant.
inline constexpr qint16 create_mand_lookup = 13; // the set names one: look it up and ask
inline constexpr qint16 create_mand_new = 14;    // the set names none: create one

// Results: True (-1) prepared, 3 prepared with the existing fiscal year kept, False (0) failed.
inline constexpr qint16 create_mand_kept = 3;

// Asked before each step that deletes or creates (the Mandant, its fiscal year, the previous
// bookings), with the key of the Mandant the step changes (empty for a new one); false: the step
// is not made and create_mand fails.
using BeforeChange = std::function<bool(const QString& man_key)>;

// What the deletion of the previous consolidation's bookings did, where create_mand made it.
struct PreviousBookings {
    bool deleted = false; // the deletion was made
    qint32 count = 0;     // the bookings deleted
    qint32 posted = 0;    // posted bookings, which stay
    // The sum of the bookings deleted, where the server told it before (and all went).
    std::optional<double> total;
};

// Makes sure the consolidation Mandant and its fiscal year exist and are active; man_key and
// byr_key hold the set's keys on entry and the active ones on return.
void create_mand(qint16 mode, const QString& target_name1, const QString& target_name2,
                 QString& man_key, QString& byr_key, const QString& fiscal_year_begin,
                 const QString& fiscal_year_end, QString& login, QString& password, qint16& ret,
                 const BeforeChange& before_change = {}, PreviousBookings* previous = nullptr);

// The same with a named result, for callers the routine's shape does not bind.
enum class TargetMandant { prepared, prepared_keeping_fiscal_year, failed };
TargetMandant prepare_target_mandant(qint16 mode, const QString& target_name1,
                                     const QString& target_name2, QString& man_key,
                                     QString& byr_key, const QString& fiscal_year_begin,
                                     const QString& fiscal_year_end, QString& login,
                                     QString& password, const BeforeChange& before_change,
                                     PreviousBookings* previous);

} // namespace velukons
