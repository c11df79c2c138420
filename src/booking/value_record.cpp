#include "booking/value_record.h"

#include "common/program_info.h"
#include "common/text_helpers.h"
#include "platform/locale_format.h"

#include <QList>
#include <QStringList>

namespace velukons {
namespace {

// A value-file line split once at its tabs; a field past the last tab is empty, as the
// field-by-field reading of the line gives it.
class LineFields {
public:
    // The fields are views into line: only those read as texts become strings of their own.
    explicit LineFields(const QString& line) : fields_(QStringView(line).split(u'\t')) {}
    QString text(value_field::Field field) const {
        return fields_.value(field - 1).trimmed().toString();
    }
    double number(int field) const { return CDouble(fields_.value(field - 1)); }

private:
    QList<QStringView> fields_;
};

} // namespace

QString ValueLine::joined() const {
    QStringList line;
    line.reserve(value_field::count);
    for (const QString& field : fields_) {
        line << field;
    }
    return line.join(u'\t');
}

bool is_value_file_header(const QString& line) {
    // Every BAB line begins with its number: the names are compared only where one could stand.
    if (!line.startsWith(u'(')) {
        return false;
    }
    return line.startsWith(QStringLiteral("(VELUKons)")) ||
           line.startsWith(QStringLiteral("(VELUDA)")) ||
           line.startsWith(u'(' + program_info().product_name + u')');
}

ValueRecord read_value_record(const QString& line, int periodicity) {
    using namespace value_field;
    const LineFields f(line);
    ValueRecord r;
    r.line = line;
    r.line_number = to_int32(f.number(line_number));
    r.cost_type_description = f.text(value_field::cost_type_description);
    r.cost_type_number = f.text(value_field::cost_type_number);
    r.cost_centre = f.text(value_field::cost_centre);
    r.cost_object = f.text(value_field::cost_object);
    r.centre_description = f.text(value_field::centre_description);
    // The amounts of other periodicities are never booked: they are read as the rules read
    // them, field by field where needed, so an odd one in an unused column stops nothing.
    const auto read = [&f](auto& amounts, int first_field) {
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            amounts[i] = f.number(first_field + static_cast<int>(i));
        }
    };
    if (periodicity == 1) {
        read(r.months, first_month);
    } else if (periodicity == 2) {
        read(r.quarters, first_quarter);
    } else if (periodicity == 3) {
        read(r.half_years, first_half_year);
    }
    r.year = f.number(value_field::year);
    r.consolidation_mark = to_int32(f.number(value_field::consolidation_mark));
    r.line_account = f.text(value_field::line_account);
    r.type1 = to_int32(f.number(value_field::type1));
    r.type2 = to_int32(f.number(value_field::type2));
    r.substitute = nz_value(f.text(value_field::substitute)).toString();
    return r;
}

} // namespace velukons
