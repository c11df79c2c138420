/*
 * Keeps the one ProgramInfo that all callers share, built with its defaults on first use.
 */
#include "common/program_info.h"

#include "common/label_names.h"

namespace velukons {

ProgramInfo& program_info() {
    static ProgramInfo info;
    return info;
}

// Any edition other than 2 gets the group title.
LabelId edition_title(int edition) {
    return edition == 2 ? label::title_suite_edition : label::title_group_edition;
}

} // namespace velukons
