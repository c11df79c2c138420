#include "set/source_row.h"

#include <QStringList>
#include <array>

namespace velukons {
namespace {

// Texts from the server (names of the Mandant, its fiscal year and its BAB version, their keys),
// the option flags, the typed booking text and account number, the periodicity label.
constexpr std::array<int, source_field_count> field_limits = {70, 30, 70, 15, 15, 30, 1,
                                                              1,  1,  1,  60, 10, 15, 50};
static_assert([] {
    int row = source_field_count - 1; // the separators
    for (const int limit : field_limits) {
        row += limit;
    }
    return row <= longest_set_value;
}());

} // namespace

int source_field_limit(int field) {
    return field_limits.at(static_cast<std::size_t>(field));
}

QString fit_source_field(int field, const QString& text, bool* changed) {
    QString fitted = text;
    fitted.replace(row_field_separator, u'y');
    fitted.truncate(source_field_limit(field));
    if (changed) {
        *changed = fitted != text;
    }
    return fitted;
}

bool fit_source_fields(QStringList& fields) {
    bool any = false;
    for (int field = 0; field < fields.size() && field < source_field_count; ++field) {
        bool changed = false;
        fields[field] = fit_source_field(field, fields[field], &changed);
        any = any || changed;
    }
    return any;
}

std::optional<RowFault> source_row_fault(const SourceMandant& source) {
    if (source.fields_in_file > source_field_count) {
        return RowFault::separator_in_text;
    }
    const QStringList fields = source.fields();
    qsizetype length = fields.size() - 1;
    for (const QString& field : fields) {
        if (field.contains(row_field_separator)) {
            return RowFault::separator_in_text;
        }
        length += field.size();
    }
    if (length > longest_set_value) {
        return RowFault::too_long;
    }
    return std::nullopt;
}

} // namespace velukons
