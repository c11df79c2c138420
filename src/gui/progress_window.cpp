#include "gui/progress_window.h"

#include "common/labels.h"
#include "gui/apply_labels.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace velukons {
namespace {

// Blue through the palette: a style sheet would put every count the window shows through the
// style sheet engine.
QLabel* blue_label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(blue);
    label->setMinimumWidth(380);
    return label;
}

QStyle* plain_bar_style() {
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style) {
            style->setParent(qApp);
        }
    }
    return style;
}

} // namespace

ProgressWindow::ProgressWindow()
    : line1_(blue_label(this, "msglab1", QString())),
      line2_(blue_label(this, "Msglab2", QString())),
      position_(blue_label(this, "msgPosition", QString())), bar_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("msgSplash2"));
    setWindowTitle(get_label(label::run_progress));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* title = blue_label(this, "Label1", QStringLiteral("VELUDA Server"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    bar_->setObjectName(QStringLiteral("PBG1"));
    // A plain bar alone, as the old platform's. The desktop style's rounded and shaded bar took
    // a third of a millisecond to paint, many times a second; a percentage beside it would be
    // repainted with every per cent, and is not part of the window.
    bar_->setStyle(plain_bar_style());
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(line1_);
    layout->addWidget(line2_);
    layout->addWidget(position_);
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
    if (update.position) {
        position_->setText(*update.position);
    }
    if (update.minimum) {
        bar_->setMinimum(*update.minimum);
    }
    if (update.maximum) {
        bar_->setMaximum(*update.maximum);
    }
    if (!update.value) {
        return;
    }
    const int value = std::clamp(*update.value, bar_->minimum(), std::max(bar_->maximum(), 0));
    // The bar repaints itself at once with each new value, which alone costs a fifth of a
    // desktop run: it is painted with the rest of the window when the run next yields, and not
    // at all when the value stays (turning its updates back on asks for a paint).
    if (value != bar_->value()) {
        bar_->setUpdatesEnabled(false);
        bar_->setValue(value);
        bar_->setUpdatesEnabled(true);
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
