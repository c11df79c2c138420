/*
 * Turns the rows of a spreadsheet into elimination rules and back, and stops reading at the first
 * fault, naming its line and column. Each row becomes a rule that is checked by itself, then
 * against the set's sources, then against the rules read before it. The search for overlapping
 * sides comes last, as it needs the whole list. The line numbers are kept beside the rules so that
 * this search can still name them. The caller gets all the rules or one error, never a part of the
 * list.
 */
#include "set/elimination_csv.h"

#include "common/csv_fields.h"
#include "common/labels.h"
#include "platform/codepage.h"
#include "set/group_rules.h"
#include "set/source_row.h"

#include <QHash>
#include <QSet>

namespace velukons {
namespace {

constexpr int rule_columns = 8;
constexpr int counterpart_column = 5;

const QSet<QString> heading_names{QStringLiteral("mandant"), QStringLiteral("source"),
                                  QStringLiteral("konto"), QStringLiteral("compte"),
                                  QStringLiteral("account")};

// The column (from 1) the fault stands in: the first that has it, as elimination_fault looks at
// the side before the counterpart.
int fault_column(EliminationFault fault, const EliminationRule& rule) {
    if (fault == EliminationFault::same_source) {
        return counterpart_column;
    }
    if (fault == EliminationFault::centre_and_object) {
        // The side is asked first, as elimination_fault does. The column named is the cost
        // object's: 4, or 5 + 3 = 8 for the counterpart.
        const bool side_has_both = !rule.side.cost_centre.trimmed().isEmpty() &&
                                   !rule.side.cost_object.trimmed().isEmpty();
        return side_has_both ? 4 : counterpart_column + 3;
    }
    const QStringList columns = rule_fields(rule);
    for (int i = 0; i < rule_columns; ++i) {
        const QString& text = columns[i];
        // Places 0, 1, 4 and 5 hold the Mandant keys and accounts, which a side must have. A row
        // of four filled fields has no counterpart: the first required text that is empty stands
        // at i = 4, so column 5 is named.
        const bool required = i % 4 < 2;
        if ((fault == EliminationFault::separator_in_text && text.contains(row_field_separator)) ||
            (fault == EliminationFault::side_missing && required && text.isEmpty()) ||
            (fault == EliminationFault::text_too_long && text.size() > longest_mapped_number)) {
            return i + 1;
        }
    }
    return 1;
}

// The rule as one text, its sides in the order given: no field holds the separator once the
// rule has no fault.
QString key_of(const EliminationSide& first, const EliminationSide& second) {
    return rule_fields({first, second}).join(row_field_separator);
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

std::variant<std::vector<EliminationRule>, CsvError>
read_elimination_csv(const QByteArray& bytes, const std::optional<QStringList>& source_keys) {
    auto parsed = csv_rows_of(bytes);
    if (const auto* error = std::get_if<CsvError>(&parsed)) {
        return *error;
    }
    std::vector<CsvRow>& rows = std::get<std::vector<CsvRow>>(parsed);
    std::vector<EliminationRule> rules;
    rules.reserve(rows.size());
    std::vector<int> lines; // of each rule
    lines.reserve(rows.size());
    const QSet<QString> sources =
        source_keys ? QSet<QString>(source_keys->begin(), source_keys->end()) : QSet<QString>();
    // By the rule's text, the line it stands in first.
    QHash<QString, int> seen;
    seen.reserve(static_cast<qsizetype>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        if (i == 0 && is_csv_heading(row, heading_names)) {
            continue;
        }
        // Asked before the fields are taken, because the loop below reads eight columns and would
        // drop a ninth without a word.
        if (const auto beyond = field_beyond(row, rule_columns, label::eight_columns)) {
            return *beyond;
        }
        QStringList fields;
        for (int column = 0; column < rule_columns; ++column) {
            // A row may end early: value() gives an empty text for a cell that is not there.
            // Trimming here lets the plain isEmpty in fault_column agree with elimination_fault,
            // which trims for itself.
            fields << row.fields.value(column).trimmed();
        }
        const EliminationRule rule = rule_of_fields(fields);
        if (const auto fault = elimination_fault(rule)) {
            return CsvError{row.line, fault_column(*fault, rule), elimination_fault_text(*fault)};
        }
        // Without a list no source is checked; a list that is there but empty refuses every rule.
        if (source_keys) {
            for (const auto& [side, column] :
                 {std::pair{&rule.side, 1}, std::pair{&rule.counterpart, counterpart_column}}) {
                if (!sources.contains(side->mandant_key)) {
                    return CsvError{row.line, column,
                                    get_label(label::elimination_no_source) + u' ' +
                                        side->mandant_key};
                }
            }
        }
        const QString key = key_of(rule.side, rule.counterpart);
        auto first = seen.constFind(key);
        if (first == seen.constEnd()) {
            first = seen.constFind(key_of(rule.counterpart, rule.side));
        }
        if (first != seen.constEnd()) {
            return CsvError{row.line, 1,
                            get_label(label::elimination_twice) + QStringLiteral(", ") +
                                get_label(label::first_in_line) + u' ' +
                                QString::number(first.value())};
        }
        seen.insert(key, row.line);
        rules.push_back(std::move(rule));
        lines.push_back(row.line);
    }
    // Finds what the text comparison above cannot: two different rules that take the same line,
    // one on a whole account and one on a cost centre of it, say. The places it answers index
    // lines as well as rules.
    if (const auto overlap = overlapping_rules(rules)) {
        return CsvError{lines[overlap->second], 1,
                        get_label(label::side_in_two_rules) + u' ' +
                            get_label(label::first_in_line) + u' ' +
                            QString::number(lines[overlap->first])};
    }
    return rules;
}

QByteArray write_elimination_csv(const std::vector<EliminationRule>& rules) {
    QString text = csv_row(elimination_csv_columns());
    for (const EliminationRule& rule : rules) {
        text += csv_row(rule_fields(rule));
    }
    return encode_cp1252(text);
}

} // namespace velukons
