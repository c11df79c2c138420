#pragma once

#include "set/consolidation_set.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace velukons {

class SourceKeyDelegate;

// The set editor's tab of eliminations: where and under which text they are booked, how large a
// difference between the two sides may be and what becomes of a larger one, and the rules, one a
// row, edited in place or imported from and exported to CSV files.
class EliminationTab : public QWidget {
    Q_OBJECT
public:
    EliminationTab();

    // Shows the eliminations of set, which the tab edits from now on; the set outlives the tab.
    void show_set(ConsolidationSet& set);

signals:
    void changed();

private:
    void show_settings();
    void show_rules();
    // Each Mandant cell says which source it names, or that it names none of the set.
    void mark_mandants();
    // Takes the settings with change made to them; refused (and said) where they cannot be kept.
    void take_settings(const std::function<void(Eliminations&)>& change);
    void tolerance_edited();
    void rule_edited(int row, int column);
    void editor_closed();
    void add_rule();
    void delete_rules();
    void import_rules();
    void export_rules();
    // The grid's rows as rules; false (and said) where one cannot be kept.
    bool take_rules();
    bool was_taken(int row) const;

    ConsolidationSet* set_ = nullptr;
    QLineEdit* cost_centre_;
    QLineEdit* cost_centre_description_;
    QLineEdit* booking_text_;
    QLineEdit* tolerance_;
    QComboBox* treatment_;
    QLineEdit* difference_account_;
    QTableWidget* rules_;
    SourceKeyDelegate* mandants_;
    bool filling_ = false;
    // A refused cell is shown again once its editor has closed, never under it.
    bool refill_when_closed_ = false;
};

} // namespace velukons
