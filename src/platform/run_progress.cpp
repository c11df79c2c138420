/*
 * Turns the reports of single steps into one share of the whole run. begin_run sizes a list of
 * line counts, begin_source moves on to a source, and source_lines fills in its count; the last
 * two have the weights worked out again. as_whole_run then sends each step's update through
 * share_after, which combines those weights with the share done of the current source. The state
 * is one shared object, and outside a run updates pass through untouched.
 */
#include "platform/run_progress.h"

#include <algorithm>

namespace velukons {
namespace {

constexpr double preparation_share = 0.05;

} // namespace

void RunProgress::begin_run(int sources) {
    *this = RunProgress();
    active_ = true;
    lines_.assign(static_cast<std::size_t>(std::max(sources, 0)), 0);
}

void RunProgress::begin_source(int number, const QString& position_words) {
    if (!active_) {
        return;
    }
    if (static_cast<std::size_t>(number) > lines_.size()) {
        lines_.resize(static_cast<std::size_t>(number), 0);
    }
    source_ = number;
    position_words_ = position_words;
    within_ = step_base_ = 0;
    // An empty range makes share_after ignore values until the source's first step reports its own
    // bounds.
    step_minimum_ = step_maximum_ = 0;
    weigh_sources();
}

void RunProgress::source_lines(qint64 lines) {
    if (const LineCounter* counter = ThreadLineCount::current()) {
        (*counter)(lines);
        return;
    }
    if (active_ && source_ > 0) {
        // A source counted with no lines is stored as 1, since 0 means not counted yet.
        lines_[static_cast<std::size_t>(source_ - 1)] = std::max<qint64>(lines, 1);
        weigh_sources();
    }
}

void RunProgress::end_run() {
    *this = RunProgress();
}

void RunProgress::weigh_sources() {
    qint64 known = 0;
    qint64 sum = 0;
    for (const qint64 lines : lines_) {
        if (lines > 0) {
            ++known;
            sum += lines;
        }
    }
    // With counts 300, unknown and 100 the unknown source weighs 200; while it is under way, 300
    // lies before it and the total is 600.
    const double unknown = known > 0 ? static_cast<double>(sum) / static_cast<double>(known) : 1.0;
    const auto weight = [&](std::size_t source) {
        return lines_[source] > 0 ? static_cast<double>(lines_[source]) : unknown;
    };
    weight_before_ = 0;
    weight_total_ = 0;
    for (std::size_t source = 0; source < lines_.size(); ++source) {
        weight_total_ += weight(source);
        if (static_cast<int>(source) < source_ - 1) {
            weight_before_ += weight(source);
        }
    }
    weight_current_ = source_ > 0 ? weight(static_cast<std::size_t>(source_ - 1)) : 0;
}

int RunProgress::share_after(const ProgressUpdate& update) {
    if (update.minimum || update.maximum) {
        // A new step: it works on what the earlier steps of the source left.
        step_base_ = within_;
        step_minimum_ = update.minimum.value_or(step_minimum_);
        step_maximum_ = update.maximum.value_or(step_maximum_);
    }
    if (update.value && step_maximum_ > step_minimum_) {
        const double step = std::clamp(static_cast<double>(*update.value - step_minimum_) /
                                           (step_maximum_ - step_minimum_),
                                       0.0, 1.0);
        // From base 0 a finished step brings the source to 0.5, and the next one from there to
        // 0.75.
        within_ = std::max(within_, step_base_ + (1.0 - step_base_) * 0.5 * step);
    }
    double done = 0;
    if (source_ == 0) {
        done = preparation_share * within_;
    } else {
        done = preparation_share + (1.0 - preparation_share) *
                                       (weight_before_ + within_ * weight_current_) /
                                       std::max(weight_total_, 1.0);
    }
    // A new count can raise the total weight and so lower done; the maximum holds the bar.
    shown_ = std::max(shown_, std::clamp(static_cast<int>(done * whole), 0, whole));
    return shown_;
}

ProgressUpdate RunProgress::as_whole_run(const ProgressUpdate& step) {
    if (!active_) {
        return step;
    }
    ProgressUpdate whole_run = step;
    whole_run.value = share_after(step);
    whole_run.minimum = 0;
    whole_run.maximum = whole;
    whole_run.position = position_words_;
    return whole_run;
}

RunProgress& run_progress() {
    static RunProgress progress;
    return progress;
}

} // namespace velukons
