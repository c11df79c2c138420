#pragma once

#include "platform/front_end.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace velukons {

// msgSplash2: the progress of a long step, two lines and a bar.
class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    ProgressWindow();
    void apply(const ProgressUpdate& update);

private:
    QLabel* line1_;
    QLabel* line2_;
    QLabel* position_;
    QProgressBar* bar_;
};

ProgressWindow& progress_window();

} // namespace velukons
