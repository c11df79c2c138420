#pragma once

class QWidget;

namespace velukons {

// Puts a window in the middle of the screen it will show on.
void center_on_screen(QWidget* window);

} // namespace velukons
