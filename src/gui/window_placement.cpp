#include "gui/window_placement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace velukons {

void center_on_screen(QWidget* window) {
    window->adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
}

} // namespace velukons
