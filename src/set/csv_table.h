#pragma once

#include "common/label_id.h"

#include <QByteArray>
#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

// A table a spreadsheet or another program wrote as CSV, taken apart into rows of fields.
namespace velukons {

// Where a file is not what it should be: the row and column it fails at (from 1) and what is
// wrong there, in the program's language.
struct CsvError {
    int line = 0;
    int column = 0;
    QString problem;
};

struct CsvRow {
    int line = 0; // where it begins
    QStringList fields;
};

// UTF-8 with or without its mark, or else code page 1252.
QString decoded_csv(const QByteArray& bytes);
// The separator of the first line: a semicolon where it has one outside quotes, else a comma.
QChar csv_separator_of(const QString& text);
// The rows of the text that are not blank, quoted fields as a spreadsheet writes them (doubled
// quotes inside, line breaks kept), unquoted ones trimmed; an unclosed quote is an error at the
// row it opens.
std::variant<std::vector<CsvRow>, CsvError> csv_rows(const QString& text, QChar separator);
// The rows of a file, decoded and separated as above.
std::variant<std::vector<CsvRow>, CsvError> csv_rows_of(const QByteArray& bytes);

// Whether the first row is a heading a spreadsheet kept: its first two fields are among names
// (in lower case).
bool is_csv_heading(const CsvRow& row, const QSet<QString>& names);
// The first field beyond a table's columns that holds something, as an error saying problem;
// none where the row keeps to them.
std::optional<CsvError> field_beyond(const CsvRow& row, int columns, LabelId problem);

} // namespace velukons
