/*
 * Reads exchange rates from a file and merges them into the group rules. The first cell decides
 * between the bank's layout, which yields euro rates by day, and the plain table, which yields one
 * rate per currency and period. Daily rates are then crossed into the group currency and averaged
 * over the periods of the fiscal year, while plain rates go in as they stand. Both are gathered
 * apart from the rules, which change only after the last point where an import can fail.
 */
#include "set/rate_files.h"

#include "common/labels.h"
#include "common/periodicity.h"
#include "platform/locale_format.h"

#include <QLocale>
#include <set>

namespace velukons {
namespace {

const QString euro = QStringLiteral("EUR");

bool is_bank_file(const std::vector<CsvRow>& rows) {
    return !rows.empty() && rows.front().fields.value(0).trimmed() == u"Date";
}

// The historical file writes days as 2026-03-31, the daily one as 31 March 2026.
QDate bank_day(const QString& text) {
    const QString day = text.trimmed();
    QDate date = QDate::fromString(day, Qt::ISODate);
    if (!date.isValid()) {
        // The C locale keeps the month names English whatever language the system runs in.
        date = QLocale::c().toDate(day, QStringLiteral("d MMMM yyyy"));
    }
    return date;
}

// Needs at least the heading row, which is_bank_file has made sure of by finding "Date" in it.
std::variant<RateFile, CsvError> read_bank_file(const std::vector<CsvRow>& rows) {
    RateFile file;
    // The bank ends each line with a separator: the empty last column is none.
    QStringList currencies;
    for (qsizetype column = 1; column < rows.front().fields.size(); ++column) {
        currencies << rows.front().fields[column].trimmed();
    }
    // Only blanks at the end are dropped. One between two codes stays, so that the index in
    // currencies keeps matching the column of the file.
    while (!currencies.isEmpty() && currencies.back().isEmpty()) {
        currencies.removeLast();
    }
    for (qsizetype column = 0; column < currencies.size(); ++column) {
        if (!is_currency_code(currencies[column])) {
            // currencies[0] stands in the file's second column and errors count columns from 1,
            // hence the 2.
            return CsvError{rows.front().line, static_cast<int>(column) + 2,
                            get_label(label::currency_code_expected)};
        }
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        const QDate day = bank_day(row.fields.value(0));
        if (!day.isValid()) {
            return CsvError{row.line, 1, get_label(label::date_expected)};
        }
        // Creates the day even if no currency is quoted on it. A day that occurs twice shares one
        // map, where the later quote of a currency wins.
        std::map<QString, double>& of_day = file.euro_rates[day];
        for (qsizetype column = 0; column < currencies.size(); ++column) {
            const QString value = row.fields.value(column + 1).trimmed();
            // The bank marks a currency it did not quote that day "N/A".
            if (value.isEmpty() || value == u"N/A") {
                continue;
            }
            bool number = false;
            const double rate = value.toDouble(&number);
            // Put as "not greater than zero" so that NaN, for which every comparison is false, is
            // refused too. per_euro values are divisors later, so zero must not get in.
            if (!number || !(rate > 0)) {
                return CsvError{row.line, static_cast<int>(column) + 2,
                                get_label(label::rate_expected)};
            }
            of_day[currencies[column]] = rate;
        }
    }
    return file;
}

// A heading only if none of the three fields can be read as data. A first row with just one bad
// field is thus taken as an entry and reported, not silently passed over.
bool is_plain_heading(const QStringList& fields) {
    return !is_currency_code(fields.value(0).trimmed()) &&
           !parse_rate_period(fields.value(1)).has_value() && !parse_rate(fields.value(2));
}

std::variant<RateFile, CsvError> read_plain_file(const std::vector<CsvRow>& rows) {
    RateFile file;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        if (i == 0 && is_plain_heading(row.fields)) {
            continue;
        }
        const QString currency = row.fields.value(0).trimmed().toUpper();
        if (!is_currency_code(currency)) {
            return CsvError{row.line, 1, get_label(label::currency_code_expected)};
        }
        const std::optional<RatePeriod> period = parse_rate_period(row.fields.value(1));
        if (!period) {
            return CsvError{row.line, 2, get_label(label::rate_period_expected)};
        }
        const std::optional<double> rate = parse_rate(row.fields.value(2));
        if (!rate) {
            return CsvError{row.line, 3, get_label(label::rate_expected)};
        }
        // Blank fields after the third are let through; one with text is an error, the fourth
        // field (index 3) being reported as column 4.
        for (qsizetype column = 3; column < row.fields.size(); ++column) {
            if (!row.fields[column].trimmed().isEmpty()) {
                return CsvError{row.line, static_cast<int>(column) + 1,
                                get_label(label::three_columns)};
            }
        }
        file.period_rates.push_back(
            {currency, rate_period_code(period->periodicity, period->period), *rate});
    }
    return file;
}

// The units of currency one euro bought that day; none where the bank did not quote it.
std::optional<double> per_euro(const std::map<QString, double>& day, const QString& currency) {
    // The bank's columns are currencies against the euro, so the euro gets its rate here. This
    // lets period_averages use one formula whether or not the euro is one of the two currencies.
    if (currency == euro) {
        return 1.0;
    }
    const auto found = day.find(currency);
    return found == day.end() ? std::nullopt : std::optional<double>(found->second);
}

// Each period of the fiscal year under the periodicity, with its first and last day.
struct PeriodDays {
    QString code;
    QDate first;
    QDate last;
};

std::vector<PeriodDays> periods_of_year(int periodicity, const QDate& begin, const QDate& end) {
    // The whole year is taken from begin to end as given, not counted in months, so a shortened
    // fiscal year is still one period.
    if (periodicity == 4) {
        return {{rate_period_code(4, 1), begin, end}};
    }
    std::vector<PeriodDays> periods;
    const int months = months_per_period(periodicity);
    for (int period = 1; period <= periods_of(periodicity); ++period) {
        // Counted from begin each time, not from the period before, because addMonths cuts to the
        // month's last day: from 31 January, one month on is 28 February, but two months on is 31
        // March again.
        const QDate first = begin.addMonths((period - 1) * months);
        // A fiscal year shorter than the full count of periods stops here, and its last period is
        // cut at end below.
        if (first > end) {
            break;
        }
        periods.push_back({rate_period_code(periodicity, period), first,
                           std::min(begin.addMonths(period * months).addDays(-1), end)});
    }
    return periods;
}

} // namespace

std::variant<RateFile, CsvError> read_rate_file(const QByteArray& bytes) {
    auto parsed = csv_rows_of(bytes);
    if (const auto* error = std::get_if<CsvError>(&parsed)) {
        return *error;
    }
    const std::vector<CsvRow>& rows = std::get<std::vector<CsvRow>>(parsed);
    return is_bank_file(rows) ? read_bank_file(rows) : read_plain_file(rows);
}

std::map<QString, double> period_averages(const EuroRates& rates, const QString& group_currency,
                                          const QString& currency, const QDate& begin,
                                          const QDate& end) {
    std::map<QString, double> averages;
    for (int periodicity = 1; periodicity <= 4; ++periodicity) {
        for (const PeriodDays& period : periods_of_year(periodicity, begin, end)) {
            double sum = 0;
            int days = 0;
            for (auto day = rates.lower_bound(period.first);
                 day != rates.end() && day->first <= period.last; ++day) {
                const std::optional<double> group = per_euro(day->second, group_currency);
                const std::optional<double> own = per_euro(day->second, currency);
                // Days that lack either currency count neither in the sum nor in the divisor, so
                // gaps do not pull the average down.
                if (group && own) {
                    // With 0.95 of the group currency and 1.10 of the other to the euro, one unit
                    // of the other is worth 0.95 / 1.10 = 0.8636. The daily quotients are
                    // averaged, which differs from dividing two averages.
                    sum += *group / *own;
                    ++days;
                }
            }
            if (days > 0) {
                averages[period.code] = kept_rate(sum / days);
            }
        }
    }
    return averages;
}

std::optional<RateYear> rate_year_of(const ConsolidationSet& set) {
    if (!is_date(set.fiscal_year_begin) || !is_date(set.fiscal_year_end)) {
        return std::nullopt;
    }
    // toInt gives 0 for blank or non-numeric text, which falls back to 1 below like any other
    // value outside 1 to 4.
    const int periodicity = set.periodicity_code.trimmed().toInt();
    return RateYear{to_date(set.fiscal_year_begin), to_date(set.fiscal_year_end),
                    periodicity >= 1 && periodicity <= 4 ? periodicity : 1};
}

std::variant<RateImport, CsvError> import_rates(GroupRules& rules, const QByteArray& bytes,
                                                const RateYear& year,
                                                const QStringList& currencies) {
    auto read = read_rate_file(bytes);
    if (const auto* error = std::get_if<CsvError>(&read)) {
        return *error;
    }
    const RateFile& file = std::get<RateFile>(read);
    RateImport import;
    std::set<QString> wanted(currencies.begin(), currencies.end());
    for (const auto& [mandant_key, currency] : rules.currencies) {
        // Currencies of a mandant the rules do not translate are not asked for, unless the caller
        // names them or a plain table brings them.
        if (rules.translates(mandant_key)) {
            wanted.insert(currency);
        }
    }
    CurrencyRates taken;
    if (!file.euro_rates.empty()) {
        if (rules.group_currency.isEmpty()) {
            // The fault lies in the rules and not in a row, so the error points to the start of
            // the file.
            return CsvError{1, 1, get_label(label::group_currency_needed)};
        }
        for (const QString& currency : wanted) {
            if (currency != rules.group_currency) {
                taken[currency] = period_averages(file.euro_rates, rules.group_currency, currency,
                                                  year.begin, year.end);
            }
        }
    }
    for (const PeriodRate& rate : file.period_rates) {
        // A currency and period given twice keeps the later rate and counts once in import.taken.
        taken[rate.currency][rate.period_code] = rate.rate;
        wanted.insert(rate.currency);
    }
    for (const auto& [currency, periods] : taken) {
        for (const auto& [code, rate] : periods) {
            rules.rates[currency][code] = rate;
            ++import.taken;
        }
    }
    for (const QString& currency : wanted) {
        if (currency == rules.group_currency) {
            continue;
        }
        for (const PeriodDays& period : periods_of_year(year.periodicity, year.begin, year.end)) {
            // Looked up after the merge, so a period still covered by a rate from before this
            // import is not listed. Only the periods of the set's own periodicity are checked,
            // though averages are taken for all four.
            if (!rate_of(rules.rates, currency, period.code)) {
                import.without_rate << currency + u' ' + period.code;
            }
        }
    }
    return import;
}

} // namespace velukons
