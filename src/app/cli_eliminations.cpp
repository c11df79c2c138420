/*
 * Reads elimination rules and booking settings from the command line into a ConsolidationSet, and
 * puts a set's eliminations out as CSV, plain text or JSON. The option constants serve twice: they
 * are handed out for declaring the command's options, and the functions below read the parsed
 * values through them. Both functions that change a set finish their checks before they assign to
 * it, so a refused call leaves it as it was. They change the set in memory only, and saving it is
 * left to the caller. A result of 0 means success, any other is the exit code to pass on.
 */
#include "app/cli_eliminations.h"

#include "app/cli_set_commands.h"
#include "common/labels.h"
#include "set/elimination_csv.h"

#include <QJsonArray>
#include <algorithm>

namespace velukons {
namespace {

// Import reads from this path and export writes to it, so the same option names an input in one
// action and an output in the other.
const CommandOption file_option{
    QStringLiteral("eliminations"),
    QStringLiteral("the elimination rules as CSV, one a row: Mandant key, account, cost centre and "
                   "cost object of the side, then of the counterpart"),
    CommandOption::Value::file, QStringLiteral("FILE.csv")};
// Kept as trimmed text in the eliminations; set_elimination_settings does not convert it to a
// number.
const CommandOption cost_centre_option{
    QStringLiteral("elimination-cost-centre"),
    QStringLiteral("the group's cost centre the eliminations are booked on, a whole number of 1 "
                   "or more"),
    CommandOption::Value::number, QStringLiteral("N")};
const CommandOption description_option{
    QStringLiteral("elimination-description"),
    QStringLiteral("the description that cost centre is created with where it is missing"),
    CommandOption::Value::text, QStringLiteral("TEXT")};
const CommandOption text_option{QStringLiteral("elimination-text"),
                                QStringLiteral("the booking text of the eliminations"),
                                CommandOption::Value::text, QStringLiteral("TEXT")};
const CommandOption tolerance_option{
    QStringLiteral("tolerance"),
    QStringLiteral("the difference between the two sides of a rule, in the group's currency, up "
                   "to which none is reported; two decimals at most"),
    CommandOption::Value::number, QStringLiteral("AMOUNT")};
// The two words have to match what treatment_name gives, because set_elimination_settings compares
// the value with those names. A word changed here alone would be offered and then refused.
const CommandOption difference_option{
    QStringLiteral("difference"),
    QStringLiteral("whether what the two sides of a rule do not offset is left in the group's "
                   "figures or booked on the difference account"),
    CommandOption::Value::choice,
    QString(),
    {QStringLiteral("left"), QStringLiteral("booked")}};
const CommandOption difference_account_option{
    QStringLiteral("difference-account"),
    QStringLiteral("the group's account a booked difference goes on"), CommandOption::Value::text,
    QStringLiteral("NUMBER")};

// One side of a rule as readable text, such as "Mandant 7 (12 / Nord): account 4000, cost centre
// 10". A key that matches no source is still shown and marked as such, so a rule left behind by a
// removed source stays visible. Empty cost centres and cost objects are left out.
QString side_line(const ConsolidationSet& set, const EliminationSide& side) {
    const SourceMandant* source = source_with_key(set.source_mandants, side.mandant_key);
    QString line =
        source ? QStringLiteral("Mandant %1 (%2)").arg(side.mandant_key, source->mandant_text)
               : QStringLiteral("Mandant %1, no source of the set").arg(side.mandant_key);
    line += QStringLiteral(": account ") + side.account;
    if (!side.cost_centre.isEmpty()) {
        line += QStringLiteral(", cost centre ") + side.cost_centre;
    }
    if (!side.cost_object.isEmpty()) {
        line += QStringLiteral(", cost object ") + side.cost_object;
    }
    return line;
}

// The cost centre and cost object are written even when empty, unlike in side_line. Only
// mandant_text can be absent, namely when the key matches no source, so a reader of the JSON has
// to treat it as optional.
QJsonObject json_of(const ConsolidationSet& set, const EliminationSide& side) {
    QJsonObject object{{QStringLiteral("mandant_key"), side.mandant_key},
                       {QStringLiteral("account"), side.account},
                       {QStringLiteral("cost_centre"), side.cost_centre},
                       {QStringLiteral("cost_object"), side.cost_object}};
    if (const SourceMandant* source = source_with_key(set.source_mandants, side.mandant_key)) {
        object.insert(QStringLiteral("mandant_text"), source->mandant_text);
    }
    return object;
}

// What the user is told of settings the set cannot keep. A setting missing is told by its own
// label: the fault's text speaks of the sides of a rule.
QString settings_problem(const Eliminations& e, EliminationFault fault) {
    return fault == EliminationFault::separator_in_text ? get_label(label::y_diaeresis_in_set)
                                                        : settings_fault_text(fault, e);
}

} // namespace

// Refers to a constant of this source file, so it must not be called while another file's static
// objects are still being set up.
const CommandOption& eliminations_option() {
    return file_option;
}

const std::vector<CommandOption>& elimination_setting_options() {
    // Built on the first call and kept, which keeps the returned reference valid. A new setting
    // option has to be added here too, or elimination_settings_given will not notice it.
    static const std::vector<CommandOption> options{cost_centre_option, description_option,
                                                    text_option,        tolerance_option,
                                                    difference_option,  difference_account_option};
    return options;
}

// The CSV file option is not in the list, so a command line that gives only that file answers
// false.
bool elimination_settings_given(const QCommandLineParser& parser) {
    const std::vector<CommandOption>& options = elimination_setting_options();
    return std::any_of(options.begin(), options.end(),
                       [&parser](const CommandOption& o) { return o.is_set(parser); });
}

int import_eliminations(const QCommandLineParser& parser, ConsolidationSet& set,
                        QStringList& told) {
    const QString file = file_option.value_in(parser);
    QByteArray bytes;
    if (const int failed = read_command_file(file, bytes)) {
        return failed;
    }
    // The parser gets the keys of the set's sources so that it can refuse a row that names any
    // other Mandant.
    QStringList sources;
    for (const SourceMandant& source : set.source_mandants) {
        sources << source.mandant_key;
    }
    auto rules = read_elimination_csv(bytes, sources);
    if (const auto* error = std::get_if<CsvError>(&rules)) {
        return cli_fail_at(file, *error);
    }
    // Reached only with every row accepted. The old rules are dropped, not merged, while the cost
    // centre, booking text, tolerance and difference settings stay.
    set.rules.eliminations.rules = std::move(std::get<std::vector<EliminationRule>>(rules));
    told << QStringLiteral("eliminations: %1 rules").arg(set.rules.eliminations.rules.size());
    return 0;
}

// Rules go out as the set holds them, without a look at whether their Mandant keys still belong to
// a source.
int export_eliminations(const QCommandLineParser& parser, const ConsolidationSet& set) {
    return write_command_file(file_option.value_in(parser),
                              write_elimination_csv(set.rules.eliminations.rules));
}

int set_elimination_settings(const QCommandLineParser& parser, ConsolidationSet& set) {
    // All changes go into a copy, so each early return below leaves the set alone. The copy starts
    // from the kept settings, so "--difference booked" given alone is judged together with the
    // difference account the set already has.
    Eliminations changed = set.rules.eliminations;
    // Each pair ties an option to the field of the copy it fills. An option not given leaves its
    // field alone; one given with blanks only empties it.
    for (const auto& [option, setting] :
         {std::pair{&cost_centre_option, &changed.cost_centre},
          std::pair{&description_option, &changed.cost_centre_description},
          std::pair{&text_option, &changed.booking_text},
          std::pair{&difference_account_option, &changed.difference_account}}) {
        if (option->is_set(parser)) {
            *setting = option->value_in(parser).trimmed();
        }
    }
    if (tolerance_option.is_set(parser)) {
        const QString text = tolerance_option.value_in(parser);
        const std::optional<qint64> cents = parse_tolerance(text);
        // This tests whether there is an amount, not its value, so a tolerance of 0 is accepted.
        if (!cents) {
            return cli_fail(QStringLiteral("--tolerance %1: an amount of 0 or more, two decimals "
                                           "at most")
                                .arg(text),
                            exit_usage);
        }
        changed.tolerance_cents = *cents;
    }
    if (difference_option.is_set(parser)) {
        const QString value = difference_option.value_in(parser);
        // The comparison is exact: "Booked" or a padded word is refused, whereas the text settings
        // above are trimmed.
        if (value != treatment_name(DifferenceTreatment::left) &&
            value != treatment_name(DifferenceTreatment::booked)) {
            return cli_fail(QStringLiteral("--difference takes left or booked"), exit_usage);
        }
        changed.treatment = value == treatment_name(DifferenceTreatment::booked)
                                ? DifferenceTreatment::booked
                                : DifferenceTreatment::left;
    }
    // Checked last, on the finished combination, so the order of the options does not matter:
    // "--difference booked --difference-account 8990" has both values in place by now. The fault
    // may also lie in a value the set had before.
    if (const auto fault = settings_fault(changed)) {
        return cli_fail(QStringLiteral("the elimination settings cannot be kept: ") +
                        settings_problem(changed, *fault));
    }
    set.rules.eliminations = std::move(changed);
    return 0;
}

void print_eliminations(QTextStream& out, const ConsolidationSet& set) {
    const Eliminations& e = set.rules.eliminations;
    // Untouched eliminations give one line without any settings. The JSON has no such short form
    // and carries all its keys even then.
    if (e.untouched()) {
        out << "eliminations: none\n";
        return;
    }
    out << "eliminations: " << e.rules.size() << " rules\n";
    out << "  cost centre: " << e.cost_centre << ' ' << e.cost_centre_description << '\n';
    out << "  booking text: " << e.booking_text << '\n';
    out << "  tolerance: " << tolerance_text(e.tolerance_cents) << '\n';
    // The account is named only when differences are booked on it; json_of_eliminations gives it
    // in both cases.
    out << "  difference: "
        << (e.treatment == DifferenceTreatment::booked
                ? QStringLiteral("booked on account ") + e.difference_account
                : QStringLiteral("left in the group's figures"))
        << '\n';
    for (const EliminationRule& rule : e.rules) {
        out << "    " << side_line(set, rule.side) << " <-> " << side_line(set, rule.counterpart)
            << '\n';
    }
}

QJsonObject json_of_eliminations(const ConsolidationSet& set) {
    const Eliminations& e = set.rules.eliminations;
    QJsonArray rules;
    for (const EliminationRule& rule : e.rules) {
        rules.append(QJsonObject{{QStringLiteral("side"), json_of(set, rule.side)},
                                 {QStringLiteral("counterpart"), json_of(set, rule.counterpart)}});
    }
    // The tolerance is a string, formatted as in the printed form, and the difference is one of
    // the words --difference takes, so it can be passed back as an option.
    return {{QStringLiteral("cost_centre"), e.cost_centre},
            {QStringLiteral("cost_centre_description"), e.cost_centre_description},
            {QStringLiteral("booking_text"), e.booking_text},
            {QStringLiteral("tolerance"), tolerance_text(e.tolerance_cents)},
            {QStringLiteral("difference"), treatment_name(e.treatment)},
            {QStringLiteral("difference_account"), e.difference_account},
            {QStringLiteral("rules"), rules}};
}

} // namespace velukons
