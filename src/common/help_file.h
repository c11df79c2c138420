#pragma once

#include "common/program_info.h"

#include <QString>

namespace velukons {

// "VELUKonzern.chm" / "VELUKonzernF.chm", or the edition-2 "TalvoKonzern" pair.
QString help_file_name(int edition, bool french);

// The help file the help command opens: the French one when the language is French and it is
// installed, else the German one; empty when that is missing too.
QString help_file_to_open(const ProgramInfo& info);

// Opens the help file in the system's viewer for it, or says that it is missing.
void open_help_file();

} // namespace velukons
