/*
 * Shows a small window with a title and two lines while the program waits. One instance serves the
 * whole program: callers get it from message_window, set the texts with set_lines and show it.
 */
#include "gui/message_window.h"

#include "gui/apply_labels.h"
#include "gui/window_placement.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velukons {
namespace {

QLabel* blue_label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: blue"));
    // Keeps the window from shrinking to the width of a short text.
    label->setMinimumWidth(360);
    return label;
}

} // namespace

MessageWindow::MessageWindow()
    : title_(blue_label(this, "Label1", QStringLiteral("VELUDA Server"))),
      line1_(blue_label(this, "msglab1", QString())),
      line2_(blue_label(this, "Msglab2", QString())) {
    setObjectName(QStringLiteral("msgSplash1"));
    // Title bar without a close button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(line1_);
    layout->addWidget(line2_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MessageWindow::set_lines(const std::optional<QString>& line1,
                              const std::optional<QString>& line2,
                              const std::optional<QString>& title) {
    // A missing value leaves the line as it is, while an empty string clears it.
    if (line1) {
        line1_->setText(*line1);
    }
    if (line2) {
        line2_->setText(*line2);
    }
    if (title) {
        title_->setText(*title);
    }
}

void MessageWindow::showEvent(QShowEvent* event) {
    // Labels and position are set on the first showing only, so a window the user has moved stays
    // there.
    if (!loaded_) {
        loaded_ = true;
        apply_labels(this);
        center_on_screen(this);
    }
    QDialog::showEvent(event);
}

MessageWindow& message_window() {
    // Created on the first call, which needs a running QApplication, and not destroyed at exit,
    // when that may be gone.
    static MessageWindow* window = new MessageWindow;
    return *window;
}

} // namespace velukons
