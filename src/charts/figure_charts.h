#pragma once

#include "run/run_figures.h"

#include <QColor>
#include <QString>
#include <vector>

class QChart;
class QTableWidget;

namespace velukons {

// Above this many sources the chart stacks the largest and sums the others as one ("übrige"):
// more bars than that read as noise, and their legend as a row of unnamed squares.
inline constexpr int most_sources_charted = 8;

// The colour each source has in the chart, the others' shared one included.
std::vector<QColor> source_colors(const RunFigures& figures);

// What the charts and the printed page name: the set, the consolidation Mandant and the run;
// for the changes, also the run before.
QString figures_subtitle(const RunFigures& figures);
QString changes_subtitle(const RunFigures& figures);

// The consolidated figures per period, stacked by source, on an axis of amounts in the program's
// number format. Its legend is the table.
QChart* periods_chart(const RunFigures& figures);
// Each source's rise and fall against the run before; without a run before or without a change
// the panel says so.
QChart* changes_chart(const RunFigures& figures);
// Every source's figures per period and in total, in the colour of its bars.
QTableWidget* figures_table(const RunFigures& figures);

} // namespace velukons
