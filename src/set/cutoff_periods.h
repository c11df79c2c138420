#pragma once

#include "common/label_id.h"

#include <QString>
#include <optional>
#include <vector>

namespace velukons {

struct CutoffEntry {
    QString text; // full month name, " - ", two-digit year
    int number = 0;
};

struct CutoffList {
    std::vector<CutoffEntry> entries;
    // What is wrong where the begin or the end of the fiscal year is no date.
    std::optional<LabelId> error_label;
};

// The periods a consolidation can be cut off at: the ends of the fiscal year's periods of the
// periodicity (one entry, the year's end, for yearly).
CutoffList cutoff_entries(const QString& fiscal_year_begin, const QString& fiscal_year_end,
                          const QString& periodicity_code);

// The last day of an entry's month and year, "dd.mm.yyyy"; empty for an entry it cannot read.
QString cutoff_date_of(const QString& entry_text);

} // namespace velukons
