/*
 * Collects the numbers a strict source would book without a mapping entry by passing each value
 * line through take_value_line, the header and empty lines aside, and writes such a list to the
 * run log under the source's name; both results are sorted and free of duplicates.
 */
#include "booking/unmapped_entries.h"

#include "booking/booking_state.h"
#include "common/labels.h"
#include "common/run_log.h"
#include "common/temp_files.h"
#include "platform/ansi_text_file.h"

#include <algorithm>

namespace velukons {
namespace {

// Sorting comes first because std::unique drops only adjacent equals. Pairs compare by kind, then
// by number as text, so "1000" precedes "200".
void sort_unique(std::vector<MissingEntry>& missing) {
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
}

} // namespace

std::vector<MissingEntry> unmapped_entries(BookingArguments& arguments) {
    std::vector<MissingEntry> missing;
    if (!arguments.group_rules || !arguments.group_rules->strict()) {
        return missing;
    }
    BookingState state(arguments);
    AnsiLineReader file(temp_file_path(arguments.value_file));
    while (const std::optional<QString> line = file.next_line()) {
        if (!line->isEmpty() && !is_value_file_header(*line)) {
            take_value_line(state, *line, &missing);
        }
    }
    sort_unique(missing);
    return missing;
}

void log_unmapped(const QString& mandant_text, std::vector<MissingEntry> missing) {
    sort_unique(missing);
    do_log(get_label(label::unmapped_numbers) + u' ' + mandant_text, log_mode::line);
    for (const auto& [kind, number] : missing) {
        do_log(QStringLiteral("  ") + get_label(mapping_kind_label(kind)) + QStringLiteral(": ") +
                   number,
               log_mode::line);
    }
}

} // namespace velukons
