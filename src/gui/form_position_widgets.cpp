#include "gui/form_position_widgets.h"

#include "common/error_box.h"
#include "common/form_position.h"
#include "gui/window_placement.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace velukons {
namespace {

// A child form of the main window moves and sizes through the frame the work area gives it.
QWidget* window_of(QWidget* form) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        return frame;
    }
    return form;
}

double to_twips(int pixels, int dpi) {
    return pixels * 1440.0 / (dpi > 0 ? dpi : 96);
}

int to_pixels(double twips, int dpi) {
    return qRound(twips * (dpi > 0 ? dpi : 96) / 1440.0);
}

bool has_fixed_border(const QWidget* window) {
    return window->minimumSize() == window->maximumSize() ||
           window->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

} // namespace

void save_frmpos(QWidget* form) {
    try {
        const QWidget* window = window_of(form);
        FormPosition position;
        position.state = window->isMaximized() ? 2 : 0;
        // The inner geometry, as the restore sets it: the window manager's frame is known only
        // once the window shows, so a frame position would move the window at every start.
        position.left = to_twips(window->geometry().x(), window->logicalDpiX());
        position.top = to_twips(window->geometry().y(), window->logicalDpiY());
        position.width = to_twips(window->width(), window->logicalDpiX());
        position.height = to_twips(window->height(), window->logicalDpiY());
        save_form_position(form->objectName(), position);
    } catch (...) {
        show_error(QStringLiteral("save_frmpos"), current_exception_as_run_time_error());
    }
}

void load_frmpos(QWidget* form, double left, double top, double width, double height) {
    try {
        QWidget* window = window_of(form);
        const FormPosition position =
            load_form_position(form->objectName(), {0, left, top, width, height});
        if (position.state != 2) {
            // Never smaller than the form needs: a size kept from another language or an older
            // layout, or a default, would cut off its texts and buttons. Polished first: the
            // style's fonts and margins are part of what it needs; a frame adds its own.
            window->ensurePolished();
            QSize needed = window->minimumSizeHint();
            if (window != form) {
                needed = needed.expandedTo(form->minimumSizeHint() + window->sizeHint() -
                                           form->sizeHint());
            }
            const QSize size = QSize(to_pixels(position.width, window->logicalDpiX()),
                                     to_pixels(position.height, window->logicalDpiY()))
                                   .expandedTo(needed);
            window->setGeometry(QRect(QPoint(to_pixels(position.left, window->logicalDpiX()),
                                             to_pixels(position.top, window->logicalDpiY())),
                                      size));
            if (window->isWindow()) {
                keep_on_screen(window);
            } else if (const auto* frame = qobject_cast<QMdiSubWindow*>(window);
                       frame && frame->mdiArea() && frame->mdiArea()->isVisible()) {
                // A size and position kept from a larger main window come back into the work
                // area, as far as what the form needs allows.
                const QSize area = frame->mdiArea()->viewport()->size();
                window->resize(window->size().boundedTo(area).expandedTo(needed));
                window->move(qMax(0, qMin(window->x(), area.width() - window->width())),
                             qMax(0, qMin(window->y(), area.height() - window->height())));
            }
        } else if (!qobject_cast<QMainWindow*>(form) && !has_fixed_border(window)) {
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        }
    } catch (...) {
        show_error(QStringLiteral("load_frmpos"), current_exception_as_run_time_error());
    }
}

} // namespace velukons
