#pragma once

class QMdiArea;
class QWidget;

namespace velukons {

// Where child windows (protocol, progress) go: the main window's work area once it exists,
// otherwise they stand as windows of their own.
void set_child_area(QMdiArea* area);
void show_child_window(QWidget* window);
// Hides the window and, inside the work area, its frame with it.
void hide_child_window(QWidget* window);

} // namespace velukons
