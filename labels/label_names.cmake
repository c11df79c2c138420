# Writes the header of named label constants from names.tsv (group<TAB>index<TAB>name) into
# ${generated}/common/label_names.h, anew only when it changes. Configuring runs again when the
# table changes.
function(generate_label_names names generated)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${names})
    file(STRINGS ${names} lines ENCODING UTF-8)
    set(constants "")
    set(all "")
    set(seen "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^#" OR line STREQUAL "")
            continue()
        endif()
        if(NOT line MATCHES "^([0-9]+)\t([0-9]+)\t([a-z][a-z0-9_]*)$")
            message(FATAL_ERROR "${names}: not group<TAB>index<TAB>name: ${line}")
        endif()
        set(name ${CMAKE_MATCH_3})
        if(name IN_LIST seen)
            message(FATAL_ERROR "${names}: the name ${name} stands twice")
        endif()
        list(APPEND seen ${name})
        string(APPEND constants
               "inline constexpr LabelId ${name}{${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}};\n")
        string(APPEND all "    ${name},\n")
    endforeach()
    file(CONFIGURE OUTPUT ${generated}/common/label_names.h CONTENT
"// Made by the build from labels/names.tsv: edit that table, not this file.
#pragma once

#include \"common/label_id.h\"

namespace velukons::label {

${constants}
// Every named label, for the check that each has a text in every language.
inline constexpr LabelId all_named[] = {
${all}};

} // namespace velukons::label
" @ONLY)
endfunction()
