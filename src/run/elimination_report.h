#pragma once

#include "booking/elimination_ledger.h"
#include "run/run_summary.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The log section "Eliminierung" of a run and its CSV beside the log: what each rule took out,
// and per period every difference beyond the tolerance with what became of it.
namespace velukons {

// The name a source's Mandant key stands for in the report: the set's text of the source.
using MandantName = std::function<QString(const QString& mandant_key)>;

EliminationTotals elimination_totals(const std::vector<RuleSettlement>& settled);
// What the eliminations took out and what did not offset, in one line: the section's last and
// one of the run's summary.
QString elimination_totals_line(const EliminationTotals& totals);
QStringList elimination_lines(const Eliminations& eliminations,
                              const std::vector<RuleSettlement>& settled, const MandantName& name);

QString elimination_csv_path(const QString& log_path);
// Replaces the CSV of every rule and period; false where it cannot be written.
bool write_elimination_csv_file(const QString& path, const Eliminations& eliminations,
                                const std::vector<RuleSettlement>& settled);
// Removes an earlier run's file, never another program's; true where none is left.
bool remove_elimination_csv(const QString& path);

} // namespace velukons
