/*
 * Prepares the target of a consolidation on the server: a Mandant and a fiscal year in it, both
 * made active for the bookings that follow. The Mandant is settled first (looked up, kept or
 * deleted, created), then the year in the same way, since the year steps work on the active
 * Mandant. Steps that delete or create ask the caller's before_change first, and the keys of what
 * was created go back through man_key and byr_key. A year that is kept loses the bookings of the
 * earlier consolidation instead.
 */
#include "run/create_mand.h"

#include "booking/delete_previous_bookings.h"
#include "common/error_box.h"
#include "common/labels.h"
#include "common/run_log.h"
#include "contract/booking_operations.h"
#include "contract/consolidation_origin.h"
#include "contract/mandant_operations.h"
#include "contract/server_codes.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "platform/vb_booleans.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"

namespace velukons {
namespace {

// The pointer is normal only while the box waits for its answer. The second of the three buttons,
// No, is the default, so a bare Enter keeps what exists. The callers treat whatever is neither yes
// nor no as a cancel and fail.
Answer ask_replace(LabelId first_line, LabelId second_line, Question question) {
    set_pointer(mouse_pointer::normal);
    const Answer answer =
        show_message(u'\n' + get_label(first_line) + u'\n' + get_label(second_line) + u'\n',
                     Buttons::yes_no_cancel, Icon::information, DefaultButton::second, question);
    set_pointer(mouse_pointer::hourglass);
    return answer;
}

void yield(int times = 1) {
    for (int i = 0; i < times; ++i) {
        front_end().run_pending_events();
    }
}

// Refused by the caller: the step is not made, and the routine fails without a box of its own.
struct ChangeRefused {};

} // namespace

void create_mand(qint16 mode, const QString& target_name1, const QString& target_name2,
                 QString& man_key, QString& byr_key, const QString& fiscal_year_begin,
                 const QString& fiscal_year_end, QString& login, QString& password, qint16& ret,
                 const BeforeChange& before_change, PreviousBookings* previous) {
    // An empty before_change consents to everything. A refusal throws, which leaves the routine
    // from whatever branch it is in, ahead of the server call it guards, and ends in a False
    // result.
    const auto change = [&before_change](const QString& key) {
        if (before_change && !before_change(key)) {
            throw ChangeRefused{};
        }
    };
    try {
        // A true result of server_login means that it failed. With a session already logged in the
        // call is skipped, and login and password play no part.
        if (!server_session().logged_in && server_login(login, password)) {
            ret = vb_false;
            return;
        }
        check_velusvr(ServerSlot::session);
        AutomationObject& server = velusvr(ServerSlot::session);

        bool keep_mandant = false;
        // With another mode nothing is looked up or asked: a Mandant is created below and man_key
        // overwritten.
        if (mode == create_mand_lookup) {
            require_success(contract::call(server, contract::CreateManDs{}), "create_man_ds");
            contract::GetManInfo mandant;
            contract::blank_texts(mandant, 250);
            mandant.key = man_key;
            const qint16 rc = contract::call(server, mandant);
            // A key the server does not know is no failure here: keep_mandant stays false, so the
            // Mandant is created below and man_key gets the new key.
            if (rc == server_code::no_such_record) {
                yield();
                require_success(contract::call(server, contract::ReleaseManDs{}),
                                QStringLiteral("release_man_ds"));
            } else {
                require_success(rc, QStringLiteral("get_man_info"));
                const Answer answer =
                    ask_replace(label::target_mandant_exists, label::delete_and_recreate_it,
                                Question::replace_mandant);
                if (answer == Answer::yes) {
                    // The deletion is followed by the creation below, so before_change is asked
                    // twice for one yes: here with the old key, then with an empty one.
                    change(man_key);
                    show_wait_msg(true, get_label(label::target_mandant_deleted),
                                  get_label(label::please_wait));
                    // Gives the front end a chance to draw the wait message before the deletion
                    // call holds up this thread.
                    yield(3);
                    require_success(contract::call(server, contract::DelMan{man_key}),
                                    QStringLiteral("del_man"));
                    show_wait_msg(false);
                    yield();
                    require_success(contract::call(server, contract::ReleaseManDs{}),
                                    QStringLiteral("release_man_ds"));
                } else if (answer == Answer::no) {
                    keep_mandant = true;
                    ret = create_mand_kept;
                    require_success(contract::call(server, contract::ReleaseManDs{}),
                                    QStringLiteral("release_man_ds"));
                } else {
                    ret = vb_false;
                    return;
                }
            }
        }
        if (!keep_mandant) {
            change(QString());
            // The key goes in as 255 blanks for the server to write into; it is trimmed after the
            // call because the rest of the blanks would otherwise stay part of man_key.
            contract::SetManInfo created{1,
                                         QString(255, u' '),
                                         target_name1,
                                         target_name2,
                                         target_name2,
                                         contract::consolidation_origin};
            require_success(contract::call(server, created), "set_man_info");
            man_key = created.key.trimmed();
            // The set's old year key belonged to another Mandant and must not be used in this one.
            // As "0" is not empty, the year lookup below still runs for a Mandant just created.
            byr_key = QStringLiteral("0");
        }
        // Has to come before the year steps: none of the calls that look up, delete or create a
        // year names a Mandant.
        require_success(contract::call(server, contract::SetActMan{man_key}),
                        QStringLiteral("set_act_man"));
        // Replaces the 3 set where the Mandant was kept, so a final 3 tells of a kept year alone.
        // A kept Mandant whose year is missing or recreated ends with True.
        ret = vb_true;

        if (!byr_key.isEmpty()) {
            require_success(contract::call(server, contract::CreateByrDs{}), "create_byr_ds");
            contract::GetByrInfo year;
            year.key = byr_key;
            year.begin = year.end = QString(250, u' ');
            const qint16 rc = contract::call(server, year);
            if (rc == server_code::no_such_record) {
                yield();
                require_success(contract::call(server, contract::ReleaseByrDs{}),
                                QStringLiteral("release_byr_ds"));
            } else {
                require_success(rc, QStringLiteral("get_byr_info"));
                const Answer answer =
                    ask_replace(label::fiscal_year_exists, label::delete_and_recreate_fiscal_year,
                                Question::replace_fiscal_year);
                // Yes falls through to the creation at the end, where before_change is asked again
                // and byr_key gets the key of the new year.
                if (answer == Answer::yes) {
                    change(man_key);
                    require_success(contract::call(server, contract::DelByr{byr_key}),
                                    QStringLiteral("del_byr"));
                    require_success(contract::call(server, contract::ReleaseByrDs{}),
                                    QStringLiteral("release_byr_ds"));
                } else if (answer == Answer::no) {
                    ret = create_mand_kept;
                    require_success(contract::call(server, contract::SetActByr{byr_key}),
                                    QStringLiteral("set_act_byr"));
                    change(man_key);
                    const BookingsDeletion deletion = delete_bookings_of_origin(
                        false, fiscal_year_begin, fiscal_year_end, contract::consolidation_origin);
                    // Filled in before the completeness check, so that the caller learns the
                    // counts of a deletion that failed part of the way too.
                    if (previous) {
                        *previous = {true, deletion.deleted, deletion.refused, deletion.total};
                    }
                    if (!deletion.complete) {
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
        // The server and the log get the same two texts, in one fixed form whatever the program's
        // language.
        const QString begin = format_date(to_date(fiscal_year_begin), QStringLiteral("dd.mm.yyyy"));
        const QString end = format_date(to_date(fiscal_year_end), QStringLiteral("dd.mm.yyyy"));
        change(man_key);
        contract::SetByrInfo created{1, QString(255, u' '), begin, end,
                                     contract::consolidation_origin};
        require_success(contract::call(server, created), "set_byr_info");
        do_log(get_label(label::fiscal_year) + QStringLiteral(" '") + begin +
                   QStringLiteral(" - ") + end + QStringLiteral("' ") + get_label(label::created),
               log_mode::line);
        do_log(QString(), log_mode::line);
        byr_key = created.key.trimmed();
        require_success(contract::call(server, contract::SetActByr{byr_key}),
                        QStringLiteral("set_act_byr"));
        ret = vb_true;
    } catch (const AlreadyReported&) {
        ret = vb_false;
    } catch (const ChangeRefused&) {
        ret = vb_false;
    } catch (const RunTimeError& error) {
        // The one failure told here: the two handlers above set the result and show nothing.
        show_error(QStringLiteral("create_mand"), error);
        ret = vb_false;
    }
}

TargetMandant prepare_target_mandant(qint16 mode, const QString& target_name1,
                                     const QString& target_name2, QString& man_key,
                                     QString& byr_key, const QString& fiscal_year_begin,
                                     const QString& fiscal_year_end, QString& login,
                                     QString& password, const BeforeChange& before_change,
                                     PreviousBookings* previous) {
    qint16 ret = vb_false;
    create_mand(mode, target_name1, target_name2, man_key, byr_key, fiscal_year_begin,
                fiscal_year_end, login, password, ret, before_change, previous);
    // True (-1) and 3 are the only successes; False and any other value count as failed.
    switch (ret) {
    case vb_true:
        return TargetMandant::prepared;
    case create_mand_kept:
        return TargetMandant::prepared_keeping_fiscal_year;
    default:
        return TargetMandant::failed;
    }
}

} // namespace velukons
