#pragma once

class QWidget;

namespace velukons {

// Puts a window in the middle of the screen it will show on.
void center_on_screen(QWidget* window);
// Moves a top-level window whose inner geometry is set, not yet shown, so that its frame and
// title bar stand on the screen it overlaps most (the primary one where it overlaps none): a
// window placed at 0,0 or kept from a screen that is gone could otherwise not be moved.
void keep_on_screen(QWidget* window);

} // namespace velukons
