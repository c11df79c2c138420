#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

// Conversion and text helpers of the consolidation routines, which take the tab-separated files
// and the server's texts apart. They work on values that may be a number, a text, empty or null,
// and count positions from 1.
namespace velukons {

// Whether value is null (as distinct from an empty one, which is QVariant()).
bool is_null(const QVariant& value);

// Null, empty and blank texts give 0; a text that is no number in the user's locale shows the
// conversion error and gives 0.
double CDouble(const QVariant& value);
double CDouble(QStringView text);
inline double CDouble(const QString& text) {
    return CDouble(QStringView(text));
}

// Null gives the default (16-bit 0 without one); empty and the empty text give 16-bit 0.
QVariant nz_value(const QVariant& value, const QVariant& default_value = QVariant());

// How often delimiter occurs; a null delimiter gives 0.
qint16 count_delims(const QVariant& text, const QVariant& delimiter);

// Position of the n-th occurrence, 0 when there is none.
qint16 delim_pos(const QVariant& text, const QVariant& delimiter, qint16 n);

// Fields start .. start + count - 1 (numbered from 1) as one text, or the 16-bit integer 0 when
// they do not exist. A count of 0 is taken as 1 and written back.
QVariant get_field(const QVariant& text, const QVariant& delimiter, const QVariant& start,
                   qint16& count);
QVariant get_field(const QVariant& text, const QVariant& delimiter, const QVariant& start);

QString replace_char(const QVariant& text, const QString& character, const QString& replacement);

// The path without its last part; the separator is "/", and "\" in stored paths. A path without
// a separator raises run-time error 5.
QString dir_of_path(const QString& path);

} // namespace velukons
