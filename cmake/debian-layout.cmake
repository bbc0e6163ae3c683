# Run by CPack's install into the package's tree (see package.cmake).
if(NOT SWAPDEMO_DEBIAN_LAYOUT)
  return()
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(doc "${root}/share/doc/swapdemo")
file(REMOVE "${doc}/LICENSE") # its text is in copyright
file(COPY "${SWAPDEMO_PACKAGING_DIR}/copyright" "${SWAPDEMO_PACKAGING_DIR}/changelog" DESTINATION "${doc}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND gzip -9n "${doc}/changelog" "${root}/share/man/man1/swapdemo.1" COMMAND_ERROR_IS_FATAL ANY)
