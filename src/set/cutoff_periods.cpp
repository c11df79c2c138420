/*
 * Turns a fiscal year and a periodicity into the entries a cutoff is chosen from, and an entry's
 * text back into a date. cutoff_entries steps through the year and writes each period's end as
 * month and year; cutoff_date_of splits such a text at the same " - " and works out the day, which
 * the text does not hold.
 */
#include "set/cutoff_periods.h"

#include "common/label_names.h"
#include "platform/locale_format.h"

#include <QLocale>

namespace velukons {
namespace {

QString entry_text(const QDate& date) {
    return format_date(date, QStringLiteral("mmmm")) + QStringLiteral(" - ") +
           format_date(date, QStringLiteral("yy"));
}

} // namespace

CutoffList cutoff_entries(const QString& fiscal_year_begin, const QString& fiscal_year_end,
                          const QString& periodicity_code) {
    CutoffList list;
    const QString code = periodicity_code.trimmed();
    const int step = code == u"1" ? 1 : code == u"2" ? 3 : code == u"3" ? 6 : 0;
    // Any other code, an empty one included, counts as yearly: the begin is not looked at.
    if (step == 0) {
        const auto end = parse_date_time(fiscal_year_end);
        if (!end) {
            list.error_label = label::fiscal_year_end_not_a_date;
            return list;
        }
        list.entries.push_back({entry_text(end->date()), 1});
        return list;
    }
    const auto begin = parse_date_time(fiscal_year_begin);
    if (!begin) {
        list.error_label = label::fiscal_year_begin_not_a_date;
        return list;
    }
    // Half-years from 1 January give 30 June, then 29 December: the day slips, but the entry shows
    // month and year alone.
    QDate d = begin->date();
    for (int n = 1;; ++n) {
        // Each end is computed from the previous one, as the program always did.
        d = add_months(d, step).addDays(-1);
        const auto end = parse_date_time(fiscal_year_end);
        if (!end) {
            list.error_label = label::fiscal_year_end_not_a_date;
            return list;
        }
        // A period that ends on the year's last day still counts.
        if (d > end->date()) {
            return list;
        }
        list.entries.push_back({entry_text(d), n});
    }
}

QString cutoff_date_of(const QString& entry_text) {
    const QString month_name = entry_text.section(QStringLiteral(" - "), 0, 0).trimmed();
    const QString year = entry_text.section(QStringLiteral(" - "), 1, 1).trimmed();
    const auto first = parse_date_time(QStringLiteral("1 ") + month_name + u' ' + year);
    if (!first || month_name.isEmpty() || year.isEmpty()) {
        return QString();
    }
    // For February 2024: 1 February, a month on 1 March, a day back 29.02.2024.
    const QDate day = QDate(first->date().year(), first->date().month(), 1);
    return format_date(add_months(day, 1).addDays(-1), QStringLiteral("dd.mm.yyyy"));
}

} // namespace velukons
