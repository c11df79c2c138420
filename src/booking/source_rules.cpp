#include "booking/source_rules.h"

#include "booking/booking_rules.h"

#include <algorithm>
#include <cmath>

namespace velukons {
namespace {

// Maps number in place; answers false where the table has no entry for it.
bool map_number(const SourceRules& rules, MappingKind kind, QString& number, QString* description) {
    const GroupEntry* entry = rules.find(kind, number);
    if (!entry) {
        return false;
    }
    number = entry->number;
    if (description && !entry->description.isEmpty()) {
        *description = entry->description;
    }
    return true;
}

// Whether a number names an entry at all: a line without a cost object carries none.
bool names_entry(const QString& number) {
    const QString trimmed = number.trimmed();
    return !trimmed.isEmpty() && trimmed != u"0";
}

} // namespace

void SourceRules::add(MappingKind kind, const QString& source_number, GroupEntry entry) {
    entries_[index_of(kind)].insert(source_number, std::move(entry));
}

const GroupEntry* SourceRules::find(MappingKind kind, const QString& number) const {
    const auto& entries = entries_[index_of(kind)];
    const auto found = entries.constFind(number);
    return found == entries.constEnd() ? nullptr : &*found;
}

double SourceRules::rate(int period) const {
    const auto index = static_cast<std::size_t>(period - 1);
    return index < rates_.size() ? rates_[index] : 0;
}

double SourceRules::translated(int period, double amount) const {
    return translates() ? amount * rate(period) : amount;
}

double SourceRules::exact_in_group(int period, double amount) const {
    const double in_group_currency = translated(period, amount);
    return share_ == whole_share ? in_group_currency : in_group_currency * share_ / whole_share;
}

double SourceRules::in_group(int period, double amount) const {
    if (share_ == whole_share && !translates()) {
        return amount;
    }
    // Once for translation and share together: two roundings would each lose their half cent.
    return at_share(translated(period, amount));
}

double SourceRules::at_share(double amount) const {
    // In cents, half a cent away from zero.
    return std::round(amount * share_ / 100.0) / 100.0;
}

std::vector<MissingEntry> apply_source_rules(const SourceRules& rules, ValueRecord& r,
                                             int periodicity, bool rule_line,
                                             bool cost_centres_booked) {
    std::vector<MissingEntry> missing;
    const auto note_missing = [&](MappingKind kind, const QString& number) {
        if (rules.strict() && names_entry(number)) {
            missing.emplace_back(kind, number);
        }
    };
    // The account a rule line books is its line account, which may be its cost type too.
    QString& booked_account = rule_line ? r.line_account : r.cost_type_number;
    QString& other_account = rule_line ? r.cost_type_number : r.line_account;
    const QString source_account = booked_account;
    if (!map_number(rules, MappingKind::accounts, booked_account, &r.cost_type_description)) {
        note_missing(MappingKind::accounts, booked_account);
    }
    if (other_account == source_account) {
        other_account = booked_account;
    } else {
        map_number(rules, MappingKind::accounts, other_account, nullptr);
    }
    if (books_on_cost_centre(r.cost_centre, BadNumber::taken_as_zero)) {
        if (!map_number(rules, MappingKind::cost_centres, r.cost_centre, &r.centre_description) &&
            cost_centres_booked) {
            note_missing(MappingKind::cost_centres, r.cost_centre);
        }
    } else if (!map_number(rules, MappingKind::cost_objects, r.cost_object,
                           &r.centre_description)) {
        note_missing(MappingKind::cost_objects, r.cost_object);
    }
    if (rules.share() == whole_share && !rules.translates()) {
        return missing;
    }
    // Only what read_value_record filled: the periodicity's amounts and the year.
    const auto in_group = [&](auto& amounts) {
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            amounts[i] = rules.in_group(static_cast<int>(i) + 1, amounts[i]);
        }
    };
    switch (periodicity) {
    case 1:
        in_group(r.months);
        break;
    case 2:
        in_group(r.quarters);
        break;
    case 3:
        in_group(r.half_years);
        break;
    default:
        r.year = rules.in_group(1, r.year);
        return missing;
    }
    r.year = rules.at_share(r.year);
    return missing;
}

} // namespace velukons
