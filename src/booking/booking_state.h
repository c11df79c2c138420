#pragma once

#include "booking/cons_mand_cr.h"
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

// The origin number every booking of a consolidation carries.
inline constexpr qint32 booking_origin = 500;

// The header line of a source in the value file, in either edition, and the older form.
bool is_value_file_header(const QString& line);

// A value-file line taken apart (its fields as the booking rules name them).
struct ValueRecord {
    QString line; // as read
    qint32 line_number = 0;
    QString cost_type_description;
    QString cost_type_number;
    QString cost_centre;
    QString cost_object;
    QString centre_description;
    std::array<double, 18> months{};
    std::array<double, 6> quarters{};
    std::array<double, 3> half_years{};
    double year = 0;
    qint32 consolidation_mark = 0;
    QString line_account;
    qint32 type1 = 0;
    qint32 type2 = 0;
    QString substitute;
};

// Only the amounts of periodicity (1 months, 2 quarters, 3 half-years) and the year are read.
ValueRecord read_value_record(const QString& line, int periodicity);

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
    // The dates every booking of this source carries, worked out at its first booking.
    mutable std::optional<QString> value_date;
    mutable std::map<int, QString> period_end_dates;

    // Flags of the current record.
    bool rule_line = false;
    bool allocation_line = false;
    bool total_line = false;
    bool create_zero = false;
    ValueRecord record;

    // Account table: the file's rows and one empty row; the side search looks at rows
    // 0 .. side_search_rows-1.
    std::vector<AccountRow> accounts;
    int side_search_rows = 0;
    QString side_account;
    QString side;

    std::vector<CombinationRow> combination;

    std::unique_ptr<AnsiLineReader> value_file;
    std::unique_ptr<AnsiLineReader> account_file;

    // Options read as the booking rules compare them.
    bool is_one(const QString& value) const;
    bool is_set(const QString& value) const;
    int periodicity() const;
};

// Classifies the record by its type codes, sets its flags, changes its fields as the rules say,
// and answers whether it is booked.
bool classify_record(BookingState& state);

// Line 2 of the progress window: the created and the booked count.
void refresh_counts(BookingState& state, int gap = 6);

// Diagnostic mode: when the settings value "debug" is "99" now, the text in a plain message box.
void diagnostic(const QString& text);

// The label of group 18 that names an entry type ("kar" 15 cost type, "kst" 16 cost centre,
// "ktr" 17 cost object); nullopt for any other.
std::optional<int> entry_type_label(const QString& type);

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

// The periods of periodicity 1 to 4 (18, 6, 3, 1) and the amount a record offers for period l.
int periods_of(int periodicity);
double period_amount(const ValueRecord& record, int periodicity, int period);

// The text of a source's bookings: its booking text, with the Mandant in brackets when the set
// asks for it. The details dialog shows it as the example.
QString record_booking_text(const QString& text, const QString& mandant_text, bool mandant_in_text);

// Shared by the direct and the combined bookings: the value date, the amount as the server takes
// it, the booking date of period l.
QString value_date(const BookingState& state);
QString amount_text(double amount);
bool is_zero_amount(const QString& amount);
QString period_end_date(const BookingState& state, int period);

// Writes one raw booking; the server's code.
qint16 write_booking(BookingState& state, const QString& date, const QString& text,
                     const QString& amount, const QString& account, const QString& cost_centre,
                     const QString& cost_object, const QString& side, const QString& kind);

} // namespace velukons
