#pragma once

#include "run/run_outcome.h"
#include "run/run_summary.h"
#include "run/run_view.h"
#include "server/preview_server.h"
#include "set/consolidation_set.h"

namespace velukons {

enum class RunMode {
    real,
    // Reads what a run reads and writes nothing: no booking, no set file, no log file. The
    // report of what the run would do closes the protocol.
    preview,
};

// Sees every booking a preview would write, in its order.
using PreviewBookingObserver = std::function<void(const PreviewBooking&)>;

// The run button of a set editor: the whole consolidation of set, which lives in the file at
// file_path (modified: the editor's unsaved changes). summary, where given, learns what a real
// run committed.
RunOutcome run_consolidation(ConsolidationSet& set, QString& file_path, bool& modified,
                             RunView& view, RunMode mode = RunMode::real,
                             const PreviewBookingObserver& preview_bookings = {},
                             RunSummary* summary = nullptr);

// Whether a run is under way in this program (its editor must stay until it ends).
bool run_is_under_way();

} // namespace velukons
