#pragma once

#include "set/consolidation_set.h"
#include "set/csv_table.h"
#include "set/group_rules.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <variant>
#include <vector>

// The files rates come from: the European Central Bank's reference rates (the daily file and the
// historical one, both euro-based with a column per currency), and a plain table of one rate per
// currency and period of the fiscal year.
namespace velukons {

// Per day, the units of each currency one euro bought.
using EuroRates = std::map<QDate, std::map<QString, double>>;

// A rate of the plain table: group currency per unit of the currency, for a period of the
// fiscal year.
struct PeriodRate {
    QString currency;
    QString period_code;
    double rate = 0;
};

struct RateFile {
    EuroRates euro_rates;                 // of the bank's files
    std::vector<PeriodRate> period_rates; // of a plain table
};

// The bank's files are known by their first column, "Date"; anything else is read as a plain
// table: currency; period; rate (a first row that names the columns is a heading).
std::variant<RateFile, CsvError> read_rate_file(const QByteArray& bytes);

// The average of the days of each period of the fiscal year from begin to end, under every
// periodicity, of the rate in group currency per unit of currency: from the euro rates of the
// day, crossed where neither is the euro. A period with no day that quotes both has no rate.
std::map<QString, double> period_averages(const EuroRates& rates, const QString& group_currency,
                                          const QString& currency, const QDate& begin,
                                          const QDate& end);

// What an import took into the rules.
struct RateImport {
    int taken = 0;
    // "EUR M07" where the file gives no rate for a period of the fiscal year the set books.
    QStringList without_rate;
};

// The fiscal year the rates are for, and the periodicity (1 months .. 4 the year) whose periods
// an import names where the file leaves them without a rate.
struct RateYear {
    QDate begin;
    QDate end;
    int periodicity = 1;
};

// The fiscal year of set as its rates are averaged; nullopt where its dates are none.
std::optional<RateYear> rate_year_of(const ConsolidationSet& set);

// Takes the rates of the file: a plain table as it stands; of the bank's files, the period
// averages of the fiscal year for every currency the set's sources keep their books in and for
// those named besides. A rate already in the rules for a period the file gives is replaced; the
// others stay. The bank's files need the group's currency.
std::variant<RateImport, CsvError> import_rates(GroupRules& rules, const QByteArray& bytes,
                                                const RateYear& year,
                                                const QStringList& currencies = {});

} // namespace velukons
