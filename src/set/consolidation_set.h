#pragma once

#include "set/group_rules.h"

#include <QString>
#include <QStringList>
#include <vector>

// The consolidation set: the one piece of data the program owns.
namespace velukons {

inline constexpr int source_field_count = 14;

// One source Mandant: fourteen texts, in the order of the Mandant grid's columns and of the
// fields of its set-file row. Flag fields hold "0" or "1", or nothing before the details dialog
// set them.
struct SourceMandant {
    QString mandant_text;
    QString fiscal_year_text;
    QString bab_text;
    QString mandant_key;
    QString fiscal_year_key;
    QString bab_key;
    QString mandant_in_text;
    QString consolidate_cost_centres;
    QString consolidate_cost_units;
    QString combine_cost_centres;
    QString booking_text;
    QString design_key;
    QString combined_account;
    QString period_basis;
    // How many fields the row held in the set file: more than fourteen means that a text held
    // the separator and every field after it moved.
    int fields_in_file = source_field_count;

    QStringList fields() const;
    // Missing trailing fields are empty; fields beyond the fourteenth are ignored.
    static SourceMandant from_fields(const QStringList& fields);
    // The member names, in field order.
    static const QStringList& field_names();
};

inline constexpr int default_read_ahead = 2;
inline constexpr int most_read_ahead = 16;

struct ConsolidationSet {
    QString target_name1;
    QString target_name2;
    int overwrite_target = 0;
    int log_booking_detail = 0;
    int log_account_creation = 0;
    int per_period = 0;
    int take_budget = 0;
    int store_login = 0;
    int store_password = 0;
    int write_log_file = 0;
    int show_log_window = 1;
    int zero_accounts = 0;
    int zero_totals = 0;
    int zero_allocations = 0;
    int consolidate_totals = 0;
    int consolidate_allocations = 0;
    QString log_path;
    QString stored_user;
    QString stored_password;
    QString fiscal_year_begin;
    QString fiscal_year_end;
    QString cutoff_date;
    QString target_mandant_key;
    QString target_fiscal_year_key;
    QString periodicity_text;
    QString periodicity_code = QStringLiteral("2");
    QString last_run_date;
    QString last_run_time;
    QString last_run_duration;
    QString last_run_status;
    // The same end and status, language-neutral: "yyyy-MM-ddTHH:mm:ss" and a run_status code.
    QString last_run_end;
    QString last_run_status_code;
    QString cutoff_period;
    QString profile_name;
    int store_profile = 0;
    // How many sources a run reads ahead of the one it books, on a session of their own; 0: each
    // in its turn.
    int read_ahead = default_read_ahead;
    std::vector<SourceMandant> source_mandants;
    GroupRules rules;
};

// A set as the editor opens it for "new": the log file in the log folder of the settings
// (default: the program's folder and "Protocol") and quarterly periodicity.
ConsolidationSet new_consolidation_set();

// The source of the list whose Mandant key is mandant_key; nullptr where none is.
const SourceMandant* source_with_key(const std::vector<SourceMandant>& sources,
                                     const QString& mandant_key);

// The Mandant keys the rules name that no source of the list has, each once, in the rules' order.
QStringList keys_without_source(const std::vector<EliminationRule>& rules,
                                const std::vector<SourceMandant>& sources);

} // namespace velukons
