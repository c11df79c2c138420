#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// A source's value file: a header line, then one tab-separated line per BAB line. The reading of
// the source writes it and the booking step reads it, both by this one table of fields.
namespace velukons {

namespace value_field {
// Numbered from 1, in the order of the line.
enum Field : int {
    line_number = 1,
    cost_type_description,
    cost_type_number,
    cost_centre,
    cost_object,
    centre_description,
    first_month,                         // 18 months
    first_quarter = first_month + 18,    // 6 quarters
    first_half_year = first_quarter + 6, // 3 half-years
    year = first_half_year + 3,
    consolidation_mark,
    line_account,
    type1, // the line's row kind: 3 ordinary, 5 allocation, 7 total
    type2, // its column kind
    reserved,
    substitute, // the substitute number; on an ordinary line followed by its account's kind
};
inline constexpr int count = substitute;
} // namespace value_field

// One line of the file as the reading of the source builds it.
class ValueLine {
public:
    QString& operator[](value_field::Field field) {
        return fields_[static_cast<std::size_t>(field - 1)];
    }
    const QString& operator[](value_field::Field field) const {
        return fields_[static_cast<std::size_t>(field - 1)];
    }
    // The amount field at offset from the first of its kind.
    QString& amount(value_field::Field first, int offset) {
        return fields_[static_cast<std::size_t>(first - 1 + offset)];
    }
    std::array<QString, value_field::count>& fields() { return fields_; }
    QString joined() const;

private:
    std::array<QString, value_field::count> fields_;
};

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

} // namespace velukons
