#include "set/elimination_csv.h"

#include "common/csv_fields.h"
#include "common/labels.h"
#include "platform/codepage.h"

#include <QSet>
#include <algorithm>

namespace velukons {
namespace {

constexpr int rule_columns = 8;

bool is_heading(const QStringList& fields) {
    static const QSet<QString> names{QStringLiteral("mandant"), QStringLiteral("source"),
                                     QStringLiteral("konto"), QStringLiteral("compte"),
                                     QStringLiteral("account")};
    return names.contains(fields.value(0).trimmed().toLower()) &&
           names.contains(fields.value(1).trimmed().toLower());
}

EliminationSide side_of(const QStringList& fields, int first) {
    return {fields.value(first).trimmed(), fields.value(first + 1).trimmed(),
            fields.value(first + 2).trimmed(), fields.value(first + 3).trimmed()};
}

// The first column of the side the fault stands in; the counterpart's where both sides are one
// source.
int fault_column(EliminationFault fault, const EliminationRule& rule) {
    if (fault == EliminationFault::same_source) {
        return 5;
    }
    const auto faulty = [fault](const EliminationSide& side) {
        EliminationRule alone{side, {QStringLiteral("-"), QStringLiteral("-"), {}, {}}};
        return elimination_fault(alone) == fault;
    };
    return faulty(rule.side) ? 1 : 5;
}

} // namespace

const QStringList& elimination_csv_columns() {
    static const QStringList columns{
        QStringLiteral("Mandant"),           QStringLiteral("Konto"),
        QStringLiteral("Kostenstelle"),      QStringLiteral("Kostenträger"),
        QStringLiteral("Gegenmandant"),      QStringLiteral("Gegenkonto"),
        QStringLiteral("Gegenkostenstelle"), QStringLiteral("Gegenkostenträger")};
    return columns;
}

std::variant<std::vector<EliminationRule>, CsvError> read_elimination_csv(const QByteArray& bytes) {
    const QString text = decoded_csv(bytes);
    auto parsed = csv_rows(text, csv_separator_of(text));
    if (const auto* error = std::get_if<CsvError>(&parsed)) {
        return *error;
    }
    const std::vector<CsvRow>& rows = std::get<std::vector<CsvRow>>(parsed);
    std::vector<EliminationRule> rules;
    rules.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        if (i == 0 && is_heading(row.fields)) {
            continue;
        }
        for (qsizetype column = rule_columns; column < row.fields.size(); ++column) {
            if (!row.fields[column].trimmed().isEmpty()) {
                return CsvError{row.line, static_cast<int>(column) + 1,
                                get_label(label::eight_columns)};
            }
        }
        EliminationRule rule{side_of(row.fields, 0), side_of(row.fields, 4)};
        if (const auto fault = elimination_fault(rule)) {
            return CsvError{row.line, fault_column(*fault, rule), elimination_fault_text(*fault)};
        }
        if (std::find(rules.begin(), rules.end(), rule) != rules.end()) {
            return CsvError{row.line, 1, get_label(label::elimination_twice)};
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

QByteArray write_elimination_csv(const std::vector<EliminationRule>& rules) {
    QString text = csv_row(elimination_csv_columns());
    for (const EliminationRule& rule : rules) {
        const EliminationSide& a = rule.side;
        const EliminationSide& b = rule.counterpart;
        text += csv_row({a.mandant_key, a.account, a.cost_centre, a.cost_object, b.mandant_key,
                         b.account, b.cost_centre, b.cost_object});
    }
    return encode_cp1252(text);
}

} // namespace velukons
