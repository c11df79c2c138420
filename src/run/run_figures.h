#pragma once

#include "run/change_report.h"
#include "run/run_history.h"

#include <QString>
#include <QStringList>
#include <vector>

// The figures the evaluation charts show: a run's consolidated amounts per period, by source, and
// how much each source moved against the run before.
namespace velukons {

struct SourceFigures {
    QString mandant_text;
    std::vector<double> per_period; // one per entry of RunFigures::periods
};

// What a source's figures rose and fell by against the run before, apart: a rise and a fall of
// the same amount would show as no change at all.
struct SourceChangeFigures {
    QString mandant_text;
    double increase = 0;
    double decrease = 0; // zero or below
};

struct RunFigures {
    QString run_text;     // when the run ended and its status
    QString set_name;     // the set's file name
    QString mandant_text; // the consolidation Mandant: name and key
    bool booked = false;  // whether the run booked anything
    QStringList periods;  // the booking dates that end them, in order
    std::vector<SourceFigures> sources;
    bool compared = false; // whether there is a run before to compare with
    QString previous_text; // when that run ended
    // Per source, what rose and what fell between the run before and this one.
    std::vector<SourceChangeFigures> changes;
};

RunFigures run_figures(const RunRecord& run, const RunRecord* previous);

// The newest run recorded beside the log and, where it booked every source, its previous run,
// as figures; false when there is no record yet.
bool latest_figures(const QString& log_path, RunFigures& figures);

} // namespace velukons
