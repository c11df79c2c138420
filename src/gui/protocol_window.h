#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace velukons {

// protocol: the lines of a run log, one row each. The caption of its one column names the log
// file; "Drucken" prints that file, "Schliessen" closes the window.
class ProtocolWindow : public QWidget {
    Q_OBJECT
public:
    ProtocolWindow();

    // Where the window stood when it was closed last; called once it is in the work area.
    void place();

    void set_column_caption(const QString& caption);
    QString column_caption() const;
    void add_row(const QString& text);
    int row_count() const;
    QString row(int index) const;
    // Drucken prints the log file the caption names...
    void set_print_enabled(bool enabled);
    // ...or, for a preview, which has none, the rows the window shows.
    void print_shown_rows();
    bool print_enabled() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void print();

    QTableWidget* grid_;
    QPushButton* print_;
    bool print_rows_ = false;
};

// The one window a run logs into; created and shown by its first use.
ProtocolWindow& run_protocol_window();

} // namespace velukons
