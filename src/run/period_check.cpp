/*
 * Builds the 18-position mask of the periods a consolidation books and holds a BAB's own mask
 * against it. The periodicity letter is compared first, so the positions count only once the
 * letter agrees. period_fit runs the same check and turns its flag into a named result.
 */
#include "run/period_check.h"

#include "platform/front_end.h"
#include "platform/locale_format.h"

namespace velukons {
namespace {

QString ones(int count) {
    return QString(count, u'1') + QString(18 - count, u'0');
}

} // namespace

QString period_mask(const QString& periodicity_code, const QString& cutoff_date) {
    const QString code = periodicity_code.trimmed();
    if (code == u"4") {
        return ones(1);
    }
    if (code != u"1" && code != u"2" && code != u"3") {
        return QString();
    }
    // Month and quarter of the calendar date itself, not counted from the fiscal-year begin.
    const int month = to_date(cutoff_date).month();
    // Rounds up to the quarter: month 3 gives 5 / 3 = 1, month 4 gives 6 / 3 = 2.
    const int quarter = (month + 2) / 3;
    if (code == u"1") {
        return ones(month);
    }
    if (code == u"2") {
        return ones(quarter);
    }
    // Half-years: May lies in quarter 2 and gives one leading 1, July in quarter 3 and gives two.
    return ones(quarter <= 2 ? 1 : 2);
}

void check_period_mask(const QString& source_mask, const QString& source_letter,
                       const QString& fiscal_year_begin, const QString& fiscal_year_end,
                       const QString& periodicity_code, const QString& cutoff_date, bool& failed) {
    Q_UNUSED(fiscal_year_begin)
    Q_UNUSED(fiscal_year_end)
    front_end().run_pending_events();
    const QString mask = period_mask(periodicity_code, cutoff_date);
    const QString code = periodicity_code.trimmed();
    const QString wanted = code == u"1"   ? QStringLiteral("M")
                           : code == u"2" ? QStringLiteral("Q")
                           : code == u"3" ? QStringLiteral("S")
                           : code == u"4" ? QStringLiteral("J")
                                          : QString();
    // For a code outside "1" to "4" wanted and mask are both empty: this test is skipped, the loop
    // ends at position 0 and failed stays False.
    if (!wanted.isEmpty() && source_letter != wanted) {
        failed = true;
        return;
    }
    failed = false;
    for (int i = 0; i < 18; ++i) {
        // The ones of the mask all lead, so its first zero ends the comparison. Further periods in
        // the BAB's mask do not count against it.
        if (mask.mid(i, 1) != u"1") {
            break;
        }
        if (source_mask.mid(i, 1) != u"1") {
            failed = true;
            break;
        }
        front_end().run_pending_events();
    }
    front_end().run_pending_events();
}

PeriodFit period_fit(const QString& source_mask, const QString& source_letter,
                     const QString& periodicity_code, const QString& cutoff_date) {
    bool does_not_fit = false;
    check_period_mask(source_mask, source_letter, QString(), QString(), periodicity_code,
                      cutoff_date, does_not_fit);
    return does_not_fit ? PeriodFit::does_not_fit : PeriodFit::fits;
}

} // namespace velukons
