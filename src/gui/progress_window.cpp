#include "gui/progress_window.h"

#include "gui/apply_labels.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velukons {
namespace {

QLabel* blue_label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: blue"));
    label->setMinimumWidth(380);
    return label;
}

} // namespace

ProgressWindow::ProgressWindow()
    : line1_(blue_label(this, "msglab1", QString())),
      line2_(blue_label(this, "Msglab2", QString())), bar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("msgSplash2"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* title = blue_label(this, "Label1", QStringLiteral("VELUDA Server"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    bar_->setObjectName(QStringLiteral("PBG1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(line1_);
    layout->addWidget(line2_);
    layout->addWidget(bar_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    apply_labels(this);
}

void ProgressWindow::apply(const ProgressUpdate& update) {
    if (update.line1) {
        line1_->setText(*update.line1);
    }
    if (update.line2) {
        line2_->setText(*update.line2);
    }
    if (update.minimum) {
        bar_->setMinimum(*update.minimum);
    }
    if (update.maximum) {
        bar_->setMaximum(*update.maximum);
    }
    if (update.value) {
        bar_->setValue(std::clamp(*update.value, bar_->minimum(), std::max(bar_->maximum(), 0)));
    }
}

ProgressWindow& progress_window() {
    static QPointer<ProgressWindow> window;
    if (!window) {
        window = new ProgressWindow;
    }
    return *window;
}

} // namespace velukons
