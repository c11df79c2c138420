// The account table, booking sides, and the accounts, cost centres and cost objects that the
// consolidation Mandant needs.
#include "booking/booking_state.h"
#include "common/labels.h"
#include "common/run_log.h"
#include "common/text_helpers.h"
#include "contract/consolidation_origin.h"
#include "contract/master_data_operations.h"
#include "contract/server_codes.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"
#include "server/velu_error.h"

namespace velukons {
namespace {

// Limit for an account file whose header gives no count: 1000 entries pass, 1001 raise the error.
constexpr int default_room = 1001;

// Called only after the server has taken a new entry. A type without a label is still counted, in
// the total and under its own name, but gets no log line.
void count_created(BookingState& state, const QString& type, const QString& number) {
    ++state.created;
    ++state.args.created[type];
    refresh_counts(state);
    if (const auto label = entry_type_label(type)) {
        do_log(get_label(*label) + QStringLiteral(": ") + number + u' ' +
                   get_label(label::created_entry),
               log_mode::line);
    }
}

// Reads the count from the start of the header: "<250>" followed by other text gives 250. Without
// the leading "<", or with a negative or non-numeric value between the brackets, there is no
// count, which load_account_table treats differently from a wrong one.
std::optional<int> header_count(const QString& header) {
    const QString marker = header.section(u'>', 0, 0) + u'>';
    if (!marker.startsWith(u'<') || !marker.endsWith(u'>')) {
        return std::nullopt;
    }
    bool ok = false;
    const int count = marker.mid(1, marker.size() - 2).toInt(&ok);
    return ok && count >= 0 ? std::optional<int>(count) : std::nullopt;
}

// The chart an entry type ("kar", "kst", "ktr") belongs to.
std::optional<MappingKind> kind_of_entry_type(const QString& type) {
    if (type == u"kar") {
        return MappingKind::accounts;
    }
    if (type == u"kst") {
        return MappingKind::cost_centres;
    }
    if (type == u"ktr") {
        return MappingKind::cost_objects;
    }
    return std::nullopt;
}

// The chart's entries under the group's numbers, so that the sides, and the entries a zero-balance
// run creates, are the group's.
void map_account_row(const SourceRules& rules, AccountRow& row) {
    // A row of an unknown type is looked up among the accounts. A row the rules have no entry for
    // keeps its own number and description.
    const MappingKind kind = kind_of_entry_type(row[8]).value_or(MappingKind::accounts);
    if (const GroupEntry* entry = rules.find(kind, row[3])) {
        row[3] = entry->number;
        // A group entry may come without a description; the source's text then stays beside the
        // new number.
        if (!entry->description.isEmpty()) {
            row[4] = entry->description;
        }
    }
}

void create_zero_balance_entry(BookingState& state, const AccountRow& row) {
    const QString& type = row[8];
    // Single cost centres are not created when cost centres are not consolidated, or when they all
    // go to the combined one, which run_booking creates itself.
    if (type == u"kst" && (CDouble(state.args.consolidate_cost_centres) == 0 ||
                           is_one(state.args.combine_cost_centres))) {
        front_end().run_pending_events();
        return;
    }
    // Column 6 goes out as it is only for other types and for cost centres that fill it; an empty
    // one on a cost centre becomes "2", the value ensure_master_record sends as well.
    QString text6 = row[6];
    if (type == u"kar") {
        text6 = QString(50, u' ');
    } else if (type == u"kst" && text6.isEmpty()) {
        text6 = QStringLiteral("2");
    }
    contract::SetKkonInfo entry;
    entry.key = QString(50, u' ');
    // The last two values come from the chart's columns 11 and 12, whereas ensure_master_record
    // sends 0 and the consolidation origin.
    entry.entry = {row[3],
                   row[4],
                   row[5],
                   text6,
                   row[7],
                   type,
                   QString(50, u' '),
                   1,
                   to_int32(CDouble(row[11])),
                   to_int32(CDouble(row[12]))};
    // An entry that already exists is no failure: it is left uncounted and the load goes on. Other
    // codes are reported and end the run, and the entries created up to then remain.
    const qint16 rc = contract::call(velusvr(ServerSlot::master_data), entry);
    if (rc == 0) {
        count_created(state, type, row[3]);
    } else if (rc == server_code::entry_exists) {
        front_end().run_pending_events();
    } else {
        velu_error(QStringLiteral("cons_mand_cr"), rc);
        if (const auto label = entry_type_label(type)) {
            do_log(QStringLiteral("Fehler bei: ") + get_label(*label) + QStringLiteral(": ") +
                       row[3] + u' ' + get_label(label::created_entry),
                   log_mode::line);
        }
        throw AlreadyReported{};
    }
}

} // namespace

LabelId mapping_kind_label(MappingKind kind) {
    switch (kind) {
    case MappingKind::accounts:
        return label::cost_type;
    case MappingKind::cost_centres:
        return label::cost_centre_entry;
    case MappingKind::cost_objects:
        // Leaves the switch for the return below it, so that every path ends in a label.
        break;
    }
    return label::cost_object_entry;
}

// No label for an unknown type; count_created and create_zero_balance_entry then leave out their
// log line.
std::optional<LabelId> entry_type_label(const QString& type) {
    const std::optional<MappingKind> kind = kind_of_entry_type(type);
    return kind ? std::optional<LabelId>(mapping_kind_label(*kind)) : std::nullopt;
}

// Reads the whole file before building the table, because the header's count can only be checked
// against the number of lines that follow. The first line that is not empty is the header. The
// reader is released here, so the table can be loaded once per opened file.
void load_account_table(BookingState& state) {
    AnsiLineReader& file = *state.account_file;
    std::optional<QString> header;
    std::vector<QString> entries;
    while (const auto line = file.next_line()) {
        front_end().run_pending_events();
        if (line->isEmpty()) {
            continue;
        }
        if (!header) {
            header = *line;
        } else {
            entries.push_back(*line);
        }
    }
    file.close();
    state.account_file.reset();
    // A file without any content is no error: the table stays as it was, and accounts not found in
    // it are taken as "s".
    if (!header) {
        return;
    }
    // The header's count must be the file's own: it sizes the table, and a count that claims
    // more or fewer lines than the file holds is not the export's.
    const auto count = header_count(*header);
    if (count && *count != static_cast<int>(entries.size())) {
        raise_error(error_number::subscript_out_of_range,
                    QStringLiteral("velukons.load_account_table"));
    }
    if (!count && entries.size() >= static_cast<std::size_t>(default_room)) {
        raise_error(error_number::subscript_out_of_range,
                    QStringLiteral("velukons.load_account_table"));
    }
    // One empty row past the file's answers as a missing account does; the side search never
    // looks further.
    state.accounts.assign(entries.size() + 1, AccountRow());
    // With "<3>" and three entries the search covers four rows, the empty one included. Without a
    // count it covers the first row only.
    state.side_search_rows = count ? *count + 1 : 1;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const QStringList fields = entries[row].split(u'\t');
        AccountRow& entry = state.accounts[row];
        for (int column = 1; column <= account_columns; ++column) {
            // Columns are numbered from 1, so column 3 is the third field and index 0 is not
            // filled. A line with too few fields gives empty texts for the rest.
            entry[static_cast<std::size_t>(column)] = fields.value(column - 1).trimmed();
        }
        if (state.args.group_rules) {
            map_account_row(*state.args.group_rules, entry);
        }
        // Costs one server call per row. ExpectedBookings::read_value_file sets zero_accounts to 0
        // so that its own load writes nothing.
        if (state.args.zero_accounts != 0) {
            create_zero_balance_entry(state, entry);
        }
    }
}

// Gives "h" for an account whose column 7 is exactly "e", otherwise "s", also when the account is
// missing. If a number occurs twice, the first row decides.
QString side_of_account(const BookingState& state, const QString& account) {
    // The table can be empty when the file had no header, so the row limit alone must not steer
    // the loop.
    const int rows = std::min<int>(state.side_search_rows, static_cast<int>(state.accounts.size()));
    for (int row = 0; row < rows; ++row) {
        const AccountRow& entry = state.accounts[static_cast<std::size_t>(row)];
        if (entry[3] == account) {
            return entry[7] == u"e" ? QStringLiteral("h") : QStringLiteral("s");
        }
    }
    return QStringLiteral("s");
}

// Remembers the last account and its side, so that a run of bookings on one account searches the
// table once. The test for an empty side keeps the first call from taking an unset answer as a
// hit. The memory holds only while the table stays unchanged.
QString booking_side(BookingState& state, const QString& account) {
    if (account == state.side_account && !state.side.isEmpty()) {
        return state.side;
    }
    state.side = side_of_account(state, account);
    state.side_account = account;
    return state.side;
}

// Creates the entry the current record needs. "kar" asks for the account; any other request, such
// as "kstktr", lets the record's cost centre number decide between cost centre and cost object.
// Nothing is remembered between calls: the server's answer tells whether the entry was there.
void ensure_master_record(BookingState& state, const QString& request) {
    const ValueRecord& r = state.record;
    QString number, type, argument6, argument7;
    QString description;
    if (request == u"kar") {
        number = record_account(r, state.rule_line);
        description = r.cost_type_description;
        type = QStringLiteral("kar");
        argument7 = state.rule_line ? QStringLiteral("k") : r.substitute;
    } else if (books_on_cost_centre(r.cost_centre, BadNumber::shown)) {
        number = r.cost_centre;
        description = r.centre_description;
        type = QStringLiteral("kst");
        argument6 = QStringLiteral("2");
    } else {
        number = r.cost_object;
        description = r.centre_description;
        type = QStringLiteral("ktr");
    }
    // Applies to cost centres alone; accounts and cost objects are created whatever these settings
    // say.
    if (type == u"kst" && (state.combine_created || !state.rules().consolidate_cost_centres)) {
        return;
    }
    contract::SetKkonInfo entry;
    entry.key = QString(250, u' ');
    entry.entry = {number, description, QString(), argument6, argument7,
                   type,   QString(),   1,         0,         contract::consolidation_origin};
    const qint16 rc = contract::call(velusvr(ServerSlot::master_data), entry);
    // The usual answer when an earlier record already needed the same entry, so it neither counts
    // nor stops the run.
    if (rc == server_code::nothing_to_do || rc == server_code::entry_exists) {
        front_end().run_pending_events();
        return;
    }
    if (rc != 0) {
        velu_error(QStringLiteral("set_kkon_info"), rc);
        throw AlreadyReported{};
    }
    count_created(state, type, number);
}

} // namespace velukons
