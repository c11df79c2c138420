#pragma once

#include "set/consolidation_set.h"

#include <QWidget>

class QLineEdit;
class QTableWidget;

namespace velukons {

// The set editor's tab of currencies: the group's, each source's, and the rates, edited in place
// or imported from the bank's files or a plain table.
class CurrencyTab : public QWidget {
    Q_OBJECT
public:
    CurrencyTab();

    // Shows the currencies of set, which the tab edits from now on; the set outlives the tab.
    void show_set(ConsolidationSet& set);

signals:
    void changed();

private:
    void show_sources();
    void show_rates();
    void group_currency_edited();
    void source_currency_edited(int row, int column);
    void rate_edited(int row, int column);
    void add_rate();
    void delete_rates();
    void import_rates();
    // The grid's rows as rates; false (and said) where one cannot be kept.
    bool take_rates();

    ConsolidationSet* set_ = nullptr;
    QLineEdit* group_currency_;
    QTableWidget* currencies_;
    QTableWidget* rates_;
    bool filling_ = false;
};

} // namespace velukons
