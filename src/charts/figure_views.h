#pragma once

#include "run/run_figures.h"

#include <QString>

class QChartView;

namespace velukons {

// The charts of a run's figures as views: the figures per period stacked by source, and each
// source's rise and fall against the run before.
QChartView* periods_view(const RunFigures& figures);
QChartView* changes_view(const RunFigures& figures);

// Both charts, one above the other, as one PNG file; false where the file cannot be written.
bool save_charts_png(QChartView* periods, QChartView* changes, const QString& path);

// The same without a window, at the size the figures window gives them (the command line's
// --chart).
bool write_figures_png(const RunFigures& figures, const QString& path);

} // namespace velukons
