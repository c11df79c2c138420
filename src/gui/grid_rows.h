#pragma once

class QTableWidget;

// Rows of a grid the user types into: what the tab of group rules does with its tables.
namespace velukons {

// Appends an empty row and opens its first cell for typing; the grid says nothing of the row
// until a cell of it is typed into.
void append_typed_row(QTableWidget* grid);
// Removes the selected rows without a word of the grid's per cell; answers whether any went.
bool remove_selected_rows(QTableWidget* grid);

} // namespace velukons
