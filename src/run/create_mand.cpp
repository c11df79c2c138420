#include "run/create_mand.h"

#include "booking/delete_previous_bookings.h"
#include "common/error_box.h"
#include "common/labels.h"
#include "common/run_log.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"

namespace velukons {
namespace {

constexpr qint32 origin_number = 500;
constexpr qint16 not_found = 1004;
constexpr qint16 vb_true = -1;
constexpr qint16 vb_false = 0;

Answer ask_replace(int first_label, int second_label, Question question) {
    set_pointer(0);
    const Answer answer = show_message(
        u'\n' + get_label(16, first_label) + u'\n' + get_label(16, second_label) + u'\n',
        Buttons::yes_no_cancel, Icon::information, DefaultButton::second, question);
    set_pointer(11);
    return answer;
}

void yield(int times = 1) {
    for (int i = 0; i < times; ++i) {
        front_end().run_pending_events();
    }
}

// Refused by the caller: the step is not made, and the routine fails without a box of its own.
struct ChangeRefused {};

// The sum of the previous consolidation's bookings that a deletion of the range would take, where
// the server tells it without deleting; a server that does not answers nothing.
std::optional<double> deletable_total(const QString& first_date, const QString& last_date) {
    check_velusvr(ServerSlot::bookings);
    qint32 count = 0, posted = 0;
    double total = 0;
    try {
        if (velusvr(ServerSlot::bookings)
                .call(QStringLiteral("get_rohbuc_range_info"), first_date, last_date, origin_number,
                      count, posted, total) != 0) {
            return std::nullopt;
        }
    } catch (const RunTimeError& error) {
        if (error.number() != error_number::operation_not_supported) {
            throw;
        }
        return std::nullopt;
    }
    return total;
}

} // namespace

void create_mand(qint16 mode, const QString& target_name1, const QString& target_name2,
                 QString& man_key, QString& byr_key, const QString& fiscal_year_begin,
                 const QString& fiscal_year_end, QString& login, QString& password, qint16& ret,
                 const BeforeChange& before_change, PreviousBookings* previous) {
    const auto change = [&before_change](const QString& key) {
        if (before_change && !before_change(key)) {
            throw ChangeRefused{};
        }
    };
    try {
        if (!server_session().logged_in && server_login(login, password)) {
            ret = vb_false;
            return;
        }
        check_velusvr(ServerSlot::session);
        AutomationObject& server = velusvr(ServerSlot::session);

        bool keep_mandant = false;
        if (mode == create_mand_lookup) {
            qint32 count = 0;
            require_success(
                server.call(QStringLiteral("create_man_ds"), count, QString(), QString()),
                "create_man_ds");
            QString key = man_key;
            QString t1(250, u' '), t2(250, u' '), t3(250, u' ');
            qint32 number = 0, origin = 0;
            const qint16 rc =
                server.call(QStringLiteral("get_man_info"), 0, key, number, t1, t2, t3, origin);
            if (rc == not_found) {
                yield();
                require_success(server.call(QStringLiteral("release_man_ds")),
                                QStringLiteral("release_man_ds"));
            } else {
                require_success(rc, QStringLiteral("get_man_info"));
                const Answer answer = ask_replace(10, 11, Question::replace_mandant);
                if (answer == Answer::yes) {
                    change(man_key);
                    show_wait_msg(true, get_label(16, 12), get_label(16, 13));
                    yield(3);
                    require_success(server.call(QStringLiteral("del_man"), man_key),
                                    QStringLiteral("del_man"));
                    show_wait_msg(false);
                    yield();
                    require_success(server.call(QStringLiteral("release_man_ds")),
                                    QStringLiteral("release_man_ds"));
                } else if (answer == Answer::no) {
                    keep_mandant = true;
                    ret = create_mand_kept;
                    require_success(server.call(QStringLiteral("release_man_ds")),
                                    QStringLiteral("release_man_ds"));
                } else {
                    ret = vb_false;
                    return;
                }
            }
        }
        if (!keep_mandant) {
            change(QString());
            QString key(255, u' ');
            require_success(server.call(QStringLiteral("set_man_info"), 1, key, target_name1,
                                        target_name2, target_name2, origin_number),
                            "set_man_info");
            man_key = key.trimmed();
            byr_key = QStringLiteral("0");
        }
        require_success(server.call(QStringLiteral("set_act_man"), man_key),
                        QStringLiteral("set_act_man"));
        ret = vb_true;

        if (!byr_key.isEmpty()) {
            qint32 count = 0;
            require_success(
                server.call(QStringLiteral("create_byr_ds"), count, QString(), QString()),
                "create_byr_ds");
            QString key = byr_key;
            QString begin(250, u' '), end(250, u' ');
            qint32 number = 0, origin = 0;
            const qint16 rc =
                server.call(QStringLiteral("get_byr_info"), 0, key, number, begin, end, origin);
            if (rc == not_found) {
                yield();
                require_success(server.call(QStringLiteral("release_byr_ds")),
                                QStringLiteral("release_byr_ds"));
            } else {
                require_success(rc, QStringLiteral("get_byr_info"));
                const Answer answer = ask_replace(14, 15, Question::replace_fiscal_year);
                if (answer == Answer::yes) {
                    change(man_key);
                    require_success(server.call(QStringLiteral("del_byr"), byr_key),
                                    QStringLiteral("del_byr"));
                    require_success(server.call(QStringLiteral("release_byr_ds")),
                                    QStringLiteral("release_byr_ds"));
                } else if (answer == Answer::no) {
                    ret = create_mand_kept;
                    require_success(server.call(QStringLiteral("set_act_byr"), byr_key),
                                    QStringLiteral("set_act_byr"));
                    change(man_key);
                    const std::optional<double> total =
                        deletable_total(fiscal_year_begin, fiscal_year_end);
                    qint32 deleted = 0, refused = 0, result = 0;
                    delete_previous_bookings(false, fiscal_year_begin, fiscal_year_end,
                                             origin_number, deleted, refused, result);
                    if (previous) {
                        *previous = {true, deleted, refused, result == 0 ? total : std::nullopt};
                    }
                    if (result == vb_true) {
                        // Booking on top of the previous run's bookings would double them.
                        ret = vb_false;
                    }
                    return;
                } else {
                    ret = vb_false;
                    return;
                }
            }
        }
        const QString begin = format_date(to_date(fiscal_year_begin), QStringLiteral("dd.mm.yyyy"));
        const QString end = format_date(to_date(fiscal_year_end), QStringLiteral("dd.mm.yyyy"));
        change(man_key);
        QString key(255, u' ');
        require_success(
            server.call(QStringLiteral("set_byr_info"), 1, key, begin, end, origin_number),
            "set_byr_info");
        do_log(get_label(1, 5) + QStringLiteral(" '") + begin + QStringLiteral(" - ") + end +
                   QStringLiteral("' ") + get_label(18, 4),
               1);
        do_log(QString(), 1);
        byr_key = key.trimmed();
        require_success(server.call(QStringLiteral("set_act_byr"), byr_key),
                        QStringLiteral("set_act_byr"));
        ret = vb_true;
    } catch (const AlreadyReported&) {
        ret = vb_false;
    } catch (const ChangeRefused&) {
        ret = vb_false;
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("create_mand"), error);
        ret = vb_false;
    }
}

} // namespace velukons
