/*
 * Turns a consolidation set's rules into what the booking and the run's record need: the rules
 * object one source books by, its rates by period, and fingerprints that change when the rules do.
 * It also words what is wrong with the eliminations and which rates are absent. The functions
 * share no state, and each works from the rules passed in. Whatever depends on the cut-off goes
 * through booked_periods, so that source_rates and missing_rates count the same periods.
 */
#include "run/source_rules_of.h"

#include "booking/booking_rules.h"
#include "booking/cons_mand_cr.h"
#include "common/labels.h"

#include <QCryptographicHash>
#include <algorithm>
#include <set>

namespace velukons {

std::shared_ptr<const SourceRules> source_rules_of(const GroupRules& rules,
                                                   const QString& mandant_key, int periodicity) {
    if (!rules.applies_to(mandant_key)) {
        return nullptr;
    }
    const MappingTable* table = rules.table_of(mandant_key);
    auto source = std::make_shared<SourceRules>();
    source->set_share(rules.share_of(mandant_key));
    source->set_strict(rules.strict);
    if (rules.translates(mandant_key)) {
        const QString currency = rules.currency_of(mandant_key);
        // Position 0 holds period 1, and every period of the periodicity gets a place, also those
        // after the cut-off. A period without a rate holds 0, since leaving it out would shift the
        // later rates by one place. Gaps up to the cut-off are reported by missing_rates.
        std::vector<double> rates;
        for (int period = 1; period <= periods_of(periodicity); ++period) {
            rates.push_back(
                rate_of(rules.rates, currency, rate_period_code(periodicity, period)).value_or(0));
        }
        source->set_rates(std::move(rates));
    }
    // A source can have rules without a table, for example just a share; then no mapping is added.
    if (table) {
        for (const MappingKind kind : mapping_kinds) {
            for (const MappingEntry& entry : table->of(kind)) {
                source->add(kind, entry.source_number, {entry.group_number, entry.description});
            }
        }
    }
    return source;
}

QString source_rules_fingerprint(const GroupRules& rules, const QString& mandant_key) {
    if (!rules.applies_to(mandant_key)) {
        return {};
    }
    // The entries in the order of their numbers: the same table in another order is the same.
    QStringList parts{share_text(rules.share_of(mandant_key)),
                      rules.strict ? QStringLiteral("strict") : QStringLiteral("lenient")};
    if (rules.translates(mandant_key)) {
        parts << rules.currency_of(mandant_key) + QStringLiteral(" in ") + rules.group_currency;
    }
    if (const MappingTable* table = rules.table_of(mandant_key)) {
        for (const MappingKind kind : mapping_kinds) {
            QStringList entries;
            for (const MappingEntry& e : table->of(kind)) {
                entries << e.source_number + u'\t' + e.group_number + u'\t' + e.description;
            }
            entries.sort();
            // The count marks where a kind's entries begin and end: with two kinds, an entry in
            // the first gives 1, entry, 0 and the same entry in the second gives 0, 1, entry.
            // Without the counts both would have the same fingerprint.
            parts << QString::number(entries.size()) << entries;
        }
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString eliminations_fingerprint(const Eliminations& e) {
    QStringList parts{e.cost_centre,
                      e.cost_centre_description,
                      e.booking_text,
                      tolerance_text(e.tolerance_cents),
                      treatment_name(e.treatment),
                      e.difference_account};
    // The rules go in as they are listed, unsorted, so the same rules in another order give
    // another fingerprint.
    for (const EliminationRule& rule : e.rules) {
        parts << rule_fields(rule).join(u'\t');
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> elimination_problem(const Eliminations& eliminations,
                                           const std::vector<SourceMandant>& sources) {
    // Unreadable rules count here too: a set that has only those must reach the checks below and
    // not pass as having no eliminations.
    if (eliminations.rules.empty() && eliminations.unreadable_rules.isEmpty()) {
        return std::nullopt;
    }
    // The first problem found is the one returned: settings, then overlaps, then unreadable rules,
    // then keys without a source.
    if (const auto fault = settings_fault(eliminations)) {
        return get_label(label::eliminations_invalid) + u' ' +
               settings_fault_text(*fault, eliminations);
    }
    // The positions count from 0 and the text from 1: positions 0 and 2 are named as rules 1 and
    // 3.
    if (const auto overlap = overlapping_rules(eliminations.rules)) {
        return get_label(label::side_in_two_rules) + u' ' + get_label(label::rule) + u' ' +
               QString::number(overlap->first + 1) + QStringLiteral(", ") + get_label(label::rule) +
               u' ' + QString::number(overlap->second + 1);
    }
    if (!eliminations.unreadable_rules.isEmpty()) {
        return get_label(label::eliminations_invalid) + u' ' + get_label(label::rule_unreadable) +
               u' ' + eliminations.unreadable_rules.front();
    }
    const QStringList missing = keys_without_source(eliminations.rules, sources);
    if (missing.isEmpty()) {
        return std::nullopt;
    }
    return get_label(label::elimination_without_source) + u' ' + missing.join(QStringLiteral(", "));
}

// Fills in just the periodicity and the cut-off and lets booking_rules work out the rest, so that
// the periods named here follow the booking's own count.
std::pair<int, int> booked_periods(const QString& periodicity_code, const QString& cutoff_period) {
    BookingArguments arguments;
    arguments.periodicity_code = periodicity_code;
    arguments.cutoff_period = cutoff_period;
    const BookingRules booking = booking_rules(arguments);
    return {booking.periodicity, booking.last_period};
}

std::map<int, double> source_rates(const GroupRules& rules, const QString& mandant_key,
                                   const QString& periodicity_code, const QString& cutoff_period) {
    std::map<int, double> rates;
    if (!rules.translates(mandant_key)) {
        return rates;
    }
    const QString currency = rules.currency_of(mandant_key);
    const auto [periodicity, last_period] = booked_periods(periodicity_code, cutoff_period);
    // Stops at the cut-off, unlike source_rules_of, so a rate for a later period does not show up
    // here although the rules object holds it.
    for (int period = 1; period <= last_period; ++period) {
        if (const auto rate =
                rate_of(rules.rates, currency, rate_period_code(periodicity, period))) {
            rates.emplace(period, *rate);
        }
    }
    return rates;
}

std::vector<MissingRate> missing_rates(const GroupRules& rules,
                                       const std::vector<SourceMandant>& sources,
                                       const QString& periodicity_code,
                                       const QString& cutoff_period) {
    // A std::set, because several sources can share a currency; it also gives the result its
    // sorted order.
    std::set<QString> currencies;
    for (const SourceMandant& source : sources) {
        if (rules.translates(source.mandant_key)) {
            currencies.insert(rules.currency_of(source.mandant_key));
        }
    }
    if (currencies.empty()) {
        return {};
    }
    const auto [periodicity, last_period] = booked_periods(periodicity_code, cutoff_period);
    std::vector<MissingRate> missing;
    for (const QString& currency : currencies) {
        for (int period = 1; period <= last_period; ++period) {
            const QString code = rate_period_code(periodicity, period);
            if (!rate_of(rules.rates, currency, code)) {
                missing.push_back({currency, code});
            }
        }
    }
    return missing;
}

QString missing_rates_line(const std::vector<MissingRate>& missing) {
    QStringList named;
    for (const MissingRate& rate : missing) {
        named << rate.currency + u' ' + rate.period_code;
    }
    return get_label(label::no_rate) + u' ' + named.join(QStringLiteral(", "));
}

} // namespace velukons
