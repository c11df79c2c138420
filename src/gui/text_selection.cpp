/*
 * Selects a line edit's whole text, or clears the selection and returns the cursor to the start.
 */
#include "gui/text_selection.h"

#include <QLineEdit>

namespace velukons {

void select_all(QLineEdit* text_box) {
    text_box->setSelection(0, static_cast<int>(text_box->text().size()));
}

void select_none(QLineEdit* text_box) {
    text_box->deselect();
    text_box->setCursorPosition(0);
}

} // namespace velukons
