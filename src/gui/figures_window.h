#pragma once

#include "run/run_figures.h"

#include <QWidget>

class QChartView;
class QTableWidget;

namespace velukons {

// Auswertung: the newest run's consolidated figures per period, stacked by source, the figures
// as a table, and each source's rise and fall against the run before; saved as PNG (both charts)
// and as a PDF page in landscape with a heading, the charts and the table.
class FiguresWindow : public QWidget {
    Q_OBJECT
public:
    explicit FiguresWindow(const RunFigures& figures, QWidget* parent = nullptr);

    // Both charts, one above the other.
    bool save_png(const QString& path);
    bool save_pdf(const QString& path);

private:
    void save_as(bool pdf);

    RunFigures figures_;
    QChartView* periods_;
    QChartView* changes_;
    QTableWidget* table_;
};

// Opens the window for the runs recorded beside the log at log_path; says so when there is none.
void show_figures(const QString& log_path);

} // namespace velukons
