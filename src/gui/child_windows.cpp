#include "gui/child_windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace velukons {
namespace {

QPointer<QMdiArea>& child_area() {
    static QPointer<QMdiArea> area;
    return area;
}

} // namespace

void set_child_area(QMdiArea* area) {
    child_area() = area;
}

void show_child_window(QWidget* window) {
    QMdiArea* area = child_area();
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (area && !frame) {
        const Qt::WindowFlags flags = window->windowFlags().testFlag(Qt::FramelessWindowHint)
                                          ? Qt::FramelessWindowHint
                                          : Qt::WindowFlags();
        frame = area->addSubWindow(window, flags);
    }
    if (frame) {
        frame->show();
    }
    window->show();
}

void hide_child_window(QWidget* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        frame->hide();
    }
    window->hide();
}

} // namespace velukons
