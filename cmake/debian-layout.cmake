# Run by CPack's install into the package's tree (see package.cmake).
if(NOT SWAPDEMO_DEBIAN_LAYOUT)
  return()
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# CPack makes the prefix itself, as the umask lets it; it is the package's.
file(CHMOD "${root}" PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(doc "${root}/share/doc/swapdemo")
file(REMOVE "${doc}/LICENSE") # its text is in copyright
file(COPY "${SWAPDEMO_PACKAGING_DIR}/copyright" "${SWAPDEMO_PACKAGING_DIR}/changelog" DESTINATION "${doc}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The manual dated as the package is (package.cmake).
set(manual "${root}/share/man/man1/swapdemo.1")
string(TIMESTAMP date "%Y-%m-%d" UTC)
file(READ "${manual}" text)
string(REGEX REPLACE "^(\\.TH SWAPDEMO 1 )[0-9-]+" "\\1${date}" text "${text}")
file(WRITE "${manual}" "${text}")
# Compressed as Debian policy (12.3) asks of documentation over 4 kB.
execute_process(COMMAND gzip -9n "${doc}/changelog" "${doc}/README.md" "${manual}"
  COMMAND_ERROR_IS_FATAL ANY)
# CPack's strip leaves the compiler's notes in .comment; Debian's own
# packaging tools take them out as well.
if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND "${SWAPDEMO_STRIP}" --remove-section=.comment "${root}/bin/swapdemo" COMMAND_ERROR_IS_FATAL ANY)
endif()
