#pragma once

#include <QString>

// Whether a BAB's periods cover the periods a consolidation books.
namespace velukons {

// The consolidation's 18-position mask for periodicity code "1" to "4" and the cut-off date, or
// the empty text for another code.
QString period_mask(const QString& periodicity_code, const QString& cutoff_date);

// failed becomes True when the BAB (its mask and periodicity letter) does not fit the set's
// periodicity and cut-off date. The fiscal-year dates take no part in the result.
void check_period_mask(const QString& source_mask, const QString& source_letter,
                       const QString& fiscal_year_begin, const QString& fiscal_year_end,
                       const QString& periodicity_code, const QString& cutoff_date, bool& failed);

// The same with a named result, for callers the routine's shape does not bind.
enum class PeriodFit { fits, does_not_fit };
PeriodFit period_fit(const QString& source_mask, const QString& source_letter,
                     const QString& periodicity_code, const QString& cutoff_date);

} // namespace velukons
