/*
 * Writes the chart of accounts of a source Mandant into a text file named after the value file,
 * one tab-separated line per entry below a header line. It opens the source, asks for the number
 * of entries, creates a sorted dataset and reads it by row number. Each entry's arguments are
 * visited twice through each_argument, once to lay out blank text buffers and once to write the
 * answers, so the order of fields in the file follows the order of arguments in the contract.
 * export_accounts turns the flag into a named result.
 */
#include "run/cons_mand_rkto.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/run_log.h"
#include "common/temp_files.h"
#include "contract/master_data_operations.h"
#include "platform/ansi_text_file.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "run/source_access.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"

#include <QFile>
#include <array>
#include <type_traits>

namespace velukons {
namespace {

// Set on the dataset before it is created, so the row numbers asked for later follow this order.
const QString chart_order = QStringLiteral("kkpl_typ D, kkpl_art A, kkpl_num A");
// Indexed by the count of text arguments, not by argument position: the third text gets 200
// characters wherever it stands. A text argument added to GetKkplInfo needs an entry here, or the
// index runs past the array.
constexpr std::array<int, 11> text_lengths = {200, 50, 200, 250, 50, 20, 20, 50, 20, 20, 20};

} // namespace

void cons_mand_rkto(const QString& target_name1, const QString& target_name2, QString& login,
                    QString& password, const QString& source_man_key, const QString& source_byr_key,
                    const QString& value_file, bool& ret) {
    try {
        if (!open_source_mandant(login, password, source_man_key, source_byr_key)) {
            ret = false;
            return;
        }
        AutomationObject& master_data = velusvr(ServerSlot::master_data);

        const QString path = temp_file_path(sibling_file_name(value_file, QStringLiteral("2")));
        QFile::remove(path);
        AnsiTextWriter file(path, true, AnsiTextWriter::Flushing::at_close);
        contract::GetKkplCount counted;
        require_success(contract::call(master_data, counted), QStringLiteral("get_kkpl_count"));
        const qint32 count = counted.count;
        // An empty chart counts as a failure, and not even the header is written.
        if (count <= 0) {
            ret = false;
            return;
        }
        contract::CreateKkplDs chart;
        chart.dataset.order = chart_order;
        require_success(contract::call(master_data, chart), "create_kkpl_ds");
        const qint32 rows = chart.dataset.rows;
        // Texts from the server or the set carry no tab or line break into the file: the
        // booking step finds its fields by tabs and its records by lines.
        QString name1 = target_name1;
        // Both names are copied because clean_ctrl_chars changes its argument and the parameters
        // are const.
        QString name2 = target_name2;
        file.write_line(QStringLiteral("<%1>(%2) ").arg(rows).arg(program_info().product_name) +
                        get_label(label::mandant) + u'\t' + clean_ctrl_chars(name1) + u' ' +
                        clean_ctrl_chars(name2) + u' ' + get_label(label::bab_heading) + u' ');
        for (qint32 i = 1; i <= count; ++i) {
            contract::GetKkplInfo entry;
            // Starts again at 0 for each entry, as the lengths are handed out anew.
            std::size_t next_text = 0;
            contract::each_argument(entry, [&next_text](int, auto& field) {
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, QString>) {
                    field = QString(text_lengths[next_text++], u' ');
                }
            });
            entry.row = i;
            require_success(contract::call(master_data, entry), "get_kkpl_info");
            // The line holds the entry's values in the order the server gives them, after its
            // number; the last of the numbers is written as a 16-bit integer.
            entry.entry.origin = to_int16(entry.entry.origin);
            QString line = QString::number(i) + u'\t';
            contract::each_argument(entry, [&line](int position, auto& field) {
                // Position 1 is the row number, which already stands at the start of the line.
                if (position == 1) {
                    return;
                }
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, QString>) {
                    // Every value is followed by a tab, the last one too. An empty text still
                    // leaves its tab, so the fields after it keep their places: row 3 with "a", an
                    // empty text and 5 has a, nothing and 5 as its second, third and fourth
                    // fields.
                    line += clean_ctrl_chars(field) + u'\t';
                } else {
                    line += QString::number(field) + u'\t';
                }
            });
            file.write_line(line);
        }
        file.close();
        do_log(get_label(label::exported_accounts) + u' ' + QString::number(count), log_mode::line);
    } catch (const AlreadyReported&) {
        ret = false;
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("cons_mand_rkto"), error);
    }
}

Export export_accounts(const QString& target_name1, const QString& target_name2, QString& login,
                       QString& password, const QString& source_man_key,
                       const QString& source_byr_key, const QString& value_file) {
    // Starts as true because cons_mand_rkto leaves ret alone on success; starting from false would
    // turn a written file into a failure.
    bool ret = true;
    cons_mand_rkto(target_name1, target_name2, login, password, source_man_key, source_byr_key,
                   value_file, ret);
    return ret ? Export::written : Export::failed;
}

} // namespace velukons
