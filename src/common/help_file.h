#pragma once

#include "common/program_info.h"

#include <QString>

namespace velukons {

// The compressed help collection of a language: "velukons_de.qhc" or "velukons_fr.qhc", each
// beside its documentation file of the same name ending ".qch".
QString help_file_name(bool french);

// The help the help command opens: the French one when the language is French and it is
// installed, else the German one; empty when that is missing too.
QString help_file_to_open(const ProgramInfo& info);

} // namespace velukons
