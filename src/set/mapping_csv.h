#pragma once

#include "set/csv_table.h"
#include "set/group_rules.h"

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

// A mapping table of one kind as a spreadsheet keeps it: the source number, the group number and
// the description, in this order, one entry a row. A first row that names the columns is a
// heading. Read from UTF-8 (with or without its mark) or code page 1252, with semicolons or
// commas between the fields; written as every file of the program, semicolons and code page 1252.
namespace velukons {

// Where a file is not a mapping table.
using MappingCsvError = CsvError;

std::variant<std::vector<MappingEntry>, MappingCsvError> read_mapping_csv(MappingKind kind,
                                                                          const QByteArray& bytes);
QByteArray write_mapping_csv(const std::vector<MappingEntry>& entries);

// The column names of the heading the program writes (and reads, in any case).
const QStringList& mapping_csv_columns();

} // namespace velukons
