// BAB versions (VTS records) and BAB lines.
#include "contract/master_data_operations.h"
#include "operation_support.h"
#include "platform/locale_format.h"
#include "program_contract.h"
#include "schema.h"
#include "server_failure.h"
#include "server_state.h"
#include "store.h"
#include "velu_server_object.h"

namespace veluserver {
namespace {

// version_where reads these columns by position, from 1 (mandant_id) to 11 (fiscal_year_id), so
// the order here and the indices there change together.
const QString version_columns =
    QStringLiteral("id, mandant_id, design_key, bab_number, description, bab_date, file_name, "
                   "bab_type, periodicity, period_mask, vts_number, fiscal_year_id");

// A version as the operations hand it out: the key is already put together and the date already in
// its shown form.
struct VersionRow {
    qint64 id = 0;
    QString key;
    qint32 design_key = 0;
    qint32 bab_number = 0;
    QString description;
    QString date;
    QString file_name;
    QString type;
    QString periodicity;
    QString mask;
    qint32 vts_number = 0;
    qint64 fiscal_year_id = 0;
};

// Only the first row found is used. The condition is put at the end of the statement, so it may
// carry its own ORDER BY and LIMIT, as version_of_key does. It must be fixed text, with whatever
// varies bound through the values.
std::optional<VersionRow> version_where(const QString& condition, const QVariantList& values) {
    QSqlQuery& query = session_database().run(
        QStringLiteral("SELECT %1 FROM bab_versions WHERE %2").arg(version_columns, condition),
        values);
    if (!query.next()) {
        query.finish();
        return std::nullopt;
    }
    VersionRow row;
    row.id = query.value(0).toLongLong();
    row.design_key = query.value(2).toInt();
    row.bab_number = query.value(3).toInt();
    // The Mandant's id is read only for this key. Mandant 3, design 12 and number 1 give "3_12_1",
    // the form that version_of_key takes apart again.
    row.key = QStringLiteral("%1_%2_%3")
                  .arg(query.value(1).toLongLong())
                  .arg(row.design_key)
                  .arg(row.bab_number);
    row.description = query.value(4).toString();
    row.date = velukons::format_date(date_of_stored(query.value(5).toString()),
                                     QStringLiteral("dd.mm.yyyy"));
    row.file_name = query.value(6).toString();
    row.type = query.value(7).toString();
    row.periodicity = query.value(8).toString();
    row.mask = query.value(9).toString();
    row.vts_number = query.value(10).toInt();
    row.fiscal_year_id = query.value(11).toLongLong();
    query.finish();
    return row;
}

// Since this does not return, callers may use the optional they have just tested without an else
// branch.
[[noreturn]] void no_version(const QString& key) {
    throw ServerFailure(code::no_such_record, QStringLiteral("No BAB version has this key"), key);
}

// A BAB key "mandant_design_number", or a design key alone: the active Mandant's version of
// that design with the lowest BAB number, the active fiscal year's first.
VersionRow version_of_key(const QString& key) {
    // "3_12_1" gives three numbers and "12" gives one. "3_12" gives two, for which no query is
    // made, so it ends in no_version; an empty key has one part that is no number and ends there
    // too.
    const QStringList parts = key.trimmed().split(u'_');
    std::vector<qint64> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        numbers.push_back(part.toLongLong(&ok));
        if (!ok) {
            no_version(key.trimmed());
        }
    }
    std::optional<VersionRow> row;
    if (numbers.size() == 3) {
        // The full key brings its own Mandant, so no active one is asked for here, unlike for the
        // design key alone.
        row = version_where(QStringLiteral("mandant_id = ? AND design_key = ? AND bab_number = ?"),
                            {numbers[0], numbers[1], numbers[2]});
    } else if (numbers.size() == 1) {
        const ServerState& state = server_state();
        // If number 1 belongs to last year and number 2 to the active year, number 2 wins, because
        // the CASE sorts before the number. With no fiscal year active the lowest number decides.
        row = version_where(QStringLiteral("mandant_id = ? AND design_key = ? ORDER BY "
                                           "CASE WHEN fiscal_year_id = ? THEN 0 ELSE 1 END, "
                                           "bab_number LIMIT 1"),
                            {require_mandant(), numbers[0], state.fiscal_year_id});
    }
    if (!row) {
        no_version(key.trimmed());
    }
    return *row;
}

// Capital letters only: "M" is 12, "Q" 4 and "S" 2. Another text, an empty one included, counts as
// a single period.
int periods_of(const QString& letter) {
    return letter == u"M" ? 12 : letter == u"Q" ? 4 : letter == u"S" ? 2 : 1;
}

} // namespace

qint16 VeluServerObject::create_vts_ds(Args& a) {
    contract::arguments_of<contract::CreateVtsDs>(a);
    const qint64 year = require_fiscal_year();
    // The row numbers that get_vts_info2 and get_vts_info3 take refer to this order, and the
    // dataset holds the active fiscal year's versions only.
    return open_dataset(bab_versions_, a,
                        QStringLiteral("SELECT id FROM bab_versions WHERE fiscal_year_id = ? "
                                       "ORDER BY design_key, bab_number"),
                        {year});
}

qint16 VeluServerObject::get_vts_info2(Args& a) {
    auto call = contract::arguments_of<contract::GetVtsInfo2>(a);
    require_login();
    // The dataset holds ids only, so the version is read now, and one deleted in the meantime is
    // reported as missing.
    const qint64 id = row_id(bab_versions_, call.row);
    const auto row = version_where(QStringLiteral("id = ?"), {id});
    if (!row) {
        no_version(key_of_id(id));
    }
    call.key = row->key;
    call.file_name = row->file_name;
    call.description = row->description;
    call.date = row->date;
    call.type = row->type;
    call.design_key = row->design_key;
    call.vts_number = row->vts_number;
    call.periodicity = row->periodicity;
    call.bab_number = row->bab_number;
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::get_vts_info3(Args& a) {
    auto call = contract::arguments_of<contract::GetVtsInfo3>(a);
    require_login();
    const qint32 row_number = call.row;
    VersionRow row;
    // Row 0 means that the key names the version; another number is a row of the dataset opened by
    // create_vts_ds. A call with row 0 and key "12" works without that dataset.
    if (row_number == 0) {
        row = version_of_key(call.key);
    } else {
        const auto found =
            version_where(QStringLiteral("id = ?"), {row_id(bab_versions_, row_number)});
        if (!found) {
            no_version(QString::number(row_number));
        }
        row = *found;
    }
    // The full key replaces the one passed in, so a caller that asked with the design key "12"
    // gets back a key such as "3_12_1".
    call.key = row.key;
    call.description = row.description;
    call.file_name = row.file_name;
    call.date = row.date;
    call.design_key = row.design_key;
    call.bab_number = row.bab_number;
    call.vts_number = row.vts_number;
    call.type = row.type;
    // This is the id of the fiscal year record, not a calendar year, narrowed to 32 bits for the
    // answer.
    call.fiscal_year = static_cast<qint32>(row.fiscal_year_id);
    call.periodicity = row.periodicity;
    call.mask = row.mask;
    // Each 1 in the mask is a period the version covers: "111000000000" gives 3, while a
    // periodicity of "M" gives 12 for periods.
    call.periods_in_mask = static_cast<qint32>(row.mask.count(u'1'));
    call.periods = periods_of(row.periodicity);
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::create_babdes_ds(Args& a) {
    const auto call = contract::arguments_of<contract::CreateBabdesDs>(a);
    const qint64 mandant = require_mandant();
    // The version is looked up first, so a wrong design or BAB number is reported as such and does
    // not open an empty dataset.
    const auto version =
        version_where(QStringLiteral("mandant_id = ? AND design_key = ? AND bab_number = ?"),
                      {mandant, call.design_key, call.bab_number});
    if (!version) {
        no_version(
            QStringLiteral("%1_%2_%3").arg(mandant).arg(call.design_key).arg(call.bab_number));
    }
    // Lines kept from an earlier dataset are dropped. The block is keyed by line id, so reopening
    // the same BAB would otherwise be answered with lines read before.
    bab_line_block_.clear();
    return open_dataset(bab_lines_, a,
                        QStringLiteral("SELECT id FROM bab_lines WHERE bab_id = ? "
                                       "ORDER BY line_no, id"),
                        {version->id});
}

namespace {

// The columns as the query of VeluServerObject::bab_line names them, the id first.
BabLine bab_line_of(const ResultRow& row) {
    BabLine line;
    line.cost_type_number = row.text(1);
    line.cost_type_description = row.text(2);
    line.cost_centre = row.text(3);
    line.cost_object = row.text(4);
    line.centre_description = row.text(5);
    // Position 0 is the id and 1 to 5 are texts, so amount i stands at 6 + i.
    for (int i = 0; i < bab_amount_count; ++i) {
        line.amounts[static_cast<std::size_t>(i)] = row.number(6 + i);
    }
    // The columns after the amounts are counted from here, so a change in the number of amounts
    // moves them along.
    constexpr int after_amounts = 6 + bab_amount_count;
    line.consolidation_mark = static_cast<qint32>(row.number(after_amounts));
    line.line_account = row.text(after_amounts + 1);
    line.type1 = static_cast<qint32>(row.number(after_amounts + 2));
    line.type2 = static_cast<qint32>(row.number(after_amounts + 3));
    line.substitute = row.text(after_amounts + 4);
    return line;
}

} // namespace

// The lines of a BAB are read many at a time: one query for the line asked for and those after
// it instead of one for each (on PostgreSQL a round trip cost more than the line's bookings).
// They are read as of one moment, as the lines of one BAB always are.
const BabLine& VeluServerObject::bab_line(qint32 row) {
    constexpr qsizetype lines_per_read = 128;
    const qint64 id = row_id(bab_lines_, row);
    // The returned reference points into the block and holds only until the block is cleared,
    // which a later call for a line outside it does. Callers copy what they need first.
    if (const auto found = bab_line_block_.constFind(id); found != bab_line_block_.cend()) {
        return *found;
    }
    // The statement always has 128 placeholders, 127 repeated and one written out, so its text is
    // the same for every read, however many lines are left.
    static const QString sql =
        QStringLiteral("SELECT id, cost_type_number, cost_type_description, cost_centre, "
                       "cost_object, centre_description, %1, consolidation_mark, line_account, "
                       "type1, type2, substitute FROM bab_lines WHERE id IN (%2?)")
            .arg(amount_columns().join(QStringLiteral(", ")),
                 QStringLiteral("?, ").repeated(lines_per_read - 1));
    QVariantList ids;
    ids.reserve(lines_per_read);
    // Rows count from 1 and the ids from 0: row 5 starts at index 4 and takes the ids up to index
    // 131. Past the end the list is filled with 0, which no line has: of 130 lines, row 129 reads
    // two real ids and 126 zeros.
    for (auto i = static_cast<std::size_t>(row - 1); ids.size() < lines_per_read; ++i) {
        ids.append(i < bab_lines_.ids.size() ? bab_lines_.ids[i] : qint64{0});
    }
    // One block is held at a time. Reading forwards costs one query for 128 lines, while going
    // back before the block reads again from the row asked for.
    bab_line_block_.clear();
    session_database().begin_reads();
    // The database may return the lines of an IN list in any order, so they are stored by id and
    // not by position.
    session_database().each_row(sql, ids, [this](const ResultRow& line) {
        bab_line_block_.insert(static_cast<qint64>(line.number(0)), bab_line_of(line));
    });
    const auto found = bab_line_block_.constFind(id);
    // The id was in the dataset, so if the query did not bring it back, the line was deleted after
    // the dataset was opened.
    if (found == bab_line_block_.cend()) {
        throw ServerFailure(code::no_such_record, QStringLiteral("The BAB line is gone"),
                            key_of_id(id));
    }
    return *found;
}

qint16 VeluServerObject::get_babdes_info2(Args& a) {
    auto call = contract::arguments_of<contract::GetBabdesInfo2>(a);
    require_login();
    const BabLine& line = bab_line(call.row);
    call.cost_type_number = line.cost_type_number;
    call.cost_type_description = line.cost_type_description;
    call.cost_centre = line.cost_centre;
    call.cost_object = line.cost_object;
    call.centre_description = line.centre_description;
    // The amounts leave as text. The loop runs over the answer's array, which therefore must not
    // be longer than the line's.
    for (std::size_t i = 0; i < call.amounts.size(); ++i) {
        call.amounts[i] = velukons::number_to_text(line.amounts[i]);
    }
    call.consolidation_mark = line.consolidation_mark;
    call.line_account = line.line_account;
    call.type1 = line.type1;
    call.type2 = line.type2;
    call.substitute = line.substitute;
    contract::answer(a, call);
    return code::ok;
}

} // namespace veluserver
