# What cmake --install puts where.
include(GNUInstallDirs)

# The date of these sources, for output that does not change from one build
# to the next: the builder's SOURCE_DATE_EPOCH, else the date of the
# changelog's latest entry, as dpkg-buildpackage takes it. A git clone and
# the release tarball of the same commit get the same.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(SWAPDEMO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  file(STRINGS doc/changelog.in signature REGEX "^ -- ")
  list(GET signature 0 signature)
  string(REGEX MATCH "  (.*)$" date "${signature}") # after the two spaces that end the maintainer
  execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%s
    OUTPUT_VARIABLE SWAPDEMO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(ENV{SOURCE_DATE_EPOCH} "${SWAPDEMO_SOURCE_DATE_EPOCH}") # string(TIMESTAMP) reads it
string(TIMESTAMP SWAPDEMO_DATE "%Y-%m-%d" UTC)

# Directories as 0755 whatever the umask. file(INSTALL) creates a missing
# directory with mkdir(), whose mode the umask cuts, so that
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS alone gives 0700 under umask
# 077: each directory missing on the way to a destination is made here first,
# and set to 0755. Directories that exist already are left as they are.
# Files get install()'s own 0644 and 0755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(destinations ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR})
install(CODE "set(destinations \"${destinations}\")")
install(CODE [[
  foreach(dir IN LISTS destinations)
    if(NOT IS_ABSOLUTE "${dir}")
      set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
    endif()
    set(path "$ENV{DESTDIR}${dir}")
    set(missing "")
    while(NOT IS_DIRECTORY "${path}")
      list(PREPEND missing "${path}")
      get_filename_component(path "${path}" DIRECTORY)
    endwhile()
    foreach(path IN LISTS missing)
      file(MAKE_DIRECTORY "${path}")
      file(CHMOD "${path}" PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    endforeach()
  endforeach()
]])

configure_file(doc/swapdemo.1.in swapdemo.1 @ONLY)
install(TARGETS swapdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/swapdemo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
