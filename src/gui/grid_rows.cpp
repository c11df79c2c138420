/*
 * Adds and removes table rows with the grid's own signals blocked during the change, so callers
 * learn of a removal from the return value.
 */
#include "gui/grid_rows.h"

#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <functional>

namespace velukons {

void append_typed_row(QTableWidget* grid) {
    const int row = grid->rowCount();
    {
        const QSignalBlocker quiet(grid);
        grid->insertRow(row);
        for (int column = 0; column < grid->columnCount(); ++column) {
            grid->setItem(row, column, new QTableWidgetItem);
        }
    }
    grid->setCurrentCell(row, 0);
    grid->editItem(grid->item(row, 0));
}

bool remove_selected_rows(QTableWidget* grid) {
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    // Highest row first: with rows 2 and 5 selected, removing 2 first would move the other to 4.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    const QSignalBlocker quiet(grid);
    for (const int row : rows) {
        grid->removeRow(row);
    }
    return !rows.isEmpty();
}

} // namespace velukons
