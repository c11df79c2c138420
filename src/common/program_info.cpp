#include "common/program_info.h"

namespace velukons {

ProgramInfo& program_info() {
    static ProgramInfo info;
    return info;
}

} // namespace velukons
