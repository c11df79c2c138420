/*
 * Stores the group rules in sections of the set's INI file and reads them back. Lists are kept as
 * a count and numbered keys, with the fields of an entry joined by row_field_separator. Writing
 * removes the old sections first and then writes everything anew, so nothing of an earlier state
 * mixes in. Reading passes nearly every list through read_counted, which leaves out bad entries
 * with a warning and stops at the first gap. Elimination rules are the exception: an unreadable
 * one is kept as text and written back, since dropping it would change the group's figures.
 */
#include "set/group_rules_file.h"

#include "platform/ini_profile.h"
#include "set/source_row.h"

#include <algorithm>
#include <functional>

namespace velukons {
namespace {

const QString rules_section = QStringLiteral("KONSREGELN");
const QString table_section_prefix = QStringLiteral("ZUORDNUNG_");
const QString rates_section = QStringLiteral("KURSE");
const QString eliminations_section = QStringLiteral("ELIMINIERUNG");
// Tables and entries beyond these counts cannot come from the program.
constexpr int most_tables = 32767;
// Rates and mapping entries have higher limits of their own; most_tables also bounds the shares,
// currencies, elimination rules and the sources of a table.
constexpr int most_rates = 1000000;
constexpr int most_entries = 10000000;

QString table_section(std::size_t table) {
    // Counted from 0, as the reader does: the first table stands in ZUORDNUNG_0.
    return table_section_prefix + QString::number(table);
}

QString mandant_key_entry(std::size_t source) {
    // The prefix must stay the one read_table passes to read_counted.
    return QStringLiteral("MK_") + QString::number(source);
}

// The key that holds how many entries a kind has, and the prefix of their numbered keys: Konten=2
// goes with KA_0 and KA_1.
struct KindKeys {
    const char* count;
    const char* entry;
};

// Per kind, in mapping_kinds' order.
const KindKeys kind_keys[] = {
    {"Konten", "KA_"}, {"Kostenstellen", "KS_"}, {"Kostentraeger", "KT_"}};

const KindKeys& keys_of(MappingKind kind) {
    // The table is indexed by index_of, so a new kind needs its row at the same place as in
    // mapping_kinds.
    return kind_keys[index_of(kind)];
}

QString entry_key(MappingKind kind, std::size_t entry) {
    return QLatin1String(keys_of(kind).entry) + QString::number(entry);
}

// A count the program could have written, or 0 with a warning.
int count_in(const QString& text, const QString& where, int highest, QStringList* warnings) {
    // An absent count is an ordinary 0 and gives no warning; this is how a section that was not
    // written reads as an empty list.
    if (text.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    // A count out of range is not cut down to the limit but dropped: with 32767 as the highest,
    // 40000 reads as 0, as do "-1" and "12x".
    if (ok && count >= 0 && count <= highest) {
        return count;
    }
    if (warnings) {
        warnings->append(QStringLiteral("%1=%2 is not valid and reads as 0").arg(where, text));
    }
    return 0;
}

void warn(QStringList* warnings, const QString& section, const QString& key, const char* why) {
    if (warnings) {
        warnings->append(QStringLiteral("[%1] %2 %3").arg(section, key, QLatin1String(why)));
    }
}

void left_out(QStringList* warnings, const QString& section, const QString& key,
              const char* not_what) {
    if (warnings) {
        warnings->append(QStringLiteral("[%1] %2 %3 and is left out")
                             .arg(section, key, QLatin1String(not_what)));
    }
}

// A count that claims more than the file holds ends the reading of its kind there: a damaged
// file must not make the reader go on through millions of absent keys.
void missing(QStringList* warnings, const QString& section, const QString& key) {
    if (warnings) {
        warnings->append(QStringLiteral("[%1] %2 is missing; what its count claims beyond it is "
                                        "left out")
                             .arg(section, key));
    }
}

// The values the count key claims, under the keys prefix0, prefix1, ... taken apart into their
// fields: one take does not accept is left out with a warning of what it is not. take also
// learns the key, for a warning of its own.
void read_counted(const SetValueReader& read, const QString& section, const QString& count_key,
                  const QString& prefix, int highest, const char* not_what, QStringList* warnings,
                  const std::function<bool(const QString& key, const QStringList& fields)>& take) {
    const int count =
        count_in(read(section, count_key), section + u' ' + count_key, highest, warnings);
    for (int i = 0; i < count; ++i) {
        const QString key = prefix + QString::number(i);
        const QString value = read(section, key);
        // An empty value counts as absent. With a count of 5 and no third entry, the first two are
        // read, one warning is given and the last two are not looked for.
        if (value.isEmpty()) {
            missing(warnings, section, key);
            break;
        }
        // split keeps empty fields, so an entry whose last field is empty still has its full
        // number of fields.
        if (!take(key, value.split(row_field_separator))) {
            left_out(warnings, section, key, not_what);
        }
    }
}

MappingTable read_table(const SetValueReader& read, const QString& section, QStringList* warnings) {
    MappingTable table;
    table.name = read(section, QStringLiteral("Name"));
    // One key a source: a table shared by hundreds of sources stays within what a value holds.
    read_counted(read, section, QStringLiteral("Mandanten"), QStringLiteral("MK_"), most_tables,
                 "is not a Mandant", warnings, [&](const QString&, const QStringList& fields) {
                     // A key is a whole value and not a row of fields: joining undoes the split,
                     // so the key comes out as it stands in the file.
                     table.mandant_keys << fields.join(row_field_separator);
                     return true;
                 });
    for (const MappingKind kind : mapping_kinds) {
        std::vector<MappingEntry>& entries = table.of(kind);
        read_counted(read, section, QLatin1String(keys_of(kind).count),
                     QLatin1String(keys_of(kind).entry), most_entries, "is not a mapping entry",
                     warnings, [&](const QString&, const QStringList& fields) {
                         MappingEntry entry{fields.value(0), fields.value(1), fields.value(2)};
                         // An entry of two fields passes with an empty description, which lets the
                         // group entry take the source's own. A fourth field means a separator
                         // inside a text, where the fields can no longer be told apart.
                         if (fields.size() > 3 || entry_fault(kind, entry)) {
                             return false;
                         }
                         entries.push_back(std::move(entry));
                         return true;
                     });
    }
    return table;
}

void read_currencies(const SetValueReader& read, GroupRules& rules, QStringList* warnings) {
    rules.group_currency = read(rules_section, QStringLiteral("Waehrung")).trimmed();
    // A code that is not valid is cleared, with a warning, so that no other code has to handle a
    // currency that is none.
    if (!rules.group_currency.isEmpty() && !is_currency_code(rules.group_currency)) {
        left_out(warnings, rules_section, QStringLiteral("Waehrung"), "is not a currency");
        rules.group_currency.clear();
    }
    read_counted(
        read, rules_section, QStringLiteral("Waehrungen"), QStringLiteral("W_"), most_tables,
        "is not a currency", warnings, [&](const QString&, const QStringList& fields) {
            // The number of fields is tested first because fields[1] may not exist.
            if (fields.size() != 2 || fields[0].isEmpty() || !is_currency_code(fields[1])) {
                return false;
            }
            rules.set_currency(fields[0], fields[1]);
            return true;
        });
    read_counted(read, rates_section, QStringLiteral("Kurse"), QStringLiteral("K_"), most_rates,
                 "is not a rate", warnings, [&](const QString&, const QStringList& fields) {
                     // value() is used because the number of fields is only tested below; a short
                     // entry gives empty texts, which parse to nothing and are refused.
                     const std::optional<RatePeriod> period = parse_rate_period(fields.value(1));
                     const std::optional<double> rate = parse_rate(fields.value(2));
                     if (fields.size() != 3 || !is_currency_code(fields[0]) || !period || !rate) {
                         return false;
                     }
                     // Stored under the code the program writes, whatever form the file used: "3"
                     // is kept as "M03" and "J" as "Y". Where two entries name the same currency
                     // and period, the later one wins.
                     rules.rates[fields[0]][rate_period_code(period->periodicity, period->period)] =
                         *rate;
                     return true;
                 });
}

void write_eliminations(const Eliminations& e,
                        const std::function<void(const QString&, const QString&)>& put) {
    // Default settings leave no section behind, and read_eliminations takes its absence as these
    // defaults.
    if (e.untouched()) {
        return;
    }
    put(QStringLiteral("Kostenstelle"), e.cost_centre);
    put(QStringLiteral("Bezeichnung"), e.cost_centre_description);
    put(QStringLiteral("Text"), e.booking_text);
    put(QStringLiteral("Toleranz"), tolerance_text(e.tolerance_cents));
    // Any value but 1 reads back as the difference being left.
    put(QStringLiteral("Differenz"),
        e.treatment == DifferenceTreatment::booked ? QStringLiteral("1") : QStringLiteral("0"));
    put(QStringLiteral("Differenzkonto"), e.difference_account);
    // Rules that could not be read are counted too and numbered after the good ones. With three
    // good and one unreadable, Regeln is 4 and the unreadable one stands at R_3; left out of the
    // count, it would not be read again.
    const std::size_t count = e.rules.size() + static_cast<std::size_t>(e.unreadable_rules.size());
    put(QStringLiteral("Regeln"), QString::number(count));
    for (std::size_t i = 0; i < e.rules.size(); ++i) {
        put(QStringLiteral("R_%1").arg(i), rule_fields(e.rules[i]).join(row_field_separator));
    }
    for (qsizetype i = 0; i < e.unreadable_rules.size(); ++i) {
        put(QStringLiteral("R_%1").arg(e.rules.size() + static_cast<std::size_t>(i)),
            e.unreadable_rules[i]);
    }
}

void read_eliminations(const SetValueReader& read, Eliminations& e, QStringList* warnings) {
    const auto value = [&](const char* key) {
        return read(eliminations_section, QLatin1String(key));
    };
    // write_eliminations puts both keys, so both being empty means there is no section, and e
    // keeps its defaults. If only one is lost, the section is still read.
    if (value("Kostenstelle").isEmpty() && value("Regeln").isEmpty()) {
        return; // the set has none
    }
    // A section whose cost centre is lost is read as it stands: the run refuses it rather than
    // book without the eliminations.
    e.cost_centre = value("Kostenstelle");
    e.cost_centre_description = value("Bezeichnung");
    e.booking_text = value("Text");
    e.difference_account = value("Differenzkonto");
    e.treatment = value("Differenz").trimmed() == u"1" ? DifferenceTreatment::booked
                                                       : DifferenceTreatment::left;
    // An absent tolerance is 0 without a warning; a text that is no amount is 0 with one.
    const std::optional<qint64> tolerance = parse_tolerance(value("Toleranz"));
    if (!tolerance && !value("Toleranz").isEmpty()) {
        warn(warnings, eliminations_section, QStringLiteral("Toleranz"),
             "is not an amount and reads as 0");
    }
    e.tolerance_cents = tolerance.value_or(0);
    read_counted(
        read, eliminations_section, QStringLiteral("Regeln"), QStringLiteral("R_"), most_tables,
        "is not an elimination rule", warnings, [&](const QString& key, const QStringList& f) {
            // rule_of_fields would fill up or cut a list of another length, so the count is tested
            // before the rule is built.
            const EliminationRule rule = f.size() == 8 ? rule_of_fields(f) : EliminationRule{};
            if (f.size() != 8 || elimination_fault(rule)) {
                // Kept as it stands and written back so: without it the run would leave
                // in what the rule takes out, so it refuses to run until it is mended.
                e.unreadable_rules << f.join(row_field_separator);
                warn(warnings, eliminations_section, key,
                     "is not an elimination rule: the run is refused until it is mended");
                // True although the rule is not usable: false would make read_counted add a
                // warning that it is left out, and it is kept.
                return true;
            }
            // Overlaps between rules are not looked for here; each rule is judged alone.
            e.rules.push_back(std::move(rule));
            return true;
        });
}

} // namespace

// False means that a value is longer than longest_value. Everything is written to file all the
// same, so the caller must look at the answer before it keeps the document.
bool write_group_rules(IniDocument& file, const GroupRules& rules, int longest_value) {
    // Without this, a set that goes from four tables to two would keep ZUORDNUNG_2 and
    // ZUORDNUNG_3. Names are compared without regard to case, as INI sections are.
    for (const QString& section : file.section_names()) {
        if (section.compare(rules_section, Qt::CaseInsensitive) == 0 ||
            section.compare(rates_section, Qt::CaseInsensitive) == 0 ||
            section.compare(eliminations_section, Qt::CaseInsensitive) == 0 ||
            section.startsWith(table_section_prefix, Qt::CaseInsensitive)) {
            file.remove_section(section);
        }
    }
    // Stands after the removal, so that clearing the last rule also clears the file.
    if (rules.empty()) {
        return true;
    }
    bool fits = true;
    const auto put = [&](const QString& section, const QString& key, const QString& value) {
        // Once false, fits stays false, while the value is still written.
        fits = fits && value.size() <= longest_value;
        file.write(section, key, value);
    };
    put(rules_section, QStringLiteral("Strikt"), QString::number(rules.strict ? 1 : 0));
    put(rules_section, QStringLiteral("Anteile"), QString::number(rules.shares.size()));
    std::size_t share_index = 0;
    // The map is sorted by Mandant key, so the same rules give the same numbering at each writing.
    for (const auto& [mandant_key, share] : rules.shares) {
        put(rules_section, QStringLiteral("A_%1").arg(share_index++),
            mandant_key + row_field_separator + share_text(share));
    }
    put(rules_section, QStringLiteral("Waehrung"), rules.group_currency);
    put(rules_section, QStringLiteral("Waehrungen"), QString::number(rules.currencies.size()));
    std::size_t currency_index = 0;
    for (const auto& [mandant_key, currency] : rules.currencies) {
        put(rules_section, QStringLiteral("W_%1").arg(currency_index++),
            mandant_key + row_field_separator + currency);
    }
    std::size_t rate_count = 0;
    for (const auto& [currency, periods] : rules.rates) {
        // The numbering runs on across currencies: two periods of one and one of the next give K_0
        // to K_2, and Kurse is 3.
        for (const auto& [period, rate] : periods) {
            put(rates_section, QStringLiteral("K_%1").arg(rate_count++),
                currency + row_field_separator + period + row_field_separator + rate_text(rate));
        }
    }
    // The count comes after the entries because it is known only then. With no rates the section
    // is not created, and the reader takes the absent count as 0.
    if (rate_count > 0) {
        put(rates_section, QStringLiteral("Kurse"), QString::number(rate_count));
    }
    write_eliminations(rules.eliminations, [&](const QString& key, const QString& value) {
        put(eliminations_section, key, value);
    });
    put(rules_section, QStringLiteral("Tabellen"), QString::number(rules.tables.size()));
    for (std::size_t t = 0; t < rules.tables.size(); ++t) {
        const MappingTable& table = rules.tables[t];
        const QString section = table_section(t);
        put(section, QStringLiteral("Name"), table.name);
        // Written even when it is 0: read_group_rules knows by this key that the table's section
        // is there.
        put(section, QStringLiteral("Mandanten"), QString::number(table.mandant_keys.size()));
        for (qsizetype i = 0; i < table.mandant_keys.size(); ++i) {
            put(section, mandant_key_entry(static_cast<std::size_t>(i)), table.mandant_keys[i]);
        }
        for (const MappingKind kind : mapping_kinds) {
            const std::vector<MappingEntry>& entries = table.of(kind);
            put(section, QLatin1String(keys_of(kind).count), QString::number(entries.size()));
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const MappingEntry& e = entries[i];
                // Three fields are written even when the description is empty; the entry then ends
                // in a separator.
                put(section, entry_key(kind, i),
                    e.source_number + row_field_separator + e.group_number + row_field_separator +
                        e.description);
            }
        }
    }
    return fits;
}

GroupRules read_group_rules(const SetValueReader& read, QStringList* warnings) {
    GroupRules rules;
    rules.strict = read(rules_section, QStringLiteral("Strikt")).trimmed() == u"1";
    read_counted(read, rules_section, QStringLiteral("Anteile"), QStringLiteral("A_"), most_tables,
                 "is not a share", warnings, [&](const QString&, const QStringList& fields) {
                     const std::optional<int> share = parse_share(fields.value(1));
                     // The number of fields is tested here and not before, as value(1) is an empty
                     // text where there is no second field and parse_share refuses it.
                     if (fields.size() != 2 || fields[0].isEmpty() || !share) {
                         return false;
                     }
                     // A share of 100.00 in the file leaves no entry, as set_share keeps only
                     // shares below the whole.
                     rules.set_share(fields[0], *share);
                     return true;
                 });
    read_currencies(read, rules, warnings);
    read_eliminations(read, rules.eliminations, warnings);
    // Tables do not go through read_counted, since each is a section of its own and not a value
    // under a numbered key.
    const int tables = count_in(read(rules_section, QStringLiteral("Tabellen")),
                                rules_section + QStringLiteral(" Tabellen"), most_tables, warnings);
    for (int t = 0; t < tables; ++t) {
        const QString section = table_section(static_cast<std::size_t>(t));
        if (read(section, QStringLiteral("Mandanten")).isEmpty()) {
            missing(warnings, section, QStringLiteral("Mandanten"));
            // The first table without its section ends the reading, so a count far above what the
            // file holds costs one look and gives one warning.
            break;
        }
        rules.tables.push_back(read_table(read, section, warnings));
    }
    return rules;
}

} // namespace velukons
