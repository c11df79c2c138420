#include "gui/progress_pacing.h"

namespace velukons {
namespace {

bool due(QElapsedTimer& timer) {
    if (timer.isValid() && timer.elapsed() < ProgressPacing::interval_ms) {
        return false;
    }
    timer.start();
    return true;
}

// The later update's fields win; a field it leaves out keeps the earlier one's.
void merge(ProgressUpdate& into, const ProgressUpdate& later) {
    const auto take = [](auto& field, const auto& value) {
        if (value) {
            field = value;
        }
    };
    take(into.line1, later.line1);
    take(into.line2, later.line2);
    take(into.minimum, later.minimum);
    take(into.maximum, later.maximum);
    take(into.value, later.value);
    take(into.position, later.position);
}

} // namespace

bool ProgressPacing::yield_due() {
    return due(since_yield_);
}

std::optional<ProgressUpdate> ProgressPacing::progress(const ProgressUpdate& update) {
    // Merged into what is held back in place: most updates are held back, and copying every
    // field each time cost more than the pacing saved.
    if (!held_back_) {
        held_back_.emplace();
    }
    merge(*held_back_, update);
    if (update.line1 || due(since_progress_)) {
        since_progress_.start();
        return take_held_back();
    }
    return std::nullopt;
}

std::optional<ProgressUpdate> ProgressPacing::take_held_back() {
    std::optional<ProgressUpdate> held;
    held.swap(held_back_);
    return held;
}

} // namespace velukons
