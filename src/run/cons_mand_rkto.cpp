#include "run/cons_mand_rkto.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/run_log.h"
#include "common/temp_files.h"
#include "platform/ansi_text_file.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "run/source_access.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"

#include <QFile>
#include <array>

namespace velukons {
namespace {

const QString chart_order = QStringLiteral("kkpl_typ D, kkpl_art A, kkpl_num A");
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
        qint32 count = 0;
        require_success(master_data.call(QStringLiteral("get_kkpl_count"), count),
                        QStringLiteral("get_kkpl_count"));
        if (count <= 0) {
            ret = false;
            return;
        }
        qint32 rows = 0;
        require_success(
            master_data.call(QStringLiteral("create_kkpl_ds"), rows, QString(), chart_order),
            "create_kkpl_ds");
        // Texts from the server or the set carry no tab or line break into the file: the
        // booking step finds its fields by tabs and its records by lines.
        QString name1 = target_name1;
        QString name2 = target_name2;
        file.write_line(QStringLiteral("<%1>(%2) ").arg(rows).arg(program_info().product_name) +
                        get_label(2, 6) + u'\t' + clean_ctrl_chars(name1) + u' ' +
                        clean_ctrl_chars(name2) + u' ' + get_label(18, 6) + u' ');
        for (qint32 i = 1; i <= count; ++i) {
            std::array<QString, 11> t;
            for (std::size_t k = 0; k < t.size(); ++k) {
                t[k] = QString(text_lengths[k], u' ');
            }
            qint32 n1 = 0, n2 = 0, n3 = 0;
            require_success(master_data.call(QStringLiteral("get_kkpl_info"), i, t[0], t[1], t[2],
                                             t[3], t[4], t[5], t[6], t[7], n1, n2, n3, t[8], t[9],
                                             t[10]),
                            "get_kkpl_info");
            for (QString& text : t) {
                clean_ctrl_chars(text);
            }
            QString line = QString::number(i) + u'\t';
            for (int k = 0; k < 8; ++k) {
                line += t[static_cast<std::size_t>(k)] + u'\t';
            }
            line += QString::number(n1) + u'\t' + QString::number(n2) + u'\t' +
                    QString::number(to_int16(n3)) + u'\t';
            for (std::size_t k = 8; k < t.size(); ++k) {
                line += t[k] + u'\t';
            }
            file.write_line(line);
        }
        file.close();
        do_log(get_label(24, 1) + u' ' + QString::number(count), 1);
    } catch (const AlreadyReported&) {
        ret = false;
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("cons_mand_rkto"), error);
    }
}

} // namespace velukons
