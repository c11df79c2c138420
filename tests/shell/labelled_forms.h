#pragma once

namespace velukons {

// The forms whose label table the program applies.
inline constexpr const char* labelled_forms[] = {"MDI1",       "getlogname", "msgSplash1",
                                                 "msgSplash2", "VELUMand",   "getbab",
                                                 "protocol",   "Konsdetman", "KonsFrm"};

} // namespace velukons
