/*
 * Turns a source Mandant into a list of texts and back, looks sources up by Mandant key and fills
 * in a new set. field_names, fields and from_fields are tied together by position alone, so a
 * field added or moved in one has to change in all three. keys_without_source rests on
 * source_with_key to find the keys in the rules that have no source.
 */
#include "set/consolidation_set.h"

#include "common/labels.h"
#include "common/program_info.h"
#include "common/settings_store.h"

#include <QDir>
#include <algorithm>

namespace velukons {

const QStringList& SourceMandant::field_names() {
    static const QStringList names{"mandant_text",
                                   "fiscal_year_text",
                                   "bab_text",
                                   "mandant_key",
                                   "fiscal_year_key",
                                   "bab_key",
                                   "mandant_in_text",
                                   "consolidate_cost_centres",
                                   "consolidate_cost_units",
                                   "combine_cost_centres",
                                   "booking_text",
                                   "design_key",
                                   "combined_account",
                                   "period_basis"};
    return names;
}

// fields_in_file is left out, as it describes the row that was read and is no field of it.
QStringList SourceMandant::fields() const {
    return {mandant_text,
            fiscal_year_text,
            bab_text,
            mandant_key,
            fiscal_year_key,
            bab_key,
            mandant_in_text,
            consolidate_cost_centres,
            consolidate_cost_units,
            combine_cost_centres,
            booking_text,
            design_key,
            combined_account,
            period_basis};
}

// QStringList::value answers an empty string past the end, so a row of 11 fields leaves
// design_key, combined_account and period_basis empty.
SourceMandant SourceMandant::from_fields(const QStringList& f) {
    SourceMandant s;
    s.mandant_text = f.value(0);
    s.fiscal_year_text = f.value(1);
    s.bab_text = f.value(2);
    s.mandant_key = f.value(3);
    s.fiscal_year_key = f.value(4);
    s.bab_key = f.value(5);
    s.mandant_in_text = f.value(6);
    s.consolidate_cost_centres = f.value(7);
    s.consolidate_cost_units = f.value(8);
    s.combine_cost_centres = f.value(9);
    s.booking_text = f.value(10);
    s.design_key = f.value(11);
    s.combined_account = f.value(12);
    s.period_basis = f.value(13);
    // The count is taken from the whole row: one of 15 fields gives 15, though only the first 14
    // were stored.
    s.fields_in_file = static_cast<int>(f.size());
    return s;
}

const SourceMandant* source_with_key(const std::vector<SourceMandant>& sources,
                                     const QString& mandant_key) {
    const auto found =
        std::find_if(sources.begin(), sources.end(), [&mandant_key](const SourceMandant& source) {
            return source.mandant_key == mandant_key;
        });
    // The pointer leads into the caller's vector and holds only until that vector changes. Where
    // two sources share a key, the first is found.
    return found == sources.end() ? nullptr : &*found;
}

QStringList keys_without_source(const std::vector<EliminationRule>& rules,
                                const std::vector<SourceMandant>& sources) {
    QStringList missing;
    for (const EliminationRule& rule : rules) {
        // The side comes before its counterpart, which sets the order of the answer: with a source
        // for A only, the rules A/B and C/B give B, C.
        for (const EliminationSide* side : {&rule.side, &rule.counterpart}) {
            if (!source_with_key(sources, side->mandant_key) &&
                !missing.contains(side->mandant_key)) {
                missing << side->mandant_key;
            }
        }
    }
    return missing;
}

ConsolidationSet new_consolidation_set() {
    ConsolidationSet set;
    QString value;
    QString folder = reg_get_value(RegistryRoot::current_user, basedata_key,
                                   QStringLiteral("LogPath"), value, QString());
    // Without this default an empty folder would put the log file in whatever directory is
    // current.
    if (folder.isEmpty()) {
        folder = QDir(program_info().work_folder).filePath(QStringLiteral("Protocol"));
    }
    set.log_path = QDir(folder).filePath(QStringLiteral("VELUKons.log"));
    // The text depends on the program's language and the code does not; the two have to name the
    // same periodicity.
    set.periodicity_text = get_label(label::quarterly);
    set.periodicity_code = QStringLiteral("2");
    return set;
}

} // namespace velukons
