/*
 * Holds the checks and text forms that elimination rules and their settings share, whether they
 * come from the set file or a spreadsheet. A rule travels as a flat list of eight fields, and
 * rule_fields and rule_of_fields convert between the two. A rule is first checked alone by
 * elimination_fault; overlapping_rules then compares the sides of a whole list. The checks answer
 * with a fault value and leave the wording to the text functions, so a caller can also act on the
 * kind of fault.
 */
#include "set/elimination_rules.h"

#include "common/labels.h"
#include "set/group_rules.h"
#include "set/source_row.h"

#include <QHash>
#include <QRegularExpression>

namespace velukons {
namespace {

// A separator inside a field would split the joined rule into more than eight fields when the set
// file is read back.
bool holds_separator(const EliminationSide& side) {
    for (const QString* text :
         {&side.mandant_key, &side.account, &side.cost_centre, &side.cost_object}) {
        if (text->contains(row_field_separator)) {
            return true;
        }
    }
    return false;
}

bool too_long(const EliminationSide& side) {
    for (const QString* text :
         {&side.mandant_key, &side.account, &side.cost_centre, &side.cost_object}) {
        // A text of exactly longest_mapped_number characters still passes.
        if (text->size() > longest_mapped_number) {
            return true;
        }
    }
    return false;
}

} // namespace

QStringList rule_fields(const EliminationRule& rule) {
    const EliminationSide& a = rule.side;
    const EliminationSide& b = rule.counterpart;
    // The order is a file format: fault_column counts its columns by it and the set file joins the
    // fields in it. A change here needs the same change in rule_of_fields.
    return {a.mandant_key, a.account, a.cost_centre, a.cost_object,
            b.mandant_key, b.account, b.cost_centre, b.cost_object};
}

// Fields after the eighth are ignored without notice, so a caller that must refuse them counts
// them itself.
EliminationRule rule_of_fields(const QStringList& f) {
    return {{f.value(0), f.value(1), f.value(2), f.value(3)},
            {f.value(4), f.value(5), f.value(6), f.value(7)}};
}

QString treatment_name(DifferenceTreatment treatment) {
    return treatment == DifferenceTreatment::booked ? QStringLiteral("booked")
                                                    : QStringLiteral("left");
}

bool sides_overlap(const EliminationSide& one, const EliminationSide& other) {
    if (one.mandant_key != other.mandant_key || one.account != other.account) {
        return false;
    }
    // An account taken whole overlaps any side of the same account. Cost centre 100 against cost
    // centre 200 does not overlap, nor does cost centre 100 against a cost object, since a line
    // stands on one or the other.
    const auto whole = [](const EliminationSide& side) {
        return side.cost_centre.isEmpty() && side.cost_object.isEmpty();
    };
    return whole(one) || whole(other) ||
           (one.cost_centre == other.cost_centre && one.cost_object == other.cost_object);
}

std::optional<qint64> parse_tolerance(const QString& text) {
    // Twelve digits at most keep the amount times 100 far inside qint64.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,12})(?:[.,](\\d{1,2}))?\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // The decimals are padded on the right: "12,5" gives "50" and so 1250 cents, "0.05" gives 5,
    // and "3" has no decimals, which pad to "00" and give 300.
    return match.captured(1).toLongLong() * 100 +
           match.captured(2).leftJustified(2, u'0').toLongLong();
}

QString tolerance_text(qint64 cents) {
    // The cents are padded on the left to two digits, so 1205 becomes "12.05" and 5 becomes
    // "0.05"; unpadded, 1205 would read back as 12.50.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
}

std::optional<EliminationFault> elimination_fault(const EliminationRule& rule) {
    // One side is checked through before the other is looked at, and fault_column relies on this
    // order to find the column. The sources are compared last, when both keys are known to be
    // there.
    for (const EliminationSide* side : {&rule.side, &rule.counterpart}) {
        if (holds_separator(*side)) {
            return EliminationFault::separator_in_text;
        }
        if (side->mandant_key.trimmed().isEmpty() || side->account.trimmed().isEmpty()) {
            return EliminationFault::side_missing;
        }
        if (too_long(*side)) {
            return EliminationFault::text_too_long;
        }
        if (!side->cost_centre.trimmed().isEmpty() && !side->cost_object.trimmed().isEmpty()) {
            return EliminationFault::centre_and_object;
        }
    }
    if (rule.side.mandant_key == rule.counterpart.mandant_key) {
        return EliminationFault::same_source;
    }
    return std::nullopt;
}

std::optional<EliminationFault> settings_fault(const Eliminations& e) {
    for (const QString* text :
         {&e.cost_centre, &e.cost_centre_description, &e.booking_text, &e.difference_account}) {
        if (text->contains(row_field_separator)) {
            return EliminationFault::separator_in_text;
        }
    }
    if (e.cost_centre.size() > longest_mapped_number ||
        e.difference_account.size() > longest_mapped_number ||
        e.cost_centre_description.size() > longest_mapped_description ||
        e.booking_text.size() > longest_mapped_description) {
        return EliminationFault::text_too_long;
    }
    // The cost centre is required even when there are no rules; the difference account only where
    // differences are booked.
    if (e.cost_centre.trimmed().isEmpty() ||
        (e.treatment == DifferenceTreatment::booked && e.difference_account.trimmed().isEmpty())) {
        return EliminationFault::side_missing;
    }
    bool whole = false;
    // toLongLong answers 0 for a text that is no number, so "12a" is refused like "0", while
    // "9990" passes.
    if (e.cost_centre.trimmed().toLongLong(&whole) < 1 || !whole) {
        return EliminationFault::not_a_cost_centre;
    }
    return std::nullopt;
}

QString elimination_fault_text(EliminationFault fault) {
    switch (fault) {
    case EliminationFault::side_missing:
        return get_label(label::elimination_side_missing);
    case EliminationFault::same_source:
        return get_label(label::elimination_same_source);
    case EliminationFault::text_too_long:
        return get_label(label::mapping_text_too_long);
    case EliminationFault::not_a_cost_centre:
        return get_label(label::elimination_not_a_cost_centre);
    case EliminationFault::centre_and_object:
        return get_label(label::centre_or_object);
    case EliminationFault::separator_in_text:
        break;
    }
    return get_label(label::y_diaeresis_in_line);
}

QString settings_fault_text(EliminationFault fault, const Eliminations& e) {
    if (fault != EliminationFault::side_missing) {
        return elimination_fault_text(fault);
    }
    // For settings side_missing has two causes. The cost centre is asked first, as in
    // settings_fault, so e must be the settings the fault was found in.
    return get_label(e.cost_centre.trimmed().isEmpty() ? label::elimination_not_a_cost_centre
                                                       : label::difference_account_missing);
}

std::optional<std::pair<std::size_t, std::size_t>>
overlapping_rules(const std::vector<EliminationRule>& rules) {
    // Only sides of one source and account can overlap: each is held against those before it.
    // Side 2i is rule i's, 2i+1 its counterpart.
    QHash<QString, std::vector<std::size_t>> by_account;
    const auto side_at = [&rules](std::size_t index) -> const EliminationSide& {
        const EliminationRule& rule = rules[index / 2];
        return index % 2 == 0 ? rule.side : rule.counterpart;
    };
    for (std::size_t index = 0; index < 2 * rules.size(); ++index) {
        const EliminationSide& side = side_at(index);
        // sides_overlap compares source and account again, so the key only narrows the search. The
        // reference stays valid because the hash is not touched again until the next side.
        std::vector<std::size_t>& before = by_account[side.mandant_key + u'\t' + side.account];
        for (const std::size_t earlier : before) {
            if (sides_overlap(side_at(earlier), side)) {
                // Halving a side's index gives its rule. If rule 0 has counterpart B 6000 (index
                // 1) and rule 1 has side B 6000 on cost centre 10 (index 2), the answer is 0 and
                // 1.
                return std::pair{earlier / 2, index / 2};
            }
        }
        before.push_back(index);
    }
    return std::nullopt;
}

} // namespace velukons
