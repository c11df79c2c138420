#pragma once

#include "common/label_id.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// Fields of the CSV files a run writes for spreadsheets: semicolons between fields, amounts to
// the cent with the locale's decimal mark and no grouping.
namespace velukons {

// The text as one field: quoted where it holds a semicolon, a quote or a line break.
QString csv_field(const QString& text);
QString csv_amount(double value, QChar decimal_point);
// One line of fields, each quoted where it needs, ended by CR LF.
QString csv_row(const QStringList& fields);
// The fields of a heading row: the labels in the program's language.
QStringList csv_heading(const std::vector<LabelId>& labels);
// The heading row of the labels, as this program writes it in each of its
// languages (the one in use first), in the file's code page: a file that begins with any of them
// is one of the program's, whatever language wrote it.
QList<QByteArray> csv_headings(const std::vector<LabelId>& labels);
// The same, field by field onto the end of a line being built (a reconciliation writes a line
// per booked cell): no list and no copy of each field.
void append_csv_field(QString& line, QStringView text);
void append_csv_amount(QString& line, double value, QChar decimal_point);

} // namespace velukons
