#pragma once

#include "booking/value_record.h"
#include "common/group_share.h"
#include "common/mapping_kind.h"

#include <QHash>
#include <QString>
#include <array>
#include <utility>
#include <vector>

// The group rules one source books by: its numbers mapped onto the group's chart, its amounts
// taken at the group's share. The booking step, the preview and the proof all see a record only
// as these rules made it.
namespace velukons {

struct GroupEntry {
    QString number;
    QString description; // empty: the source's own
};

// A number a strict source uses without an entry.
using MissingEntry = std::pair<MappingKind, QString>;

class SourceRules {
public:
    // Without entries, share or strictness the rules change nothing.
    void add(MappingKind kind, const QString& source_number, GroupEntry entry);
    void set_share(int share) { share_ = share; }
    void set_strict(bool strict) { strict_ = strict; }
    // The rate of each period of the periodicity the source is booked in, from period 1: its
    // amounts are translated into the group's currency at it. None: they are the group's.
    void set_rates(std::vector<double> rates) { rates_ = std::move(rates); }

    bool strict() const { return strict_; }
    int share() const { return share_; }
    // The group entry of a source number; nullptr where the table has none.
    const GroupEntry* find(MappingKind kind, const QString& number) const;
    bool translates() const { return !rates_.empty(); }
    // The rate of a period; 0 for one the source has none for (nothing of it is booked).
    double rate(int period) const;
    // A period's amount translated and at the share, before it is rounded.
    double exact_in_group(int period, double amount) const;
    // The same to the cent; the whole share without translation leaves it as it is.
    double in_group(int period, double amount) const;
    // An amount at the share to the cent, untranslated.
    double at_share(double amount) const;

private:
    double translated(int period, double amount) const;

    std::vector<double> rates_;
    std::array<QHash<QString, GroupEntry>, mapping_kinds.size()> entries_;
    int share_ = whole_share;
    bool strict_ = false;
};

// Applies the rules to a record its booking rules classified (rule_line: its account is the line
// account): its numbers become the group's and, where the table gives one, their descriptions
// the table's; the amounts of its periodicity (1 months, 2 quarters, 3 half-years, 4 the year)
// are translated and taken at the share, the year of another periodicity only at the share (it
// is read, not booked), and the amounts the record was not read with are left.
// The numbers a strict source books without an entry are answered (cost centres only where they
// are booked one by one).
std::vector<MissingEntry> apply_source_rules(const SourceRules& rules, ValueRecord& record,
                                             int periodicity, bool rule_line,
                                             bool cost_centres_booked);

} // namespace velukons
