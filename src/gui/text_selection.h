#pragma once

class QLineEdit;

namespace velukons {

// A text box that gets the focus selects its whole text; one that loses it selects nothing.
void select_all(QLineEdit* text_box);
void select_none(QLineEdit* text_box);

} // namespace velukons
