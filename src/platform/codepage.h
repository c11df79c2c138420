#pragma once

#include <QByteArray>
#include <QString>

// Every file the program reads or writes is single-byte text in Windows code page 1252.
namespace velukons {

QString decode_cp1252(const QByteArray& bytes);

// Characters without a code take their best-fit letter where the code page has one (Ā -> A),
// otherwise "?".
QByteArray encode_cp1252(const QString& text);

// True when every character of text has its own code (no best fit, no "?").
bool is_cp1252_encodable(const QString& text);

} // namespace velukons
