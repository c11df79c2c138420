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

struct RunFigures {
    QString run_text;    // when the run ended and its status
    bool booked = false; // whether the run booked anything
    QStringList periods; // the booking dates that end them, in order
    std::vector<SourceFigures> sources;
    // Per source, booked after minus before; empty without a run before.
    std::vector<std::pair<QString, double>> changes;
};

RunFigures run_figures(const RunRecord& run, const RunRecord* previous);

// The newest run recorded beside the log and, where it booked every source, its previous run,
// as figures; false when there is no record yet.
bool latest_figures(const QString& log_path, RunFigures& figures);

} // namespace velukons
