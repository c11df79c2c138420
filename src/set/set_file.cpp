#include "set/set_file.h"

#include "common/labels.h"
#include "common/settings_store.h"
#include "platform/front_end.h"
#include "platform/ini_profile.h"
#include "platform/locale_format.h"
#include "set/group_rules_file.h"
#include "set/password_scrambling.h"
#include "set/source_row.h"

#include <QFileInfo>

namespace velukons {
namespace {

const QString header = QStringLiteral("HDR");
const QString rows_section = QStringLiteral("MLIST");
// Rows beyond this count cannot come from the program (its row counter is 16 bits wide).
constexpr int most_rows = 32767;

struct Flag {
    const char* key;
    int ConsolidationSet::*member;
};

// The flags in the order the file is read.
const Flag flags[] = {
    {"MoWrite", &ConsolidationSet::overwrite_target},
    {"Buchungsdetail", &ConsolidationSet::log_booking_detail},
    {"Kontolog", &ConsolidationSet::log_account_creation},
    {"Konsperiode", &ConsolidationSet::per_period},
    {"Budget", &ConsolidationSet::take_budget},
    {"LogName", &ConsolidationSet::store_login},
    {"LogPW", &ConsolidationSet::store_password},
    {"Log", &ConsolidationSet::write_log_file},
    {"Logscr", &ConsolidationSet::show_log_window},
    {"NullKonto", &ConsolidationSet::zero_accounts},
    {"NullTotal", &ConsolidationSet::zero_totals},
    {"NullUmlagen", &ConsolidationSet::zero_allocations},
    {"KonsTotal", &ConsolidationSet::consolidate_totals},
    {"KonsUmlagen", &ConsolidationSet::consolidate_allocations},
};

QString flag_text(int value) {
    return QString::number(value);
}

// The reads of the legacy ini_get: 399 characters at most, "?" for absent or empty. A longer
// value, which the legacy reader cut without a word, is noted: the set must not be used.
class SetReader {
public:
    explicit SetReader(const QString& path) : document_(path) {}

    bool readable() const { return document_.loaded(); }
    QString get(const QString& section, const QString& key) {
        const QString value = document_.read(section, key, QString(), longest_set_value + 1);
        if (value.size() == longest_set_value && cut_key_.isEmpty() &&
            document_.read(section, key, QString(), longest_set_value + 2).size() >
                longest_set_value) {
            cut_key_ = key;
        }
        return value.isEmpty() ? QStringLiteral("?") : value;
    }
    // The first value that was longer than the reader takes; empty when none was.
    const QString& cut_key() const { return cut_key_; }
    QString header_value(const char* key) { return get(header, QLatin1String(key)); }
    QString or_empty(const char* key) {
        const QString value = header_value(key);
        return value == u"?" ? QString() : value;
    }

private:
    IniDocument document_;
    QString cut_key_;
};

// How many sources a run reads ahead: a mistyped value is no reason to read each source in its
// turn from then on (the run writes the set back), so it reads as the default, and a number
// beyond the most as the most.
int read_ahead_of(const QString& text, QStringList* warnings) {
    if (text.isEmpty()) {
        return default_read_ahead;
    }
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && value >= 0 && value <= most_read_ahead) {
        return value;
    }
    const int read = ok && value > most_read_ahead ? most_read_ahead : default_read_ahead;
    if (warnings) {
        warnings->append(
            QStringLiteral("Vorauslesen=%1 is not valid and reads as %2").arg(text).arg(read));
    }
    return read;
}

// A number the program could have written; anything else reads as 0 with a warning.
int whole_number(const QString& text, const char* key, int highest, QStringList* warnings) {
    if (text == u"?") {
        return 0;
    }
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && value >= 0 && value <= highest) {
        return value;
    }
    if (warnings) {
        warnings->append(
            QStringLiteral("%1=%2 is not valid and reads as 0").arg(QLatin1String(key), text));
    }
    return 0;
}

} // namespace

bool write_saveset(const ConsolidationSet& s, const QString& path, bool replace_whole) {
    IniDocument file(path, !replace_whole);
    // A value the file would not give back whole is not written at all.
    bool fits = true;
    const auto put = [&file, &fits](const char* key, const QString& value) {
        fits = fits && value.size() <= longest_set_value;
        file.write(header, QLatin1String(key), value);
    };
    put("MBez1", s.target_name1);
    put("MBez2", s.target_name2);
    put("MoWrite", flag_text(s.overwrite_target));
    put("Buchungsdetail", flag_text(s.log_booking_detail));
    put("Kontolog", flag_text(s.log_account_creation));
    put("Konsperiode", flag_text(s.per_period));
    put("Budget", flag_text(s.take_budget));
    put("LogName", flag_text(s.store_login));
    put("LogPW", flag_text(s.store_password));
    put("Log", flag_text(s.write_log_file));
    put("Logscr", flag_text(s.show_log_window));
    put("NullKonto", flag_text(s.zero_accounts));
    put("NullTotal", flag_text(s.zero_totals));
    put("NullUmlagen", flag_text(s.zero_allocations));
    put("LogPath", s.log_path);
    put("LogNameT", s.stored_user);
    put("LogPT", scramble_password(s.stored_password));
    put("Dbeg", s.fiscal_year_begin);
    put("Dend", s.fiscal_year_end);
    put("Dkons", s.cutoff_date);
    put("VELUMandKey", s.target_mandant_key);
    put("VELUGjKey", s.target_fiscal_year_key);
    fits = fits && s.periodicity_text.size() <= longest_set_value;
    file.write(header, QStringLiteral("Periodizität"), s.periodicity_text);
    put("Periodcode", s.periodicity_code);
    put("Konstime", s.last_run_date);
    put("Konstime1", s.last_run_time);
    put("Konsduration", s.last_run_duration);
    put("KonsStatus", s.last_run_status);
    put("NRPeriod", s.cutoff_period);
    put("DBProfileName", s.profile_name);
    put("DBProfile", flag_text(s.store_profile));
    put("KonsTotal", flag_text(s.consolidate_totals));
    put("KonsUmlagen", flag_text(s.consolidate_allocations));
    // After every key of earlier versions, which read the file key by key and pass these by.
    put("KonsEnde", s.last_run_end);
    put("KonsStatusCode", s.last_run_status_code);
    // Only where it differs from the default: a set that never changed it stays as it was.
    if (s.read_ahead != default_read_ahead) {
        put("Vorauslesen", QString::number(s.read_ahead));
    }
    for (std::size_t i = 0; i < s.source_mandants.size(); ++i) {
        const QString row = s.source_mandants[i].fields().join(row_field_separator);
        fits = fits && row.size() <= longest_set_value;
        file.write(rows_section, QStringLiteral("M_%1").arg(i), row);
    }
    put("NrMan", QString::number(s.source_mandants.size()));
    fits = write_group_rules(file, s.rules, longest_set_value) && fits;
    return fits && file.save(true);
}

bool open_saveset(const QString& path, ConsolidationSet& s, QStringList* warnings,
                  QString* cut_key) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return false;
    }
    SetReader file(path);
    if (!file.readable()) {
        return false;
    }
    s.target_name1 = file.header_value("MBez1");
    s.target_name2 = file.or_empty("MBez2");
    for (const Flag& flag : flags) {
        s.*flag.member = whole_number(file.header_value(flag.key), flag.key, 2, warnings);
    }
    if (s.consolidate_totals == 0) {
        s.zero_totals = 0;
    }
    if (s.consolidate_allocations == 0) {
        s.zero_allocations = 0;
    }
    s.log_path = file.or_empty("LogPath");
    s.stored_user = file.or_empty("LogNameT");
    s.stored_password = unscramble_password(file.or_empty("LogPT"));
    // A stored form the program cannot have written gives a password it could not store again.
    if (!s.stored_password.isEmpty() && !password_can_be_stored(s.stored_password)) {
        s.stored_password.clear();
        if (warnings) {
            warnings->append(QStringLiteral("LogPT is not a stored password and reads as none"));
        }
    }
    s.fiscal_year_begin = file.header_value("Dbeg");
    s.fiscal_year_end = file.header_value("Dend");
    s.cutoff_date = file.or_empty("Dkons");
    const int rows = whole_number(file.header_value("NrMan"), "NrMan", most_rows, warnings);
    // A "?" must never pass for the key of an existing Mandant or for a period number: the run
    // would act on it.
    s.target_mandant_key = file.or_empty("VELUMandKey");
    s.target_fiscal_year_key = file.or_empty("VELUGjKey");
    const QString periodicity = file.get(header, QStringLiteral("Periodizität"));
    s.periodicity_text = periodicity == u"?" ? QString() : periodicity;
    s.periodicity_code = file.header_value("Periodcode");
    s.last_run_date = file.header_value("Konstime");
    s.last_run_time = file.header_value("Konstime1");
    s.last_run_duration = file.header_value("Konsduration");
    s.last_run_status = file.header_value("KonsStatus");
    s.last_run_end = file.or_empty("KonsEnde");
    s.last_run_status_code = file.or_empty("KonsStatusCode");
    s.cutoff_period = file.or_empty("NRPeriod");
    s.profile_name = file.or_empty("DBProfileName");
    s.store_profile = whole_number(file.header_value("DBProfile"), "DBProfile", 2, warnings);
    s.read_ahead = read_ahead_of(file.or_empty("Vorauslesen"), warnings);
    s.source_mandants.reserve(s.source_mandants.size() + static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const QString row = file.get(rows_section, QStringLiteral("M_%1").arg(i));
        s.source_mandants.push_back(SourceMandant::from_fields(row.split(row_field_separator)));
    }
    s.rules = read_group_rules(
        [&file](const QString& section, const QString& key) {
            const QString value = file.get(section, key);
            return value == u"?" ? QString() : value;
        },
        warnings);
    if (!file.cut_key().isEmpty()) {
        if (cut_key) {
            *cut_key = file.cut_key();
        }
        return false;
    }
    return true;
}

bool is_set_file(const QString& path) {
    const IniDocument file(path);
    return file.loaded() && file.has_section(header);
}

bool check_saveset(const ConsolidationSet& s) {
    const auto fail = [](LabelId problem) {
        show_message(get_label(problem), Buttons::ok_only, Icon::exclamation);
        return false;
    };
    if (s.target_name1.isEmpty()) {
        return fail(label::enter_name_line_1);
    }
    if (!is_date(s.fiscal_year_begin)) {
        return fail(label::fiscal_year_begin_invalid);
    }
    if (!is_date(s.fiscal_year_end)) {
        return fail(label::fiscal_year_end_invalid);
    }
    if (!is_date(s.cutoff_date)) {
        return fail(label::cutoff_date_invalid);
    }
    // A row the file would not give back as it is would make a run act on moved or lost fields.
    for (std::size_t i = 0; i < s.source_mandants.size(); ++i) {
        const SourceMandant& source = s.source_mandants[i];
        if (const std::optional<RowFault> fault = source_row_fault(source)) {
            // The row as the user counts the list's rows.
            show_message((*fault == RowFault::too_long ? get_label(label::too_much_text_in_line)
                                                       : get_label(label::y_diaeresis_in_line)) +
                             u' ' + QString::number(i + 1) + u'\n' + source.mandant_text,
                         Buttons::ok_only, Icon::exclamation);
            return false;
        }
    }
    return true;
}

} // namespace velukons
