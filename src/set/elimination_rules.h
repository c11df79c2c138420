#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

// What the group's companies charge each other, taken out of the group's figures: each rule pairs
// what one source books (its revenue, say) with what another books against it (its cost).
namespace velukons {

// Where a source books its side, in its own numbers; an empty cost centre or cost object takes
// the account's lines on every one.
struct EliminationSide {
    QString mandant_key;
    QString account;
    QString cost_centre;
    QString cost_object;
    bool operator==(const EliminationSide&) const = default;
};

struct EliminationRule {
    EliminationSide side;
    EliminationSide counterpart;
    bool operator==(const EliminationRule&) const = default;
};

// What becomes of an intercompany difference, the part of the two sides that does not offset.
enum class DifferenceTreatment {
    // Left in the group's figures: only the part that offsets is taken out.
    left,
    // Both sides are taken out whole, and the difference is booked on the difference account.
    booked,
};

struct Eliminations {
    std::vector<EliminationRule> rules;
    // Rules of the set file that cannot be read, as they stand there: kept and written back, so
    // that nothing of the user's is lost, and refused by the run until they are mended.
    QStringList unreadable_rules;
    // The group's cost centre the eliminations are booked on, created with the description where
    // the consolidation Mandant lacks it.
    QString cost_centre = QStringLiteral("9990");
    QString cost_centre_description = QStringLiteral("Eliminierung");
    QString booking_text = QStringLiteral("Eliminierung");
    // In cents of the group's currency: a difference up to it is no difference worth a report.
    qint64 tolerance_cents = 0;
    DifferenceTreatment treatment = DifferenceTreatment::left;
    QString difference_account;

    // Nothing the user set: no rule, every setting as it comes.
    bool untouched() const { return *this == Eliminations{}; }
    bool operator==(const Eliminations&) const = default;
};

// A rule's eight fields in the order the set file and spreadsheets keep them: the side's Mandant
// key, account, cost centre and cost object, then the counterpart's.
QStringList rule_fields(const EliminationRule& rule);
// The rule of such fields, taken as they stand; a field that is not there is empty.
EliminationRule rule_of_fields(const QStringList& fields);
// How the command line and the run's record name a treatment: "left" or "booked".
QString treatment_name(DifferenceTreatment treatment);

// Whether a line the source books can belong to both sides: it would be taken out twice. A side
// without cost centre and cost object takes every line of its account.
bool sides_overlap(const EliminationSide& one, const EliminationSide& other);

// "0.05", "12,5", "3" as cents; nullopt for a negative amount, more than two decimals or anything
// else.
std::optional<qint64> parse_tolerance(const QString& text);
// "12.50": how the set file and the command line write it.
QString tolerance_text(qint64 cents);

// Why a rule cannot be kept, or nullopt: a side without its source or account, both sides in one
// source, a number or text too long for the set file or holding its field separator, an
// elimination cost centre that is no whole number of 1 or more.
enum class EliminationFault {
    side_missing,
    same_source,
    text_too_long,
    separator_in_text,
    not_a_cost_centre,
    // A line stands on a cost centre or on a cost object: a side names one of them at most.
    centre_and_object,
};
std::optional<EliminationFault> elimination_fault(const EliminationRule& rule);
// Of the settings: a booked difference without its account, or a text the file cannot keep.
std::optional<EliminationFault> settings_fault(const Eliminations& eliminations);
// What the user is told of a fault.
QString elimination_fault_text(EliminationFault fault);
// The same of the settings' fault: a setting missing is named in its own words, not in those of
// a rule's sides.
QString settings_fault_text(EliminationFault fault, const Eliminations& eliminations);
// The first two rules, by their places, of which a side of the later would take out a line the
// earlier takes out already; nullopt where none do.
std::optional<std::pair<std::size_t, std::size_t>>
overlapping_rules(const std::vector<EliminationRule>& rules);

} // namespace velukons
