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
    if (area && !qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        const Qt::WindowFlags frame = window->windowFlags().testFlag(Qt::FramelessWindowHint)
                                          ? Qt::FramelessWindowHint
                                          : Qt::WindowFlags();
        area->addSubWindow(window, frame)->show();
    }
    window->show();
}

} // namespace velukons
