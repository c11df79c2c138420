/*
 * Carries out the program's requests to the user with Qt widgets: message boxes, login, file
 * choice, wait pointer, progress and protocol. Most calls fill or forward to a window obtained
 * from an accessor function, while message boxes and file dialogs are built anew for each call.
 * Two pieces of state link the methods. hourglass_ records whether the wait pointer is set, so
 * that message_box can lift it for a while; pacing_ decides which progress updates are shown at
 * once and which wait until run_pending_events or are dropped by close_progress.
 */
#include "gui/widgets_front_end.h"

#include "gui/child_windows.h"
#include "gui/login_dialog.h"
#include "gui/message_window.h"
#include "gui/progress_window.h"
#include "gui/protocol_window.h"
#include "platform/run_progress.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <utility>
#include <vector>

namespace velukons {
namespace {

// The order of the pairs matters: message_box counts the default button by it. A value outside the
// enumeration gets a single OK.
std::vector<std::pair<QMessageBox::StandardButton, Answer>> buttons_of(Buttons buttons) {
    using B = QMessageBox;
    switch (buttons) {
    case Buttons::ok_only:
        return {{B::Ok, Answer::ok}};
    case Buttons::ok_cancel:
        return {{B::Ok, Answer::ok}, {B::Cancel, Answer::cancel}};
    case Buttons::abort_retry_ignore:
        return {{B::Abort, Answer::abort}, {B::Retry, Answer::retry}, {B::Ignore, Answer::ignore}};
    case Buttons::yes_no_cancel:
        return {{B::Yes, Answer::yes}, {B::No, Answer::no}, {B::Cancel, Answer::cancel}};
    case Buttons::yes_no:
        return {{B::Yes, Answer::yes}, {B::No, Answer::no}};
    case Buttons::retry_cancel:
        return {{B::Retry, Answer::retry}, {B::Cancel, Answer::cancel}};
    }
    return {{B::Ok, Answer::ok}};
}

QMessageBox::Icon icon_of(Icon icon) {
    switch (icon) {
    case Icon::critical:
        return QMessageBox::Critical;
    case Icon::question:
        return QMessageBox::Question;
    case Icon::exclamation:
        return QMessageBox::Warning;
    case Icon::information:
        return QMessageBox::Information;
    case Icon::none:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Answer WidgetsFrontEnd::message_box(const MessageBoxRequest& request) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title.isEmpty() ? program_title() : request.title);
    if (request.summary.isEmpty()) {
        box.setText(request.text);
    } else {
        // The run's end names what it did.
        box.setText(request.text.trimmed() + QStringLiteral("\n\n") + request.summary.join(u'\n'));
    }
    box.setIcon(icon_of(request.icon));
    // F1 on a message or a run's question opens the page of the messages.
    box.setProperty("helpContext", 500);
    const auto buttons = buttons_of(request.buttons);
    QMessageBox::StandardButtons standard;
    for (const auto& [button, answer] : buttons) {
        standard |= button;
    }
    box.setStandardButtons(standard);
    // The request's value counts in steps of 256: 256 gives index 1, the second button. An index
    // past the end, such as 1 with OK alone, falls back to the first button.
    const std::size_t default_index = static_cast<std::size_t>(request.default_button) / 256;
    box.setDefaultButton(buttons[default_index < buttons.size() ? default_index : 0].first);
    // A message box must show the normal pointer even in the middle of a long operation.
    const bool waiting = hourglass_;
    // Qt keeps override cursors on a stack, so the one removed here is pushed again after the box.
    // hourglass_ stays unchanged meanwhile, as the operation is still waiting.
    if (waiting) {
        QApplication::restoreOverrideCursor();
    }
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    if (waiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    for (const auto& [button, answer] : buttons) {
        if (button == chosen) {
            return answer;
        }
    }
    // Closed through the title bar without a button of its own to stand for that.
    return Answer::cancel;
}

void WidgetsFrontEnd::set_pointer(Pointer pointer) {
    const bool hourglass = pointer == Pointer::hourglass;
    // Repeated requests are ignored so that at most one cursor is pushed from here. Otherwise two
    // hourglass calls followed by one for the normal pointer would leave the hourglass on.
    if (hourglass == hourglass_) {
        return;
    }
    hourglass_ = hourglass;
    if (hourglass) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// Meant to be called often, since it returns at once unless a yield is due. Held-back progress is
// applied first so that the event pass can paint it. Handlers of user input can run inside
// processEvents, before this call returns.
void WidgetsFrontEnd::run_pending_events() {
    if (!pacing_.yield_due()) {
        return;
    }
    show_held_back_progress();
    QApplication::processEvents();
}

} // namespace velukons

namespace velukons {

bool WidgetsFrontEnd::ask_login(QString& user, QString& password, const QString& refusal) {
    LoginDialog& dialog = login_dialog();
    dialog.set_login(user, password);
    dialog.set_refusal(refusal);
    dialog.exec();
    // The dialog's tag, not the result of exec, tells whether the login was given up. In that case
    // user and password keep the caller's values.
    if (dialog.tag() == u"-1") {
        return false;
    }
    user = dialog.user();
    password = dialog.password();
    return true;
}

void WidgetsFrontEnd::show_wait_message(const WaitMessage& message) {
    MessageWindow& window = message_window();
    if (!message.show) {
        window.hide();
        return;
    }
    // The lines are set before the window is shown, so it does not appear with the text of an
    // earlier message.
    window.set_lines(message.line1, message.line2, message.title);
    window.show();
    window.raise();
}

void WidgetsFrontEnd::show_progress(const ProgressUpdate& update) {
    // An empty result means that the update is not to be shown now; the window then stays as it
    // is.
    const std::optional<ProgressUpdate> now = pacing_.progress(run_progress().as_whole_run(update));
    if (!now) {
        return;
    }
    ProgressWindow& window = progress_window();
    window.apply(*now);
    // Brought to the front when it appears and at each new phase: raising it with every count
    // repaints the whole work area, which cost a run more than its counts did.
    if (!window.isVisible() || now->line1) {
        show_child_window(&window);
        window.raise();
    }
}

// Only refreshes the contents; showing and raising the window is left to show_progress.
void WidgetsFrontEnd::show_held_back_progress() {
    if (const std::optional<ProgressUpdate> held = pacing_.take_held_back()) {
        progress_window().apply(*held);
    }
}

void WidgetsFrontEnd::close_progress() {
    // The result is dropped on purpose: an update still held back would otherwise be applied to
    // the hidden window at the next yield.
    pacing_.take_held_back();
    progress_window().hide();
}

std::optional<QString> WidgetsFrontEnd::choose_file(bool save, const QString& folder) {
    QFileDialog dialog(QApplication::activeWindow());
    // The remembered location is the last set's path: the dialog opens in its folder with the
    // set chosen, or in the folder itself.
    const QFileInfo location(folder);
    // For an existing "sets/a.kno" the dialog opens in "sets" with a.kno selected; if only the
    // file is gone, it opens in "sets" without a selection. If the folder is missing too, the
    // dialog keeps its own starting place.
    if (location.isDir()) {
        dialog.setDirectory(folder);
    } else if (QFileInfo(location.absolutePath()).isDir()) {
        dialog.setDirectory(location.absolutePath());
        if (location.isFile()) {
            dialog.selectFile(location.fileName());
        }
    }
    dialog.setNameFilters(
        {QStringLiteral("Sets *.kno (*.kno)"), QStringLiteral("Logs *.log (*.log)")});
    // Added to a name typed without an extension: "plan" becomes "plan.kno".
    dialog.setDefaultSuffix(QStringLiteral("kno"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet, opening requires an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The set editor asks itself before it replaces a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first();
}

void WidgetsFrontEnd::protocol_caption(const QString& caption) {
    run_protocol_window().set_column_caption(caption);
}

void WidgetsFrontEnd::protocol_print_enabled(bool enabled) {
    run_protocol_window().set_print_enabled(enabled);
}

void WidgetsFrontEnd::protocol_print_shown_rows() {
    run_protocol_window().print_shown_rows();
}

void WidgetsFrontEnd::protocol_raise() {
    run_protocol_window().raise();
}

void WidgetsFrontEnd::protocol_add_row(const QString& text) {
    run_protocol_window().add_row(text);
}

// Does not return. std::exit runs the destructors of static objects but not those of locals in the
// calling functions, so anything they must still write has to be finished before.
void WidgetsFrontEnd::end_program(int exit_code) {
    std::exit(exit_code);
}

} // namespace velukons
