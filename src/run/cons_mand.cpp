#include "run/cons_mand.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/run_log.h"
#include "common/temp_files.h"
#include "common/text_helpers.h"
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
#include <vector>

namespace velukons {
namespace {

// Text buffers of get_babdes_info2's parameters 2 to 34 (33 texts).
int text_buffer_length(int parameter) {
    switch (parameter) {
    case 3:
    case 6:
        return 250;
    case 34:
        return 50;
    default:
        return 20;
    }
}

// A blank text buffer of the lengths above, shared by every line: the server answers each
// buffer with a new text and reads it only for its length.
const QString& blank_buffer(int length) {
    static const QString long_buffer(250, u' ');
    static const QString substitute_buffer(50, u' ');
    static const QString short_buffer(20, u' ');
    return length == 250 ? long_buffer : length == 50 ? substitute_buffer : short_buffer;
}

// The last account looked up: lines that name the same account in a row ask the server once.
struct AccountCache {
    QString key;
    QString value;
};

QString account_value(AutomationObject& master_data, const QString& account, AccountCache& cache) {
    if (account == cache.key) {
        return cache.value;
    }
    cache = AccountCache();
    qint32 count = 0;
    require_success(master_data.call(QStringLiteral("create_kkon_ds"), count,
                                     QStringLiteral("kkon_num='") + account + u'\'', QString()),
                    QStringLiteral("create_kkon_ds"));
    std::array<QString, 8> t = {QString(50, u' '),  QString(20, u' '), QString(250, u' '),
                                QString(250, u' '), QString(50, u' '), QString(50, u' '),
                                QString(50, u' '),  QString(50, u' ')};
    qint32 n1 = 0, n2 = 0, n3 = 0;
    require_success(master_data.call(QStringLiteral("get_kkon_info"), 1, t[0], t[1], t[2], t[3],
                                     t[4], t[5], t[6], t[7], n1, n2, n3),
                    QStringLiteral("create_kkon_ds"));
    cache.key = t[1];
    cache.value = t[5];
    require_success(master_data.call(QStringLiteral("release_kkon_ds")),
                    QStringLiteral("release_kkon_ds"));
    return cache.value;
}

bool selected_for_summary(const QStringList& record) {
    if (CDouble(record[33]) <= 0) {
        return false;
    }
    const QString codes = record[36] + u'/' + record[37];
    if (codes == u"3/3") {
        return true;
    }
    static const QStringList marked{"3/5", "5/3", "3/7", "7/3", "7/7"};
    return marked.contains(codes) && CDouble(record[34]) >= 1;
}

} // namespace

void cons_mand(QString& login, QString& password, const SourceMandant& source,
               const QString& value_file, qint32& count, bool& ret) {
    count = 0;
    std::vector<QString> summary;
    AccountCache cache;
    bool progress_shown = false;
    try {
        if (!open_source_mandant(login, password, source.mandant_key, source.fiscal_year_key)) {
            ret = false;
            return;
        }
        AutomationObject& master_data = velusvr(ServerSlot::master_data);

        const QString mandant_line = get_label(19, 4) + u' ' + source.mandant_text;
        const QString bab_line = get_label(18, 6) + u' ' + source.bab_text;
        front_end().show_progress({mandant_line, bab_line, std::nullopt, std::nullopt, 0});
        progress_shown = true;

        const qint32 design_key = to_int32(CDouble(source.design_key));
        const QVariant last_part = get_field(source.bab_key, QStringLiteral("_"),
                                             count_delims(source.bab_key, QStringLiteral("_")) + 1);
        const qint32 bab_number = to_int32(CDouble(last_part));
        qint32 lines = 0;
        require_success(
            master_data.call(QStringLiteral("create_babdes_ds"), lines, design_key, bab_number),
            QStringLiteral("create_babdes_ds"));

        const QString values_path = temp_file_path(value_file);
        const QString summary_path =
            temp_file_path(sibling_file_name(value_file, QStringLiteral("1")));
        QFile::remove(values_path);
        QFile::remove(summary_path);
        AnsiTextWriter values(values_path, false, AnsiTextWriter::Flushing::at_close);
        AnsiTextWriter summary_file(summary_path, false, AnsiTextWriter::Flushing::at_close);
        const QString reading = get_label(18, 5) + u' ' + source.mandant_text;
        run_progress().source_lines(lines);
        front_end().show_progress({reading, bab_line, 0, lines, 0});
        do_log(reading + u' ' + bab_line, 1);
        QString mandant_text = source.mandant_text;
        QString bab_text = source.bab_text;
        values.write_line(QStringLiteral("(%1) ").arg(program_info().product_name) +
                          get_label(2, 6) + u'\t' + clean_ctrl_chars(mandant_text) + u' ' +
                          get_label(18, 6) + u' ' + clean_ctrl_chars(bab_text));
        count = 1;

        for (qint32 n = 1; n <= lines; ++n) {
            std::array<QString, 34> p; // p[k] is parameter k; p[0] and p[1] unused
            for (int k = 2; k <= 34; ++k) {
                p[static_cast<std::size_t>(k - 1)] = blank_buffer(text_buffer_length(k));
            }
            qint32 mark = 0, type1 = 0, type2 = 0;
            QString line_account = blank_buffer(20);
            QString substitute = blank_buffer(50);
            auto& t = p;
            require_success(master_data.call(QStringLiteral("get_babdes_info2"), n, t[1], t[2],
                                             t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11],
                                             t[12], t[13], t[14], t[15], t[16], t[17], t[18], t[19],
                                             t[20], t[21], t[22], t[23], t[24], t[25], t[26], t[27],
                                             t[28], t[29], t[30], t[31], t[32], t[33], mark,
                                             line_account, type1, type2, substitute),
                            QStringLiteral("get_bab_info"));
            QStringList record;
            record << QString::number(n);
            record << t[2] << t[1] << t[3] << t[4] << t[5];
            for (int k = 6; k <= 33; ++k) {
                record << t[static_cast<std::size_t>(k)];
            }
            record << QString::number(mark) << line_account << QString::number(type1)
                   << QString::number(type2) << QString() << substitute;
            // Every server text loses its tabs and line breaks: the booking step finds the
            // fields of a record by tabs.
            for (QString& field : record) {
                clean_ctrl_chars(field);
            }
            if (program_info().debug_level == 99) {
                do_log(record.join(u'>'), 1);
            }
            if (selected_for_summary(record)) {
                summary.push_back(QStringList{record[2], record[1], record[3], record[4], record[5],
                                              record[35], record[36], record[37]}
                                      .join(u'\t'));
            }
            if (type1 == 3 && type2 == 3) {
                QString value = account_value(master_data, record[2], cache);
                record[39] += clean_ctrl_chars(value);
            }
            values.write_line(record.join(u'\t'));
            ++count;
            front_end().show_progress({std::nullopt, std::nullopt, std::nullopt, std::nullopt, n});
            front_end().run_pending_events();
        }
        values.close();
        for (const QString& row : summary) {
            summary_file.write_line(row);
        }
        summary_file.close();
        front_end().close_progress();
        front_end().run_pending_events();
        ret = true;
        do_log(get_label(18, 8) + u' ' + QString::number(count), 1);
    } catch (const AlreadyReported&) {
        ret = false;
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("cons_mand"), error);
        ret = false;
    }
    if (progress_shown && !ret) {
        front_end().close_progress();
    }
}

} // namespace velukons
