/*
 * Reads, writes and looks up currency rates and the period codes they are filed under.
 * rate_period_code makes the code for a booking period and parse_rate_period takes one apart
 * again. Rates pass through rate_text, which fixes their precision, so that a rate has the same
 * value before and after it is written.
 */
#include "set/currency_rates.h"

#include "common/periodicity.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace velukons {
namespace {

constexpr char period_letters[] = {'M', 'Q', 'H', 'Y'};
constexpr int significant_digits = 10;

} // namespace

// Checks the form only, not whether such a currency exists.
bool is_currency_code(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[A-Z]{3}$"));
    return form.match(text).hasMatch();
}

QString rate_period_code(int periodicity, int period) {
    // What is no periodicity of periods books the year, as the booking does.
    if (periodicity < 1 || periodicity > 3) {
        return QStringLiteral("Y");
    }
    const auto kind = static_cast<std::size_t>(periodicity - 1);
    // Months get two digits and the others one: periodicity 1, period 3 gives "M03", periodicity 2
    // gives "Q3".
    return QChar(QLatin1Char(period_letters[kind])) +
           QStringLiteral("%1").arg(period, periodicity == 1 ? 2 : 1, 10, QChar(u'0'));
}

// Accepts more spellings than rate_period_code writes: "7", "07" and "m7" are all month 7, and "J"
// is the year like "Y". The year comes back as periodicity 4, period 1.
std::optional<RatePeriod> parse_rate_period(const QString& text) {
    const QString code = text.trimmed().toUpper();
    if (code == u"Y" || code == u"J") {
        return RatePeriod{4, 1};
    }
    static const QRegularExpression form(QStringLiteral("^([MQH]?)(\\d{1,2})$"));
    const QRegularExpressionMatch match = form.match(code);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString letter = match.captured(1);
    const int periodicity = letter == u"Q" ? 2 : letter == u"H" ? 3 : 1;
    const int period = match.captured(2).toInt();
    if (period < 1 || period > periods_of(periodicity)) {
        return std::nullopt;
    }
    return RatePeriod{periodicity, period};
}

// Point and comma are both decimal marks and there is no grouping: "1,234" is 1.234, while
// "1.234,5" is refused. Zero is refused too, which rate_text relies on.
std::optional<double> parse_rate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,9})(?:[.,](\\d{1,12}))?\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const double rate =
        QStringLiteral("%1.%2")
            .arg(match.captured(1),
                 match.captured(2).isEmpty() ? QStringLiteral("0") : match.captured(2))
            .toDouble();
    if (!(rate > 0)) {
        return std::nullopt;
    }
    return kept_rate(rate);
}

QString rate_text(double rate) {
    // Needs a rate above 0 for the logarithm. 0.0123 has magnitude -2 and gets 10 - 1 + 2 = 11
    // decimals, which makes ten significant digits; 1.95583 gets 9.
    const int magnitude = static_cast<int>(std::floor(std::log10(rate)));
    QString text = QString::number(rate, 'f', std::max(0, significant_digits - 1 - magnitude));
    // Without a decimal point the zeros at the end belong to the number and have to stay.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
    }
    return text;
}

QString rate_display(double rate) {
    QString text = rate_text(rate);
    return text.replace(u'.', QLocale().decimalPoint());
}

// Rounds by writing and reading back, so the result is exactly what its text gives.
double kept_rate(double rate) {
    return rate_text(rate).toDouble();
}

// The map sorts by text, H before M before Q; this order is months, quarters, half-years, year.
// Codes that cannot be parsed get place 5 and come last, in text order.
std::vector<std::pair<QString, double>> in_period_order(const std::map<QString, double>& rates) {
    std::vector<std::pair<QString, double>> ordered(rates.begin(), rates.end());
    const auto place = [](const QString& code) {
        const std::optional<RatePeriod> period = parse_rate_period(code);
        return period ? std::pair{period->periodicity, period->period} : std::pair{5, 0};
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const auto& a, const auto& b) { return place(a.first) < place(b.first); });
    return ordered;
}

// Looks for the exact code, with no fallback to a longer period: "M3" does not find a rate filed
// under "M03".
std::optional<double> rate_of(const CurrencyRates& rates, const QString& currency,
                              const QString& period_code) {
    const auto of_currency = rates.find(currency);
    if (of_currency == rates.end()) {
        return std::nullopt;
    }
    const auto rate = of_currency->second.find(period_code);
    if (rate == of_currency->second.end()) {
        return std::nullopt;
    }
    return rate->second;
}

} // namespace velukons
