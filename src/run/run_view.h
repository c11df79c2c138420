#pragma once

#include <QString>
#include <map>

namespace velukons {

struct ConsolidationSet;

// The set editor as a run sees it: its Mandant grid (row styles, current row), its fields and its
// status labels. The command line and the tests pass a plain one.
class RunView {
public:
    virtual ~RunView() = default;
    virtual void focus_field(const QString& control) = 0; // "dbeg", "dend", "dkons"
    virtual int current_row() const = 0;
    virtual void set_current_row(int row) = 0;
    // style "lnormal", "rznorm" or "rz1" on grid columns first to last of row.
    virtual void set_row_style(int row, int first_column, int last_column,
                               const QString& style) = 0;
    // The set's status and keys changed: the editor shows them again.
    virtual void show_set(const ConsolidationSet& set) = 0;
    // The save dialog for a set without a file; false when the user cancels.
    virtual bool choose_set_file(QString& path) = 0;
    // The command that started the run, as the error box names where an error arose.
    virtual QString command_name() const = 0;
};

// For runs without an editor: remembers the styles and the current row; a set without a file
// cannot be saved.
class PlainRunView : public RunView {
public:
    void focus_field(const QString& control) override { focused = control; }
    int current_row() const override { return row; }
    void set_current_row(int r) override { row = r; }
    void set_row_style(int r, int first, int, const QString& style) override {
        if (first == 0) {
            styles[r] = style;
        }
    }
    void show_set(const ConsolidationSet&) override {}
    bool choose_set_file(QString&) override { return false; }
    QString command_name() const override { return command; }

    QString command = QStringLiteral("run");
    QString focused;
    int row = 0;
    std::map<int, QString> styles; // column 0's style per row
};

} // namespace velukons
