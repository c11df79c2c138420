#pragma once

#include "set/csv_table.h"
#include "set/elimination_rules.h"

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

// The elimination rules of a set as a spreadsheet keeps them, one rule a row: the side's source
// Mandant key, account, cost centre and cost object, then the counterpart's in the same order.
// Empty cost centres and cost objects take every one. A first row that names the columns is a
// heading. Read as the mapping tables are (UTF-8 or code page 1252, semicolons or commas);
// written with semicolons in code page 1252.
namespace velukons {

// source_keys: the Mandant keys of the set's sources, where a rule must name only those; a
// rule that names another is refused at its row. A rule twice, also with its sides swapped, is
// refused: it would take the same amounts out twice.
std::variant<std::vector<EliminationRule>, CsvError>
read_elimination_csv(const QByteArray& bytes,
                     const std::optional<QStringList>& source_keys = std::nullopt);
QByteArray write_elimination_csv(const std::vector<EliminationRule>& rules);

// The column names of the heading the program writes (and reads, in any case).
const QStringList& elimination_csv_columns();

} // namespace velukons
