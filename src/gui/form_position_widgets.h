#pragma once

class QWidget;

// A form's window position, stored and restored in twips under its form name.
namespace velukons {

void save_frmpos(QWidget* form);
void load_frmpos(QWidget* form, double left, double top, double width, double height);

} // namespace velukons
