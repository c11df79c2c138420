#pragma once

class QMdiArea;
class QWidget;

namespace velukons {

// Where child windows (protocol, progress) go: the main window's work area once it exists,
// otherwise they stand as windows of their own.
void set_child_area(QMdiArea* area);
// Shows the window in the work area; when it hides or is deleted, its frame follows.
void show_child_window(QWidget* window);

} // namespace velukons
