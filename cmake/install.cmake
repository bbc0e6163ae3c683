# What cmake --install puts where.
include(GNUInstallDirs)

# The date of these sources, for output that does not change from one build
# to the next: the builder's SOURCE_DATE_EPOCH, else the time of the last
# commit when the sources are a git checkout of their own, else the date of
# the changelog's latest entry (as in a release tarball).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(SWAPDEMO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git rev-parse --show-toplevel WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND top STREQUAL PROJECT_SOURCE_DIR)
    execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE SWAPDEMO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(STRINGS doc/changelog.in signature REGEX "^ -- ")
    list(GET signature 0 signature)
    string(REGEX MATCH "[A-Z][a-z][a-z], .*" date "${signature}")
    execute_process(COMMAND date -u -d "${date}" +%s
      OUTPUT_VARIABLE SWAPDEMO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} "${SWAPDEMO_SOURCE_DATE_EPOCH}") # string(TIMESTAMP) reads it
string(TIMESTAMP SWAPDEMO_DATE "%Y-%m-%d" UTC)

# Directories as 0755 whatever the umask; files get install()'s own 0644 and
# 0755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

configure_file(doc/swapdemo.1.in swapdemo.1 @ONLY)
install(TARGETS swapdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/swapdemo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
