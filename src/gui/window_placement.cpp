#include "gui/window_placement.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace velukons {

void center_on_screen(QWidget* window) {
    window->adjustSize();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
}

namespace {

QRect available_area_for(const QRect& window) {
    QRect best;
    qint64 best_overlap = 0;
    for (const QScreen* screen : QApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(window);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > best_overlap) {
            best_overlap = area;
            best = screen->availableGeometry();
        }
    }
    if (best.isNull()) {
        if (const QScreen* screen = QApplication::primaryScreen()) {
            best = screen->availableGeometry();
        }
    }
    return best;
}

} // namespace

void keep_on_screen(QWidget* window) {
    const QRect inner = window->geometry();
    // The window manager's frame is known only once the window shows: the style's title bar and
    // frame stand in for it, and a title bar is never less than a line of text.
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = qMax(window->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                           window->fontMetrics().height() + 2 * border) +
                      border;
    const QRect framed = inner.adjusted(-border, -title, border, border);
    const QRect area = available_area_for(framed);
    if (area.isNull()) {
        return;
    }
    // Too large a window keeps its top left corner, with the title bar, on the screen.
    const int left = qMax(area.left(), qMin(framed.left(), area.right() + 1 - framed.width()));
    const int top = qMax(area.top(), qMin(framed.top(), area.bottom() + 1 - framed.height()));
    // The inner geometry, as it was set: a move() would place the frame there instead.
    window->setGeometry(inner.translated(left - framed.left(), top - framed.top()));
}

} // namespace velukons
