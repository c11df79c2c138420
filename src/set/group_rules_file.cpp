#include "set/group_rules_file.h"

#include "platform/ini_profile.h"
#include "set/source_row.h"

#include <algorithm>

namespace velukons {
namespace {

const QString rules_section = QStringLiteral("KONSREGELN");
const QString table_section_prefix = QStringLiteral("ZUORDNUNG_");
// Tables and entries beyond these counts cannot come from the program.
constexpr int most_tables = 32767;
constexpr int most_entries = 10000000;
// What a count makes room for before its entries are read.
constexpr int reserved_at_most = 4096;

QString table_section(std::size_t table) {
    return table_section_prefix + QString::number(table);
}

QString mandant_key_entry(std::size_t source) {
    return QStringLiteral("MK_") + QString::number(source);
}

struct KindKeys {
    const char* count;
    const char* entry;
};

// Per kind, in mapping_kinds' order.
const KindKeys kind_keys[] = {
    {"Konten", "KA_"}, {"Kostenstellen", "KS_"}, {"Kostentraeger", "KT_"}};

const KindKeys& keys_of(MappingKind kind) {
    return kind_keys[index_of(kind)];
}

QString entry_key(MappingKind kind, std::size_t entry) {
    return QLatin1String(keys_of(kind).entry) + QString::number(entry);
}

// A count the program could have written, or 0 with a warning.
int count_in(const QString& text, const QString& where, int highest, QStringList* warnings) {
    if (text.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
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
        warnings->append(QStringLiteral("[%1] %2 %3 and is left out").arg(section, key, why));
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

MappingTable read_table(const SetValueReader& read, const QString& section, QStringList* warnings) {
    MappingTable table;
    table.name = read(section, QStringLiteral("Name"));
    // One key a source: a table shared by hundreds of sources stays within what a value holds.
    const int sources = count_in(read(section, QStringLiteral("Mandanten")),
                                 section + QStringLiteral(" Mandanten"), most_tables, warnings);
    for (int i = 0; i < sources; ++i) {
        const QString key = read(section, mandant_key_entry(static_cast<std::size_t>(i)));
        if (key.isEmpty()) {
            missing(warnings, section, mandant_key_entry(static_cast<std::size_t>(i)));
            break;
        }
        table.mandant_keys << key;
    }
    for (const MappingKind kind : mapping_kinds) {
        const QString count_key = QLatin1String(keys_of(kind).count);
        const int count =
            count_in(read(section, count_key), section + u' ' + count_key, most_entries, warnings);
        std::vector<MappingEntry>& entries = table.of(kind);
        entries.reserve(static_cast<std::size_t>(std::min(count, reserved_at_most)));
        for (int i = 0; i < count; ++i) {
            const QString key = entry_key(kind, static_cast<std::size_t>(i));
            const QString value = read(section, key);
            if (value.isEmpty()) {
                missing(warnings, section, key);
                break;
            }
            const QStringList fields = value.split(row_field_separator);
            MappingEntry entry{fields.value(0), fields.value(1), fields.value(2)};
            if (fields.size() > 3 || entry_fault(kind, entry)) {
                warn(warnings, section, key, "is not a mapping entry");
                continue;
            }
            entries.push_back(std::move(entry));
        }
    }
    return table;
}

} // namespace

bool write_group_rules(IniDocument& file, const GroupRules& rules, int longest_value) {
    for (const QString& section : file.section_names()) {
        if (section.compare(rules_section, Qt::CaseInsensitive) == 0 ||
            section.startsWith(table_section_prefix, Qt::CaseInsensitive)) {
            file.remove_section(section);
        }
    }
    if (rules.empty()) {
        return true;
    }
    bool fits = true;
    const auto put = [&](const QString& section, const QString& key, const QString& value) {
        fits = fits && value.size() <= longest_value;
        file.write(section, key, value);
    };
    put(rules_section, QStringLiteral("Strikt"), QString::number(rules.strict ? 1 : 0));
    put(rules_section, QStringLiteral("Anteile"), QString::number(rules.shares.size()));
    std::size_t share_index = 0;
    for (const auto& [mandant_key, share] : rules.shares) {
        put(rules_section, QStringLiteral("A_%1").arg(share_index++),
            mandant_key + row_field_separator + share_text(share));
    }
    put(rules_section, QStringLiteral("Tabellen"), QString::number(rules.tables.size()));
    for (std::size_t t = 0; t < rules.tables.size(); ++t) {
        const MappingTable& table = rules.tables[t];
        const QString section = table_section(t);
        put(section, QStringLiteral("Name"), table.name);
        put(section, QStringLiteral("Mandanten"), QString::number(table.mandant_keys.size()));
        for (qsizetype i = 0; i < table.mandant_keys.size(); ++i) {
            put(section, mandant_key_entry(static_cast<std::size_t>(i)), table.mandant_keys[i]);
        }
        for (const MappingKind kind : mapping_kinds) {
            const std::vector<MappingEntry>& entries = table.of(kind);
            put(section, QLatin1String(keys_of(kind).count), QString::number(entries.size()));
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const MappingEntry& e = entries[i];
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
    const int shares = count_in(read(rules_section, QStringLiteral("Anteile")),
                                rules_section + QStringLiteral(" Anteile"), most_tables, warnings);
    for (int i = 0; i < shares; ++i) {
        const QString key = QStringLiteral("A_%1").arg(i);
        const QString value = read(rules_section, key);
        if (value.isEmpty()) {
            missing(warnings, rules_section, key);
            break;
        }
        const QStringList fields = value.split(row_field_separator);
        const std::optional<int> share = parse_share(fields.value(1));
        if (fields.size() != 2 || fields[0].isEmpty() || !share) {
            warn(warnings, rules_section, key, "is not a share");
            continue;
        }
        rules.set_share(fields[0], *share);
    }
    const int tables = count_in(read(rules_section, QStringLiteral("Tabellen")),
                                rules_section + QStringLiteral(" Tabellen"), most_tables, warnings);
    for (int t = 0; t < tables; ++t) {
        const QString section = table_section(static_cast<std::size_t>(t));
        if (read(section, QStringLiteral("Mandanten")).isEmpty()) {
            missing(warnings, section, QStringLiteral("Mandanten"));
            break;
        }
        rules.tables.push_back(read_table(read, section, warnings));
    }
    return rules;
}

} // namespace velukons
