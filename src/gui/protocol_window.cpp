/*
 * Builds the protocol window, a one-column grid of log lines with buttons to print, evaluate and
 * close. The column caption holds the log's path and is its only storage here: printing and the
 * figures read it back from the header. Printing goes by file unless print_shown_rows() was called
 * last, which makes print() collect the grid's rows instead. The position is loaded by place() and
 * saved on closing. Callers of run_protocol_window() share one window, made anew after the old one
 * has been closed.
 */
#include "gui/protocol_window.h"

#include "common/error_box.h"
#include "gui/apply_labels.h"
#include "gui/child_windows.h"
#include "gui/figures_window.h"
#include "gui/form_position_widgets.h"
#include "gui/protocol_file.h"
#include "platform/run_time_error.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velukons {

ProtocolWindow::ProtocolWindow()
    : grid_(new QTableWidget(0, 1, this)),
      print_(new QPushButton(QStringLiteral("Drucken"), this)) {
    setObjectName(QStringLiteral("protocol"));
    setWindowTitle(QStringLiteral("Protokoll"));
    // Closing destroys the window, which is what empties the QPointer in run_protocol_window().
    setAttribute(Qt::WA_DeleteOnClose);
    grid_->setObjectName(QStringLiteral("ls1"));
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false); // Tab goes on to the buttons; arrows move in the lines
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    print_->setObjectName(QStringLiteral("Command2"));
    auto* close = new QPushButton(QStringLiteral("Schliessen"), this);
    close->setObjectName(QStringLiteral("Command1"));
    close->setDefault(true);

    // The figures of the runs recorded beside the log this window shows.
    auto* figures = new QPushButton(QStringLiteral("Auswertung"), this);
    figures->setObjectName(QStringLiteral("cmd_figures"));
    connect(figures, &QPushButton::clicked, this, [this] { show_figures(column_caption()); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addWidget(figures);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);

    connect(print_, &QPushButton::clicked, this, &ProtocolWindow::print);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    set_help_context(this, 200);
    apply_labels(this);
}

void ProtocolWindow::place() {
    // Wide enough for a log line; by default in the lower right corner of the work area, where
    // it leaves the fields of the set editor in view.
    constexpr double width = 9000;
    constexpr double height = 6420;
    double left = 0;
    double top = 0;
    if (const auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
        frame && frame->mdiArea()) {
        const QSize area = frame->mdiArea()->viewport()->size();
        // Pixels become 1440ths of an inch: an area 1200 pixels wide at 96 dpi is 18000, so left
        // is 18000 - 9000 = 9000. A smaller area gives 0, not a negative position.
        left = qMax(0.0, area.width() * 1440.0 / logicalDpiX() - width);
        top = qMax(0.0, area.height() * 1440.0 / logicalDpiY() - height);
    }
    load_frmpos(this, left, top, width, height);
}

void ProtocolWindow::set_column_caption(const QString& caption) {
    grid_->setHorizontalHeaderLabels({caption});
}

QString ProtocolWindow::column_caption() const {
    // The header item can be null while no caption has been set; the path is then empty.
    const QTableWidgetItem* header = grid_->horizontalHeaderItem(0);
    return header ? header->text() : QString();
}

void ProtocolWindow::add_row(const QString& text) {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    grid_->setItem(row, 0, new QTableWidgetItem(text));
    grid_->scrollToBottom();
}

int ProtocolWindow::row_count() const {
    return grid_->rowCount();
}

QString ProtocolWindow::row(int index) const {
    const QTableWidgetItem* item = grid_->item(index, 0);
    return item ? item->text() : QString();
}

void ProtocolWindow::set_print_enabled(bool enabled) {
    print_->setEnabled(enabled);
    // The last call decides: this one goes back to printing the file, even when it disables the
    // button.
    print_rows_ = false;
}

void ProtocolWindow::print_shown_rows() {
    print_->setEnabled(true);
    print_rows_ = true;
}

bool ProtocolWindow::print_enabled() const {
    return print_->isEnabled();
}

void ProtocolWindow::print() {
    if (!print_rows_) {
        print_protocol_file(column_caption());
        return;
    }
    QStringList rows;
    for (int index = 0; index < row_count(); ++index) {
        rows << row(index);
    }
    print_protocol_rows(column_caption(), rows);
}

void ProtocolWindow::closeEvent(QCloseEvent* event) {
    // Saved while the window still exists; WA_DeleteOnClose destroys it after the event is
    // accepted.
    save_frmpos(this);
    event->accept();
}

ProtocolWindow& run_protocol_window() {
    static QPointer<ProtocolWindow> window;
    // The pointer is null at the first use and again after the window was closed, so a reference
    // returned earlier must not be kept across a close.
    if (!window) {
        window = new ProtocolWindow;
        show_child_window(window);
        window->place();
    }
    return *window;
}

} // namespace velukons
