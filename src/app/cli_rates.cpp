/*
 * Prints the currency rates of a set, or imports a rate file into it; the number of arguments
 * decides which. Printing only loads the set. An import first checks the currency codes and reads
 * the rate file, and only then opens the set through change_set_file, whose callback merges the
 * rates and collects the lines to tell the user. Failures come back as exit codes all the way up.
 */
#include "app/cli_rates.h"

#include "app/cli_set_commands.h"
#include "common/labels.h"
#include "set/rate_files.h"

#include <QTextStream>

namespace velukons {
namespace {

// Both the argument's name in the help and the word compared with the input, case included.
const QString import_word = QStringLiteral("import");

const CommandOption currency_option{
    QStringLiteral("currency"),
    QStringLiteral("a currency to take from the bank's files besides those the set's sources "
                   "keep their books in; once for each"),
    CommandOption::Value::text, QStringLiteral("CODE")};

// Each rate is a row of currency;period;rate, the columns of the plain table that import accepts.
// The periods are reordered first because the map sorts their codes as text, which would put H1
// before M01.
void print_rates(const ConsolidationSet& set) {
    QTextStream out(stdout);
    const GroupRules& rules = set.rules;
    out << "group currency: " << (rules.group_currency.isEmpty() ? "none" : rules.group_currency)
        << '\n';
    for (const auto& [currency, periods] : rules.rates) {
        for (const auto& [period, rate] : in_period_order(periods)) {
            out << currency << ';' << period << ';' << rate_text(rate) << '\n';
        }
    }
}

class RatesCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("rates"); }
    QString summary() const override {
        return QStringLiteral("show a set's currency rates, or import them");
    }
    QString details() const override {
        return QStringLiteral(
            "Without an action the rates are printed: currency;period;rate, the rate in units "
            "of the group's currency per unit of the currency. \"import\" reads the European "
            "Central Bank's reference rates as the bank publishes them (the daily file and the "
            "historical one, one column per currency, one euro in each) and takes, for every "
            "currency the set's sources keep their books in, the average of the days of each "
            "period of the set's fiscal year, in months, quarters, half-years and the year; "
            "where the group's currency is not the euro the rate of each day is crossed from "
            "the two euro rates. Any other file is a plain table: currency;period;rate, the "
            "period M01 to M18, Q1 to Q6, H1 to H3 or Y of the fiscal year. A rate the file "
            "gives replaces the set's; the others stay. The periods of the set's periodicity "
            "that still have no rate are named.");
    }
    // The set stands second here but comes first when it is given alone, so positions have a
    // meaning only together with the count.
    std::vector<CommandArgument> arguments() const override {
        return {{import_word, QStringLiteral("the action"), true},
                set_argument(),
                {QStringLiteral("FILE"), QStringLiteral("the rate file to import"), true}};
    }
    // Two arguments are refused, since an import needs both the set and the file. The indexing in
    // execute relies on this check.
    bool arguments_fit(const QStringList& given) const override {
        return given.size() == 1 || (given.size() == 3 && given[0] == import_word);
    }
    std::vector<CommandOption> options() const override { return {currency_option}; }

    int execute(const QCommandLineParser& parser) override {
        const QStringList given = parser.positionalArguments();
        if (given.size() == 1) {
            auto loaded = load_set(given[0]);
            if (const int* code = std::get_if<int>(&loaded)) {
                return *code;
            }
            print_rates(std::get<LoadedSet>(loaded).set);
            return 0;
        }
        QStringList currencies;
        // The option may be repeated, so all its values are fetched. Each is normalised before the
        // check, " usd " to "USD", while the message quotes what was typed.
        for (const QString& text : parser.values(currency_option.name)) {
            const QString currency = text.trimmed().toUpper();
            if (!is_currency_code(currency)) {
                return cli_fail(QStringLiteral("--currency %1: %2")
                                    .arg(text, get_label(label::currency_code_expected)),
                                exit_usage);
            }
            currencies << currency;
        }
        const QString file_path = given[2];
        QByteArray bytes;
        // An unreadable rate file ends the command before the set is touched.
        if (const int failed = read_command_file(file_path, bytes)) {
            return failed;
        }
        // The callback holds references to locals of execute, so it may run only during this call.
        return change_set_file(given[1], [&](ConsolidationSet& set, QStringList& told) {
            // Period codes count within the fiscal year, so without a valid begin no day or code
            // could be assigned to a period.
            const std::optional<RateYear> year = rate_year_of(set);
            if (!year) {
                return cli_fail(get_label(label::fiscal_year_begin_invalid));
            }
            // The rates are put into set.rules by this call; the result only reports how many were
            // taken and what still lacks one.
            auto imported = import_rates(set.rules, bytes, *year, currencies);
            if (const auto* error = std::get_if<CsvError>(&imported)) {
                return cli_fail_at(file_path, *error);
            }
            const RateImport& import = std::get<RateImport>(imported);
            told << get_label(label::rates_imported) + u' ' + QString::number(import.taken);
            // Missing rates are named but do not fail the import, so a set can be filled from
            // several files in turn.
            if (!import.without_rate.isEmpty()) {
                told << get_label(label::no_rate) + u' ' +
                            import.without_rate.join(QStringLiteral(", "));
            }
            return 0;
        });
    }
};

} // namespace

std::unique_ptr<Command> rates_command() {
    return std::make_unique<RatesCommand>();
}

} // namespace velukons
