#pragma once

#include "run/run_summary.h"
#include "run/run_view.h"
#include "server/preview_server.h"
#include "set/consolidation_set.h"

namespace velukons {

enum class RunOutcome {
    succeeded,              // the run ended with the success status
    booking_failed,         // the run ended, but the last source Mandant's booking failed
    stopped_before_booking, // a check, the login, the period check or the preparation stopped it
    stopped_while_booking,  // a source Mandant's export failed and the run stopped
    already_running,        // another run is under way in this program
    locked_by_other_run,    // another process or workstation runs into the same Mandant or log
    stopped_on_request,     // a signal or the user asked the run to stop; it stopped cleanly
    not_saved,              // the run ended, but the set file could not take its outcome
    proof_differs,          // the run ended, but what was booked differs from the BABs
    record_incomplete,      // the bookings stand, but the log or the reconciliation file could
                            // not be written in full
};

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
