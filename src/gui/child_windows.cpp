#include "gui/child_windows.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace velukons {
namespace {

QPointer<QMdiArea>& child_area() {
    static QPointer<QMdiArea> area;
    return area;
}

// A window that hides itself (OK, Schliessen, the end of a phase) takes its frame in the work
// area with it, so that no empty frame stays behind or in the Window menu.
class FrameFollowsWindow : public QObject {
public:
    FrameFollowsWindow(QWidget* window, QMdiSubWindow* frame) : QObject(window), frame_(frame) {
        window->installEventFilter(this);
        // A window deleted on close takes its frame along.
        QObject::connect(window, &QObject::destroyed, frame, &QObject::deleteLater);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::HideToParent && frame_) {
            frame_->hide();
        }
        return false;
    }

private:
    // Held as a plain widget: the frame may be in its destructor (deleting this window) when
    // the window's last hide arrives.
    QPointer<QWidget> frame_;
};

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
        new FrameFollowsWindow(window, frame);
    }
    if (frame) {
        frame->show();
    }
    window->show();
}

} // namespace velukons
