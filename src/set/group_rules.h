#pragma once

#include "common/group_share.h"
#include "common/mapping_kind.h"
#include "set/currency_rates.h"
#include "set/elimination_rules.h"

#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

// The group rules of a set: tables that map a source's numbers onto the group's chart, and the
// share of each source the group consolidates.
namespace velukons {

// One number of a source's chart and the group number it is booked under; the description is
// the one a group entry that is missing is created with (empty: the source's own).
struct MappingEntry {
    QString source_number;
    QString group_number;
    QString description;
    bool operator==(const MappingEntry&) const = default;
};

// A table belongs to the sources it names: one source's own has no name, a shared one is named.
struct MappingTable {
    QString name;
    QStringList mandant_keys;
    std::array<std::vector<MappingEntry>, mapping_kinds.size()> entries;

    bool shared() const { return !name.isEmpty(); }
    std::vector<MappingEntry>& of(MappingKind kind) { return entries[index_of(kind)]; }
    const std::vector<MappingEntry>& of(MappingKind kind) const { return entries[index_of(kind)]; }
    bool operator==(const MappingTable&) const = default;
};

struct GroupRules {
    // Every number a source's BAB uses must have an entry, or the run stops before it changes
    // anything.
    bool strict = false;
    std::vector<MappingTable> tables;
    // By the source Mandant's key: the share is the group's in the company, whatever BAB of it
    // the set consolidates. Only shares below the whole are kept.
    std::map<QString, int> shares;
    // The group's currency; empty: nothing is translated.
    QString group_currency;
    // By the source Mandant's key; a source without one keeps its books in the group's currency.
    std::map<QString, QString> currencies;
    CurrencyRates rates;
    Eliminations eliminations;

    // Nothing to apply: the set books as one without rules.
    bool empty() const {
        return !strict && tables.empty() && shares.empty() && group_currency.isEmpty() &&
               currencies.empty() && rates.empty() && eliminations.untouched();
    }
    // Whether the source books by any rule: a table, a share below the whole, a translation, or
    // strictness.
    bool applies_to(const QString& mandant_key) const;
    QString currency_of(const QString& mandant_key) const;
    // The rates are the old group currency's: another one leaves none of them. Answers how many
    // went.
    int set_group_currency(const QString& currency);
    // An empty currency removes the source's entry.
    void set_currency(const QString& mandant_key, const QString& currency);
    // Whether the source's amounts are translated into the group's currency.
    bool translates(const QString& mandant_key) const;
    // The table the source books by; the shared table of the name; nullptr where there is none.
    const MappingTable* table_of(const QString& mandant_key) const;
    MappingTable* table_of(const QString& mandant_key);
    const MappingTable* shared_table(const QString& name) const;
    MappingTable* shared_table(const QString& name);
    int share_of(const QString& mandant_key) const;
    // A share of whole_share removes the source's entry.
    void set_share(const QString& mandant_key, int share);
    bool operator==(const GroupRules&) const = default;
};

// "60", "60.5", "60,50" as hundredths of a percent; nullopt for anything else, for more than two
// decimals and for a share outside 0 (excluded) to 100.
std::optional<int> parse_share(const QString& text);
// "60.00": how the set file and the command line write a share.
QString share_text(int share);
// The share as the user reads and types it: two decimals with the locale's decimal mark.
QString share_display(int share);

// The longest numbers and descriptions an entry takes, so that a row of the set file stays within
// what the file is read back with.
inline constexpr int longest_mapped_number = 50;
inline constexpr int longest_mapped_description = 250;

// Why an entry cannot be kept, or nullopt: a number missing or too long, a description too long,
// a group cost centre that is no whole number of 1 or more (a smaller one would book the line on
// a cost object), a text that holds the set file's field separator.
enum class EntryFault {
    number_missing,
    number_too_long,
    description_too_long,
    not_a_cost_centre,
    separator_in_text
};
std::optional<EntryFault> entry_fault(MappingKind kind, const MappingEntry& entry);
// What the user is told of it.
QString entry_fault_text(EntryFault fault);

} // namespace velukons
