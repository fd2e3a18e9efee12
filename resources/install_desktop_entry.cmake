# Runs while installing: writes the desktop entry with the installed program's absolute
# path (the prefix is known only now, `cmake --install --prefix`), then installs it like any
# other file, so that it is listed among the installed files.
# Set beforehand: QUELVAR_DESKTOP_TEMPLATE, QUELVAR_STAGING_DIR.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT IS_ABSOLUTE "${prefix}")
    get_filename_component(prefix "${prefix}" ABSOLUTE)
endif()
set(program "${prefix}/bin/quelvar")

# Exec takes the path as one quoted argument: inside the quotes \ " ` $ get a backslash, a
# "%" is doubled (it would start a field code); then, like every string value, the
# backslashes are doubled once more.
set(exec "${program}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
set(QUELVAR_EXEC "\"${exec}\"")
# TryExec is a plain string value.
string(REPLACE "\\" "\\\\" QUELVAR_TRYEXEC "${program}")
string(FIND "${program}" "\n" newline)
if(NOT newline EQUAL -1)
    message(FATAL_ERROR "The install prefix holds a line break; a desktop entry cannot name it")
endif()

configure_file("${QUELVAR_DESKTOP_TEMPLATE}" "${QUELVAR_STAGING_DIR}/quelvar.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications"
    TYPE FILE FILES "${QUELVAR_STAGING_DIR}/quelvar.desktop")
