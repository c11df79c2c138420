#pragma once

#include "platform/thread_scoped.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Everything a routine shows or asks goes through one process-wide front end, so that the same
// routine runs under the desktop program, the command line and the tests.
namespace velukons {

// Message box buttons, icons, default buttons and answers keep the legacy numbering; callers
// combine them as the legacy message box did (buttons + icon + default button).
enum class Buttons {
    ok_only = 0,
    ok_cancel = 1,
    abort_retry_ignore = 2,
    yes_no_cancel = 3,
    yes_no = 4,
    retry_cancel = 5
};
enum class Icon { none = 0, critical = 16, question = 32, exclamation = 48, information = 64 };
enum class DefaultButton { first = 0, second = 256, third = 512 };
enum class Answer { ok = 1, cancel = 2, abort = 3, retry = 4, ignore = 5, yes = 6, no = 7 };

enum class Pointer { normal, hourglass };

// The message window that tells the user what the program is waiting for. A line left empty
// (nullopt) keeps what the window shows.
struct WaitMessage {
    bool show = false;
    std::optional<QString> line1;
    std::optional<QString> line2;
    std::optional<QString> title;
};

// The progress window: what a call changes; a field left empty stays as it was.
struct ProgressUpdate {
    std::optional<QString> line1;
    std::optional<QString> line2;
    std::optional<int> minimum;
    std::optional<int> maximum;
    std::optional<int> value;
    // Where a run stands among its sources ("Quelle 5 von 120"); set by the front end.
    std::optional<QString> position{};
};

// The questions a batch run must be able to answer without a person.
enum class Question { none, replace_mandant, replace_fiscal_year, accept_misfits };

struct MessageBoxRequest {
    QString text;
    Buttons buttons = Buttons::ok_only;
    Icon icon = Icon::none;
    DefaultButton default_button = DefaultButton::first;
    QString title; // empty: the program's title
    Question question = Question::none;
    // The summary of the run that ends with this message. A window shows it with the message;
    // the command line prints it once, after the run.
    QStringList summary{};
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    virtual Answer message_box(const MessageBoxRequest& request) = 0;
    virtual void set_pointer(Pointer pointer) = 0;
    // Lets the windows redraw and take input while a long operation goes on.
    virtual void run_pending_events() = 0;
    // Asks for the login of the cost-accounting server, prefilled with user and password; false
    // when the user cancels or nobody can answer (user and password then stay as they are).
    // refusal: the server's word on the login just refused, empty when none was refused.
    virtual bool ask_login(QString& user, QString& password, const QString& refusal) = 0;
    virtual void show_wait_message(const WaitMessage& message) = 0;
    // Ends the program at once, as after a failure it cannot go on from.
    [[noreturn]] virtual void end_program(int exit_code) = 0;

    // The progress window of long steps: shown without blocking and brought to the front with
    // every update, closed at the end.
    virtual void show_progress(const ProgressUpdate& update) = 0;
    virtual void close_progress() = 0;

    // The set-file dialog: a save dialog (save true) or an open dialog starting in folder, for
    // "*.kno" sets and "*.log" logs; nullopt when the user cancels.
    virtual std::optional<QString> choose_file(bool save, const QString& folder) = 0;

    // The run's protocol window: one row per logged line; its column caption names the log file.
    virtual void protocol_caption(const QString& caption) = 0;
    virtual void protocol_print_enabled(bool enabled) = 0;
    // A preview has no log file: its Drucken prints the rows the window shows.
    virtual void protocol_print_shown_rows() = 0;
    virtual void protocol_raise() = 0;
    virtual void protocol_add_row(const QString& text) = 0;
};

// The answer a box gives when nobody can choose: its default button.
Answer default_answer(Buttons buttons, DefaultButton default_button);

FrontEnd& front_end();
// Installs the front end for the whole process and returns the one it replaces. Until one is
// installed, the console front end serves.
std::unique_ptr<FrontEnd> install_front_end(std::unique_ptr<FrontEnd> front_end);

// Gives the calling thread a front end of its own for as long as the object lives.
using ThreadFrontEnd = ThreadScoped<FrontEnd>;

// The title of every message box: set at start-up from the edition's product title.
const QString& program_title();
void set_program_title(const QString& title);

// Shorthand for the common case.
Answer show_message(const QString& text, Buttons buttons = Buttons::ok_only, Icon icon = Icon::none,
                    DefaultButton default_button = DefaultButton::first,
                    Question question = Question::none);

} // namespace velukons
