#pragma once

#include "booking/booking_rules.h"
#include "booking/booking_state.h"
#include "set/elimination_rules.h"

#include <QHash>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// What the group's companies charge each other, gathered as their sources book it and settled
// per rule and period after the last source: the run books the settlement as its eliminations,
// the report shows it, the proof holds the server to it.
namespace velukons {

// One side of a rule as its source booked it: under the group's account, translated and at the
// share, per period from 1. The amounts carry their sign as the BAB does (a revenue is negative),
// whatever side of its account the booking stands on.
struct BookedSide {
    QString account; // the group's; empty where the source booked no line of the side
    // The account's row of the source's chart, which gives its side and its description.
    AccountRow chart_row{};
    std::array<double, 18> amounts{};
};

// What a rule takes out of one period, signed as the BAB's amounts are.
struct EliminationPeriod {
    int period = 0;
    double side = 0;
    double counterpart = 0;
    // What does not offset: the sum of the two sides.
    double difference = 0;
    double side_eliminated = 0;
    double counterpart_eliminated = 0;
    // On the difference account, where the set books a difference.
    double difference_booked = 0;
    bool beyond_tolerance = false;
};

struct RuleSettlement {
    BookedSide side;
    BookedSide counterpart;
    std::vector<EliminationPeriod> periods; // every period the run books, from 1
};

class EliminationLedger {
public:
    // last_period: the periods of the periodicity the run books (1 for a yearly one).
    EliminationLedger(Eliminations eliminations, int periodicity, int last_period);

    const Eliminations& eliminations() const { return eliminations_; }
    int periodicity() const { return periodicity_; }
    // The rule sides in a source, looked up once for all its records; empty where no rule names
    // the source (its records need not be looked at, nor their own numbers kept).
    struct SideRef {
        std::size_t rule;
        bool counterpart;
    };
    using SourceSides = std::vector<SideRef>;
    const SourceSides& sides_of(const QString& mandant_key) const;
    // A record of the source as the booking step classified it and the rules made it; its own
    // numbers decide which of the source's sides it belongs to.
    void add(const QString& mandant_key, const SourceSides& sides, const BookingState& state);
    // Per rule in the set's order: what each side booked and what is taken out of each period.
    std::vector<RuleSettlement> settle() const;
    // The difference account's row of the first source chart that holds it.
    const std::optional<AccountRow>& difference_account_row() const {
        return difference_account_row_;
    }

private:
    BookedSide& booked(const SideRef& ref) {
        return ref.counterpart ? booked_[ref.rule].counterpart : booked_[ref.rule].side;
    }
    void look_for_difference_account(const QString& mandant_key, const BookingState& state);

    Eliminations eliminations_;
    int periodicity_;
    int last_period_;
    QHash<QString, SourceSides> by_source_;
    std::vector<RuleSettlement> booked_;
    std::optional<AccountRow> difference_account_row_;
    QString sought_in_; // the source whose chart was searched last
};

} // namespace velukons
