#pragma once

// How a run ended, one value for each way a user must be told.
namespace velukons {

enum class RunOutcome {
    succeeded,              // the run ended with the success status
    booking_failed,         // the run failed after it began to change the consolidation Mandant
    stopped_before_booking, // stopped before it changed anything: a check, the login, the period
                            // check, a question answered No, a refusal of the server
    stopped_while_booking,  // a source Mandant's export failed and the run stopped
    already_running,        // another run is under way in this program
    locked_by_other_run,    // another run holds the consolidation Mandant, the set or the log, or
                            // took the Mandant after this run's lock was lost
    stopped_on_request,     // a signal or the user asked the run to stop; it stopped cleanly
    not_saved,              // the run ended, but the set file could not take its outcome
    proof_differs,          // the run ended, but what was booked differs from the BABs
    record_incomplete,      // the bookings stand, but the log or the reconciliation file could
                            // not be written in full
};

} // namespace velukons
