#pragma once

#include "booking/source_rules.h"

#include <QString>
#include <vector>

// The numbers a strict source books without an entry in its mapping table: found before a run
// changes anything, and logged the same way wherever they stop it.
namespace velukons {

struct BookingArguments;

// Reads the source's value file as the booking step would and answers every number it would
// book without an entry, each once, kind by kind.
std::vector<MissingEntry> unmapped_entries(BookingArguments& arguments);

// Logs them under the source.
void log_unmapped(const QString& mandant_text, std::vector<MissingEntry> missing);

} // namespace velukons
