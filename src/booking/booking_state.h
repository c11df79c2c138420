#pragma once

#include "booking/booking_rules.h"
#include "booking/cons_mand_cr.h"
#include "booking/source_rules.h"
#include "booking/value_record.h"
#include "common/label_id.h"
#include "platform/ansi_text_file.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The state of one call of cons_mand_cr, shared by the routines that book a source Mandant.
namespace velukons {

inline constexpr int account_columns = 12;
using AccountRow = std::array<QString, account_columns + 1>; // columns 1 to 12; 0 unused

inline constexpr int combination_rows = 1001;
inline constexpr int combination_columns = 32;
using CombinationRow = std::array<QString, combination_columns>;

struct BookingState {
    explicit BookingState(BookingArguments& arguments) : args(arguments) {}

    BookingArguments& args;
    qint32 created = 0;
    qint32 booked = 0;
    QString voucher;
    bool combine_created = false;
    // The value date every booking of this source carries, worked out at its first booking.
    mutable std::optional<QString> value_date;

    // Flags of the current record.
    bool rule_line = false;
    bool allocation_line = false;
    bool total_line = false;
    bool create_zero = false;
    ValueRecord record;
    // Under a share below the whole or a translation: the record's period amounts translated and
    // at the share before they were rounded to the cent (periods from 1), for the proof's
    // rounding difference.
    std::optional<std::array<double, 18>> exact_amounts;
    // The record's numbers as the source itself books them, before they became the group's;
    // kept only where the arguments ask for it.
    struct OwnNumbers {
        QString account;
        QString cost_centre;
        QString cost_object;
    };
    std::optional<OwnNumbers> own_numbers;

    // Account table: the file's rows and one empty row; the side search looks at rows
    // 0 .. side_search_rows-1.
    std::vector<AccountRow> accounts;
    int side_search_rows = 0;
    QString side_account;
    QString side;

    std::vector<CombinationRow> combination;

    std::unique_ptr<AnsiLineReader> value_file;
    std::unique_ptr<AnsiLineReader> account_file;

    // The source's options as the booking rules read them, at its first booking.
    const BookingRules& rules() const;
    // Read before the first booking: the value records are read by it.
    int periodicity() const;
    bool is_set(const QString& value) const;

private:
    mutable std::optional<BookingRules> rules_;
};

// Classifies the record by its type codes, sets its flags, changes its fields as the rules say,
// and answers whether it is booked.
bool classify_record(BookingState& state);

// Reads a line of the value file into the state's record, classifies it and applies the
// source's group rules; answers whether the record is booked. missing: where the numbers a strict
// source books without an entry go; without it such a number stops the booking.
bool take_value_line(BookingState& state, const QString& line,
                     std::vector<MissingEntry>* missing = nullptr);

// Line 2 of the progress window: the created and the booked count.
void refresh_counts(BookingState& state, int gap = 6);

// Diagnostic mode: when the settings value "debug" is "99" now, the text in a plain message box.
void diagnostic(const QString& text);

// The label that names an entry type ("kar" cost type, "kst" cost centre, "ktr" cost object);
// nullopt for any other.
std::optional<LabelId> entry_type_label(const QString& type);
// The same for the chart a mapping table maps.
LabelId mapping_kind_label(MappingKind kind);

// Part of the booking consolidation, each on the call's state.
void load_account_table(BookingState& state);
QString booking_side(BookingState& state, const QString& account);
// The same, without keeping the last answer: "h" (credit) for an account of kind "e", else "s".
QString side_of_account(const BookingState& state, const QString& account);
void ensure_master_record(BookingState& state, const QString& request);
void write_record_bookings(BookingState& state);
void log_booking_failure(BookingState& state, const QString& account, const QString& cost_centre,
                         const QString& cost_object, const QString& date);
void add_to_combination(BookingState& state, const QString& account, int period);
void write_combined_bookings(BookingState& state);

// The text of a source's bookings: its booking text, with the Mandant in brackets when the set
// asks for it. The details dialog shows it as the example.
QString record_booking_text(const QString& text, const QString& mandant_text, bool mandant_in_text);

// Shared by the direct and the combined bookings: the value date, the amount as the server takes
// it.
QString value_date(const BookingState& state);
QString amount_text(double amount);

// Writes one raw booking; the server's code.
qint16 write_booking(BookingState& state, const QString& date, const QString& text,
                     const QString& amount, const QString& account, const QString& cost_centre,
                     const QString& cost_object, const QString& side, const QString& kind);

} // namespace velukons
