#pragma once

#include <QString>

// The stored password of a set is never written in clear: it is scrambled with a site key and
// kept in a form of letters and digits only.
namespace velukons {

// The site key: the registry value "PasswordKey" under "\Basedata", else the program's own.
QString password_key();

QString scramble_password(const QString& password);
QString unscramble_password(const QString& stored);

// Whether a set can hold password unchanged: its stored form must fit the 399 characters a set
// value is read with, and every character needs a code page 1252 code.
bool password_can_be_stored(const QString& password);

// Letters stay; every other character becomes its three-digit code page 1252 code; a character
// without a code is dropped.
QString escape_codes(const QString& text);
// The inverse; a broken group gives "#1#", "#2#" or "#3#".
QString unescape_codes(const QString& text);

} // namespace velukons
