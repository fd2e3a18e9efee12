# Runs last while installing: writes share/quelvar/installed-files, every file this install
# put in place, one absolute path a line (without DESTDIR), the list itself among them.
# "Quelvar deinstallieren" reads it to remove a source install. Set beforehand:
# QUELVAR_STAGING_DIR.
set(list_path "${CMAKE_INSTALL_PREFIX}/share/quelvar/installed-files")
set(destdir "$ENV{DESTDIR}")
string(LENGTH "${destdir}" destdir_length)
set(files ${CMAKE_INSTALL_MANIFEST_FILES})
list(APPEND files "$ENV{DESTDIR}${list_path}")
list(REMOVE_DUPLICATES files)
set(text "")
foreach(file IN LISTS files)
    if(destdir_length GREATER 0)
        string(SUBSTRING "${file}" 0 ${destdir_length} head)
        if(head STREQUAL destdir)
            string(SUBSTRING "${file}" ${destdir_length} -1 file)
        endif()
    endif()
    if(NOT IS_ABSOLUTE "${file}")
        get_filename_component(file "${file}" ABSOLUTE)
    endif()
    string(APPEND text "${file}\n")
endforeach()
file(WRITE "${QUELVAR_STAGING_DIR}/installed-files" "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/quelvar" TYPE FILE
    FILES "${QUELVAR_STAGING_DIR}/installed-files")
