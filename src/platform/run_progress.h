#pragma once

#include "platform/front_end.h"
#include "platform/thread_scoped.h"

#include <QString>
#include <functional>
#include <vector>

namespace velukons {

// One bar over a whole run. The run's steps report their own progress, each from 0 to its own
// end; this turns each report into the run's share done, in thousandths: a twentieth for what
// comes before the first source (the checks, the deletion of the earlier bookings), the rest
// shared among the sources by their BAB lines. A source whose lines are not read yet counts as
// the mean of those read. Within a source each step takes half of what the source has left, so
// that the bar never runs back however many steps follow; the share shown never falls.
class RunProgress {
public:
    static constexpr int whole = 1000;

    void begin_run(int sources);
    // The source under way, 1-based, and the words that name its place ("Quelle 5 von 120").
    void begin_source(int number, const QString& position_words);
    // The source's BAB lines, once the server has counted them.
    void source_lines(qint64 lines);
    void end_run();

    bool active() const { return active_; }
    // The run's share done after the step reports update.
    int share_after(const ProgressUpdate& update);
    const QString& position_words() const { return position_words_; }
    // A step's update as the whole run's: its texts, the run's share done on a bar of whole, and
    // the source's place. Outside a run, the step's update as it is.
    ProgressUpdate as_whole_run(const ProgressUpdate& step);

private:
    // The weights of the sources before the one under way, of it and of all: weighed anew only
    // when a source begins or its lines are counted, never with each update of a step.
    void weigh_sources();

    bool active_ = false;
    std::vector<qint64> lines_; // per source; 0 while unknown
    int source_ = 0;            // 1-based; 0 before the first
    QString position_words_;
    double within_ = 0;    // the share of the source (or of the preparation) done
    double step_base_ = 0; // within_ when the current step began
    int step_minimum_ = 0;
    int step_maximum_ = 0;
    int shown_ = 0;
    double weight_before_ = 0;
    double weight_current_ = 0;
    double weight_total_ = 0;
};

// The run's progress, shared by the run and the window or terminal that shows it.
RunProgress& run_progress();

// Gives the calling thread a count of its own for as long as the object lives: the lines a step of
// that thread counts go to the function instead of the run's progress, for the run to count when
// their source's turn comes.
using LineCounter = std::function<void(qint64 lines)>;
using ThreadLineCount = ThreadScoped<const LineCounter>;

} // namespace velukons
