#pragma once

// A label of the label files: entry index (1 to 18) of group. The labels the program uses have
// names (common/label_names.h, made from labels/names.tsv).
namespace velukons {

struct LabelId {
    int group = 0;
    int index = 0;

    friend constexpr bool operator==(LabelId, LabelId) = default;
};

} // namespace velukons
