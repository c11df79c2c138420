/*
 * Answers which rules a source books by, and checks and converts the shares and mapping entries
 * given for them. Lookups go by the source Mandant's key; a source without an entry has the whole
 * share, no currency of its own and no table. set_share and set_currency erase an entry that says
 * no more than that, so that empty() and the comparison of two GroupRules are not misled by it.
 */
#include "set/group_rules.h"

#include "common/labels.h"
#include "set/source_row.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace velukons {

// The first table that names the source wins; a second one naming it is never reached. The pointer
// goes into the vector, so adding or removing tables can leave it dangling.
const MappingTable* GroupRules::table_of(const QString& mandant_key) const {
    const auto found = std::find_if(tables.begin(), tables.end(), [&](const MappingTable& table) {
        return table.mandant_keys.contains(mandant_key);
    });
    return found == tables.end() ? nullptr : &*found;
}

// The const lookup does the work; casting const away is sound because the object is not const
// here.
MappingTable* GroupRules::table_of(const QString& mandant_key) {
    return const_cast<MappingTable*>(std::as_const(*this).table_of(mandant_key));
}

// An empty name finds nothing, since a source's own table does not count as shared.
const MappingTable* GroupRules::shared_table(const QString& name) const {
    const auto found = std::find_if(tables.begin(), tables.end(), [&](const MappingTable& table) {
        return table.shared() && table.name == name;
    });
    return found == tables.end() ? nullptr : &*found;
}

MappingTable* GroupRules::shared_table(const QString& name) {
    return const_cast<MappingTable*>(std::as_const(*this).shared_table(name));
}

bool GroupRules::applies_to(const QString& mandant_key) const {
    return strict || table_of(mandant_key) || share_of(mandant_key) != whole_share ||
           translates(mandant_key);
}

QString GroupRules::currency_of(const QString& mandant_key) const {
    const auto found = currencies.find(mandant_key);
    return found == currencies.end() ? QString() : found->second;
}

// Setting the same currency again keeps the rates. Otherwise they are counted before they go: 12
// periods of one currency and 4 of another answer 16.
int GroupRules::set_group_currency(const QString& currency) {
    if (currency == group_currency) {
        return 0;
    }
    group_currency = currency;
    int removed = 0;
    for (const auto& [code, periods] : rates) {
        removed += static_cast<int>(periods.size());
    }
    rates.clear();
    return removed;
}

void GroupRules::set_currency(const QString& mandant_key, const QString& currency) {
    if (currency.isEmpty()) {
        currencies.erase(mandant_key);
    } else {
        currencies[mandant_key] = currency;
    }
}

// A source whose currency equals the group's is not translated, though its entry stays in
// currencies and counts again once the group's currency changes.
bool GroupRules::translates(const QString& mandant_key) const {
    const QString currency = currency_of(mandant_key);
    return !group_currency.isEmpty() && !currency.isEmpty() && currency != group_currency;
}

int GroupRules::share_of(const QString& mandant_key) const {
    const auto found = shares.find(mandant_key);
    return found == shares.end() ? whole_share : found->second;
}

// share_of answers whole_share for an absent key, so erasing the entry loses nothing.
void GroupRules::set_share(const QString& mandant_key, int share) {
    if (share == whole_share) {
        shares.erase(mandant_key);
    } else {
        shares[mandant_key] = share;
    }
}

std::optional<int> parse_share(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,3})(?:[.,](\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString decimals = match.captured(2).leftJustified(2, u'0');
    // "60,5" gives 60 * 100 + 50 = 6050; unpadded, the 5 would count as five hundredths.
    const int share = match.captured(1).toInt() * 100 + decimals.toInt();
    // The pattern lets "0" and "999" through, so the range is checked here.
    if (share <= 0 || share > whole_share) {
        return std::nullopt;
    }
    return share;
}

QString share_text(int share) {
    return QStringLiteral("%1.%2").arg(share / 100).arg(share % 100, 2, 10, QChar(u'0'));
}

QString share_display(int share) {
    return QLocale().toString(share / 100.0, 'f', 2);
}

std::optional<EntryFault> entry_fault(MappingKind kind, const MappingEntry& entry) {
    // The order of the checks decides which fault is told where an entry has several.
    for (const QString* text : {&entry.source_number, &entry.group_number, &entry.description}) {
        if (text->contains(row_field_separator)) {
            return EntryFault::separator_in_text;
        }
    }
    if (entry.source_number.trimmed().isEmpty() || entry.group_number.trimmed().isEmpty()) {
        return EntryFault::number_missing;
    }
    if (entry.source_number.size() > longest_mapped_number ||
        entry.group_number.size() > longest_mapped_number) {
        return EntryFault::number_too_long;
    }
    if (entry.description.size() > longest_mapped_description) {
        return EntryFault::description_too_long;
    }
    if (kind == MappingKind::cost_centres) {
        bool whole = false;
        // "K10" or a number too large for qlonglong leaves whole false; "0" and "-5" are whole but
        // fail on the range.
        const qlonglong number = entry.group_number.trimmed().toLongLong(&whole);
        if (!whole || number < 1) {
            return EntryFault::not_a_cost_centre;
        }
    }
    return std::nullopt;
}

QString entry_fault_text(EntryFault fault) {
    switch (fault) {
    case EntryFault::number_missing:
        return get_label(label::mapping_number_missing);
    case EntryFault::number_too_long:
    case EntryFault::description_too_long:
        return get_label(label::mapping_text_too_long);
    case EntryFault::not_a_cost_centre:
        return get_label(label::mapping_not_a_cost_centre);
    case EntryFault::separator_in_text:
        // Leaves the switch for the label below, which has to follow it so that every path returns
        // a text.
        break;
    }
    return get_label(label::y_diaeresis_in_line);
}

} // namespace velukons
