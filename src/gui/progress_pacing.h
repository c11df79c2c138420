#pragma once

#include "platform/front_end.h"

#include <QElapsedTimer>
#include <optional>

namespace velukons {

// A run reports its progress and yields to the window system for every booking. Above about
// twenty updates a second the user sees no difference, and the run lost a fifth of its time to
// them; so counts and yields are passed on at most every interval, by time, never by count.
// A first line (a new phase, with its second line) is passed on at once; a second line alone
// carries running counts and is paced like them.
class ProgressPacing {
public:
    static constexpr qint64 interval_ms = 50;

    // True when a yield is due now; restarts the interval.
    bool yield_due();
    // Takes an update in; answers what to show now, if anything.
    std::optional<ProgressUpdate> progress(const ProgressUpdate& update);
    // What was held back, to show before the next yield or when the window closes.
    std::optional<ProgressUpdate> take_held_back();

private:
    QElapsedTimer since_yield_;
    QElapsedTimer since_progress_;
    std::optional<ProgressUpdate> held_back_;
};

} // namespace velukons
