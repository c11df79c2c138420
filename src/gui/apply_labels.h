#pragma once

class QWidget;

namespace velukons {

// Puts the label texts on a form's controls, found by their object names; a form is recognised
// by its own object name.
void apply_labels(QWidget* form);

// Gives the form and each of its visible controls that take the focus the help context number.
void set_help_context(QWidget* form, int number);

} // namespace velukons
