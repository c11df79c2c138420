#pragma once

#include "set/consolidation_set.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace velukons {

// The set editor's tab of group rules: per source, the mapping table it books by (its own, or a
// shared one by name), its entries of each kind edited in place, imported from and exported to
// CSV files, and whether mapping is strict.
class MappingTab : public QWidget {
    Q_OBJECT
public:
    MappingTab();

    // Shows the rules of set, whose rules the tab edits from now on; the set outlives the tab.
    void show_set(ConsolidationSet& set);

signals:
    void changed();

private:
    void show_table();
    void entry_edited(int row, int column);
    void add_entry();
    void delete_entries();
    void import_table();
    void export_table();
    void shared_name_edited();
    QString current_key() const;
    MappingKind current_kind() const;
    // The table the current source books by; created (its own) where create asks for it.
    MappingTable* current_table(bool create);
    // The grid's rows as entries; false (and said) where one cannot be kept.
    bool take_entries();

    ConsolidationSet* set_ = nullptr;
    QCheckBox* strict_;
    QComboBox* sources_;
    QLineEdit* shared_name_;
    QComboBox* kinds_;
    QTableWidget* entries_;
    bool filling_ = false;
};

} // namespace velukons
