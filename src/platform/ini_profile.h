#pragma once

#include <QString>

// Reading and writing one key of one section of an INI file, with the behaviour of the Windows
// profile-string functions that the set file format was made with.
namespace velukons {

// The key's value, or default_value when the file, the section or the key is missing. The result
// holds at most buffer_size - 1 characters, as a caller's fixed buffer would.
QString profile_read(const QString& file, const QString& section, const QString& key,
                     const QString& default_value, int buffer_size);

// Writes the key, replacing the file as a whole so that a crash leaves either the old or the new
// file, never a torn one. Returns false when the file could not be written.
bool profile_write(const QString& file, const QString& section, const QString& key,
                   const QString& value);

} // namespace velukons
