/*
 * Implements the command that prints, imports, exports and sets the group rules of a consolidation
 * set, and turns those rules into JSON. Printing and exporting load the set and leave its file
 * alone; importing and setting run as a callback of change_set_file, which saves the set only when
 * the callback returns 0. Sources given by place are first resolved to Mandant keys, and the
 * mapping table is found from these keys or from a shared name. Helpers that can fail return a
 * variant of result and exit code, with the message already printed, so callers just pass the code
 * on.
 */
#include "app/cli_rules.h"

#include "app/cli_eliminations.h"
#include "app/cli_set_commands.h"
#include "common/labels.h"
#include "set/mapping_csv.h"

#include <QJsonArray>
#include <QTextStream>
#include <algorithm>

namespace velukons {
namespace {

// arguments_fit accepts exactly these three words, and execute then tests only for export and
// import, taking what remains as set. A fourth action therefore needs a branch in execute as well
// as an entry in arguments_fit.
const QString import_word = QStringLiteral("import");
const QString export_word = QStringLiteral("export");
const QString set_word = QStringLiteral("set");

// May be given several times: named_sources reads all its values, while the single-valued options
// below are read with value_in.
const CommandOption source_option{
    QStringLiteral("source"),
    QStringLiteral("a source of the set, by its place in the list (1 is the first); with "
                   "--shared, once for each source the shared table is for"),
    CommandOption::Value::number, QStringLiteral("N")};
const CommandOption shared_option{QStringLiteral("shared"),
                                  QStringLiteral("the shared mapping table of this name"),
                                  CommandOption::Value::text, QStringLiteral("NAME")};

// Ties a mapping kind to the option that names its CSV file, so that import, export and the JSON
// output can walk one list instead of repeating the three kinds.
struct KindOption {
    MappingKind kind;
    CommandOption option;
};
// The order here is the order in which import reads the files and export writes them. The option
// names also serve as JSON keys in json_of_rules, so renaming an option changes that output too.
const KindOption kind_options[] = {
    {MappingKind::accounts,
     {QStringLiteral("accounts"), QStringLiteral("the table of cost types (accounts) as CSV"),
      CommandOption::Value::file, QStringLiteral("FILE.csv")}},
    {MappingKind::cost_centres,
     {QStringLiteral("cost-centres"), QStringLiteral("the table of cost centres as CSV"),
      CommandOption::Value::file, QStringLiteral("FILE.csv")}},
    {MappingKind::cost_objects,
     {QStringLiteral("cost-objects"), QStringLiteral("the table of cost objects as CSV"),
      CommandOption::Value::file, QStringLiteral("FILE.csv")}},
};
const CommandOption share_option{
    QStringLiteral("share"),
    QStringLiteral("the group's share of the sources in percent, more than 0 up to 100, two "
                   "decimals at most"),
    CommandOption::Value::number, QStringLiteral("PERCENT")};
const CommandOption currency_option{
    QStringLiteral("currency"),
    QStringLiteral("with --source, the currency the sources keep their books in; without, the "
                   "group's currency; an ISO 4217 code such as CHF or EUR, \"-\" for none"),
    CommandOption::Value::text, QStringLiteral("CODE")};
const CommandOption strict_option{
    QStringLiteral("strict"),
    QStringLiteral("whether every number a BAB books needs an entry in its table"),
    CommandOption::Value::choice,
    QString(),
    {QStringLiteral("yes"), QStringLiteral("no")}};

// The last kind leaves the switch and meets the return below it, which gives the function a result
// on every path. A kind added to the enumeration would be called "cost objects" until it gets a
// case of its own.
QString kind_name(MappingKind kind) {
    switch (kind) {
    case MappingKind::accounts:
        return QStringLiteral("accounts");
    case MappingKind::cost_centres:
        return QStringLiteral("cost centres");
    case MappingKind::cost_objects:
        break;
    }
    return QStringLiteral("cost objects");
}

// A shared table goes by its name. Any other table goes by the first source of the set whose
// Mandant key it holds, with the place counted from 1 as --source does: a match at index 1 gives
// "table of source 2 (...)".
QString table_title(const ConsolidationSet& set, const MappingTable& table) {
    if (table.shared()) {
        return QStringLiteral("shared table \"%1\"").arg(table.name);
    }
    for (std::size_t i = 0; i < set.source_mandants.size(); ++i) {
        if (table.mandant_keys.contains(set.source_mandants[i].mandant_key)) {
            return QStringLiteral("table of source %1 (%2)")
                .arg(i + 1)
                .arg(set.source_mandants[i].mandant_text);
        }
    }
    // Reached when no source of the set has a key of this table, for instance after the source was
    // taken out of the set; the bare keys are then all there is to name it by.
    return QStringLiteral("table of Mandant %1").arg(table.mandant_keys.join(u','));
}

// Writes one line per currency, with its periods as period=rate pairs. in_period_order settles
// their sequence, whereas json_of_rules inserts them just as the container yields them.
void print_rates(QTextStream& out, const CurrencyRates& rates) {
    for (const auto& [currency, periods] : rates) {
        out << "rates of " << currency << ":";
        for (const auto& [period, rate] : in_period_order(periods)) {
            out << ' ' << period << '=' << rate_text(rate);
        }
        out << '\n';
    }
}

void print_rules(const ConsolidationSet& set) {
    QTextStream out(stdout);
    const GroupRules& rules = set.rules;
    out << "strict: " << (rules.strict ? "yes" : "no") << '\n';
    out << "group currency: "
        << (rules.group_currency.isEmpty() ? QStringLiteral("none, nothing is translated")
                                           : rules.group_currency)
        << '\n';
    out << "sources:\n";
    for (std::size_t i = 0; i < set.source_mandants.size(); ++i) {
        const SourceMandant& source = set.source_mandants[i];
        // A null pointer here means that the source has no mapping table, which the line below
        // prints as "no table" instead of calling table_title.
        const MappingTable* table = rules.table_of(source.mandant_key);
        out << "  " << i + 1 << ": " << source.mandant_text << ", share "
            << share_text(rules.share_of(source.mandant_key)) << " %, "
            << (table ? table_title(set, *table) : QStringLiteral("no table"));
        const QString currency = rules.currency_of(source.mandant_key);
        // A source without a currency gets no currency note at all. One that has a currency is
        // marked as translated only where the rules say so, so a source can show its currency
        // without the mark.
        if (!currency.isEmpty()) {
            out << ", currency " << currency
                << (rules.translates(source.mandant_key) ? ", translated" : "");
        }
        out << '\n';
    }
    print_rates(out, rules.rates);
    print_eliminations(out, set);
    for (const MappingTable& table : rules.tables) {
        out << table_title(set, table) << ":\n";
        for (const MappingKind kind : mapping_kinds) {
            const std::vector<MappingEntry>& entries = table.of(kind);
            out << "  " << kind_name(kind) << ": " << entries.size() << '\n';
            for (const MappingEntry& e : entries) {
                out << "    " << e.source_number << " -> " << e.group_number;
                if (!e.description.isEmpty()) {
                    out << "  " << e.description;
                }
                out << '\n';
            }
        }
    }
}

// The Mandant keys of the sources the command line names, or the exit code of the error.
std::variant<QStringList, int> named_sources(const QCommandLineParser& parser,
                                             const ConsolidationSet& set) {
    // Stays empty when no --source is given, which is no error here. The callers decide what it
    // means: set_values takes a currency for the group's, refuses a share, and named_table demands
    // exactly one key unless --shared is given.
    QStringList keys;
    for (const QString& text : parser.values(source_option.name)) {
        bool ok = false;
        const int place = text.toInt(&ok);
        // The range is checked before 1 is subtracted for the index. In a set of three sources "3"
        // reads index 2, while "0", "4" and "abc" end here as usage errors.
        if (!ok || place < 1 || place > static_cast<int>(set.source_mandants.size())) {
            return cli_fail(QStringLiteral("--source %1: the set has sources 1 to %2")
                                .arg(text)
                                .arg(set.source_mandants.size()),
                            exit_usage);
        }
        const QString key = set.source_mandants[static_cast<std::size_t>(place - 1)].mandant_key;
        // A row of the set may still lack its Mandant key. Shares, currencies and tables are all
        // tied to that key, so such a source cannot be given rules yet.
        if (key.trimmed().isEmpty()) {
            return cli_fail(QStringLiteral("--source %1 names no Mandant yet").arg(text));
        }
        // Keeps each Mandant key once, in the order first named. "--source 1 --source 1" gives one
        // key and so still passes the test for a single source in named_table, as do two rows with
        // the same key.
        if (!keys.contains(key)) {
            keys << key;
        }
    }
    return keys;
}

// The table the command line names: the shared one of --shared, else the own table of the one
// --source; created where the import needs it. The exit code of the error where there is none.
std::variant<MappingTable*, int> named_table(const QCommandLineParser& parser,
                                             ConsolidationSet& set, const QStringList& keys,
                                             bool create) {
    // --shared takes precedence: with it the sources are only checked here, and import assigns
    // them later. The pointer returned leads into rules.tables, so it has to be used before
    // another table is added or removed.
    GroupRules& rules = set.rules;
    if (shared_option.is_set(parser)) {
        const QString name = shared_option.value_in(parser).trimmed();
        if (name.isEmpty()) {
            return cli_fail(QStringLiteral("--shared needs a name"), exit_usage);
        }
        MappingTable* found = rules.shared_table(name);
        if (!found) {
            if (!create) {
                return cli_fail(QStringLiteral("the set has no shared table \"%1\"").arg(name));
            }
            // The new table starts without sources and entries. If a check below then fails, it
            // exists only in the loaded set, which change_set_file drops unsaved because of the
            // exit code.
            found = &rules.tables.emplace_back(MappingTable{name, {}, {}});
        }
        for (const QString& key : keys) {
            const MappingTable* other = rules.table_of(key);
            // Only a source with a table of its own is refused. One that books by another shared
            // table passes, since assign_sources can move it without losing entries. The check
            // also holds for an export that names sources beside --shared.
            if (other && other != found && !other->shared()) {
                return cli_fail(
                    QStringLiteral("source Mandant %1 has a table of its own").arg(key));
            }
        }
        return found;
    }
    // Counts distinct keys, not options. None or several would leave open which table is meant, as
    // a table of one's own belongs to a single source here.
    if (keys.size() != 1) {
        return cli_fail(QStringLiteral("name one --source or a --shared table"), exit_usage);
    }
    if (MappingTable* found = rules.table_of(keys[0])) {
        // Writing through one source into a shared table would change the entries for every other
        // source that books by it, so the user has to name that table outright.
        if (found->shared()) {
            return cli_fail(QStringLiteral("the source books by the shared table \"%1\": name it "
                                           "with --shared")
                                .arg(found->name));
        }
        return found;
    }
    if (!create) {
        return cli_fail(QStringLiteral("the source has no mapping table"));
    }
    // A source's own table has an empty name and starts with the one key that was checked above,
    // so import need not assign the source afterwards.
    return &rules.tables.emplace_back(MappingTable{QString(), keys, {}});
}

// Moves the sources onto the shared table: each leaves the shared table it booked by.
void assign_sources(GroupRules& rules, MappingTable& shared, const QStringList& keys) {
    // Removes the keys from all other tables before adding them to the target, so that each named
    // source ends up in one table only. named_table has already refused sources with a table of
    // their own. A shared table that loses its last source stays in the list with its entries, and
    // without any keys nothing changes.
    for (MappingTable& table : rules.tables) {
        // Compares addresses because the target is itself an element of rules.tables; without the
        // test its own keys would be taken out and put back at the end of the list.
        if (&table != &shared) {
            for (const QString& key : keys) {
                table.mandant_keys.removeAll(key);
            }
        }
    }
    for (const QString& key : keys) {
        // Importing again for a source that already books by this table must not list its key
        // twice.
        if (!shared.mandant_keys.contains(key)) {
            shared.mandant_keys << key;
        }
    }
}

// Splits the work by action: printing and exporting go through load_set, importing and setting
// through change_set_file, which locks, reloads and saves the set file. The private methods work
// on the loaded set and never write the set file themselves.
class RulesCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("rules"); }
    QString summary() const override {
        return QStringLiteral("show, import or export a set's group rules, or set shares, "
                              "currencies and eliminations");
    }
    QString details() const override {
        return QStringLiteral(
            "Without an action the rules are printed. \"import\" replaces the entries of each "
            "kind given from a CSV file: three columns, the source's number (Quelle), the group's "
            "number (Konzern) and the description a missing group entry is created with "
            "(Bezeichnung, may be empty); a first row with these names is a heading. The file may "
            "be UTF-8 (with or without its mark) or code page 1252, with semicolons or commas "
            "between the fields; a row that cannot be taken stops the import with its line and "
            "column, and the set stays as it was. \"export\" writes the tables as such files "
            "(semicolons, code page 1252). \"set\" changes shares, currencies, strictness and the "
            "elimination settings. A share multiplies every amount of the source before it is "
            "booked, rounded to the cent per booking (half a cent away from zero); the proof shows "
            "the rounding difference per source and period, which is booked nowhere. A source "
            "whose currency is not the group's is translated at the rate of each period before "
            "its share is taken (one rounding to the cent for both); \"velukons-cli rates\" "
            "imports the rates. \"import --eliminations\" replaces the elimination rules with "
            "those of a CSV file of eight columns: the side's source Mandant key, account, cost "
            "centre and cost object (Mandant, Konto, Kostenstelle, Kostenträger), then the "
            "counterpart's in the same order (Gegenmandant, ...); empty cost centres and cost "
            "objects take every one. Both sides name sources of the set, and two different ones. "
            "In each period the run books the negation of both sides on the elimination cost "
            "centre; a difference beyond the tolerance is reported, and left or booked on the "
            "difference account.");
    }
    std::vector<CommandArgument> arguments() const override {
        return {{QStringLiteral("import|export|set"), QStringLiteral("the action"), true},
                set_argument()};
    }
    // A single argument is taken as the set file, whatever it says: "rules import" looks for a
    // file called import. With two, the first must be one of the action words.
    bool arguments_fit(const QStringList& given) const override {
        return given.size() == 1 ||
               (given.size() == 2 &&
                QStringList{import_word, export_word, set_word}.contains(given[0]));
    }
    std::vector<CommandOption> options() const override {
        std::vector<CommandOption> options{source_option, shared_option};
        for (const KindOption& kind : kind_options) {
            options.push_back(kind.option);
        }
        options.push_back(share_option);
        options.push_back(currency_option);
        options.push_back(strict_option);
        options.push_back(eliminations_option());
        const std::vector<CommandOption>& settings = elimination_setting_options();
        options.insert(options.end(), settings.begin(), settings.end());
        return options;
    }

    // Relies on arguments_fit having held: back() needs at least one argument, and two arguments
    // mean that the first is an action. The path is the last argument in both forms.
    int execute(const QCommandLineParser& parser) override {
        const QStringList given = parser.positionalArguments();
        const QString action = given.size() == 2 ? given[0] : QString();
        const QString path = given.back();
        if (action.isEmpty()) {
            auto loaded = load_set(path);
            if (const int* code = std::get_if<int>(&loaded)) {
                return *code;
            }
            print_rules(std::get<LoadedSet>(loaded).set);
            return 0;
        }
        // Takes no lock, as nothing is written back to the set. The set is passed as changeable
        // only because named_table can create tables, which the export forbids it to do.
        if (action == export_word) {
            auto loaded = load_set(path);
            if (const int* code = std::get_if<int>(&loaded)) {
                return *code;
            }
            ConsolidationSet& set = std::get<LoadedSet>(loaded).set;
            auto keys = named_sources(parser, set);
            if (const int* code = std::get_if<int>(&keys)) {
                return *code;
            }
            return export_tables(parser, set, std::get<QStringList>(keys));
        }
        // The lambda captures by reference, which holds because change_set_file calls it before
        // returning. Source places are resolved inside it, so they refer to the set as loaded
        // under the lock, not to an earlier state.
        return change_set_file(path, [&](ConsolidationSet& set, QStringList& told) {
            auto keys = named_sources(parser, set);
            if (const int* code = std::get_if<int>(&keys)) {
                return *code;
            }
            const QStringList& sources = std::get<QStringList>(keys);
            // Whatever is not import is set here, since export and the form without an action have
            // returned above.
            return action == import_word ? import(parser, set, sources, told)
                                         : set_values(parser, set, sources, told);
        });
    }

private:
    // imported: what the import took, told once the set holds it.
    static int import(const QCommandLineParser& parser, ConsolidationSet& set,
                      const QStringList& sources, QStringList& imported) {
        // All mapping files are read and parsed into this list before the set is touched. An error
        // in the third file thus leaves the tables as they were, even in memory.
        std::vector<std::pair<MappingKind, std::vector<MappingEntry>>> read;
        for (const KindOption& kind : kind_options) {
            if (!kind.option.is_set(parser)) {
                continue;
            }
            const QString file = kind.option.value_in(parser);
            QByteArray bytes;
            if (const int failed = read_command_file(file, bytes)) {
                return failed;
            }
            auto entries = read_mapping_csv(kind.kind, bytes);
            if (const auto* error = std::get_if<MappingCsvError>(&entries)) {
                return cli_fail_at(file, *error);
            }
            read.emplace_back(kind.kind, std::move(std::get<std::vector<MappingEntry>>(entries)));
        }
        if (read.empty() && !eliminations_option().is_set(parser)) {
            return cli_fail(QStringLiteral("import needs --accounts, --cost-centres, "
                                           "--cost-objects or --eliminations"),
                            exit_usage);
        }
        // Comes before the table is looked up, so a later failure of named_table can follow
        // changed eliminations. The exit code then keeps change_set_file from saving either.
        if (eliminations_option().is_set(parser)) {
            if (const int code = import_eliminations(parser, set, imported)) {
                return code;
            }
        }
        // With --eliminations alone no mapping table is involved, so neither --source nor --shared
        // is required.
        if (read.empty()) {
            return 0;
        }
        auto table = named_table(parser, set, sources, true);
        if (const int* code = std::get_if<int>(&table)) {
            return *code;
        }
        MappingTable& target = *std::get<MappingTable*>(table);
        // Only a shared table needs its sources assigned; a table of the source's own was found by
        // that key or created with it.
        if (target.shared()) {
            assign_sources(set.rules, target, sources);
        }
        for (auto& [kind, entries] : read) {
            // The count is taken before the entries are moved away on the line after, as the moved
            // list no longer has a dependable size. Kinds without a file keep their old entries; a
            // given kind is replaced as a whole, not merged.
            imported << QStringLiteral("%1: %2 %3")
                            .arg(table_title(set, target))
                            .arg(entries.size())
                            .arg(kind_name(kind));
            target.of(kind) = std::move(entries);
        }
        return 0;
    }

    static int export_tables(const QCommandLineParser& parser, ConsolidationSet& set,
                             const QStringList& sources) {
        const bool tables =
            std::any_of(std::begin(kind_options), std::end(kind_options),
                        [&parser](const KindOption& kind) { return kind.option.is_set(parser); });
        if (!tables && !eliminations_option().is_set(parser)) {
            return cli_fail(QStringLiteral("export needs --accounts, --cost-centres, "
                                           "--cost-objects or --eliminations"),
                            exit_usage);
        }
        // Every file is the set's or none is written: the table is found before the first.
        std::variant<MappingTable*, int> table = nullptr;
        // The variant starts with a null pointer, which remains when only eliminations are
        // exported. The return for that case further down comes before the pointer is followed.
        if (tables) {
            table = named_table(parser, set, sources, false);
            if (const int* code = std::get_if<int>(&table)) {
                return *code;
            }
        }
        if (eliminations_option().is_set(parser)) {
            if (const int code = export_eliminations(parser, set)) {
                return code;
            }
        }
        if (!tables) {
            return 0;
        }
        const MappingTable& source = *std::get<MappingTable*>(table);
        // Writes the files one by one in the order of kind_options and stops at the first that
        // fails; those written before it remain.
        for (const KindOption& kind : kind_options) {
            if (!kind.option.is_set(parser)) {
                continue;
            }
            if (const int failed = write_command_file(kind.option.value_in(parser),
                                                      write_mapping_csv(source.of(kind.kind)))) {
                return failed;
            }
        }
        return 0;
    }

    // Checks and applies one setting after the other: currency, share, strictness, eliminations. A
    // bad value may follow settings already applied in memory, but its exit code keeps all of them
    // out of the file: "--currency EUR --share 0" changes nothing there.
    static int set_values(const QCommandLineParser& parser, ConsolidationSet& set,
                          const QStringList& sources, QStringList& told) {
        if (!share_option.is_set(parser) && !strict_option.is_set(parser) &&
            !currency_option.is_set(parser) && !elimination_settings_given(parser)) {
            return cli_fail(QStringLiteral("set needs --share, --currency, --strict or an "
                                           "elimination setting"),
                            exit_usage);
        }
        if (currency_option.is_set(parser)) {
            // Spaces and letter case are forgiven, so " chf " becomes "CHF". A lone "-" becomes
            // the empty string, the rules' form of no currency, and has to skip the code check,
            // which is for real codes.
            QString currency = currency_option.value_in(parser).trimmed().toUpper();
            if (currency == u"-") {
                currency.clear();
            } else if (!is_currency_code(currency)) {
                return cli_fail(QStringLiteral("--currency %1: %2")
                                    .arg(currency_option.value_in(parser),
                                         get_label(label::currency_code_expected)),
                                exit_usage);
            }
            // Without a source the value is the group's own currency. Changing that can remove
            // rates, since they were quoted against the former one; the number removed is told
            // only when it is not 0.
            if (sources.isEmpty()) {
                if (const int removed = set.rules.set_group_currency(currency)) {
                    told << QStringLiteral("%1 rates of the former group currency removed")
                                .arg(removed);
                }
            }
            for (const QString& key : sources) {
                set.rules.set_currency(key, currency);
            }
        }
        if (share_option.is_set(parser)) {
            const std::optional<int> share = parse_share(share_option.value_in(parser));
            if (!share) {
                return cli_fail(
                    QStringLiteral("--share %1: %2")
                        .arg(share_option.value_in(parser), get_label(label::share_invalid)),
                    exit_usage);
            }
            // Unlike a currency, a share has no meaning for the group as a whole. The value is
            // parsed first, so an invalid share is reported even when the source is missing too.
            if (sources.isEmpty()) {
                return cli_fail(QStringLiteral("--share needs --source"), exit_usage);
            }
            for (const QString& key : sources) {
                set.rules.set_share(key, *share);
            }
        }
        if (strict_option.is_set(parser)) {
            const QString value = strict_option.value_in(parser);
            // Compared exactly, so "Yes" is refused, not taken as no.
            if (value != u"yes" && value != u"no") {
                return cli_fail(QStringLiteral("--strict takes yes or no"), exit_usage);
            }
            set.rules.strict = value == u"yes";
        }
        return elimination_settings_given(parser) ? set_elimination_settings(parser, set) : 0;
    }
};

} // namespace

std::unique_ptr<Command> rules_command() {
    return std::make_unique<RulesCommand>();
}

// Gives shares and currencies only where the rules hold an entry, keyed by Mandant key; defaults
// that print_rules shows through share_of do not appear. Shares and rates are written as text in
// the same form as the printed rules, not as JSON numbers.
QJsonObject json_of_rules(const ConsolidationSet& set) {
    const GroupRules& rules = set.rules;
    QJsonObject object;
    object.insert(QStringLiteral("strict"), rules.strict);
    QJsonObject shares;
    for (const auto& [key, share] : rules.shares) {
        shares.insert(key, share_text(share));
    }
    object.insert(QStringLiteral("shares"), shares);
    object.insert(QStringLiteral("group_currency"), rules.group_currency);
    QJsonObject currencies;
    for (const auto& [key, currency] : rules.currencies) {
        currencies.insert(key, currency);
    }
    object.insert(QStringLiteral("currencies"), currencies);
    QJsonObject rates;
    for (const auto& [currency, periods] : rules.rates) {
        QJsonObject of_currency;
        for (const auto& [period, rate] : periods) {
            of_currency.insert(period, rate_text(rate));
        }
        rates.insert(currency, of_currency);
    }
    object.insert(QStringLiteral("rates"), rates);
    QJsonArray tables;
    for (const MappingTable& table : rules.tables) {
        QJsonObject t;
        t.insert(QStringLiteral("name"), table.name);
        t.insert(QStringLiteral("mandant_keys"), QJsonArray::fromStringList(table.mandant_keys));
        for (const KindOption& kind : kind_options) {
            QJsonArray entries;
            for (const MappingEntry& e : table.of(kind.kind)) {
                entries.append(QJsonObject{{QStringLiteral("source"), e.source_number},
                                           {QStringLiteral("group"), e.group_number},
                                           {QStringLiteral("description"), e.description}});
            }
            // Turns the option name into a key in the style of the others: "cost-centres" becomes
            // "cost_centres". The replacement works on a copy, as replace changes the string it is
            // called on.
            t.insert(QString(kind.option.name).replace(u'-', u'_'), entries);
        }
        tables.append(t);
    }
    object.insert(QStringLiteral("tables"), tables);
    object.insert(QStringLiteral("eliminations"), json_of_eliminations(set));
    return object;
}

} // namespace velukons
