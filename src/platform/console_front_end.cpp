/*
 * Stands in for windows on a command line: each request is either answered at once from preset
 * answers, the environment or the terminal, or turned into printed text. Progress updates are
 * merged into stored fields, from which one bar is drawn and redrawn in place. Log rows share the
 * screen with that bar, so `protocol_add_row` wipes it and marks it for redrawing, and
 * `close_progress` removes it. `progress_shown_` and `drawn_percent_` carry this between the
 * calls.
 */
#include "platform/console_front_end.h"

#include "platform/run_progress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace velukons {
namespace {

// Answers nullopt when the input has ended and an empty string when the user just presses Enter;
// `ask_login` treats the two differently.
std::optional<QString> prompt(const char* question, bool hidden) {
    std::fputs(question, stderr);
    std::fflush(stderr);
    termios saved{};
    if (hidden) {
        tcgetattr(STDIN_FILENO, &saved);
        // Only the echo flag changes, in a copy; `saved` keeps the settings to put back.
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    // The echo comes back before the result is looked at, so a failed read restores it too. The
    // user's Enter was not echoed either, hence the line break.
    if (hidden) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (!read) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(line.c_str());
}

const char* answer_name(Answer answer) {
    switch (answer) {
    case Answer::ok:
        return "ok";
    case Answer::cancel:
        return "cancel";
    case Answer::abort:
        return "abort";
    case Answer::retry:
        return "retry";
    case Answer::ignore:
        return "ignore";
    case Answer::yes:
        return "yes";
    case Answer::no:
        return "no";
    }
    return "?";
}

const char* option_hint(Question question) {
    switch (question) {
    case Question::replace_mandant:
        return " (--replace-mandant yes|no)";
    case Question::replace_fiscal_year:
        return " (--replace-year yes|no)";
    case Question::accept_misfits:
        return " (--accept-misfits runs the sources that do not fit the set's periodicity)";
    case Question::none:
        break;
    }
    return "";
}

// The width of the terminal the progress goes to, as it is now: the user may resize it.
int terminal_columns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    // An unset or non-numeric COLUMNS reads as 0 and leads to 80.
    const int columns = qEnvironmentVariableIntValue("COLUMNS");
    return columns > 0 ? columns : 80;
}

} // namespace

ConsoleFrontEnd::ConsoleFrontEnd() : progress_on_terminal_(isatty(STDERR_FILENO) != 0) {}

Answer ConsoleFrontEnd::message_box(const MessageBoxRequest& request) {
    const QString title = request.title.isEmpty() ? program_title() : request.title;
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(request.text.trimmed()));
    // A preset answer is returned as it stands, so `answer` must be given one the box offers.
    // Boxes marked `Question::none` always take their default button.
    const auto given = answers_.find(request.question);
    const Answer answer = request.question != Question::none && given != answers_.end()
                              ? given->second
                              : default_answer(request.buttons, request.default_button);
    if (request.buttons != Buttons::ok_only) {
        // Nobody reads a question in a batch run: say what was answered, and how to answer
        // otherwise.
        std::fprintf(stderr, "velukons-cli: answered %s%s\n", answer_name(answer),
                     option_hint(request.question));
    }
    return answer;
}

bool ConsoleFrontEnd::ask_login(QString& user, QString& password, const QString& refusal) {
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "velukons-cli: %s %s\n", qUtf8Printable(login_refused_words_),
                     qUtf8Printable(refusal));
    }
    // The environment's login is offered once: refused, it would be refused for ever.
    if (qEnvironmentVariableIsSet("VELUKONS_USER") && !environment_login_used_) {
        environment_login_used_ = true;
        user = qEnvironmentVariable("VELUKONS_USER");
        password = qEnvironmentVariable("VELUKONS_PASSWORD");
        return true;
    }
    if (isatty(STDIN_FILENO) == 0) {
        // After a refusal the reason is already printed above, so the hint appears only for a
        // first login.
        if (refusal.isEmpty()) {
            std::fprintf(stderr,
                         "velukons-cli: %s VELUKONS_USER, VELUKONS_PASSWORD (or a terminal)\n",
                         qUtf8Printable(login_needed_words_));
        }
        return false;
    }
    // The current user stands in the brackets, and Enter alone keeps it.
    const std::optional<QString> name =
        prompt(qUtf8Printable(QStringLiteral("Login [%1]: ").arg(user)), false);
    if (!name) {
        return false;
    }
    // Neither `user` nor `password` is written until both prompts are answered, so input that ends
    // here leaves the caller's values alone.
    const std::optional<QString> secret = prompt("Password: ", true);
    if (!secret) {
        return false;
    }
    if (!name->trimmed().isEmpty()) {
        user = name->trimmed();
    }
    password = *secret;
    return true;
}

void ConsoleFrontEnd::show_wait_message(const WaitMessage& message) {
    // Lines already printed cannot be taken back, so a request to hide the window has nothing to
    // do.
    if (!message.show) {
        return;
    }
    for (const auto& line : {message.line1, message.line2}) {
        if (line && !line->trimmed().isEmpty()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(line->trimmed()));
        }
    }
}

void ConsoleFrontEnd::show_progress(const ProgressUpdate& step) {
    const ProgressUpdate update = run_progress().as_whole_run(step);
    // Fields the update leaves out keep their stored value. They are stored even when standard
    // error is no terminal and nothing is drawn.
    if (update.line1) {
        progress_line_ = update.line1->trimmed();
    }
    if (update.position) {
        progress_position_ = *update.position;
    }
    minimum_ = update.minimum.value_or(minimum_);
    maximum_ = update.maximum.value_or(maximum_);
    value_ = update.value.value_or(value_);
    if (progress_on_terminal_) {
        draw_progress();
    }
}

void ConsoleFrontEnd::draw_progress() {
    const int span = maximum_ - minimum_;
    // With limits 0 and 120 and value 30 this gives 25, and 7 of the 30 bar cells are filled. An
    // empty or reversed range counts as 0 and avoids the division.
    const int percent = span > 0 ? std::clamp((value_ - minimum_) * 100 / span, 0, 100) : 0;
    // Redraw only when the bar moves: a run updates it once per line.
    if (progress_shown_ && percent == drawn_percent_) {
        return;
    }
    drawn_percent_ = percent;
    progress_shown_ = true;
    const int filled = percent * 30 / 100;
    // The text takes what the terminal has beside the bar; a line that wrapped would leave its
    // first part behind at each redraw.
    const QString text = progress_position_.isEmpty()
                             ? progress_line_
                             : progress_position_ + QStringLiteral(": ") + progress_line_;
    // The bar takes 38 columns: 30 cells, 2 brackets, 2 blanks and 4 for the percentage. A
    // terminal of 80 leaves 42 for the text; below 48 columns the text keeps 10.
    const int room = std::max(terminal_columns() - 38, 10);
    std::fprintf(stderr, "\r[%s%s] %3d%% %s", std::string(filled, '#').c_str(),
                 std::string(30 - filled, ' ').c_str(), percent, qUtf8Printable(text.left(room)));
    // Erases what a longer earlier text left to the right.
    std::fputs("\033[K", stderr);
    std::fflush(stderr);
}

void ConsoleFrontEnd::close_progress() {
    if (progress_shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    // Both fields are reset so that the next update draws, even at the percentage shown last.
    progress_shown_ = false;
    drawn_percent_ = -1;
}

void ConsoleFrontEnd::protocol_add_row(const QString& text) {
    if (progress_shown_) {
        std::fputs("\r\033[K", stderr);
        // No percentage equals -1, so the next update redraws the bar under the new row even if it
        // has not moved.
        drawn_percent_ = -1;
    }
    std::fprintf(stdout, "%s\n", qUtf8Printable(text));
    std::fflush(stdout);
}

void ConsoleFrontEnd::end_program(int exit_code) {
    std::fflush(stdout);
    // `std::exit` destroys static objects but not the locals of the functions still running, so
    // callers cannot count on their destructors.
    std::exit(exit_code);
}

} // namespace velukons
