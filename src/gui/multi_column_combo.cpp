/*
 * Combo box whose drop-down is a table, so a row can carry further columns, such as a hidden key,
 * beside the text shown. Rows come in as one separated string and are split into the model's
 * columns.
 */
#include "gui/multi_column_combo.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace velukons {

MultiColumnCombo::MultiColumnCombo(int columns, QWidget* parent)
    : QComboBox(parent), model_(new QStandardItemModel(0, columns, this)) {
    setModel(model_);
    auto* view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The columns speak for themselves: a header would show the model's numbers.
    view->verticalHeader()->hide();
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    setView(view);
    // The closed box and currentText use column 0.
    setModelColumn(0);
}

void MultiColumnCombo::set_column_hidden(int column, bool hidden) {
    // The cast relies on the QTableView installed by the constructor.
    static_cast<QTableView*>(view())->setColumnHidden(column, hidden);
}

void MultiColumnCombo::add_row(const QString& row) {
    QList<QStandardItem*> items;
    const QStringList fields = row.split(separator_);
    for (int column = 0; column < model_->columnCount(); ++column) {
        // Missing fields become empty cells and surplus ones are dropped: with two columns, a row
        // of one field gets an empty second cell.
        items << new QStandardItem(fields.value(column));
    }
    model_->appendRow(items);
}

void MultiColumnCombo::remove_all() {
    model_->removeRows(0, model_->rowCount());
    setCurrentIndex(-1);
}

QString MultiColumnCombo::column_text(int row, int column) const {
    const QStandardItem* item = model_->item(row, column);
    // Cells outside the model have no item and read as empty.
    return item ? item->text() : QString();
}

} // namespace velukons
