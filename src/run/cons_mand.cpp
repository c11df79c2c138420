/*
 * Exports the lines of one source Mandant's BAB from the server into a tab-separated value file,
 * and a shorter list of selected lines into a second file beside it. The source is opened first,
 * because the later calls are not given the Mandant's key. The server then builds a dataset of
 * lines, which is read row by row: blank buffers go out, the answer is copied into a ValueLine,
 * cleaned and written. Lines of type 3/3 also pass through an account lookup, whose one-entry
 * cache lives for a single export.
 */
#include "run/cons_mand.h"

#include "booking/value_record.h"
#include "common/error_box.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/run_log.h"
#include "common/temp_files.h"
#include "common/text_helpers.h"
#include "contract/master_data_operations.h"
#include "platform/ansi_text_file.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_progress.h"
#include "platform/run_time_error.h"
#include "run/source_access.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"

#include <QFile>
#include <array>
#include <type_traits>
#include <vector>

namespace velukons {
namespace {

// The text buffers of get_babdes_info2, by parameter.
int text_buffer_length(int parameter) {
    // Positions not listed get 20 characters. A length returned here has to be one that
    // blank_buffer knows (250, 50 or 20): a new one such as 100 would get the 20-character buffer
    // there, without an error.
    switch (parameter) {
    case 3:
    case 6:
        return 250;
    case 34:
    case 39: // the substitute number
        return 50;
    default:
        return 20;
    }
}

// A blank text buffer of the lengths above, shared by every line: the server answers each
// buffer with a new text and reads it only for its length.
const QString& blank_buffer(int length) {
    // Copies of a QString share their data until one is written to, so assigning these static
    // texts to the buffers of a line allocates nothing.
    static const QString long_buffer(250, u' ');
    static const QString substitute_buffer(50, u' ');
    static const QString short_buffer(20, u' ');
    return length == 250 ? long_buffer : length == 50 ? substitute_buffer : short_buffer;
}

// The last account looked up: lines that name the same account in a row ask the server once.
struct AccountCache {
    // The number as the server returned it, not as it was asked for; if the two are spelt
    // differently, the next line simply asks again. Both fields start empty, so an empty account
    // number matches a fresh cache and gives an empty value without a server call.
    QString key;
    QString value;
};

// Narrows the account dataset to one number, reads its first row and keeps that row's kind. Only
// one pair is kept: for the accounts A, A, B, A the server is asked three times.
QString account_value(AutomationObject& master_data, const QString& account, AccountCache& cache) {
    if (account == cache.key) {
        return cache.value;
    }
    cache = AccountCache();
    contract::CreateKkonDs of_account;
    of_account.dataset.filter = QStringLiteral("kkon_num='") + account + u'\'';
    require_success(contract::call(master_data, of_account), QStringLiteral("create_kkon_ds"));
    contract::GetKkonInfo entry;
    entry.row = 1;
    entry.key = QString(50, u' ');
    contract::AccountEntry& e = entry.entry;
    e.number = QString(20, u' ');
    e.description = e.group_text = QString(250, u' ');
    e.text6 = e.kind = e.entry_type = e.text9 = QString(50, u' ');
    require_success(contract::call(master_data, entry), QStringLiteral("create_kkon_ds"));
    cache.key = e.number;
    cache.value = e.kind;
    require_success(contract::call(master_data, contract::ReleaseKkonDs{}),
                    QStringLiteral("release_kkon_ds"));
    return cache.value;
}

// A line needs a year amount above zero. Type 3/3 then qualifies whatever its mark; the five
// listed pairs also need a consolidation mark of at least 1, so 3/5 with mark 1 is taken and 3/5
// with mark 0 is not.
bool selected_for_summary(const ValueLine& line) {
    if (CDouble(line[value_field::year]) <= 0) {
        return false;
    }
    const QString codes = line[value_field::type1] + u'/' + line[value_field::type2];
    if (codes == u"3/3") {
        return true;
    }
    static const QStringList marked{"3/5", "5/3", "3/7", "7/3", "7/7"};
    return marked.contains(codes) && CDouble(line[value_field::consolidation_mark]) >= 1;
}

} // namespace

void cons_mand(QString& login, QString& password, const SourceMandant& source,
               const QString& value_file, qint32& count, bool& ret) {
    count = 0;
    std::vector<QString> summary;
    AccountCache cache;
    bool progress_shown = false;
    try {
        // Comes before the progress window is shown, so this return has no window to close.
        if (!open_source_mandant(login, password, source.mandant_key, source.fiscal_year_key)) {
            ret = false;
            return;
        }
        AutomationObject& master_data = velusvr(ServerSlot::master_data);

        const QString mandant_line =
            get_label(label::exporting_bab_of) + u' ' + source.mandant_text;
        const QString bab_caption = get_label(label::bab_heading) + u' ' + source.bab_text;
        front_end().show_progress({mandant_line, bab_caption, std::nullopt, std::nullopt, 0});
        progress_shown = true;

        const qint32 design_key = to_int32(CDouble(source.design_key));
        // The BAB number is the part of the key after its last underscore. A key such as "4_17"
        // has one underscore, so field 2 is read, which gives 17.
        const QVariant last_part = get_field(source.bab_key, QStringLiteral("_"),
                                             count_delims(source.bab_key, QStringLiteral("_")) + 1);
        const qint32 bab_number = to_int32(CDouble(last_part));
        contract::CreateBabdesDs bab{0, design_key, bab_number};
        require_success(contract::call(master_data, bab), QStringLiteral("create_babdes_ds"));
        const qint32 lines = bab.rows;

        const QString values_path = temp_file_path(value_file);
        // Read by no step of the run: the summary is for support, in a working folder the
        // diagnostic levels keep.
        const QString summary_path =
            temp_file_path(sibling_file_name(value_file, QStringLiteral("1")));
        // Both files are removed before the writers open them, so that values of an earlier export
        // cannot pass for those of this one.
        QFile::remove(values_path);
        QFile::remove(summary_path);
        AnsiTextWriter values(values_path, false, AnsiTextWriter::Flushing::at_close);
        AnsiTextWriter summary_file(summary_path, false, AnsiTextWriter::Flushing::at_close);
        const QString reading = get_label(label::reading_bab_lines_of) + u' ' + source.mandant_text;
        run_progress().source_lines(lines);
        front_end().show_progress({reading, bab_caption, 0, lines, 0});
        do_log(reading + u' ' + bab_caption, log_mode::line);
        // Copies, because clean_ctrl_chars changes the text it is given and source is const.
        QString mandant_text = source.mandant_text;
        QString bab_text = source.bab_text;
        values.write_line(QStringLiteral("(%1) ").arg(program_info().product_name) +
                          get_label(label::mandant) + u'\t' + clean_ctrl_chars(mandant_text) +
                          u' ' + get_label(label::bab_heading) + u' ' + clean_ctrl_chars(bab_text));
        // The header is counted as a line, so a BAB of 3 lines ends with a count of 4. After a
        // failure count tells how many lines had been handed to the writer.
        count = 1;

        for (qint32 n = 1; n <= lines; ++n) {
            contract::GetBabdesInfo2 bab_line;
            // Fills only the text arguments, each with the length for its position; the numeric
            // ones are skipped at compile time.
            contract::each_argument(bab_line, [](int position, auto& field) {
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, QString>) {
                    field = blank_buffer(text_buffer_length(position));
                }
            });
            bab_line.row = n;
            require_success(contract::call(master_data, bab_line), QStringLiteral("get_bab_info"));
            using namespace value_field;
            ValueLine line;
            line[line_number] = QString::number(n);
            line[cost_type_description] = bab_line.cost_type_description;
            line[cost_type_number] = bab_line.cost_type_number;
            line[cost_centre] = bab_line.cost_centre;
            line[cost_object] = bab_line.cost_object;
            line[centre_description] = bab_line.centre_description;
            // The server gives the amounts (months, quarters, half-years, year) in the line's
            // order.
            for (std::size_t i = 0; i < bab_line.amounts.size(); ++i) {
                line.amount(first_month, static_cast<int>(i)) = bab_line.amounts[i];
            }
            line[consolidation_mark] = QString::number(bab_line.consolidation_mark);
            line[value_field::line_account] = bab_line.line_account;
            line[value_field::type1] = QString::number(bab_line.type1);
            line[value_field::type2] = QString::number(bab_line.type2);
            line[value_field::substitute] = bab_line.substitute;
            // Every server text loses its tabs and line breaks: the booking step finds the
            // fields of a record by tabs.
            for (QString& field : line.fields()) {
                clean_ctrl_chars(field);
            }
            if (program_info().debug_level == 99) {
                do_log(QStringList(line.fields().begin(), line.fields().end()).join(u'>'),
                       log_mode::line);
            }
            if (selected_for_summary(line)) {
                // The row is collected in memory and written after the loop, so an export that
                // fails half way puts no rows into the summary file.
                summary.push_back(QStringList{
                    line[cost_type_number], line[cost_type_description], line[cost_centre],
                    line[cost_object], line[centre_description], line[value_field::line_account],
                    line[value_field::type1], line[value_field::type2]}
                                      .join(u'\t'));
            }
            // The account's kind is appended to the substitute number, not put in its place: "12"
            // and "B" become "12B". It arrives after the cleaning loop above and so is cleaned on
            // its own, in a copy that leaves the cached text as it was.
            if (bab_line.type1 == 3 && bab_line.type2 == 3) {
                QString value = account_value(master_data, line[cost_type_number], cache);
                line[value_field::substitute] += clean_ctrl_chars(value);
            }
            values.write_line(line.joined());
            ++count;
            front_end().show_progress({std::nullopt, std::nullopt, std::nullopt, std::nullopt, n});
            front_end().run_pending_events();
        }
        // The writers flush at close, so both are closed before ret becomes true; a RunTimeError
        // raised in closing still ends as a failure.
        values.close();
        for (const QString& row : summary) {
            summary_file.write_line(row);
        }
        summary_file.close();
        front_end().close_progress();
        front_end().run_pending_events();
        ret = true;
        do_log(get_label(label::exported_bab_lines) + u' ' + QString::number(count),
               log_mode::line);
    } catch (const AlreadyReported&) {
        ret = false;
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("cons_mand"), error);
        ret = false;
    }
    // The success path has closed the window already; this covers an error raised after it was
    // shown.
    if (progress_shown && !ret) {
        front_end().close_progress();
    }
}

SourceValues write_source_values(QString& login, QString& password, const SourceMandant& source,
                                 const QString& value_file) {
    SourceValues values;
    cons_mand(login, password, source, value_file, values.lines, values.complete);
    return values;
}

} // namespace velukons
