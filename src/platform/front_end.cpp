/*
 * Chooses which front end answers a request and holds the process-wide one together with the
 * message box title. A front end belonging to the calling thread comes before the installed one,
 * and show_message sends its box through that choice.
 */
#include "platform/front_end.h"

#include "platform/console_front_end.h"

#include <vector>

namespace velukons {
namespace {

// The order is that of the buttons in the box, since default_answer picks from it by position.
std::vector<Answer> answers_of(Buttons buttons) {
    switch (buttons) {
    case Buttons::ok_only:
        return {Answer::ok};
    case Buttons::ok_cancel:
        return {Answer::ok, Answer::cancel};
    case Buttons::abort_retry_ignore:
        return {Answer::abort, Answer::retry, Answer::ignore};
    case Buttons::yes_no_cancel:
        return {Answer::yes, Answer::no, Answer::cancel};
    case Buttons::yes_no:
        return {Answer::yes, Answer::no};
    case Buttons::retry_cancel:
        return {Answer::retry, Answer::cancel};
    }
    return {Answer::ok};
}

// Built on first use, so a console front end is there before anything is installed.
std::unique_ptr<FrontEnd>& installed() {
    static std::unique_ptr<FrontEnd> instance = std::make_unique<ConsoleFrontEnd>();
    return instance;
}

QString& title_storage() {
    static QString title = QStringLiteral("VELUDA Konzern");
    return title;
}

} // namespace

Answer default_answer(Buttons buttons, DefaultButton default_button) {
    const std::vector<Answer> answers = answers_of(buttons);
    // The values step by 256: second (256) gives index 1, third (512) gives 2. With yes_no, index
    // 2 is past the end and the answer is yes.
    const std::size_t index = static_cast<std::size_t>(default_button) / 256;
    return index < answers.size() ? answers[index] : answers.front();
}

FrontEnd& front_end() {
    FrontEnd* own = ThreadFrontEnd::current();
    return own ? *own : *installed();
}

std::unique_ptr<FrontEnd> install_front_end(std::unique_ptr<FrontEnd> front_end) {
    // The caller owns the replaced front end; references taken from front_end() earlier stay valid
    // only while it is kept. Passing null installs a fresh console front end, so installed() is
    // not left empty.
    std::unique_ptr<FrontEnd> previous = std::move(installed());
    installed() = front_end ? std::move(front_end) : std::make_unique<ConsoleFrontEnd>();
    return previous;
}

const QString& program_title() {
    return title_storage();
}

void set_program_title(const QString& title) {
    title_storage() = title;
}

Answer show_message(const QString& text, Buttons buttons, Icon icon, DefaultButton default_button,
                    Question question) {
    return front_end().message_box({text, buttons, icon, default_button, {}, question});
}

} // namespace velukons
