#pragma once

#include "run/run_figures.h"

#include <QWidget>

class QChartView;

namespace velukons {

// Auswertung: the newest run's consolidated figures per period, stacked by source, and each
// source's change against the run before; both can be saved as PNG and PDF.
class FiguresWindow : public QWidget {
    Q_OBJECT
public:
    explicit FiguresWindow(const RunFigures& figures, QWidget* parent = nullptr);

    // Both charts, one above the other.
    bool save_png(const QString& path);
    bool save_pdf(const QString& path);

private:
    void save_as(bool pdf);

    QChartView* periods_;
    QChartView* changes_;
};

// Opens the window for the runs recorded beside the log at log_path; says so when there is none.
void show_figures(const QString& log_path);

// Both charts as one PNG file, without showing a window (the command line's --chart).
bool write_figures_png(const RunFigures& figures, const QString& path);

} // namespace velukons
