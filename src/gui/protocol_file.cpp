/*
 * Shows a run-log file line by line in a protocol window, and prints a log from its file or from
 * rows in memory. Both printing routes go through print_lines, which pulls one line at a time from
 * a function and so need not know where the text comes from. Showing and printing run pending
 * events after each line to keep the program responsive. A failed read while showing is rethrown
 * to the caller; a run-time error while printing ends in a message here.
 */
#include "gui/protocol_file.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "gui/child_windows.h"
#include "gui/protocol_window.h"
#include "platform/ansi_text_file.h"
#include "platform/front_end.h"
#include "server/velu_error.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <functional>
#include <memory>
#include <optional>

namespace velukons {

ProtocolWindow* show_protocol_file(const QString& path) {
    auto* window = new ProtocolWindow;
    show_child_window(window);
    // The window must be in the work area first, because place() measures the MDI area it finds
    // through the window's parent.
    window->place();
    // Events run inside the reading loop, so the buttons stay locked until the last row is in.
    window->setEnabled(false);
    window->set_column_caption(path);
    try {
        AnsiLineReader file(path);
        window->setWindowTitle(get_label(label::last_run_log));
        show_wait_msg(true, get_label(label::loading_log), QString(),
                      get_label(label::last_run_log));
        set_pointer(mouse_pointer::hourglass);
        while (const auto line = file.next_line()) {
            window->add_row(*line);
            front_end().run_pending_events();
        }
    } catch (...) {
        // Take back the wait message, pointer and lock; the window stays open with the rows read
        // so far.
        show_wait_msg(false);
        set_pointer(mouse_pointer::normal);
        window->setEnabled(true);
        throw;
    }
    window->setWindowTitle(get_label(label::run_log_title));
    show_wait_msg(false);
    window->setEnabled(true);
    set_pointer(mouse_pointer::normal);
    return window;
}

namespace {

// Prints the lines next_line gives until it gives none; pdf_path names the file that stands in
// for a missing printer.
void print_lines(const QString& document, const QString& pdf_path,
                 const std::function<std::optional<QString>()>& next_line) {
    QString pdf;
    try {
        set_pointer(mouse_pointer::hourglass);
        QPrinter printer;
        if (QPrinterInfo::defaultPrinter().isNull()) {
            // A non-empty name also tells the end of the function to report where the PDF went.
            pdf = pdf_path;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        }
        printer.setDocName(document);
        QPainter painter;
        if (!painter.begin(&printer)) {
            raise_error(error_number::path_file_access_error, QStringLiteral("velukons.print"));
        }
        const int line_height = painter.fontMetrics().lineSpacing();
        const int page_height = painter.viewport().height();
        int y = line_height;
        while (const auto line = next_line()) {
            // y is the baseline of the next line: with a line height of 20 and a page height of
            // 100, lines stand at 20 to 100 and the sixth opens a new page.
            if (y > page_height) {
                printer.newPage();
                y = line_height;
            }
            painter.drawText(0, y, *line);
            y += line_height;
            front_end().run_pending_events();
        }
        painter.end();
        show_wait_msg(false);
        set_pointer(mouse_pointer::normal);
    } catch (const RunTimeError& error) {
        show_message(get_label(label::printing_log_failed) + u'\r' +
                     get_label(label::error_number) + u' ' + QString::number(error.number()) +
                     u' ' + get_label(label::error_source) + u' ' + error.source() +
                     QStringLiteral("\n\n") + error.description());
        set_pointer(mouse_pointer::normal);
        return;
    }
    if (!pdf.isEmpty()) {
        show_message(get_label(label::no_printer_log_as_pdf) + u'\n' + pdf, Buttons::ok_only,
                     Icon::information);
    }
}

} // namespace

void print_protocol_file(const QString& path) {
    std::unique_ptr<AnsiLineReader> file;
    print_lines(path, path + QStringLiteral(".pdf"), [&]() -> std::optional<QString> {
        // Opened at the first call, inside the try block of print_lines, so a run-time error from
        // opening the log is reported there.
        if (!file) {
            file = std::make_unique<AnsiLineReader>(path);
        }
        return file->next_line();
    });
}

void print_protocol_rows(const QString& log_path, const QStringList& rows) {
    qsizetype next = 0;
    print_lines(log_path, log_path + QStringLiteral(".probelauf.pdf"),
                [&]() -> std::optional<QString> {
                    if (next >= rows.size()) {
                        return std::nullopt;
                    }
                    return rows[next++];
                });
}

} // namespace velukons
