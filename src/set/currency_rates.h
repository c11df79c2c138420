#pragma once

#include <QString>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Currency translation: a source that keeps its books in another currency than the group's is
// booked at a rate per period of the fiscal year, in units of the group's currency per unit of its
// own.
namespace velukons {

// An ISO 4217 code: three capital letters.
bool is_currency_code(const QString& text);

// A period of the fiscal year under a periodicity (1 months, 2 quarters, 3 half-years, 4 the
// year), as the set file and the rate files write it: "M01".."M18", "Q1".."Q6", "H1".."H3", "Y".
QString rate_period_code(int periodicity, int period);
struct RatePeriod {
    int periodicity = 0;
    int period = 0;
};
// Also "1".."18" for a month and "J" for the year; nullopt for anything else.
std::optional<RatePeriod> parse_rate_period(const QString& text);

// A rate above zero, with a decimal point or comma; nullopt for anything else.
std::optional<double> parse_rate(const QString& text);
// How the set file and the command line write a rate: ten significant digits at most, so that a
// rate read back is the rate that was written.
QString rate_text(double rate);
// As the user reads it: the locale's decimal mark.
QString rate_display(double rate);
// The rate as the set keeps it: rounded as rate_text writes it.
double kept_rate(double rate);

// By currency, then by period code.
using CurrencyRates = std::map<QString, std::map<QString, double>>;

// A currency's rates in the order of the fiscal year's periods: months, quarters, half-years,
// the year.
std::vector<std::pair<QString, double>> in_period_order(const std::map<QString, double>& rates);

std::optional<double> rate_of(const CurrencyRates& rates, const QString& currency,
                              const QString& period_code);

} // namespace velukons
